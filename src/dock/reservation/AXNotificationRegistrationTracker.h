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
};

}  // namespace wharfside
