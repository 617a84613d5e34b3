#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "displays/DisplayIdentitySnapshot.h"

namespace wharfside {

// The older and weaker clues stored beside a fingerprint.
struct LegacyScreenHints {
    std::optional<std::string> preferredInstanceKey;
    std::optional<std::string> legacyPreferredInstanceKey;
    std::optional<DisplayTopologyAnchor> topologyAnchor;
    std::optional<Date> userConfirmedAt;
    std::optional<std::string> preferredID;
    std::optional<std::string> preferredName;
    std::optional<std::string> runtimeID;
    std::optional<std::string> currentRuntimeID;
    std::optional<bool> assignmentIsKnownExternal;

    friend bool operator==(const LegacyScreenHints&, const LegacyScreenHints&) = default;
};

// The answers of the screen resolver.
struct ScreenResolved {
    std::optional<platform::ScreenInfo> screen;
    DisplayIdentitySnapshot snapshot;
    ScreenIdentityConfidence confidence = ScreenIdentityConfidence::unsettled;
    ScreenResolutionReason reason = ScreenResolutionReason::snapshotUnsettled;
    // Strong enough to overwrite the dock's recorded preferred-screen fields.
    bool shouldCommitMetadata = false;
    friend bool operator==(const ScreenResolved&, const ScreenResolved&) = default;
};

struct ScreenAmbiguous {
    std::vector<DisplayIdentitySnapshot> candidates;  // two or more, in the order given
    ScreenResolutionReason reason = ScreenResolutionReason::snapshotUnsettled;
    friend bool operator==(const ScreenAmbiguous&, const ScreenAmbiguous&) = default;
};

struct ScreenMissing {
    ScreenResolutionReason reason = ScreenResolutionReason::legacyMissing;
    friend bool operator==(const ScreenMissing&, const ScreenMissing&) = default;
};

// The screen picture is still changing; the dock stays where it is.
struct ScreenUnsettled {
    ScreenResolutionReason reason = ScreenResolutionReason::snapshotUnsettled;
    friend bool operator==(const ScreenUnsettled&, const ScreenUnsettled&) = default;
};

using ScreenResolutionResult = std::variant<ScreenResolved, ScreenAmbiguous, ScreenMissing, ScreenUnsettled>;

inline ScreenResolutionReason reasonOf(const ScreenResolutionResult& result) {
    return std::visit([](const auto& r) { return r.reason; }, result);
}

}  // namespace wharfside
