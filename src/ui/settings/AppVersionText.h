#pragma once

#include <optional>
#include <string>

namespace wharfside {

// The version entries of the application's description, as the windows that show them receive them.
struct VersionEntries {
    std::optional<std::string> shortVersion;  // "2.1"
    std::optional<std::string> build;         // "340"
};

// The About window's line: "Version 2.1 (Build 340)", the build left out when it is missing, empty
// or the same as the version; "Unknown" for a missing version; "Version Unknown" without entries.
std::string aboutVersionText(const std::optional<VersionEntries>& entries);

// The Updates page's line: "Version 2.1 (Build 340)" when both entries are there, else "Unknown".
std::string updatesVersionText(const std::optional<VersionEntries>& entries);

// The onboarding window's label: "v" and the version, "v4.0" without one.
std::string onboardingVersionLabel(const std::optional<std::string>& shortVersion);

}  // namespace wharfside
