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

std::optional<std::string> resolveLiveScoreKey() {
    const KeychainService* keychain = nullptr;
    try {
        keychain = &KeychainService::shared();
    } catch (const std::logic_error&) {
        return bundledLiveScoreKey();
    }
    return resolveLiveScoreKey(*keychain);
}

}  // namespace wharfside
