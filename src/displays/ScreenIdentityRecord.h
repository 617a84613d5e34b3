#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "displays/DisplayTopologyAnchor.h"
#include "platform/Date.h"
#include "platform/Geometry.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"

namespace wharfside {

// One observed connection of a known display.
struct ScreenInstanceAnchor {
    std::optional<std::string> instanceKey;
    std::optional<DisplayTopologyAnchor> topologyAnchor;
    std::optional<std::string> enhancedStableID;
    std::optional<std::string> stableID;
    std::optional<std::string> runtimeID;
    Rect frame;
    Rect visibleFrame;
    Date observedAt;

    friend bool operator==(const ScreenInstanceAnchor&, const ScreenInstanceAnchor&) = default;
};

// Everything the screen registry remembers of one physical display: the fingerprints it has been
// known by, the labels it carried and where it was last attached.
struct ScreenIdentityRecord {
    enum class RegistrationState { registered, pending, unresolvedLegacy };

    std::string id;  // the fingerprint that created the record; never changes
    std::string canonicalFingerprint;
    std::set<std::string> aliases;
    std::optional<std::string> baseFingerprint;
    std::optional<std::string> userLabel;
    std::set<std::string> systemLabels;
    std::vector<ScreenInstanceAnchor> instanceAnchors;  // oldest first
    bool isUserConfirmed = false;
    bool isBuiltIn = false;
    bool isHiddenFromPicker = false;
    RegistrationState registrationState = RegistrationState::registered;
    std::optional<std::string> lastResolutionReason;
    Date firstSeenAt;
    std::optional<Date> lastSeenAt;

    friend bool operator==(const ScreenIdentityRecord&, const ScreenIdentityRecord&) = default;
};

template <>
struct EnumTraits<ScreenIdentityRecord::RegistrationState> {
    using S = ScreenIdentityRecord::RegistrationState;
    static constexpr std::string_view name = "RegistrationState";
    static constexpr std::pair<S, std::string_view> cases[] = {
        {S::registered, "registered"}, {S::pending, "pending"}, {S::unresolvedLegacy, "unresolvedLegacy"}};
};

// The registry's own JSON forms: dates as seconds since 2001, optional keys left out, anchors in their
// registry date form.
template <>
struct Coder<ScreenInstanceAnchor> {
    static ScreenInstanceAnchor decode(JsonView v, const CodingPath& path);
    static Json encode(const ScreenInstanceAnchor& anchor);
};

template <>
struct Coder<ScreenIdentityRecord> {
    static ScreenIdentityRecord decode(JsonView v, const CodingPath& path);
    static Json encode(const ScreenIdentityRecord& record);
};

}  // namespace wharfside
