#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../ParleyTestSupport.h"
#include "../messaging/MessagingTestSupport.h"
#include "parley/apps/ParleyApplications.h"
#include "parley/discovery/DiscoverablePairing.h"
#include "parley/discovery/DiscoverablePairingHost.h"
#include "parley/pairing/IntegrationMessages.h"
#include "parley/pairing/PairingKeyExchange.h"
#include "platform/AsciiCase.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::testing {

namespace fs = std::filesystem;

inline constexpr const char* kProviderID = "com.example.provider";
inline constexpr const char* kConsumerID = "com.example.consumer";

// A message as the inbox hands it on once it proved the sender to be `sender`.
inline parley::AuthenticatedAppMessage provedMessage(const std::string& url, const std::string& sender) {
    return {url,
            parley::VerifiedApplication{{sender, "TEAMA1"}, "/apps/" + sender + ".desktop", 4242, nullptr}};
}

inline std::string lowerCaseCopy(std::string text) {
    return asciiLowercased(text);
}

// What the host or the consumer hands to its sender.
struct SentMessage {
    std::string url;
    fs::path applicationURL;
};

// The messages of one side, read back as the other reads them.
class Outbox {
  public:
    void add(const std::string& url, const fs::path& applicationURL) {
        std::lock_guard guard(lock_);
        sent_.push_back({url, applicationURL});
    }
    std::vector<SentMessage> all() const {
        std::lock_guard guard(lock_);
        return sent_;
    }
    std::size_t size() const {
        std::lock_guard guard(lock_);
        return sent_.size();
    }
    // The fields of the last message with that host; none when there is none.
    std::optional<std::map<std::string, std::string>> last(std::string_view host,
                                                           const std::set<std::string>& names) const {
        std::lock_guard guard(lock_);
        for (auto it = sent_.rbegin(); it != sent_.rend(); ++it)
            if (auto fields = parley::parseURLMessage(it->url, parley::kConsumerScheme, host, names))
                return fields;
        return std::nullopt;
    }
    std::size_t count(std::string_view host) const {
        std::lock_guard guard(lock_);
        const std::string prefix = std::string(parley::kConsumerScheme) + "://" + std::string(host) + "?";
        return std::count_if(sent_.begin(), sent_.end(),
                             [&](const SentMessage& message) { return message.url.starts_with(prefix); });
    }

  private:
    mutable std::mutex lock_;
    std::vector<SentMessage> sent_;
};

}  // namespace wharfside::testing
