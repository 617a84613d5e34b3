#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../ParleyTestSupport.h"
#include "parley/apps/ParleyApplications.h"
#include "parley/pairing/IntegrationMessages.h"
#include "platform/ProcessHandle.h"

namespace wharfside::testing {

// A proved application as the fakes hand it out: this test process stands for every one of them, so
// its process is alive; `pid` may say otherwise to tell processes apart.
inline parley::VerifiedApplication verifiedApplication(
    const std::string& bundleID, const std::string& team, int pid = ::getpid(),
    const std::string& location = "/usr/share/applications") {
    return {{bundleID, team},
            std::filesystem::path(location) / (bundleID + ".desktop"),
            pid,
            platform::ProcessHandle::open(::getpid())};
}

// The URL messages a fake sender was given, with their targets, in order.
class Outbox {
  public:
    struct Sent {
        std::string url;
        parley::VerifiedApplication target;
    };

    void add(const std::string& url, const parley::VerifiedApplication& target) {
        std::lock_guard guard(lock_);
        sent_.push_back({url, target});
        changed_.notify_all();
    }
    // Waits (up to 20 s) until `count` have been sent; false when they were not.
    bool waitFor(std::size_t count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return sent_.size() >= count; });
    }
    std::vector<Sent> all() const {
        std::lock_guard guard(lock_);
        return sent_;
    }
    Sent at(std::size_t index) const {
        std::lock_guard guard(lock_);
        return sent_.at(index);
    }
    std::size_t count() const {
        std::lock_guard guard(lock_);
        return sent_.size();
    }

  private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Sent> sent_;
};

// The items of a message URL of any scheme and host, as written.
inline std::map<std::string, std::string> itemsOf(const std::string& url) {
    std::map<std::string, std::string> items;
    const auto parts = parley::URLComponents::parse(url);
    if (!parts || !parts->query) return items;
    for (const auto& [name, value] : parley::queryItems(*parts->query)) items[name] = value.value_or("");
    return items;
}

// The host of a message URL ("integration-ready").
inline std::string hostOf(const std::string& url) {
    const auto parts = parley::URLComponents::parse(url);
    return parts && parts->host ? *parts->host : std::string();
}

// Waits (up to 20 s) until the condition holds, without a main loop.
template <class Condition>
bool eventually(Condition&& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace wharfside::testing
