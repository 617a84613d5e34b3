#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "displays/ScreenResolutionResult.h"

namespace wharfside {

// Which connected screen a dock's stored assignment means, if any, and how sure that is. A pure
// function: the caller passes the snapshots to consider and the fallback policy `context` (only
// `lowConfidenceHeuristic` and `uniqueHeuristic` have meanings of their own; `fallbackPolicy` maps
// the call situations). Never answers `unsettled`.
ScreenResolutionResult resolveScreen(std::string_view fingerprint,
                                     const std::vector<DisplayIdentitySnapshot>& snapshots,
                                     const LegacyScreenHints& hints, ScreenIdentityConfidence context);

// Tells apart two or more candidates that answer to one fingerprint; none when nothing decides.
std::optional<ScreenResolved> disambiguateDuplicates(const std::vector<DisplayIdentitySnapshot>& candidates,
                                                     const LegacyScreenHints& hints);

// The one snapshot whose instance key equals the trimmed key; none for no key, no match or several.
const DisplayIdentitySnapshot* uniqueSnapshotWithInstanceKey(
    const std::optional<std::string>& key, const std::vector<DisplayIdentitySnapshot>& snapshots);

// The first snapshot the legacy hints point to, trying the clues from strongest to weakest.
const DisplayIdentitySnapshot* legacyResolve(const std::vector<DisplayIdentitySnapshot>& snapshots,
                                             const LegacyScreenHints& hints);

// "4268-16675-0#1" -> "4268-16675-0"; an identifier of four "-" pieces loses the last one.
std::string baseStableID(std::string_view identifier);

}  // namespace wharfside
