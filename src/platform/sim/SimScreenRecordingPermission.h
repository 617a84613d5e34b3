#pragma once

#include "platform/ScreenRecordingPermission.h"

namespace wharfside::platform {

// The answer set by the test, to requests and to the preflight; counts the requests.
class SimScreenRecordingPermission final : public ScreenRecordingPermission {
  public:
    bool requestAccess() override {
        ++requests;
        return granted;
    }
    bool preflight() const override { return granted; }

    bool granted = false;
    int requests = 0;
};

}  // namespace wharfside::platform
