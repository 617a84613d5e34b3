#pragma once

#include <functional>

namespace wharfside::platform {

// Whether the application may use Bluetooth, and the desktop's question to the user where it asks
// one. Main thread.
class BluetoothAccess {
  public:
    enum class Authorization { notDetermined, restricted, denied, allowedAlways };

    virtual ~BluetoothAccess() = default;

    virtual Authorization authorization() const = 0;
    // Has the desktop put its question to the user, when it is still open; every later change of
    // the state is reported through `onStateUpdate` on the main thread until `endRequest`.
    virtual void beginRequest(std::function<void()> onStateUpdate) = 0;
    virtual void endRequest() = 0;
};

}  // namespace wharfside::platform
