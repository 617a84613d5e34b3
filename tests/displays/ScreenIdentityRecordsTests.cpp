/*
 * Checks the plain records that screen resolution passes around: confidence levels, reasons,
 * contexts, identity snapshots and results, with the test environment switch at the end. Enum
 * tests go through tables and compare the raw value or text in both directions, since those forms
 * are what is written out and read back. The snapshot and result tests start from one value,
 * change a single part and expect inequality.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "DisplaysTestSupport.h"
#include "displays/ScreenResolutionResult.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using C = ScreenIdentityConfidence;

TEST(ScreenIdentityConfidence, OrderedByRawValueAndReadBackFromIt) {
    // Listed from strongest to weakest, in step with the raw values below; the loop uses one index
    // for both.
    const std::vector<C> descending = {C::authoritativeEDID, C::userConfirmed,   C::uniqueHeuristic,
                                       C::topologyRecovered, C::legacyRecovered, C::lowConfidenceHeuristic,
                                       C::ambiguous,         C::unsettled};
    const std::vector<int> raws = {100, 90, 70, 60, 50, 30, 10, 0};
    for (std::size_t i = 0; i < descending.size(); ++i) {
        EXPECT_EQ(rawValue(descending[i]), raws[i]);
        EXPECT_EQ(screenIdentityConfidence(raws[i]), descending[i]);
        // Confidence is stored in JSON as its number, not its name.
        EXPECT_EQ(decodeJson<C>(Json(raws[i])), descending[i]);
        EXPECT_EQ(encodeJson(descending[i]), Json(raws[i]));
        if (i > 0) {
            // Comparing each neighbour covers the whole order: 100 over 90, 90 over 70 and so on
            // down to 0.
            EXPECT_GT(descending[i - 1], descending[i]);
        }
    }
    EXPECT_GT(C::userConfirmed, C::uniqueHeuristic);
    // Values between the levels, such as 80 between 70 and 90, are refused and not rounded to the
    // nearest level.
    for (int raw : {-1, 1, 20, 80, 101}) EXPECT_EQ(screenIdentityConfidence(raw), std::nullopt) << raw;
    // Decoding fails with an exception where the plain conversion returns nothing; a level's name
    // as text is refused as well.
    EXPECT_THROW(decodeJson<C>(Json(20)), DecodeError);
    EXPECT_THROW(decodeJson<C>(Json("authoritativeEDID")), DecodeError);

    // Every level is tried, so the recovered ones, which lie between the two heuristic levels at
    // 60 and 50, are shown not to count as heuristic.
    for (C c : descending)
        EXPECT_EQ(isHeuristic(c), c == C::uniqueHeuristic || c == C::lowConfidenceHeuristic) << rawValue(c);
}

TEST(ScreenResolutionReason, RawTextIsTheCaseNameInDeclarationOrder) {
    const std::vector<std::string_view> names = {"edidExactMatch",
                                                 "edidMissingNoFallback",
                                                 "ambiguousDuplicateEDID",
                                                 "heuristicExactUnique",
                                                 "heuristicAliasUnique",
                                                 "instanceKeyDisambiguated",
                                                 "userConfirmedAlias",
                                                 "ambiguousDuplicateHeuristic",
                                                 "preferredIDFallbackRefused",
                                                 "builtInFallbackRefusedForExternalAssignment",
                                                 "currentScreenBiasRefused",
                                                 "legacyAttachedResolved",
                                                 "legacyMissing",
                                                 "snapshotUnsettled"};
    const auto cases = allCases<ScreenResolutionReason>();
    // A reason added to the enum without a name here stops the test, and the loop stays within
    // both lists.
    ASSERT_EQ(cases.size(), names.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Position matters as well as text: swapping two reasons in the enum fails even if both
        // names remain.
        EXPECT_EQ(toRaw(cases[i]), names[i]);
        EXPECT_EQ(fromRaw<ScreenResolutionReason>(names[i]), cases[i]);
    }
    // Reading back is case sensitive, and an empty text is no reason.
    EXPECT_EQ(fromRaw<ScreenResolutionReason>("EdidExactMatch"), std::nullopt);
    EXPECT_EQ(fromRaw<ScreenResolutionReason>(""), std::nullopt);
}

TEST(ScreenResolutionContext, StrictSituationsRefuseWeakFallbacks) {
    using X = ScreenResolutionContext;
    // By their raw values, dragEnded is highest at 90, then displayReconfiguration at 60, startup
    // and positionValidation at 50, and general and statusQuery at 30.
    const std::vector<std::pair<X, C>> table = {{X::startup, C::legacyRecovered},
                                                {X::displayReconfiguration, C::topologyRecovered},
                                                {X::dragEnded, C::userConfirmed},
                                                {X::general, C::lowConfidenceHeuristic},
                                                {X::positionValidation, C::legacyRecovered},
                                                {X::statusQuery, C::lowConfidenceHeuristic}};
    // Forces a row for each context, so a new one cannot go without a chosen policy.
    ASSERT_EQ(allCases<X>().size(), table.size());
    for (const auto& [context, policy] : table) EXPECT_EQ(fallbackPolicy(context), policy) << toRaw(context);
}

TEST(DisplayIdentitySnapshot, SourceConfidenceFollowsTheFingerprintsForm) {
    // The prefix decides and must stand at the very start, so a leading space already lowers the
    // result. Any heuristic version counts the same. An instance key names a connection and not a
    // monitor, so it falls to the lowest of the three levels, as do an empty and an absent
    // fingerprint.
    const std::vector<std::pair<std::optional<std::string>, C>> table = {
        {"edid-v1:DEL-16674-7XK1T93", C::authoritativeEDID},
        {"heuristic-v3:0123456789abcdef", C::uniqueHeuristic},
        {"heuristic-v1:0123456789abcdef", C::uniqueHeuristic},
        {"instance-v1:0123456789abcdef", C::lowConfidenceHeuristic},
        {" edid-v1:DEL-1-2", C::lowConfidenceHeuristic},
        {"", C::lowConfidenceHeuristic},
        {std::nullopt, C::lowConfidenceHeuristic}};
    for (const auto& [fingerprint, confidence] : table)
        EXPECT_EQ(sourceConfidenceOf(fingerprint), confidence) << fingerprint.value_or("(none)");
}

TEST(DisplayIdentitySnapshot, TwoLooksAtOneScreenDifferWhenAnyFieldDoes) {
    const auto base = testing::snapshotOf("7", "edid-v1:DEL-1-2", Rect(0, 0, 1920, 1080), 0);
    auto movedDock = base;
    // The frame stays as it was and only the usable area shrinks, from 1080 to 1010 in height.
    movedDock.visibleFrame = Rect(0, 70, 1920, 1010);
    auto anotherAlias = base;
    // Aliases in a snapshot are inserted without a position, unlike the ordered list that
    // fingerprintAliases returns.
    anotherAlias.fingerprintAliases.insert("heuristic-v2:0000000000000000");
    auto withScreen = base;
    // snapshotOf leaves the screen unset; a default-made screen is still a value and so differs
    // from none.
    withScreen.screen = platform::ScreenInfo{};
    EXPECT_EQ(base, testing::snapshotOf("7", "edid-v1:DEL-1-2", Rect(0, 0, 1920, 1080), 0));
    EXPECT_NE(movedDock, base);
    EXPECT_NE(anotherAlias, base);
    EXPECT_NE(withScreen, base);
}

TEST(ScreenResolutionResult, EqualOnlyForTheSameCaseAndPayload) {
    const auto snapshot = testing::snapshotOf("7", "edid-v1:DEL-1-2", Rect(0, 0, 1920, 1080), 0);
    const ScreenResolutionResult resolved = ScreenResolved{std::nullopt, snapshot, C::authoritativeEDID,
                                                           ScreenResolutionReason::edidExactMatch, true};
    EXPECT_EQ(resolved, resolved);
    // Differs from the first result in its last flag alone.
    EXPECT_NE(resolved,
              ScreenResolutionResult(ScreenResolved{std::nullopt, snapshot, C::authoritativeEDID,
                                                    ScreenResolutionReason::edidExactMatch, false}));
    // Both carry the same reason, so the inequality comes from the kind of result and not from its
    // payload.
    EXPECT_NE(ScreenResolutionResult(ScreenMissing{ScreenResolutionReason::snapshotUnsettled}),
              ScreenResolutionResult(ScreenUnsettled{ScreenResolutionReason::snapshotUnsettled}));
    EXPECT_EQ(reasonOf(ScreenAmbiguous{{snapshot, snapshot}, ScreenResolutionReason::ambiguousDuplicateEDID}),
              ScreenResolutionReason::ambiguousDuplicateEDID);
}

TEST(UITesting, SwitchedOnOnlyByTheEnvironmentValueOne) {
    const char* saved = std::getenv("WHARFSIDE_UI_TESTING");
    // The text is copied because the pointer from getenv may no longer be valid after the setenv
    // calls below.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const auto& [value, expected] :
         std::vector<std::pair<const char*, bool>>{{"1", true}, {"0", false}, {"yes", false}}) {
        ::setenv("WHARFSIDE_UI_TESTING", value, 1);
        // The value changes between calls, so isUITesting must read the environment each time; a
        // cached first answer would fail at "0". A failed expectation does not leave the test, so
        // the variable is still restored.
        EXPECT_EQ(isUITesting(), expected) << value;
    }
    ::unsetenv("WHARFSIDE_UI_TESTING");
    EXPECT_FALSE(isUITesting());
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (previous) ::setenv("WHARFSIDE_UI_TESTING", previous->c_str(), 1);
}

}  // namespace
}  // namespace wharfside
