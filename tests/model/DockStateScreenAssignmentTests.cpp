/*
 * Exercises how a dock state edits its list of screen assignments and how it turns them into a
 * connected screen. The first tests add, update and remove entries and watch the attached flag
 * alongside. The others script a FakeScreenResolver by fingerprint, call the state, then read both
 * the result and the recorded calls to see which fingerprints, hints and context were passed on.
 * Assignments decide when there are some; otherwise the older preferred-screen fields are handed
 * over as hints. Writing a result back to those fields is a separate step, which the result itself
 * can decline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DockStateTestSupport.h"

namespace wharfside {
namespace {

using testing::FakeScreenResolver;
using testing::makeDockState;
using testing::resolvedTo;
using testing::screenNamed;
using Context = ScreenResolutionContext;
using Reason = ScreenResolutionReason;

// The parameters are not in the order of the fields: the key comes before the label here, but
// after it in the struct. So assignment(fp, "K2", "old") has the key K2 and the label "old". The
// last two fields stay without a value.
ScreenAssignment assignment(std::string fingerprint, std::optional<std::string> key = std::nullopt,
                            std::optional<std::string> label = std::nullopt) {
    return {std::move(fingerprint), std::move(label), std::move(key), std::nullopt, std::nullopt};
}

// Only the port varies, so anchorAt(1) and anchorAt(2) differ in nothing else.
DisplayTopologyAnchor anchorAt(std::int64_t port) {
    DisplayTopologyAnchor a;
    a.portID = port;
    a.frame = Rect{0, 0, 10, 10};
    return a;
}

// The cases fix the order of the search: an entry with the same fingerprint and key is updated
// first; failing that, an entry without a key takes the new one; otherwise an entry is appended.
// Without a key in the call, an entry that has one is left alone, so {fp, K2} stays and a second
// entry follows it.
TEST(DockStateAssignments, UpsertFindsOrAppends) {
    struct Case {
        const char* name;
        std::vector<ScreenAssignment> before;
        std::optional<std::string> key;
        std::vector<ScreenAssignment> after;
    };
    const std::string fp = "edid-v1:AAA";
    // When neither the stored nor the given key has any content, the entry is updated in place:
    // its label becomes "new", but the stored key is left as it was and not turned into nullopt.
    const std::vector<Case> cases = {
        {"other key appends",
         {assignment(fp, "K2")},
         "K1",
         {assignment(fp, "K2"), assignment(fp, "K1", "new")}},
        {"no key skips a keyed one",
         {assignment(fp, "K2")},
         std::nullopt,
         {assignment(fp, "K2"), assignment(fp, std::nullopt, "new")}},
        {"same key updates", {assignment(fp, "K2", "old")}, "K2", {assignment(fp, "K2", "new")}},
        {"key fills an unkeyed one", {assignment(fp)}, "K1", {assignment(fp, "K1", "new")}},
        {"exact key wins over unkeyed",
         {assignment(fp), assignment(fp, "K1")},
         "K1",
         {assignment(fp), assignment(fp, "K1", "new")}},
        {"empty key counts as none", {assignment(fp, "")}, "  ", {assignment(fp, "", "new")}},
        {"fingerprints compare exactly",
         {assignment("edid-v1:aaa")},
         std::nullopt,
         {assignment("edid-v1:aaa"), assignment(fp, std::nullopt, "new")}},
        {"a new key is stored trimmed", {}, " K3\n", {assignment(fp, "K3", "new")}},
        {"an existing key is matched trimmed",
         {assignment(fp, "K3")},
         "  K3 ",
         {assignment(fp, "K3", "new")}},
    };
    for (const auto& c : cases) {
        auto state = makeDockState();
        state->setScreenAssignments(c.before);
        // Set after the list and just before the call, so the false below can only come from the
        // upsert.
        state->_attachedToScreen = true;
        state->upsertScreenAssignment(fp, "new", c.key, std::nullopt, std::nullopt);
        EXPECT_EQ(state->screenAssignments(), c.after) << c.name;
        EXPECT_FALSE(state->_attachedToScreen) << c.name;
    }
}

TEST(DockStateAssignments, RepeatedUpsertWithASpacedKeyKeepsOneAssignment) {
    auto state = makeDockState();
    // The key must be trimmed both when stored and when compared. If " K " were stored as given
    // but looked up as "K", no round would find the entry of the one before, and the list would
    // grow to three.
    for (int i = 0; i < 3; ++i)
        state->upsertScreenAssignment("edid-v1:AAA", "L", " K ", std::nullopt, std::nullopt);
    ASSERT_EQ(state->screenAssignments().size(), 1u);
    EXPECT_EQ(state->screenAssignments()[0].preferredInstanceKey, "K");
}

TEST(DockStateAssignments, UpdateClearsLabelButKeepsUnnamedAnchorAndDate) {
    auto state = makeDockState();
    const auto date = *Date::parseIso8601("2024-05-01T10:00:00Z");
    state->upsertScreenAssignment("fp", "Label", std::nullopt, anchorAt(1), date);
    // Missing arguments do not all mean the same in an update: no label erases the label, while no
    // anchor or no date keeps the stored one. A caller that wants to keep the label has to pass it
    // again.
    state->upsertScreenAssignment("fp", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_EQ(state->screenAssignments().size(), 1u);
    // Not used after the next upsert, which may change the list this refers into; the later checks
    // read the list again.
    const auto& a = state->screenAssignments()[0];
    EXPECT_EQ(a.label, std::nullopt);
    EXPECT_EQ(a.topologyAnchor, anchorAt(1));
    EXPECT_EQ(a.userConfirmedAt, date);

    const auto later = *Date::parseIso8601("2024-06-01T10:00:00Z");
    state->upsertScreenAssignment("fp", "L2", std::nullopt, anchorAt(2), later);
    EXPECT_EQ(state->screenAssignments()[0].topologyAnchor, anchorAt(2));
    EXPECT_EQ(state->screenAssignments()[0].userConfirmedAt, later);
}

TEST(DockStateAssignments, Removal) {
    struct Case {
        std::size_t count;
        // Signed, so that -1 can be passed. An index outside the list on either side changes
        // nothing.
        std::ptrdiff_t index;
        std::vector<std::string> remaining;
        bool attachedAfter;
    };
    // The attached flag is cleared by removing the last entry, not by the list being empty: {1, 0}
    // ends with false, but {0, 0} removes nothing and keeps true.
    const std::vector<Case> cases = {
        {3, -1, {"a", "b", "c"}, true},
        {3, 3, {"a", "b", "c"}, true},
        {3, 1, {"a", "c"}, true},
        {1, 0, {}, false},
        {0, 0, {}, true},
    };
    for (const auto& c : cases) {
        auto state = makeDockState();
        std::vector<ScreenAssignment> list;
        for (std::size_t i = 0; i < c.count; ++i) list.push_back(assignment(std::string(1, char('a' + i))));
        state->setScreenAssignments(list);
        state->_attachedToScreen = true;
        const auto writes = state->publishedWriteCount();
        state->removeScreenAssignment(c.index);
        std::vector<std::string> remaining;
        for (const auto& a : state->screenAssignments()) remaining.push_back(a.fingerprint);
        EXPECT_EQ(remaining, c.remaining) << c.count << "/" << c.index;
        EXPECT_EQ(state->_attachedToScreen, c.attachedAfter) << c.count << "/" << c.index;
        // A removal is one published write and a refused index none. Removing the last entry still
        // counts as one, though the attached flag changes with it.
        EXPECT_EQ(state->publishedWriteCount() - writes, c.remaining.size() == c.count ? 0u : 1u);
    }
}

// Two connected screens with no aliases and no answers yet. Whatever a test does not script is
// reported missing with edidMissingNoFallback, which several expectations below rely on.
class DockStateResolution : public ::testing::Test {
  protected:
    void SetUp() override {
        left = screenNamed("1", "DP-1");
        right = screenNamed("2", "DP-2");
        resolver.screens = {left, right};
        services.screens = &resolver;
        state = makeDockState(services);
    }
    FakeScreenResolver resolver;
    DockStateServices services;
    platform::ScreenInfo left, right;
    std::unique_ptr<DockState> state;
};

TEST_F(DockStateResolution, IdenticalMonitorsMatchOnlyTheResolversPick) {
    const std::string fp = "edid-v1:TWIN";
    // Both screens answer to the same fingerprint, so the alias alone leaves two candidates. Only
    // the resolver, given the key K2 as a hint, can tell them apart.
    resolver.aliasesByRuntimeId = {{"1", {fp}}, {"2", {fp}}};
    state->setScreenAssignments({assignment(fp, "K2")});

    resolver.answers[fp] = resolvedTo(right);
    const auto matched = state->matchingScreens(state->screenAssignments()[0]);
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(matched[0].runtimeId, "2");
    EXPECT_EQ(resolver.calls.back().context, Context::general);
    EXPECT_EQ(resolver.calls.back().hints.preferredInstanceKey, "K2");

    // An ambiguous answer yields no screen at all, not both candidates, and the dock then counts
    // its assigned screen as missing.
    resolver.answers[fp] = ScreenAmbiguous{{}, Reason::ambiguousDuplicateEDID};
    EXPECT_TRUE(state->matchingScreens(state->screenAssignments()[0]).empty());
    EXPECT_TRUE(state->isAssignedScreenMissing());

    // A screen outside the candidates is refused.
    resolver.answers[fp] = resolvedTo(screenNamed("9", "HDMI-1"));
    EXPECT_TRUE(state->matchingScreens(state->screenAssignments()[0]).empty());
}

TEST_F(DockStateResolution, ScreensOfAssignmentsWithoutAliasMatch) {
    resolver.aliasesByRuntimeId = {{"1", {"edid-v1:L"}}};
    resolver.answers["heur:R"] = resolvedTo(right);
    // This answer must stay unused. No screen has the fingerprint as an alias, and for an EDID one
    // that settles the matter; if it were asked for, four assignments would count as connected
    // instead of three.
    resolver.answers["edid-v1:GONE"] = resolvedTo(right);
    state->setScreenAssignments({assignment("edid-v1:GONE"), assignment("heur:R"), assignment("edid-v1:L"),
                                 assignment("heur:R", "K")});
    const auto connected = state->assignedConnectedScreens();
    // Screens come in assignment order and without repeats: heur:R gives "2", edid-v1:L gives "1",
    // and the second heur:R gives "2" again and is dropped. The count below is of assignments, so
    // both heur:R entries are in its three.
    ASSERT_EQ(connected.size(), 2u);
    EXPECT_EQ(connected[0].runtimeId, "2");
    EXPECT_EQ(connected[1].runtimeId, "1");
    // An EDID fingerprint that no screen answers to is never resolved by other means.
    EXPECT_EQ(state->connectedAssignmentCount(), 3u);
    // The numbers are positions in the stored list. A stored fingerprint matches whatever its key
    // is, hence 1 and 3.
    EXPECT_EQ(state->screenAssignments(std::string("heur:R")), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(state->screenAssignments(std::string("edid-v1:L")), (std::vector<std::size_t>{2}));
    // Stricter than the list of connected screens: there a single alias match is enough for left,
    // here the assignment must also resolve to the screen.
    EXPECT_TRUE(state->hasAssignment(right));
    EXPECT_FALSE(state->hasAssignment(left));  // matched by alias, but its assignment resolves to nothing
}

TEST_F(DockStateResolution, AssignmentsOfAFingerprintNotStoredGoThroughItsScreens) {
    resolver.aliasesByRuntimeId = {{"2", {"heur:alias"}}};
    resolver.answers["heur:R"] = resolvedTo(right);
    resolver.answers["heur:L"] = resolvedTo(left);
    state->setScreenAssignments({assignment("heur:L"), assignment("heur:R")});
    // No assignment has heur:alias, so the search goes by screen: the alias belongs to "2", heur:R
    // resolves to "2", and heur:R is at position 1. A fingerprint that no screen answers to gives
    // an empty list.
    EXPECT_EQ(state->screenAssignments(std::string("heur:alias")), (std::vector<std::size_t>{1}));
    EXPECT_TRUE(state->screenAssignments(std::string("heur:none")).empty());
}

TEST_F(DockStateResolution, BlankHeuristicFingerprintIsMissingWithoutAskingTheResolver) {
    // Nothing is left after trimming, so there is no candidate to ask about. The reason also
    // differs from the fake's default, edidMissingNoFallback.
    const auto result = state->resolveAssignment(assignment("  \n"), std::nullopt, Context::general);
    EXPECT_EQ(result, ScreenResolutionResult(ScreenMissing{Reason::legacyMissing}));
    EXPECT_TRUE(resolver.calls.empty());
}

TEST_F(DockStateResolution, CandidatesAreTriedInOrderAndTheFirstMissingIsKept) {
    // The trailing space is deliberate input: the fake hands it on unchanged, and the recorded
    // call must show "heur:B", so the state trims each candidate before asking.
    resolver.equivalents["heur:A"] = {"heur:B ", "heur:C"};
    resolver.answers["heur:A"] = ScreenMissing{Reason::legacyMissing};
    resolver.answers["heur:B"] = ScreenMissing{Reason::currentScreenBiasRefused};
    // Missing is the only kind of answer here that lets the search go on. A and B are missing, C
    // is unsettled, and so C's answer is returned, not the first missing one.
    resolver.answers["heur:C"] = ScreenUnsettled{Reason::snapshotUnsettled};
    auto a = assignment("heur:A");
    state->preferredScreenInstanceKey = "legacyKey";
    state->preferredScreenID = "pid";
    state->preferredScreenName = "pname";
    state->screenId = "7";
    EXPECT_EQ(state->resolveAssignment(a, right, Context::startup),
              ScreenResolutionResult(ScreenUnsettled{Reason::snapshotUnsettled}));
    ASSERT_EQ(resolver.calls.size(), 3u);
    EXPECT_EQ(resolver.calls[1].fingerprint, "heur:B");
    // Refers into the recorded calls, so it must not be read after they are cleared below.
    const auto& hints = resolver.calls[0].hints;
    EXPECT_EQ(hints.legacyPreferredInstanceKey, "legacyKey");
    EXPECT_EQ(hints.preferredID, "pid");
    EXPECT_EQ(hints.preferredName, "pname");
    EXPECT_EQ(hints.runtimeID, "7");
    EXPECT_EQ(hints.currentRuntimeID, "2");
    EXPECT_EQ(hints.assignmentIsKnownExternal, std::nullopt);
    // The resolver is shown both connected screens, not just the one passed as current.
    EXPECT_EQ(resolver.calls[0].snapshotCount, 2u);
    EXPECT_EQ(resolver.calls[0].context, Context::startup);

    // Now C falls back to the fake's default and all three candidates are missing, each for a
    // different reason. The reason of the first, legacyMissing, is the one to come back.
    resolver.answers.erase("heur:C");
    resolver.calls.clear();
    EXPECT_EQ(state->resolveAssignment(assignment("heur:A", "own"), std::nullopt, Context::general),
              ScreenResolutionResult(ScreenMissing{Reason::legacyMissing}));
    // An assignment with its own key does not borrow the dock's older one.
    EXPECT_EQ(resolver.calls[0].hints.legacyPreferredInstanceKey, std::nullopt);
    EXPECT_EQ(resolver.calls[0].hints.currentRuntimeID, std::nullopt);
}

TEST_F(DockStateResolution, DragOntoAnAssignedScreenResolvesThereWithoutCommitting) {
    resolver.answers["heur:L"] = resolvedTo(left);
    resolver.answers["heur:R"] = resolvedTo(right);
    state->setScreenAssignments({assignment("heur:L"), assignment("heur:R")});
    // A marker that would be overwritten if a commit went through.
    state->preferredScreenID = "before";

    // In these two contexts an assignment that resolves to the given screen wins over earlier
    // ones, so the second entry is chosen although the first resolves too.
    for (const auto context : {Context::dragEnded, Context::statusQuery}) {
        const auto result = state->resolveScreen(right, context);
        const auto* resolved = std::get_if<ScreenResolved>(&result);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->screen->runtimeId, "2");
        // The script answers with edidExactMatch and asks for a commit. A different reason and a
        // cleared commit flag show that the state builds this result itself instead of passing on
        // the resolver's.
        EXPECT_EQ(resolved->reason, Reason::heuristicExactUnique);
        EXPECT_EQ(resolved->confidence, ScreenIdentityConfidence::authoritativeEDID);
        EXPECT_FALSE(resolved->shouldCommitMetadata);
        EXPECT_FALSE(state->commitResolvedScreen(result));
        EXPECT_EQ(state->preferredScreenID, "before");
    }
    // Other contexts go through the assignments in order.
    EXPECT_EQ(state->resolveScreen(right, Context::general), resolvedTo(left));
    // heur:L is first in the list and resolves, so left is the result even though right has an
    // assignment as well.
    EXPECT_EQ(state->resolveScreen(right, Context::positionValidation), resolvedTo(left));
}

TEST_F(DockStateResolution, AllAssignmentsMissingGivesTheFirstMissing) {
    resolver.answers["heur:A"] = ScreenMissing{Reason::preferredIDFallbackRefused};
    state->setScreenAssignments({assignment("edid-v1:X"), assignment("heur:A")});
    EXPECT_EQ(state->resolveScreen(std::nullopt, Context::general),
              ScreenResolutionResult(ScreenMissing{Reason::edidMissingNoFallback}));
    // The same two entries in reverse order change the reason, because the first missing result in
    // list order is reported.
    state->setScreenAssignments({assignment("heur:A"), assignment("edid-v1:X")});
    EXPECT_EQ(state->resolveScreen(std::nullopt, Context::general),
              ScreenResolutionResult(ScreenMissing{Reason::preferredIDFallbackRefused}));
    EXPECT_FALSE(state->allAssignmentsAreEDIDBased());
    state->setScreenAssignments({assignment("edid-v1:X")});
    EXPECT_TRUE(state->allAssignmentsAreEDIDBased());
    // An empty list does not count as EDID based, unlike a plain test over all elements, which
    // would hold for none.
    state->setScreenAssignments({});
    EXPECT_FALSE(state->allAssignmentsAreEDIDBased());
}

TEST_F(DockStateResolution, WithoutAssignmentsTheOlderHintsAreHandedOn) {
    // Trimmed before it is passed on, as the recorded fingerprint shows.
    state->preferredScreenFingerprint = "  edid-v1:OLD \n";
    state->preferredScreenInstanceKey = "k";
    state->screenId = "1";
    resolver.answers["edid-v1:OLD"] = resolvedTo(left);
    EXPECT_EQ(state->resolveScreen(right, Context::dragEnded), resolvedTo(left));
    ASSERT_EQ(resolver.calls.size(), 1u);
    EXPECT_EQ(resolver.calls[0].fingerprint, "edid-v1:OLD");
    // Without assignments the stored key is the main hint and the legacy field stays empty. In an
    // assignment's question the same key goes into the legacy field, and only if the assignment
    // has none of its own.
    EXPECT_EQ(resolver.calls[0].hints.preferredInstanceKey, "k");
    EXPECT_EQ(resolver.calls[0].hints.legacyPreferredInstanceKey, std::nullopt);
    EXPECT_EQ(resolver.calls[0].hints.currentRuntimeID, "2");
    EXPECT_EQ(resolver.calls[0].context, Context::general) << "the hints count in every situation";

    // Unlike a blank assignment, a blank older fingerprint does not keep the resolver from being
    // asked.
    state->preferredScreenFingerprint = "   ";
    state->resolveScreen(std::nullopt, Context::general);
    EXPECT_EQ(resolver.calls.back().fingerprint, "");
}

TEST_F(DockStateResolution, CommitRecordsThePreferredScreenOnlyWhenAsked) {
    resolver.edidByRuntimeId["2"] = "edid-v1:R";
    resolver.instanceKeyByRuntimeId["2"] = "abc123";
    state->screenId = "keep";
    EXPECT_FALSE(state->commitResolvedScreen(ScreenMissing{}));
    // A resolved result without a screen is refused just like a missing one, and neither writes a
    // preferred id.
    EXPECT_FALSE(state->commitResolvedScreen(ScreenResolved{}));  // no screen
    EXPECT_EQ(state->preferredScreenID, std::nullopt);
    EXPECT_TRUE(state->commitResolvedScreen(resolvedTo(right)));
    EXPECT_EQ(state->preferredScreenID, "stable-DP-2");
    EXPECT_EQ(state->preferredScreenName, "DP-2 Display");
    EXPECT_EQ(state->preferredScreenFingerprint, "edid-v1:R");
    EXPECT_EQ(state->preferredScreenInstanceKey, "abc123");
    // A commit changes the preferred fields only; the dock's current runtime id stays.
    EXPECT_EQ(state->screenId, "keep");
    // left has neither an EDID nor a key, so the values from right must be cleared. Keeping them
    // would describe two monitors in one record.
    state->recordPreferredScreen(left);
    EXPECT_EQ(state->preferredScreenFingerprint, std::nullopt);
    EXPECT_EQ(state->preferredScreenInstanceKey, std::nullopt);
}

TEST_F(DockStateResolution, IsAssignedScreenMissing) {
    struct Case {
        const char* name;
        bool showOnAllScreens;
        std::vector<ScreenAssignment> assignments;
        bool attached;
        std::optional<std::string> preferredID;
        bool resolves;
        bool expected;
    };
    // Without assignments, a screen is missing only if the dock is attached, has a hint that is
    // not blank, and the hint does not resolve. With assignments, it is missing when none is
    // connected, attached or not. Showing on all screens makes the answer false in either case.
    const std::vector<Case> cases = {
        {"older hints, not attached", false, {}, false, "pid", false, false},
        {"attached without hints", false, {}, true, "   ", false, false},
        {"attached, resolves", false, {}, true, "pid", true, false},
        {"attached, does not resolve", false, {}, true, "pid", false, true},
        {"all screens", true, {}, true, "pid", false, false},
        {"all screens with a lost assignment",
         true,
         {assignment("edid-v1:GONE")},
         false,
         std::nullopt,
         false,
         false},
        {"assignment connected", false, {assignment("heur:H")}, false, std::nullopt, true, false},
        {"assignment lost", false, {assignment("heur:H")}, false, std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        // State and resolver are shared by the cases, so old answers are dropped and the four
        // inputs are set anew each time.
        resolver.answers.clear();
        if (c.resolves) {
            // Serves the cases without assignments, where no older fingerprint is set; the next
            // line serves those with one.
            resolver.answers[""] = resolvedTo(left);
            resolver.answers["heur:H"] = resolvedTo(left);
        }
        state->setShowOnAllScreens(c.showOnAllScreens);
        state->setScreenAssignments(c.assignments);
        state->_attachedToScreen = c.attached;
        state->preferredScreenID = c.preferredID;
        EXPECT_EQ(state->isAssignedScreenMissing(), c.expected) << c.name;
    }
}

TEST_F(DockStateResolution, MissingCheckAsksWithTheWindowsScreen) {
    auto window = std::make_shared<testing::RecordingWindow>();
    window->currentScreen = right;
    state->window = window;
    state->_attachedToScreen = true;
    // Gives the dock something to look for, since being attached without hints is not enough to be
    // missing a screen.
    state->screenId = "2";
    // The result does not matter here, only the question it puts to the resolver.
    state->isAssignedScreenMissing();
    ASSERT_EQ(resolver.calls.size(), 1u);
    EXPECT_EQ(resolver.calls[0].context, Context::general);
    EXPECT_EQ(resolver.calls[0].hints.currentRuntimeID, "2");

    window->currentScreen.reset();  // falls back to the screen that best matches the frame
    state->isAssignedScreenMissing();
    // The fake's best match is the first connected screen, "1". That differs from both screenId
    // and the window's earlier screen, so the value cannot be left over from them.
    EXPECT_EQ(resolver.calls.back().hints.currentRuntimeID, "1");
}

}  // namespace
}  // namespace wharfside
