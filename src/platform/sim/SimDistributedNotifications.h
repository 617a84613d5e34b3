#pragma once

#include <map>
#include <utility>
#include <vector>

#include "../DistributedNotifications.h"

namespace wharfside::platform {

// Notifications within the test: a post reaches the observers of its name at once and is recorded.
class SimDistributedNotifications final : public DistributedNotificationCenter {
  public:
    void post(const std::string& name, const std::optional<std::string>& object = std::nullopt) override {
        posted.emplace_back(name, object);
        deliver(name, object);
    }
    // What another program would send.
    void deliver(const std::string& name, const std::optional<std::string>& object) {
        auto observers = observers_;
        for (const auto& [token, entry] : observers)
            if (entry.first == name && observers_.count(token)) entry.second(object);
    }
    Token addObserver(const std::string& name, Observer observer) override {
        observers_[next_] = {name, std::move(observer)};
        return next_++;
    }
    void removeObserver(Token token) override { observers_.erase(token); }
    std::size_t observerCount() const { return observers_.size(); }

    std::vector<std::pair<std::string, std::optional<std::string>>> posted;

  private:
    std::map<Token, std::pair<std::string, Observer>> observers_;
    Token next_ = 1;
};

}  // namespace wharfside::platform
