#pragma once

#include <functional>

#include "platform/BluetoothAccess.h"

namespace wharfside::platform {

// Authorization set by the test, undetermined at first; a request is held until the test answers it.
class SimBluetoothAccess final : public BluetoothAccess {
  public:
    Authorization authorization() const override { return state; }
    void beginRequest(std::function<void()> onStateUpdate) override {
        ++requests;
        pending_ = std::move(onStateUpdate);
    }
    void endRequest() override { pending_ = nullptr; }

    bool isAsking() const { return static_cast<bool>(pending_); }
    // The user's answer (or any change of state) while a request is open.
    void answer(Authorization newState) {
        state = newState;
        if (auto report = pending_) report();
    }

    Authorization state = Authorization::notDetermined;
    int requests = 0;

  private:
    std::function<void()> pending_;
};

}  // namespace wharfside::platform
