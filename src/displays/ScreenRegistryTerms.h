#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "displays/IdentityText.h"
#include "displays/ScreenIdentityKeys.h"

// The terms the screen registry's files share. Internal to the registry.
namespace wharfside::screen_registry {

inline constexpr std::string_view kBuiltInLabel = "Built-in Display";

// Trimmed of white space and line breaks; empty when blank.
inline std::string trimmed(std::string_view text) {
    return trimmedIdentityText(text).value_or(std::string());
}

inline bool isBlank(std::string_view text) {
    return !trimmedIdentityText(text);
}

inline bool answersTo(const platform::ScreenInfo& screen, const std::string& fingerprint) {
    const auto aliases = fingerprintAliases(screen);
    return std::find(aliases.begin(), aliases.end(), fingerprint) != aliases.end();
}

// The fingerprint when it is an EDID one, else the "heuristic-v1:" key, which may be absent.
inline std::optional<std::string> baseKey(const platform::ScreenInfo& screen) {
    const auto fingerprint = edidFingerprint(screen);
    if (fingerprint && fingerprint->starts_with("edid-v1:")) return fingerprint;
    return heuristicFingerprintV1(screen);
}

}  // namespace wharfside::screen_registry
