#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"

namespace wharfside {

// How sure an identification of a screen is. Stored as the number; the enumerators are those
// numbers, so the built-in comparisons order by it.
enum class ScreenIdentityConfidence : int {
    authoritativeEDID = 100,
    userConfirmed = 90,
    uniqueHeuristic = 70,
    topologyRecovered = 60,
    legacyRecovered = 50,
    lowConfidenceHeuristic = 30,
    ambiguous = 10,
    unsettled = 0,
};

constexpr int rawValue(ScreenIdentityConfidence c) {
    return static_cast<int>(c);
}
std::optional<ScreenIdentityConfidence> screenIdentityConfidence(int rawValue);

constexpr bool isHeuristic(ScreenIdentityConfidence c) {
    return c == ScreenIdentityConfidence::uniqueHeuristic ||
           c == ScreenIdentityConfidence::lowConfidenceHeuristic;
}

// Why the resolver answered as it did.
enum class ScreenResolutionReason {
    edidExactMatch,
    edidMissingNoFallback,
    ambiguousDuplicateEDID,
    heuristicExactUnique,
    heuristicAliasUnique,
    instanceKeyDisambiguated,
    userConfirmedAlias,
    ambiguousDuplicateHeuristic,
    preferredIDFallbackRefused,
    builtInFallbackRefusedForExternalAssignment,
    currentScreenBiasRefused,
    legacyAttachedResolved,
    legacyMissing,
    snapshotUnsettled,
};

template <>
struct EnumTraits<ScreenResolutionReason> {
    using R = ScreenResolutionReason;
    static constexpr std::string_view name = "ScreenResolutionReason";
    static constexpr std::pair<R, std::string_view> cases[] = {
        {R::edidExactMatch, "edidExactMatch"},
        {R::edidMissingNoFallback, "edidMissingNoFallback"},
        {R::ambiguousDuplicateEDID, "ambiguousDuplicateEDID"},
        {R::heuristicExactUnique, "heuristicExactUnique"},
        {R::heuristicAliasUnique, "heuristicAliasUnique"},
        {R::instanceKeyDisambiguated, "instanceKeyDisambiguated"},
        {R::userConfirmedAlias, "userConfirmedAlias"},
        {R::ambiguousDuplicateHeuristic, "ambiguousDuplicateHeuristic"},
        {R::preferredIDFallbackRefused, "preferredIDFallbackRefused"},
        {R::builtInFallbackRefusedForExternalAssignment, "builtInFallbackRefusedForExternalAssignment"},
        {R::currentScreenBiasRefused, "currentScreenBiasRefused"},
        {R::legacyAttachedResolved, "legacyAttachedResolved"},
        {R::legacyMissing, "legacyMissing"},
        {R::snapshotUnsettled, "snapshotUnsettled"}};
};

// Why a dock asks for its screen. The resolver itself knows only a fallback policy; each situation
// picks one (see `fallbackPolicy`).
enum class ScreenResolutionContext {
    startup,
    displayReconfiguration,
    dragEnded,
    general,
    positionValidation,
    statusQuery
};

template <>
struct EnumTraits<ScreenResolutionContext> {
    using C = ScreenResolutionContext;
    static constexpr std::string_view name = "ScreenResolutionContext";
    static constexpr std::pair<C, std::string_view> cases[] = {
        {C::startup, "startup"},
        {C::displayReconfiguration, "displayReconfiguration"},
        {C::dragEnded, "dragEnded"},
        {C::general, "general"},
        {C::positionValidation, "positionValidation"},
        {C::statusQuery, "statusQuery"}};
};

// The resolver's fallback policy for a situation. Placement at start-up, after display changes, after
// a drop and in the position checks must not guess a screen from weak hints; lookups and status
// queries may.
ScreenIdentityConfidence fallbackPolicy(ScreenResolutionContext context);

template <>
struct Coder<ScreenIdentityConfidence> {
    static ScreenIdentityConfidence decode(JsonView v, const CodingPath& path);
    static Json encode(ScreenIdentityConfidence c);
};

}  // namespace wharfside
