#pragma once

#include "platform/WindowList.h"

namespace wharfside::platform {

// The windows on screen as a test sets them, front to back; none while `listReadable` is false.
class SimWindowList final : public WindowList {
  public:
    std::optional<std::vector<ListedWindow>> onScreenWindows() const override {
        ++reads;
        if (!listReadable) return std::nullopt;
        return windows;
    }

    bool listReadable = true;
    std::vector<ListedWindow> windows;
    mutable int reads = 0;
};

}  // namespace wharfside::platform
