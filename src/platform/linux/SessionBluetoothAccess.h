#pragma once

#include <memory>

#include "platform/BluetoothAccess.h"

namespace wharfside::platform {

// The Bluetooth service lets every program of the user's session use it; there is no question to
// ask, so access is always allowed and a request only reports that state once more.
class SessionBluetoothAccess final : public BluetoothAccess {
  public:
    Authorization authorization() const override { return Authorization::allowedAlways; }
    void beginRequest(std::function<void()> onStateUpdate) override;
    void endRequest() override;

  private:
    // Shared with the pending report, which may outlive this object.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace wharfside::platform
