#pragma once

#include <optional>
#include <string>

namespace wharfside {

enum class KnownScreenRegistrationState { registered, pending };

// A display the registry knows, connected or not: one row of a screen picker. Every member has a
// default, so rows can be written with the members that matter only.
struct KnownScreen {
    std::string id{};  // unique among the rows
    std::string fingerprint{};
    // Tells identical monitors apart; none for a disconnected screen.
    std::optional<std::string> instanceKey{};
    std::string label{};
    std::optional<std::string> detail{};
    bool isConnected = false;
    bool isBuiltIn = false;
    // Another connected monitor has the same identity.
    bool hasDuplicateIdentity = false;
    KnownScreenRegistrationState registrationState = KnownScreenRegistrationState::registered;
    // Shown while pending.
    std::optional<std::string> statusText{};

    friend bool operator==(const KnownScreen&, const KnownScreen&) = default;
};

}  // namespace wharfside
