/*
 * Judges one installed peer application in two stages: first which copy on this machine is meant,
 * then whether that copy can be used. The choice looks at running copies, then at registered ones.
 * The chosen location passes through the version, scheme and signature tests in that order, and
 * the first that fails gives the verdict.
 */
#include "parley/apps/IntegrationDiscovery.h"

#include <algorithm>
#include <set>

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"

namespace wharfside::parley::IntegrationDiscovery {

namespace {

// The one copy meant; ambiguousProvider or unavailable when none can be chosen.
std::filesystem::path chooseCopy(const ParleyApplications& applications, std::string_view bundleID) {
    const auto& bundles = applications.collaborators().bundles;
    // A single running copy settles the choice even if several are installed, because the
    // registered locations are not looked at in that case.
    const auto running = applications.runningApplications(bundleID);
    if (running.size() > 1) fail(ParleyError::ambiguousProvider);
    if (running.size() == 1) {
        if (!running.front().bundleURL) fail(ParleyError::unavailable);
        return normalizedLocation(*running.front().bundleURL);
    }
    std::set<std::filesystem::path> candidates;
    for (const auto& location : bundles.registeredLocations(std::string(bundleID)))
        if (const auto bundle = bundles.open(location); bundle && bundle->identifier == bundleID)
            candidates.insert(normalizedLocation(location));
    std::set<std::filesystem::path> searchFolders;
    for (const auto& folder : bundles.searchFolders()) searchFolders.insert(normalizedLocation(folder));
    // Only a copy lying directly in a search folder is preferred, since the test takes the parent
    // path. With one copy in a search folder and one elsewhere, the first is chosen; with two in
    // search folders, or two elsewhere and none there, the choice is ambiguous.
    std::vector<std::filesystem::path> preferred;
    for (const auto& candidate : candidates)
        if (searchFolders.contains(candidate.parent_path())) preferred.push_back(candidate);
    if (preferred.size() > 1) fail(ParleyError::ambiguousProvider);
    if (preferred.size() == 1) return preferred.front();
    if (candidates.size() > 1) fail(ParleyError::ambiguousProvider);
    if (candidates.empty()) fail(ParleyError::unavailable);
    return *candidates.begin();
}

}  // namespace

std::string_view scheme(Role role) {
    return role == Role::provider ? kProviderScheme : kConsumerScheme;
}

Installation installation(const ParleyApplications& applications, std::string_view bundleID,
                          std::string_view teamID, Role role) {
    std::filesystem::path chosen;
    try {
        chosen = chooseCopy(applications, bundleID);
    } catch (const MCPHostError& error) {
        // Of the refusals, only ambiguity keeps its own verdict; the rest become notInstalled.
        // Neither carries a location, as no copy was chosen.
        return {parleyErrorOf(error) == ParleyError::ambiguousProvider ? Availability::ambiguousInstallation
                                                                       : Availability::notInstalled,
                std::nullopt};
    }
    // This test comes before the signature, so a copy with another connection version is reported
    // as updateRequired whether or not its signature would hold.
    const auto bundle = applications.collaborators().bundles.open(chosen);
    if (!bundle || bundle->connectionVersion != "1" ||
        std::find(bundle->urlSchemes.begin(), bundle->urlSchemes.end(), scheme(role)) ==
            bundle->urlSchemes.end())
        return {Availability::updateRequired, chosen};
    try {
        applications.verifyApplication(chosen, bundleID, teamID);
    } catch (const std::exception&) {
        return {Availability::unverified, chosen};
    }
    return {Availability::available, chosen};
}

}  // namespace wharfside::parley::IntegrationDiscovery
