#pragma once

#include <functional>
#include <optional>
#include <string>

namespace wharfside {

class KeychainService;

// The keyring account of the user's own live-score key.
inline constexpr const char* kLiveScoreKeyAccount = "com.wharfside.worldcup.apifootball.key";
// Where a deployment puts a live-score key for all its users: this environment variable. The program
// carries none of its own.
inline constexpr const char* kBundledLiveScoreKeyVariable = "WCAPIFootballKey";

// The deployment's key: the variable's text when it is set, not empty and not an unexpanded "$(…)"
// placeholder. Read anew at every call; never logged.
std::optional<std::string> bundledLiveScoreKey();
// The user's key exactly as stored when it is there and not empty; otherwise (absent, empty, not
// text, the keyring failing or missing) the deployment's. Read anew at every call; never logged.
std::optional<std::string> resolveLiveScoreKey(const KeychainService& keychain);
// The same over the program's keychain service, for the main thread, which never waits for the
// keyring: the answer of the last read (the deployment's key before the first), while each call asks
// again on the keyring's thread. `changed` runs on the main thread when an answer differs from the
// one before.
std::optional<std::string> resolveLiveScoreKey(const std::function<void()>& changed = {});

}  // namespace wharfside
