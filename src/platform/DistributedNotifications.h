#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace wharfside::platform {

// Notifications between programs of the user's session. A notification is named "a.b.c.name"; it
// may carry one text, its object. Delivered on the main thread.
class DistributedNotificationCenter {
  public:
    // The object is nothing when the notification carries none, or carries something other than
    // one text.
    using Observer = std::function<void(const std::optional<std::string>& object)>;
    using Token = std::uint64_t;

    virtual ~DistributedNotificationCenter() = default;
    // Sends at once; with no session to send on, nothing happens.
    virtual void post(const std::string& name, const std::optional<std::string>& object = std::nullopt) = 0;
    // Observes a name from any sender; 0 when it cannot be observed.
    virtual Token addObserver(const std::string& name, Observer observer) = 0;
    virtual void removeObserver(Token token) = 0;
};

// The interface and member of the session-bus signal that carries a notification: the name up to
// its last dot, and the rest. Nothing for a name without a dot.
struct DistributedNotificationSignal {
    std::string interface;
    std::string member;
    std::string path;  // where this program sends it from: the interface with dots as slashes

    static std::optional<DistributedNotificationSignal> forName(const std::string& name);
};

}  // namespace wharfside::platform
