/*
 * Keeps maps from widget ids, roles and identifiers to shared objects and handlers, and ties each
 * entry to a Registration handed to the caller. Registering stores the value and puts a removal
 * closure into the Registration; the lookups answer null when nothing is stored. The closures
 * refer to the registry's own maps, so a registry must outlive its registrations. Separately,
 * performRuntimeWork carries the outcome of a worker's work over to the main thread.
 */
#include "widgets/core/WidgetRuntimeRegistry.h"

namespace wharfside {

WidgetRuntimeRegistry::Registration& WidgetRuntimeRegistry::Registration::operator=(
    Registration&& other) noexcept {
    if (this != &other) {
        // Ends the entry held so far before taking over the other's; without the self check above,
        // a self-assignment would remove its own entry.
        reset();
        // Exchanging, unlike a plain move, leaves the other surely empty, so its destructor
        // removes nothing.
        remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
}

void WidgetRuntimeRegistry::Registration::reset() {
    // Emptied before the removal runs, so a second reset, or the destructor after a reset, does
    // nothing.
    if (auto remove = std::exchange(remove_, nullptr)) remove();
}

WidgetRuntimeRegistry& WidgetRuntimeRegistry::shared() {
    // Never destroyed: registrations held in statics of their own end from the exit's destructors,
    // in whatever order those run.
    static auto* const registry = new WidgetRuntimeRegistry;
    return *registry;
}

// The entry goes only while it still holds what this registration put there.
template <class Map, class Key, class Value>
static void setRuntimeEntry(Map& map, Key key, Value value, std::function<void()>& remove) {
    // A later value replaces an earlier one under the same key. With A registered and then B,
    // ending A's registration finds B's pointer in the map and leaves it there.
    map[key] = value;
    remove = [&map, key, value] {
        const auto found = map.find(key);
        if (found != map.end() && found->second == value) map.erase(found);
    };
}

WidgetRuntimeRegistry::Registration WidgetRuntimeRegistry::registerObject(
    const Uuid& widget, WidgetRuntimeRole role, std::shared_ptr<WidgetRuntimeObject> object) {
    Registration registration;
    setRuntimeEntry(objects_, std::make_pair(widget, role), std::move(object), registration.remove_);
    return registration;
}

WidgetRuntimeRegistry::Registration WidgetRuntimeRegistry::registerShared(
    WidgetRuntimeRole role, std::shared_ptr<WidgetRuntimeObject> object) {
    Registration registration;
    setRuntimeEntry(shared_, role, std::move(object), registration.remove_);
    return registration;
}

WidgetRuntimeRegistry::Registration WidgetRuntimeRegistry::registerHandler(const std::string& identifier,
                                                                           Handler handler) {
    Registration registration;
    // Two std::function values cannot be compared, so the handler is kept behind a shared pointer,
    // whose address tells the removal whether the entry is still its own.
    setRuntimeEntry(handlers_, identifier, std::make_shared<Handler>(std::move(handler)),
                    registration.remove_);
    return registration;
}

WidgetRuntimeRegistry::Registration WidgetRuntimeRegistry::registerAsyncHandler(const std::string& identifier,
                                                                                AsyncHandler handler) {
    Registration registration;
    setRuntimeEntry(asyncHandlers_, identifier, std::make_shared<AsyncHandler>(std::move(handler)),
                    registration.remove_);
    return registration;
}

std::shared_ptr<WidgetRuntimeObject> WidgetRuntimeRegistry::object(const Uuid& widget,
                                                                   WidgetRuntimeRole role) const {
    const auto found = objects_.find({widget, role});
    return found == objects_.end() ? nullptr : found->second;
}

std::shared_ptr<WidgetRuntimeObject> WidgetRuntimeRegistry::sharedObject(WidgetRuntimeRole role) const {
    const auto found = shared_.find(role);
    return found == shared_.end() ? nullptr : found->second;
}

const WidgetRuntimeRegistry::Handler* WidgetRuntimeRegistry::handler(const std::string& identifier) const {
    const auto found = handlers_.find(identifier);
    // Borrowed from the map: the pointer holds only until the entry is removed or replaced.
    return found == handlers_.end() ? nullptr : found->second.get();
}

const WidgetRuntimeRegistry::AsyncHandler* WidgetRuntimeRegistry::asyncHandler(
    const std::string& identifier) const {
    const auto found = asyncHandlers_.find(identifier);
    return found == asyncHandlers_.end() ? nullptr : found->second.get();
}

void performRuntimeWork(const std::function<void(std::function<void()>, std::function<void()>)>& perform,
                        RuntimeWork work, std::function<void(bridge::JSONValue)> answer,
                        std::function<void(std::exception_ptr)> fail,
                        std::shared_ptr<const std::atomic<bool>> abandoned) {
    // Shared by both functions: the worker fills it, and the main thread calls it afterwards.
    auto finish = std::make_shared<RuntimeFinish>();
    perform(
        [work = std::move(work), finish, abandoned] {
            if (abandoned && abandoned->load()) return;
            try {
                *finish = work();
            } catch (...) {
                *finish = [error = std::current_exception()]() -> bridge::JSONValue {
                    // An exception of the work is kept as a finish that throws it again, so it
                    // reaches `fail` on the main thread and not on the worker.
                    std::rethrow_exception(error);
                };
            }
        },
        [finish, answer = std::move(answer), fail = std::move(fail), abandoned] {
            // Checked again because the flag may be set while the work runs; then its finish is
            // dropped too. When the work was skipped, this also keeps the empty finish from being
            // called.
            if (abandoned && abandoned->load()) return;
            try {
                answer((*finish)());
            } catch (...) {
                fail(std::current_exception());
            }
        });
}

}  // namespace wharfside
