#pragma once

#include "platform/ScreenRecordingPermission.h"

namespace wharfside::platform {

// The answer set by the test; counts the requests.
class SimScreenRecordingPermission final : public ScreenRecordingPermission {
  public:
    bool requestAccess() override {
        ++requests;
        return granted;
    }

    bool granted = false;
    int requests = 0;
};

}  // namespace wharfside::platform
