/*
 * Queues handlers until the Bluetooth authorization is decided, sharing one open request among
 * them all.
 */
#include "BluetoothPermissionManager.h"

#include <utility>

namespace wharfside {

BluetoothPermissionManager::~BluetoothPermissionManager() {
    // The desktop's report must not reach a manager that is gone.
    if (asking_) access_.endRequest();
}

void BluetoothPermissionManager::whenDecided(std::function<void()> handler) {
    if (isDetermined()) {
        if (handler) handler();
        return;
    }
    resolutionHandlers_.push_back(std::move(handler));
    if (asking_) return;
    // Set before asking, so a report that arrives during the call still ends the request.
    asking_ = true;
    access_.beginRequest([this] { didUpdateState(); });
}

void BluetoothPermissionManager::didUpdateState() {
    if (!isDetermined()) return;
    // The queue is emptied before handlers run, so one may call whenDecided again.
    auto handlers = std::exchange(resolutionHandlers_, {});
    if (asking_) {
        asking_ = false;
        access_.endRequest();
    }
    for (auto& handler : handlers)
        if (handler) handler();
}

}  // namespace wharfside
