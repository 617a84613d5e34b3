/*
 * Finds the connected screen that a stored fingerprint stands for. resolveScreen first collects
 * the snapshots that carry the fingerprint; two or more go to disambiguateDuplicates, which weighs
 * instance keys and the topology anchor. Without a match, legacyResolve is asked only when the
 * context is lowConfidenceHeuristic and the fingerprint is not an EDID one. The lookup helpers
 * defined here return pointers into the vector they were given, while a ScreenResolved holds its
 * own copy of the snapshot. Nothing is kept between calls.
 */
#include "ScreenResolver.h"

#include "displays/IdentityText.h"

namespace wharfside {

namespace {

using C = ScreenIdentityConfidence;
using R = ScreenResolutionReason;

ScreenResolved resolvedWith(const DisplayIdentitySnapshot& snapshot, C confidence, R reason, bool commit) {
    return ScreenResolved{snapshot.screen, snapshot, confidence, reason, commit};
}

template <class Predicate>
const DisplayIdentitySnapshot* firstWhere(const std::vector<DisplayIdentitySnapshot>& snapshots,
                                          Predicate matches) {
    for (const auto& snapshot : snapshots)
        if (matches(snapshot)) return &snapshot;
    return nullptr;
}

// An identifier that may be an enhanced stable id, a stable id, a runtime id or a screen's name.
const DisplayIdentitySnapshot* snapshotForIdentifier(const std::vector<DisplayIdentitySnapshot>& snapshots,
                                                     const std::string& id) {
    // The shortened form is compared only with stableID, so a stored "4268-16675-0#1" still finds
    // a screen whose stableID is "4268-16675-0". The first snapshot in vector order that fits in
    // any of these ways is taken.
    const std::string base = baseStableID(id);
    return firstWhere(snapshots, [&](const DisplayIdentitySnapshot& s) {
        return s.enhancedStableID == id || s.stableID == id || s.runtimeID == id || s.stableID == base ||
               s.alternateIDs.contains(id);
    });
}

bool knownExternal(const LegacyScreenHints& hints) {
    return hints.assignmentIsKnownExternal.value_or(false);
}

}  // namespace

std::string baseStableID(std::string_view identifier) {
    // A '#' decides alone: the text from the first one on is dropped and the dashes are not
    // counted.
    if (auto hash = identifier.find('#'); hash != std::string_view::npos)
        return std::string(identifier.substr(0, hash));
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= identifier.size()) {
        // The minimum turns npos into the end of the text, so the last piece is cut like the
        // others; start then becomes size + 1 and ends the loop. Empty pieces are skipped, so
        // doubled or outer dashes do not add to the count.
        const std::size_t dash = std::min(identifier.find('-', start), identifier.size());
        if (dash > start) pieces.push_back(identifier.substr(start, dash - start));
        start = dash + 1;
    }
    // "4268-16675-0-2" has four pieces and becomes "4268-16675-0"; "4268-16675-0" has three and
    // comes back unchanged.
    if (pieces.size() != 4) return std::string(identifier);
    return std::string(pieces[0]) + "-" + std::string(pieces[1]) + "-" + std::string(pieces[2]);
}

const DisplayIdentitySnapshot* uniqueSnapshotWithInstanceKey(
    const std::optional<std::string>& key, const std::vector<DisplayIdentitySnapshot>& snapshots) {
    const auto wanted = trimmedIdentityText(key);
    if (!wanted) return nullptr;
    const DisplayIdentitySnapshot* found = nullptr;
    for (const auto& snapshot : snapshots) {
        if (snapshot.instanceKey != wanted) continue;
        // A key shared by two snapshots cannot tell them apart, so it counts as no match instead
        // of favouring the first.
        if (found) return nullptr;
        found = &snapshot;
    }
    return found;
}

std::optional<ScreenResolved> disambiguateDuplicates(const std::vector<DisplayIdentitySnapshot>& candidates,
                                                     const LegacyScreenHints& hints) {
    const auto* byInstanceKey = uniqueSnapshotWithInstanceKey(hints.preferredInstanceKey, candidates);
    const bool userConfirmed =
        hints.userConfirmedAt ||
        (hints.topologyAnchor && hints.topologyAnchor->confidence == TopologyAnchorConfidence::userConfirmed);
    const auto* byAnchor = bestTopologyAnchorMatch(hints.topologyAnchor, candidates);
    if (userConfirmed && byAnchor) {
        // When the key names the same snapshot as the confirmed anchor, the answer counts as
        // recovered and commits nothing. When the key is missing, shared or names another
        // snapshot, the user's anchor wins and is committed.
        if (byInstanceKey && *byInstanceKey == *byAnchor)
            return resolvedWith(*byAnchor, C::topologyRecovered, R::instanceKeyDisambiguated, false);
        return resolvedWith(*byAnchor, C::userConfirmed, R::userConfirmedAlias, true);
    }
    // Without a user-confirmed anchor match, the current key outranks the anchor and the legacy
    // key comes last. None of these answers commits metadata.
    if (byInstanceKey)
        return resolvedWith(*byInstanceKey, C::topologyRecovered, R::instanceKeyDisambiguated, false);
    if (byAnchor) return resolvedWith(*byAnchor, C::topologyRecovered, R::instanceKeyDisambiguated, false);
    if (const auto* byLegacyKey = uniqueSnapshotWithInstanceKey(hints.legacyPreferredInstanceKey, candidates))
        return resolvedWith(*byLegacyKey, C::topologyRecovered, R::instanceKeyDisambiguated, false);
    return std::nullopt;
}

const DisplayIdentitySnapshot* legacyResolve(const std::vector<DisplayIdentitySnapshot>& snapshots,
                                             const LegacyScreenHints& hints) {
    // Each clue is tried on the whole list before the next one, so a runtime id match on the last
    // snapshot beats an instance key match on the first. Here a key shared by several snapshots
    // does not disqualify it: the first holder is returned.
    if (auto current = trimmedIdentityText(hints.currentRuntimeID))
        if (auto* s = firstWhere(snapshots, [&](const auto& x) { return x.runtimeID == current; })) return s;
    for (const auto& key : {hints.preferredInstanceKey, hints.legacyPreferredInstanceKey})
        if (auto wanted = trimmedIdentityText(key))
            if (auto* s = firstWhere(snapshots, [&](const auto& x) { return x.instanceKey == wanted; }))
                return s;
    for (const auto& id : {hints.preferredID, hints.runtimeID})
        if (auto wanted = trimmedIdentityText(id))
            if (auto* s = snapshotForIdentifier(snapshots, *wanted)) return s;
    if (auto name = trimmedIdentityText(hints.preferredName)) {
        if (auto* s = firstWhere(snapshots, [&](const auto& x) { return x.uniqueName == *name; })) return s;
        if (auto* s = firstWhere(snapshots, [&](const auto& x) { return x.friendlyName == *name; })) return s;
    }
    return nullptr;
}

ScreenResolutionResult resolveScreen(std::string_view fingerprint,
                                     const std::vector<DisplayIdentitySnapshot>& snapshots,
                                     const LegacyScreenHints& hints, ScreenIdentityConfidence context) {
    const auto stored = trimmedIdentityText(fingerprint);
    if (!stored) {
        if (context != C::lowConfidenceHeuristic) return ScreenMissing{R::legacyMissing};
        if (const auto* legacy = legacyResolve(snapshots, hints))
            return resolvedWith(*legacy, C::legacyRecovered, R::legacyAttachedResolved, false);
        return ScreenMissing{R::legacyMissing};
    }
    const std::string& f = *stored;
    const bool isEdid = f.starts_with("edid-v1:");

    std::vector<DisplayIdentitySnapshot> matches;
    for (const auto& snapshot : snapshots)
        if (snapshot.fingerprintAliases.contains(f) || (!isEdid && snapshot.baseFingerprint == f))
            matches.push_back(snapshot);

    if (matches.size() >= 2) {
        // The decision owns a copy of its snapshot, so the matches can still be moved into the
        // ambiguous answer when there is none.
        if (auto decided = disambiguateDuplicates(matches, hints)) return *decided;
        return ScreenAmbiguous{std::move(matches),
                               isEdid ? R::ambiguousDuplicateEDID : R::ambiguousDuplicateHeuristic};
    }
    if (isEdid) {
        // A missing EDID screen ends the search whatever the context; the hints never put another
        // screen in its place.
        if (matches.empty()) return ScreenMissing{R::edidMissingNoFallback};
        return resolvedWith(matches.front(), C::authoritativeEDID, R::edidExactMatch, true);
    }
    if (matches.size() == 1) {
        const auto& match = matches.front();
        // An assignment known to be external must not land on the built-in screen, even when that
        // is the only match.
        if (knownExternal(hints) && match.isBuiltIn)
            return ScreenMissing{R::builtInFallbackRefusedForExternalAssignment};
        const C source = match.sourceConfidence;
        // A snapshot's own authoritativeEDID or userConfirmed confidence is kept; for example,
        // lowConfidenceHeuristic becomes uniqueHeuristic, because the match was the only one.
        const C confidence =
            source == C::authoritativeEDID || source == C::userConfirmed ? source : C::uniqueHeuristic;
        return resolvedWith(match, confidence, R::heuristicExactUnique, true);
    }

    if (context == C::uniqueHeuristic) return ScreenMissing{R::preferredIDFallbackRefused};
    if (context == C::lowConfidenceHeuristic) {
        const auto* legacy = legacyResolve(snapshots, hints);
        if (!legacy) return ScreenMissing{R::legacyMissing};
        if (legacy->isBuiltIn && knownExternal(hints))
            return ScreenMissing{R::builtInFallbackRefusedForExternalAssignment};
        return resolvedWith(*legacy, C::legacyRecovered,
                            f.starts_with("heuristic-") ? R::heuristicAliasUnique : R::legacyAttachedResolved,
                            false);
    }
    // The dock's current screen is not accepted as an answer here. Its presence only changes the
    // reason given for the missing result.
    const auto current = trimmedIdentityText(hints.currentRuntimeID);
    if (current && firstWhere(snapshots, [&](const auto& x) { return x.runtimeID == current; }))
        return ScreenMissing{R::currentScreenBiasRefused};
    return ScreenMissing{R::preferredIDFallbackRefused};
}

}  // namespace wharfside
