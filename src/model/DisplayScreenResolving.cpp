#include "DisplayScreenResolving.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "displays/IdentityText.h"
#include "displays/ScreenIdentityKeys.h"
#include "displays/ScreenRegistry.h"
#include "displays/ScreenResolver.h"

namespace wharfside {

DisplayScreenResolving::DisplayScreenResolving(const platform::Screens& screens, const platform::Clock& clock,
                                               const ScreenRegistry* registry)
    : screens_(screens), clock_(clock), registry_(registry) {}

std::vector<platform::ScreenInfo> DisplayScreenResolving::connectedScreens() const {
    return screens_.screens();
}

std::vector<DisplayIdentitySnapshot> DisplayScreenResolving::makeDisplayIdentitySnapshots(
    const std::vector<platform::ScreenInfo>& screens) const {
    return wharfside::makeDisplayIdentitySnapshots(screens, clock_.now());
}

ScreenResolutionResult DisplayScreenResolving::resolveScreen(
    const std::string& fingerprint, const std::vector<DisplayIdentitySnapshot>& snapshots,
    const LegacyScreenHints& hints, ScreenResolutionContext context) const {
    return wharfside::resolveScreen(fingerprint, snapshots, hints, fallbackPolicy(context));
}

std::vector<std::string> DisplayScreenResolving::equivalentFingerprints(
    const std::string& fingerprint) const {
    if (registry_) return registry_->equivalentFingerprints(fingerprint);
    auto trimmed = trimmedIdentityText(std::string_view(fingerprint));
    if (!trimmed) return {};
    return {*trimmed};
}

std::vector<platform::ScreenInfo> DisplayScreenResolving::screensMatchingFingerprint(
    const std::string& fingerprint) const {
    std::vector<platform::ScreenInfo> matching;
    for (const auto& screen : screens_.screens()) {
        const auto aliases = fingerprintAliases(screen);
        if (std::find(aliases.begin(), aliases.end(), fingerprint) != aliases.end())
            matching.push_back(screen);
    }
    return matching;
}

std::optional<platform::ScreenInfo> DisplayScreenResolving::screenBestMatching(const Rect& frame) const {
    return screenBestMatchingFrame(frame, screens_.screens());
}

std::optional<platform::ScreenInfo> screenBestMatchingFrame(
    const Rect& frame, const std::vector<platform::ScreenInfo>& screens) {
    if (screens.empty()) return std::nullopt;
    // The largest overlap wins; without any overlap, the nearest centre.
    const platform::ScreenInfo* best = nullptr;
    double bestArea = 0;
    for (const auto& screen : screens) {
        const double width =
            std::min(frame.maxX(), screen.frame.maxX()) - std::max(frame.minX(), screen.frame.minX());
        const double height =
            std::min(frame.maxY(), screen.frame.maxY()) - std::max(frame.minY(), screen.frame.minY());
        const double area = width > 0 && height > 0 ? width * height : 0;
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    if (best) return *best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& screen : screens) {
        const double distance =
            std::hypot(frame.midX() - screen.frame.midX(), frame.midY() - screen.frame.midY());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &screen;
        }
    }
    return *best;
}

std::string DisplayScreenResolving::enhancedStableID(const platform::ScreenInfo& screen) const {
    return wharfside::enhancedStableID(screen, screens_.screens());
}

std::string DisplayScreenResolving::uniqueName(const platform::ScreenInfo& screen) const {
    return wharfside::uniqueName(screen, screens_.screens());
}

std::optional<std::string> DisplayScreenResolving::edidFingerprint(const platform::ScreenInfo& screen) const {
    return wharfside::edidFingerprint(screen);
}

std::optional<std::string> DisplayScreenResolving::instanceKey(const platform::ScreenInfo& screen) const {
    auto key = wharfside::instanceKey(screen, screens_.screens());
    if (key.empty()) return std::nullopt;
    return key;
}

}  // namespace wharfside
