#pragma once

#include "platform/AccessibilityManager.h"

namespace wharfside::platform {

// Trust set by the test; counts the requests, which change nothing by themselves.
class SimAccessibilityManager final : public AccessibilityManager {
  public:
    bool isTrusted() const override { return trusted; }
    bool requestPermission() override {
        ++requests;
        return trusted;
    }

    bool trusted = false;
    int requests = 0;
};

}  // namespace wharfside::platform
