#include "SessionBluetoothAccess.h"

#include "platform/MainQueue.h"

namespace wharfside::platform {

void SessionBluetoothAccess::beginRequest(std::function<void()> onStateUpdate) {
    // Reported on a later turn, as the desktop would, unless the request ended meanwhile.
    const int generation = ++*generation_;
    MainQueue::async([current = generation_, generation, report = std::move(onStateUpdate)] {
        if (generation == *current && report) report();
    });
}

void SessionBluetoothAccess::endRequest() {
    ++*generation_;
}

}  // namespace wharfside::platform
