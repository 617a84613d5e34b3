#pragma once

#include <functional>
#include <vector>

#include "platform/BluetoothAccess.h"

namespace wharfside {

// Asks for Bluetooth access on behalf of the features that read Bluetooth devices, at most one
// question at a time, and runs what waits for the answer once the authorization is decided. Main
// thread.
class BluetoothPermissionManager {
  public:
    explicit BluetoothPermissionManager(platform::BluetoothAccess& access) : access_(access) {}
    ~BluetoothPermissionManager();
    BluetoothPermissionManager(const BluetoothPermissionManager&) = delete;
    BluetoothPermissionManager& operator=(const BluetoothPermissionManager&) = delete;

    platform::BluetoothAccess::Authorization authorization() const { return access_.authorization(); }
    bool isDetermined() const {
        return authorization() != platform::BluetoothAccess::Authorization::notDetermined;
    }

    // Runs the handler at once when the authorization is decided; otherwise queues it behind the
    // others and, unless a question is already open, asks.
    void whenDecided(std::function<void()> handler);

    // The desktop's report of a changed state: once decided, the question ends and the queued
    // handlers run in the order they came, each once.
    void didUpdateState();

    bool isAsking() const { return asking_; }
    std::size_t waitingHandlers() const { return resolutionHandlers_.size(); }

  private:
    platform::BluetoothAccess& access_;
    bool asking_ = false;
    std::vector<std::function<void()>> resolutionHandlers_;
};

}  // namespace wharfside
