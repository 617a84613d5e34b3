#pragma once

#include <compare>
#include <cstdint>
#include <set>
#include <string>

#include "platform/WindowReader.h"

namespace wharfside {

// One window of one process, as the reservation worker remembers its frame.
struct DockSpaceAXWindowIdentifier {
    int pid = 0;
    std::int64_t windowNumber = 0;
    friend auto operator<=>(const DockSpaceAXWindowIdentifier&, const DockSpaceAXWindowIdentifier&) = default;
};

// A notification registered on a process (window 0) or on one of its windows.
struct AXNotificationRegistrationKey {
    int pid = 0;
    platform::WindowHandle window = 0;
    std::string notificationName;
    bool isWindow() const { return window != 0; }
    friend auto operator<=>(const AXNotificationRegistrationKey&,
                            const AXNotificationRegistrationKey&) = default;
};

// Which notifications are registered, so that registering again is a lookup.
struct AXNotificationRegistrationTracker {
    std::set<AXNotificationRegistrationKey> registeredKeys;

    bool contains(const AXNotificationRegistrationKey& key) const { return registeredKeys.contains(key); }
    void insert(AXNotificationRegistrationKey key) { registeredKeys.insert(std::move(key)); }
    template <class Predicate>
    void removeIf(Predicate predicate) {
        std::erase_if(registeredKeys, predicate);
    }
    std::size_t count() const { return registeredKeys.size(); }
    void removeAll() { registeredKeys.clear(); }

    // Every key of the process, its own and its windows'.
    void removeRegistrations(int pid) {
        removeIf([pid](const AXNotificationRegistrationKey& key) { return key.pid == pid; });
    }
    // Every key of one target: the process (window 0) or one of its windows, whatever the name.
    void removeRegistrations(int pid, platform::WindowHandle window) {
        removeIf(
            [&](const AXNotificationRegistrationKey& key) { return key.pid == pid && key.window == window; });
    }
    // The process's window keys whose window is not among those kept; its own keys stay.
    void pruneWindowRegistrations(int pid, const std::set<platform::WindowHandle>& keeping) {
        removeIf([&](const AXNotificationRegistrationKey& key) {
            return key.pid == pid && key.isWindow() && !keeping.contains(key.window);
        });
    }
};

}  // namespace wharfside
