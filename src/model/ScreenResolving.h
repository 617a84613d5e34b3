#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "displays/DisplayTopologyAnchor.h"
#include "displays/ScreenIdentityConfidence.h"
#include "displays/ScreenResolutionResult.h"
#include "platform/Date.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"

// What the dock model needs of display identity: the connected screens and the resolver. The model
// only decides what to hand it and how to combine its answers; `DisplayScreenResolving` answers from
// the platform's screens, tests from a recording fake.
namespace wharfside {

// The connected screens, their identity properties and the resolver. Every call reads the screens
// as they are at that moment.
class ScreenResolving {
  public:
    virtual ~ScreenResolving() = default;

    // In the system's order.
    virtual std::vector<platform::ScreenInfo> connectedScreens() const = 0;
    // One snapshot per screen, in the same order.
    virtual std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(
        const std::vector<platform::ScreenInfo>& screens) const = 0;
    // Changes nothing; the fingerprint may be empty.
    virtual ScreenResolutionResult resolveScreen(const std::string& fingerprint,
                                                 const std::vector<DisplayIdentitySnapshot>& snapshots,
                                                 const LegacyScreenHints& hints,
                                                 ScreenResolutionContext context) const = 0;
    // The fingerprint trimmed, then the others the registry records for the same display; empty
    // for a blank fingerprint.
    virtual std::vector<std::string> equivalentFingerprints(const std::string& fingerprint) const = 0;
    // Connected screens whose fingerprint aliases hold the fingerprint exactly, in system order.
    virtual std::vector<platform::ScreenInfo> screensMatchingFingerprint(
        const std::string& fingerprint) const = 0;
    virtual std::optional<platform::ScreenInfo> screenBestMatching(const Rect& frame) const = 0;

    virtual std::string enhancedStableID(const platform::ScreenInfo& screen) const = 0;
    virtual std::string uniqueName(const platform::ScreenInfo& screen) const = 0;
    virtual std::optional<std::string> edidFingerprint(const platform::ScreenInfo& screen) const = 0;
    virtual std::optional<std::string> instanceKey(const platform::ScreenInfo& screen) const = 0;
};

}  // namespace wharfside
