/*
 * Delivers named notifications synchronously: a post copies the matching entries under the mutex,
 * then calls them with the lock released. Registration and removal take the same mutex, and a flag
 * shared between an entry and its copies carries a removal into posts already under way.
 */
#include "Notification.h"

#include <vector>

namespace wharfside::platform {

Notification::Notification(std::string name, const void* object) : name(std::move(name)), object(object) {}

Notification::Notification(std::string name, const void* object, nlohmann::json userInfo)
    : name(std::move(name)), object(object) {
    // A JSON null leaves the pointer empty, so userInfo() answers with its static null; copies of
    // a notification share one immutable object.
    if (!userInfo.is_null()) userInfo_ = std::make_shared<const nlohmann::json>(std::move(userInfo));
}

const nlohmann::json& Notification::userInfo() const {
    static const nlohmann::json none;
    return userInfo_ ? *userInfo_ : none;
}

NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Observer observer,
                                                          const void* object) {
    std::lock_guard lock(mutex_);
    // Tokens only count up and key the map, so observers are called in the order they registered.
    const Token token = nextToken_++;
    entries_.emplace(token, Entry{std::move(name), object, std::make_shared<Observer>(std::move(observer)),
                                  std::make_shared<std::atomic<bool>>(true)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(token);
    if (it == entries_.end()) return;
    // Removal does not wait: a call that has already passed its check of the flag still runs to
    // its end.
    it->second.active->store(false);
    entries_.erase(it);
}

void NotificationCenter::post(const std::string& name, const void* object) {
    post(name, object, nullptr);
}

void NotificationCenter::post(const std::string& name, const void* object, nlohmann::json userInfo) {
    ++posts_;
    // Observers may add or remove observers, so call them outside the lock.
    std::vector<Entry> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, entry] : entries_)
            if (entry.name == name && (!entry.object || entry.object == object)) matching.push_back(entry);
    }
    const Notification notification{name, object, std::move(userInfo)};
    for (const auto& entry : matching)
        if (entry.active->load()) (*entry.observer)(notification);
}

}  // namespace wharfside::platform
