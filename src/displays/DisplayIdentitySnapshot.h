#pragma once

#include "platform/ProcessEnvironment.h"

#include <optional>
#include <set>
#include <string>

#include "displays/DisplayTopologyAnchor.h"
#include "displays/ScreenIdentityConfidence.h"
#include "platform/Screens.h"

namespace wharfside {

// Everything the resolver needs to know of one connected screen, read at one moment.
struct DisplayIdentitySnapshot {
    std::optional<std::string> runtimeID;
    std::string stableID;
    std::string enhancedStableID;
    std::string uniqueName;
    std::string friendlyName;
    std::optional<std::string> fingerprint;
    std::set<std::string> fingerprintAliases;
    std::optional<std::string> baseFingerprint;
    std::optional<std::string> instanceKey;
    std::optional<DisplayTopologyAnchor> topologyAnchor;
    std::set<std::string> alternateIDs;
    Rect frame;
    Rect visibleFrame;
    bool isBuiltIn = false;
    bool isVirtualOrMirrored = false;
    ScreenIdentityConfidence sourceConfidence = ScreenIdentityConfidence::lowConfidenceHeuristic;
    std::optional<platform::ScreenInfo> screen;

    friend bool operator==(const DisplayIdentitySnapshot&, const DisplayIdentitySnapshot&) = default;
};

// What a fingerprint's form says of how sure it identifies its screen.
ScreenIdentityConfidence sourceConfidenceOf(const std::optional<std::string>& fingerprint);

// UI-testing mode ("--wharfside-ui-testing" or "WHARFSIDE_UI_TESTING"="1") is the process's own.
using platform::isUITesting;

}  // namespace wharfside
