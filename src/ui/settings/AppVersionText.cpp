#include "AppVersionText.h"

namespace wharfside {

std::string aboutVersionText(const std::optional<VersionEntries>& entries) {
    if (!entries) return "Version Unknown";
    const std::string version = entries->shortVersion.value_or("Unknown");
    const auto& build = entries->build;
    if (build && !build->empty() && build != entries->shortVersion)
        return "Version " + version + " (Build " + *build + ")";
    return "Version " + version;
}

std::string updatesVersionText(const std::optional<VersionEntries>& entries) {
    if (!entries || !entries->shortVersion || !entries->build) return "Unknown";
    return "Version " + *entries->shortVersion + " (Build " + *entries->build + ")";
}

std::string onboardingVersionLabel(const std::optional<std::string>& shortVersion) {
    return "v" + shortVersion.value_or("4.0");
}

}  // namespace wharfside
