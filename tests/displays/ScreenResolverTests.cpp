/*
 * Checks resolveScreen and its helpers on hand-made snapshots of one desk: a built-in panel and
 * two monitors with the same EDID fingerprint. Table entries may alter a fresh copy of that desk,
 * fill in hints, choose a policy and state the outcome as resolved, ambiguous or missing, with its
 * reason. Together they pin down which clue outranks which, and when a connected screen must not
 * be offered in place of a missing one. The last tests take the legacy search, the instance key
 * lookup and the shortening of stable ids by themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DisplaysTestSupport.h"
#include "displays/ScreenResolver.h"

namespace wharfside {
namespace {

using C = ScreenIdentityConfidence;
using R = ScreenResolutionReason;

const std::string kTwinEdid = "edid-v1:DEL-16675-0";
const std::string kPanelKey = "heuristic-v3:00000000000000aa";
// Serves as the panel's base fingerprint and is not among its aliases, so a match on it proves
// that the base key is compared too.
const std::string kPanelBase = "heuristic-v1:00000000000000aa";

// A laptop panel (runtime 1) and two identical monitors on ports 2 and 3 (runtimes 2 and 3).
std::vector<DisplayIdentitySnapshot> desk() {
    // Tests rely on this order: s[0] is the panel, s[1] the left twin and s[2] the right one.
    // snapshotOf also fills in what is not set here, such as the instance keys "instance-v1:1" to
    // "instance-v1:3" for runtimes 1 to 3.
    auto panel = testing::snapshotOf("1", kPanelKey, Rect(0, 0, 1512, 982), 0);
    panel.baseFingerprint = kPanelBase;
    panel.isBuiltIn = true;
    panel.stableID = "1552-41001-0";
    panel.enhancedStableID = panel.stableID;
    panel.alternateIDs = {"Built-in Display"};
    auto left = testing::snapshotOf("2", kTwinEdid, Rect(1512, 0, 2560, 1440), 1);
    // The left twin starts at 1512 and is 2560 wide, so this one starts at 1512 + 2560 = 4072,
    // directly beside it.
    auto right = testing::snapshotOf("3", kTwinEdid, Rect(4072, 0, 2560, 1440), 2);
    // The suffixes keep the twins' enhanced ids apart, because their plain stable ids are both
    // "4268-16674-0".
    left.enhancedStableID = left.stableID + "#1";
    right.enhancedStableID = right.stableID + "#2";
    left.uniqueName = "U2720Q (1)";
    right.uniqueName = "U2720Q (2)";
    left.friendlyName = right.friendlyName = "U2720Q";
    // Port numbers equal runtime ids on this desk, so an anchor on port 2 means the screen with
    // runtime "2".
    left.topologyAnchor->portID = 2;
    right.topologyAnchor->portID = 3;
    return {panel, left, right};
}

// The remaining fields keep their defaults, so the port is the sole clue to a place unless a test
// adds a service location.
DisplayTopologyAnchor anchorOnPort(std::int64_t port, TopologyAnchorConfidence confidence) {
    DisplayTopologyAnchor a;
    a.portID = port;
    a.confidence = confidence;
    return a;
}

// The last three members are read for resolved results alone, which is why ambiguous and missing
// entries give just a kind and a reason.
struct Expected {
    enum Kind { resolved, ambiguous, missing } kind;
    R reason;
    std::optional<std::string> runtime = std::nullopt;  // of the chosen screen
    C confidence = C::unsettled;
    bool commit = false;
};

// The ASSERT macros return from this function and not from the test, so run() goes on to the next
// entry after a failure. The trace then tells which entry failed.
void expectResult(const ScreenResolutionResult& result, const Expected& e, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(reasonOf(result), e.reason) << toRaw(reasonOf(result));
    switch (e.kind) {
        case Expected::resolved: {
            const auto* r = std::get_if<ScreenResolved>(&result);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->snapshot.runtimeID, e.runtime);
            EXPECT_EQ(r->confidence, e.confidence);
            EXPECT_EQ(r->shouldCommitMetadata, e.commit);
            // The result's screen pointer has to be the very one its snapshot carries.
            EXPECT_EQ(r->screen, r->snapshot.screen);
            break;
        }
        case Expected::ambiguous: {
            const auto* a = std::get_if<ScreenAmbiguous>(&result);
            ASSERT_NE(a, nullptr);
            // The ambiguous entries in the tables all concern the twins, so the candidates are
            // fixed here to runtimes 2 and 3 in desk order. An entry with other candidates would
            // need this check changed.
            ASSERT_EQ(a->candidates.size(), 2u);
            EXPECT_EQ(a->candidates[0].runtimeID, "2");
            EXPECT_EQ(a->candidates[1].runtimeID, "3");
            break;
        }
        case Expected::missing:
            EXPECT_TRUE(std::holds_alternative<ScreenMissing>(result));
            break;
    }
}

// hints and screens are functions that edit an object in place, so an entry states just what
// differs from the plain desk. screens comes last and does nothing by default, which lets entries
// leave it out.
struct Case {
    const char* what;
    std::string fingerprint;
    std::function<void(LegacyScreenHints&)> hints;
    C policy;
    Expected expected;
    std::function<void(std::vector<DisplayIdentitySnapshot>&)> screens = [](auto&) {};
};

void run(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // A new desk for each entry keeps the edits of one from reaching the next. The edits come
        // before resolveScreen, which must see the altered screens.
        auto snapshots = desk();
        c.screens(snapshots);
        LegacyScreenHints hints;
        c.hints(hints);
        expectResult(resolveScreen(c.fingerprint, snapshots, hints, c.policy), c.expected, c.what);
    }
}

const auto none = [](LegacyScreenHints&) {};

TEST(ScreenResolver, EmptyFingerprintOnlyTheLowPolicyTriesTheLegacyHints) {
    auto onRight = [](LegacyScreenHints& h) {
        // The clues disagree on purpose, runtime 3 against the instance key of runtime 2, so the
        // answer shows which one was used.
        h.currentRuntimeID = "3", h.preferredInstanceKey = "instance-v1:2";
    };
    // Whitespace alone counts as no fingerprint. The strict policy then reports missing although
    // both hints name connected screens, while the low policy resolves to "3" without committing
    // metadata.
    run({
        {"strict policy", "  \n", onRight, C::topologyRecovered, {Expected::missing, R::legacyMissing}},
        {"current screen wins over the instance key",
         "",
         onRight,
         C::lowConfidenceHeuristic,
         {Expected::resolved, R::legacyAttachedResolved, "3", C::legacyRecovered, false}},
        {"nothing found", "", none, C::lowConfidenceHeuristic, {Expected::missing, R::legacyMissing}},
    });
}

TEST(ScreenResolver, EdidFingerprintsNeverFallBack) {
    // Depends on the order of the desk: pop_back takes away the right twin and leaves one match
    // for the EDID key, while resize(1) below leaves the panel alone.
    auto removeRight = [](auto& s) { s.pop_back(); };
    auto removeTwins = [](auto& s) { s.resize(1); };
    // Names the panel by runtime id and by stable id. Either would find it in the legacy search,
    // so a missing result proves that the hints are passed over for an EDID key.
    auto pointsAtPanel = [](LegacyScreenHints& h) {
        h.currentRuntimeID = "1", h.preferredID = "1552-41001-0";
    };
    // The first entry also shows that the fingerprint is trimmed. In the fourth the panel's base
    // is the very key asked for and still does not count as a match, because base keys are not
    // consulted for EDID fingerprints.
    run({
        {"one match",
         " " + kTwinEdid + "\n",
         none,
         C::lowConfidenceHeuristic,
         {Expected::resolved, R::edidExactMatch, "2", C::authoritativeEDID, true},
         removeRight},
        {"not connected, even with the low policy",
         kTwinEdid,
         pointsAtPanel,
         C::lowConfidenceHeuristic,
         {Expected::missing, R::edidMissingNoFallback},
         removeTwins},
        {"no screens at all",
         kTwinEdid,
         none,
         C::lowConfidenceHeuristic,
         {Expected::missing, R::edidMissingNoFallback},
         [](auto& s) { s.clear(); }},
        {"a heuristic base never answers to an EDID key",
         "edid-v1:X",
         none,
         C::lowConfidenceHeuristic,
         {Expected::missing, R::edidMissingNoFallback},
         [](auto& s) { s[0].baseFingerprint = "edid-v1:X"; }},
        {"twins without clues",
         kTwinEdid,
         none,
         C::lowConfidenceHeuristic,
         {Expected::ambiguous, R::ambiguousDuplicateEDID}},
    });
}

TEST(ScreenResolver, TwinsAreToldApartByKeysAnchorsAndConfirmation) {
    using A = TopologyAnchorConfidence;
    // A confirmed anchor beats an instance key that names the other twin, and its result is marked
    // for commit. An instance key beats an unconfirmed anchor, and an anchor that cannot decide
    // gives way to the legacy instance key. A key that names the panel, which is not a candidate
    // for this fingerprint, leaves the twins ambiguous.
    run({
        {"instance key",
         kTwinEdid,
         [](auto& h) { h.preferredInstanceKey = " instance-v1:3 "; },
         C::legacyRecovered,
         {Expected::resolved, R::instanceKeyDisambiguated, "3", C::topologyRecovered, false}},
        {"anchor",
         kTwinEdid,
         [](auto& h) { h.topologyAnchor = anchorOnPort(2, A::portID); },
         C::legacyRecovered,
         {Expected::resolved, R::instanceKeyDisambiguated, "2", C::topologyRecovered, false}},
        {"confirmed anchor",
         kTwinEdid,
         [](auto& h) { h.topologyAnchor = anchorOnPort(2, A::userConfirmed); },
         C::legacyRecovered,
         {Expected::resolved, R::userConfirmedAlias, "2", C::userConfirmed, true}},
        {"confirmation date and an anchor that disagrees with the instance key",
         kTwinEdid,
         [](auto& h) {
             // The confirmation comes from the date, since the anchor's own confidence is plain
             // portID. That is enough to outrank the instance key, which names "3".
             h.topologyAnchor = anchorOnPort(2, A::portID), h.userConfirmedAt = Date{1},
             h.preferredInstanceKey = "instance-v1:3";
         },
         C::legacyRecovered,
         {Expected::resolved, R::userConfirmedAlias, "2", C::userConfirmed, true}},
        {"confirmed anchor and instance key agree",
         kTwinEdid,
         [](auto& h) {
             // When both clues name the same twin, the result is reported as an instance key
             // match, so its confidence stays at topologyRecovered and nothing is committed.
             h.topologyAnchor = anchorOnPort(3, A::userConfirmed), h.preferredInstanceKey = "instance-v1:3";
         },
         C::legacyRecovered,
         {Expected::resolved, R::instanceKeyDisambiguated, "3", C::topologyRecovered, false}},
        {"instance key before an unconfirmed anchor",
         kTwinEdid,
         [](auto& h) {
             // The same clues as in the confirmation date entry but without the date, and the
             // answer changes from "2" to "3".
             h.topologyAnchor = anchorOnPort(2, A::portID), h.preferredInstanceKey = "instance-v1:3";
         },
         C::legacyRecovered,
         {Expected::resolved, R::instanceKeyDisambiguated, "3", C::topologyRecovered, false}},
        {"tied anchor falls to the legacy key",
         kTwinEdid,
         [](auto& h) {
             // The anchor must be assigned before its service location is set through the arrow;
             // the comma operator keeps that order. Port 9 fits neither twin, whose ports are 2
             // and 3, so the port cannot break the tie.
             h.topologyAnchor = anchorOnPort(9, A::userConfirmed), h.topologyAnchor->serviceLocation = "DP-9",
             h.legacyPreferredInstanceKey = "instance-v1:2";
         },
         C::legacyRecovered,
         {Expected::resolved, R::instanceKeyDisambiguated, "2", C::topologyRecovered, false},
         [](auto& s) {
             // Both twins get the location the anchor names, so it fits them equally and even a
             // confirmed anchor does not choose.
             s[1].topologyAnchor->serviceLocation = s[2].topologyAnchor->serviceLocation = "DP-9";
         }},
        {"instance key of a screen outside the candidates",
         kTwinEdid,
         [](auto& h) { h.preferredInstanceKey = "instance-v1:1"; },
         C::legacyRecovered,
         {Expected::ambiguous, R::ambiguousDuplicateEDID}},
        {"heuristic twins undecided",
         "heuristic-v1:twin",
         none,
         C::lowConfidenceHeuristic,
         {Expected::ambiguous, R::ambiguousDuplicateHeuristic},
         [](auto& s) { s[1].baseFingerprint = s[2].baseFingerprint = "heuristic-v1:twin"; }},
    });
}

TEST(ScreenResolver, OtherFingerprintsMatchAliasesOrTheBaseKey) {
    // A match reports at least uniqueHeuristic: the twin found by an added alias keeps
    // authoritativeEDID, while the panel with a low source rises. A match can still be refused:
    // the built-in panel is not given to an assignment known to be external, even under the low
    // policy.
    run({
        {"alias",
         kPanelKey,
         none,
         C::topologyRecovered,
         {Expected::resolved, R::heuristicExactUnique, "1", C::uniqueHeuristic, true}},
        {"base key outside the aliases",
         kPanelBase,
         none,
         C::topologyRecovered,
         {Expected::resolved, R::heuristicExactUnique, "1", C::uniqueHeuristic, true}},
        {"source EDID keeps its confidence",
         "heuristic-v2:alias",
         none,
         C::topologyRecovered,
         {Expected::resolved, R::heuristicExactUnique, "2", C::authoritativeEDID, true},
         [](auto& s) { s[1].fingerprintAliases.insert("heuristic-v2:alias"); }},
        {"low source rises to unique heuristic",
         "legacy-key",
         none,
         C::topologyRecovered,
         {Expected::resolved, R::heuristicExactUnique, "1", C::uniqueHeuristic, true},
         [](auto& s) {
             // The aliases are replaced and not extended, so "legacy-key" is the panel's sole
             // alias here. A key without a known prefix can match an alias too.
             s[0].sourceConfidence = C::lowConfidenceHeuristic, s[0].fingerprintAliases = {"legacy-key"};
         }},
        {"built-in for an external assignment",
         kPanelKey,
         [](auto& h) { h.assignmentIsKnownExternal = true; },
         C::lowConfidenceHeuristic,
         {Expected::missing, R::builtInFallbackRefusedForExternalAssignment}},
    });
}

TEST(ScreenResolver, UnansweredFingerprintsFollowThePolicy) {
    // The spaces are trimmed before the id is compared. That shows in the strict entry, which
    // reports currentScreenBiasRefused, the reason for a current screen that is connected, while
    // the unknown id "44" gives preferredIDFallbackRefused.
    auto onPanel = [](LegacyScreenHints& h) { h.currentRuntimeID = " 1 "; };
    auto onGoneScreen = [](LegacyScreenHints& h) { h.currentRuntimeID = "44"; };
    auto preferredRight = [](LegacyScreenHints& h) { h.preferredID = "3"; };
    // The policy decides whether the hints are tried. Under the low one a hit is reported as
    // heuristicAliasUnique for a heuristic key and as legacyAttachedResolved for an older one like
    // "3-4-5"; either way the confidence is legacyRecovered and nothing is committed. The
    // uniqueHeuristic policy refuses with preferredIDFallbackRefused even when the current screen
    // is connected.
    run({
        {"unique policy",
         "heuristic-v1:gone",
         onPanel,
         C::uniqueHeuristic,
         {Expected::missing, R::preferredIDFallbackRefused}},
        {"strict policy, current screen connected",
         "heuristic-v1:gone",
         onPanel,
         C::topologyRecovered,
         {Expected::missing, R::currentScreenBiasRefused}},
        {"strict policy, current screen gone",
         "heuristic-v1:gone",
         onGoneScreen,
         C::topologyRecovered,
         {Expected::missing, R::preferredIDFallbackRefused}},
        {"strict policy, no current screen",
         "heuristic-v1:gone",
         none,
         C::userConfirmed,
         {Expected::missing, R::preferredIDFallbackRefused}},
        {"low policy, heuristic key",
         "heuristic-v1:gone",
         preferredRight,
         C::lowConfidenceHeuristic,
         {Expected::resolved, R::heuristicAliasUnique, "3", C::legacyRecovered, false}},
        {"low policy, older key",
         "3-4-5",
         preferredRight,
         C::lowConfidenceHeuristic,
         {Expected::resolved, R::legacyAttachedResolved, "3", C::legacyRecovered, false}},
        {"low policy, legacy finds the panel for an external assignment",
         "heuristic-v1:gone",
         [&](LegacyScreenHints& h) { onPanel(h), h.assignmentIsKnownExternal = true; },
         C::lowConfidenceHeuristic,
         {Expected::missing, R::builtInFallbackRefusedForExternalAssignment}},
        {"low policy, legacy finds nothing",
         "heuristic-v1:gone",
         onGoneScreen,
         C::lowConfidenceHeuristic,
         {Expected::missing, R::legacyMissing}},
    });
}

TEST(LegacyResolve, CluesAreTriedFromStrongestToWeakest) {
    struct LegacyCase {
        const char* what;
        std::function<void(LegacyScreenHints&)> hints;
        std::optional<std::string> runtime;
    };
    // "1552-41001-0#0" finds the panel although its enhanced id has no suffix, because the part
    // before "#" is compared as well. "1552-41001-0-7" finds it after losing its fourth piece. The
    // id "nothing" fits no screen, so the search goes on to the stored runtime id.
    const std::vector<LegacyCase> cases = {
        {"current screen first",
         [](auto& h) { h.currentRuntimeID = "2", h.preferredInstanceKey = "instance-v1:3"; }, "2"},
        {"instance key", [](auto& h) { h.currentRuntimeID = "9", h.preferredInstanceKey = "instance-v1:3"; },
         "3"},
        {"legacy instance key", [](auto& h) { h.legacyPreferredInstanceKey = "instance-v1:1"; }, "1"},
        {"enhanced stable id", [](auto& h) { h.preferredID = "1552-41001-0#0"; }, "1"},
        // Each screen is tried against every form in turn, so the first twin's stable id answers to
        // the base of the second twin's enhanced id.
        {"enhanced stable id of the second twin", [](auto& h) { h.preferredID = "4268-16674-0#2"; }, "2"},
        {"stable id: the first of the twins", [](auto& h) { h.preferredID = "4268-16674-0"; }, "2"},
        {"runtime id as preferred id", [](auto& h) { h.preferredID = "3"; }, "3"},
        {"stable id from an id with a fourth piece", [](auto& h) { h.preferredID = "1552-41001-0-7"; }, "1"},
        {"alternate id", [](auto& h) { h.preferredID = "Built-in Display"; }, "1"},
        {"stored runtime id", [](auto& h) { h.preferredID = "nothing", h.runtimeID = "3"; }, "3"},
        {"unique name before friendly name", [](auto& h) { h.preferredName = "U2720Q (2)"; }, "3"},
        {"friendly name", [](auto& h) { h.preferredName = "U2720Q"; }, "2"},
        {"blank clues are skipped", [](auto& h) { h.currentRuntimeID = " ", h.preferredName = "Monitor 1"; },
         "1"},
        {"nothing", [](auto& h) { h.preferredName = "Projector"; }, std::nullopt},
    };
    // One desk serves the whole table, since these entries change the hints and not the screens.
    const auto snapshots = desk();
    for (const auto& c : cases) {
        LegacyScreenHints hints;
        c.hints(hints);
        const auto* found = legacyResolve(snapshots, hints);
        // A search without a result returns a null pointer, so the pointer is tested before it is
        // read. The runtime id is itself optional, which lets nullopt stand for nothing found.
        EXPECT_EQ(found ? found->runtimeID : std::nullopt, c.runtime) << c.what;
    }
}

TEST(UniqueSnapshotWithInstanceKey, OnlyOneExactMatchCounts) {
    auto snapshots = desk();
    // The result points into the vector passed in, so the snapshots must outlive it. The key is
    // trimmed first, and an incomplete, blank or absent key finds nothing.
    EXPECT_EQ(uniqueSnapshotWithInstanceKey("\tinstance-v1:2\n", snapshots), &snapshots[1]);
    EXPECT_EQ(uniqueSnapshotWithInstanceKey("instance-v1:", snapshots), nullptr);
    EXPECT_EQ(uniqueSnapshotWithInstanceKey("  ", snapshots), nullptr);
    EXPECT_EQ(uniqueSnapshotWithInstanceKey(std::nullopt, snapshots), nullptr);
    // Two snapshots now share the key, and the lookup returns null instead of the first match, so
    // a caller is not handed an arbitrary one of them.
    snapshots[2].instanceKey = "instance-v1:2";
    EXPECT_EQ(uniqueSnapshotWithInstanceKey("instance-v1:2", snapshots), nullptr);
}

TEST(BaseStableID, DropsTheInstanceSuffixOrAFourthPiece) {
    // An id is cut at its first "#", so "a#b#c" gives "a". Otherwise the pieces between dashes
    // count, with empty ones ignored, and exactly four lose the last: "1--2-3-4" has the pieces 1,
    // 2, 3 and 4 and gives "1-2-3", while the five pieces of "1-2-3-4-5" are left as they are.
    const std::vector<std::pair<std::string, std::string>> table = {{"1552-41001-0#1", "1552-41001-0"},
                                                                    {"a#b#c", "a"},
                                                                    {"1552-41001-0", "1552-41001-0"},
                                                                    {"1-2-3-4-5", "1-2-3-4-5"},
                                                                    {"1-2-3-4", "1-2-3"},
                                                                    {"1--2-3-4", "1-2-3"},
                                                                    {"-1-2-3-4-", "1-2-3"},
                                                                    {"Built-in", "Built-in"},
                                                                    {"", ""}};
    for (const auto& [id, base] : table) EXPECT_EQ(baseStableID(id), base) << id;
}

}  // namespace
}  // namespace wharfside
