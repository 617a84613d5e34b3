/*
 * Finds the live-score key, the user's stored one before the deployment's. The callback form runs
 * the keychain form on the keyring's thread and keeps its answer for the life of the program, so
 * callers get the last known key at once. That record has no lock and relies on being used from
 * the main thread alone.
 */
#include "widgets/worldcup/WCLiveScoreKey.h"

#include <cstdlib>
#include <string_view>

#include "widgets/core/KeychainService.h"

namespace wharfside {

std::optional<std::string> bundledLiveScoreKey() {
    const char* value = std::getenv(kBundledLiveScoreKeyVariable);
    if (!value || !*value || std::string_view(value).starts_with("$(")) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> resolveLiveScoreKey(const KeychainService& keychain) {
    try {
        if (auto stored = keychain.loadString(kLiveScoreKeyAccount); stored && !stored->empty())
            return stored;
    } catch (const KeychainError&) {
        // An item that cannot be read now is as good as none.
    }
    return bundledLiveScoreKey();
}

std::optional<std::string> resolveLiveScoreKey(const std::function<void()>& changed) {
    const KeychainService* keychain = nullptr;
    try {
        keychain = &KeychainService::shared();
    } catch (const std::logic_error&) {
        return bundledLiveScoreKey();
    }
    struct LastRead {
        bool answered = false;
        bool asking = false;
        std::optional<std::string> key;
    };
    static auto* const last = new LastRead();
    // One read at a time: a call made while another is out starts none.
    if (!last->asking) {
        last->asking = true;
        keychain->perform<std::optional<std::string>>(
            [](const KeychainService& service) { return resolveLiveScoreKey(service); },
            [changed](std::optional<std::string> key) {
                last->asking = false;
                // The first answer counts as a change whatever it is.
                const bool differs = !last->answered || key != last->key;
                last->answered = true;
                last->key = std::move(key);
                // Runs after the record is updated, so `changed` may call back in and see the new
                // key.
                if (differs && changed) changed();
            });
    }
    return last->answered ? last->key : bundledLiveScoreKey();
}

}  // namespace wharfside
