#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace wharfside::platform {

// What an observer is given. Its user info is read through Notification.h, which brings the JSON
// library; files that only compare names and senders do without it.
struct Notification {
    Notification() = default;
    explicit Notification(std::string name, const void* object = nullptr);
    Notification(std::string name, const void* object, nlohmann::json userInfo);

    std::string name;
    const void* object = nullptr;  // the sender, compared by identity only

    // Null when there is none.
    const nlohmann::json& userInfo() const;

  private:
    std::shared_ptr<const nlohmann::json> userInfo_;
};

// Named notifications within the process. Observers run synchronously on the posting thread.
class NotificationCenter {
  public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& shared();

    // An observer of one name; with an object, only of notifications from that sender.
    Token addObserver(std::string name, Observer observer, const void* object = nullptr);
    void removeObserver(Token token);
    void post(const std::string& name, const void* object = nullptr);
    void post(const std::string& name, const void* object, nlohmann::json userInfo);
    // How many notifications were posted so far, whatever their names: a program at rest posts none.
    std::uint64_t postCount() const { return posts_.load(); }

  private:
    struct Entry {
        std::string name;
        const void* object;
        std::shared_ptr<Observer> observer;
        // Cleared on removal, so a post already under way skips an observer removed meanwhile.
        std::shared_ptr<std::atomic<bool>> active;
    };
    std::mutex mutex_;
    std::map<Token, Entry> entries_;
    Token nextToken_ = 1;
    std::atomic<std::uint64_t> posts_ = 0;
};

// Removes its observer when it goes away.
class ObserverRegistration {
  public:
    ObserverRegistration() = default;
    ObserverRegistration(NotificationCenter& center, NotificationCenter::Token token)
        : center_(&center), token_(token) {}
    ObserverRegistration(ObserverRegistration&& other) noexcept { *this = std::move(other); }
    ObserverRegistration& operator=(ObserverRegistration&& other) noexcept {
        if (this != &other) {
            reset();
            center_ = std::exchange(other.center_, nullptr);
            token_ = other.token_;
        }
        return *this;
    }
    ~ObserverRegistration() { reset(); }
    void reset() {
        if (center_) center_->removeObserver(token_);
        center_ = nullptr;
    }

  private:
    NotificationCenter* center_ = nullptr;
    NotificationCenter::Token token_ = 0;
};

}  // namespace wharfside::platform
