/*
 * Plays resolution through from simulated screens to snapshots to resolveScreen, without hand-made
 * snapshots in between. The first test records the keys of one of two identical monitors, swaps
 * the monitors and resolves the old keys against new snapshots. The second covers screens without
 * an EDID, which legacy hints can find if the policy allows it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DisplaysTestSupport.h"
#include "displays/ScreenIdentityKeys.h"
#include "displays/ScreenResolver.h"
#include "platform/linux/DrmScreenIdentity.h"
#include "platform/sim/SimScreens.h"

namespace wharfside {
namespace {

using testing::makeEdid;
using testing::monitor;

// The way the dock model uses the pieces together: keys are recorded from a screen's snapshot, the
// screens change, and the recorded keys are resolved against fresh snapshots.
TEST(ScreenResolutionFlow, TwinFollowsItsConnectorAfterTheScreensAreReordered) {
    const Bytes twin = makeEdid(0x4123, 0, "DELL U2720Q", "CN0TWIN");
    // Runtime ids as the Linux screens make them: from the output name and the EDID.
    auto on = [&](const std::string& output, const Rect& frame, bool primary) {
        // The id is made from the output name as well as the EDID, so it stays with the connector
        // when the positions are swapped.
        return monitor(platform::screenRuntimeId(output, twin), output, frame, twin, primary);
    };
    platform::SimScreens screens(
        {on("DP-1", Rect(0, 0, 2560, 1440), true), on("DP-2", Rect(2560, 0, 2560, 1440), false)});
    const Date then{700000000};
    const auto before = makeDisplayIdentitySnapshots(screens.screens(), then);
    // Equal fingerprints are the precondition of the test: the fingerprint alone must not be able
    // to decide.
    ASSERT_EQ(before[0].fingerprint, before[1].fingerprint);
    const DisplayIdentitySnapshot recorded = before[1];

    // The user swaps the primary screen: the twins trade places and positions.
    screens.setScreens(
        {on("DP-2", Rect(0, 0, 2560, 1440), true), on("DP-1", Rect(2560, 0, 2560, 1440), false)});
    const auto after = makeDisplayIdentitySnapshots(screens.screens(), then.addingSeconds(60));

    LegacyScreenHints byAnchor;
    byAnchor.topologyAnchor = recorded.topologyAnchor;
    LegacyScreenHints byInstanceKey;
    byInstanceKey.preferredInstanceKey = recorded.instanceKey;
    // The two sets of hints hold one clue each, so the anchor and the instance key both have to
    // suffice without the other.
    for (const auto& hints : {byAnchor, byInstanceKey}) {
        const auto result =
            resolveScreen(*recorded.fingerprint, after, hints, ScreenIdentityConfidence::topologyRecovered);
        const auto* resolved = std::get_if<ScreenResolved>(&result);
        ASSERT_NE(resolved, nullptr) << toRaw(reasonOf(result));
        // DP-2 was recorded second and on the right, and is now first and on the left. Matching by
        // list index or by position would give DP-1.
        EXPECT_EQ(resolved->screen->name, "DP-2");
        EXPECT_EQ(resolved->reason, ScreenResolutionReason::instanceKeyDisambiguated);
        EXPECT_FALSE(resolved->shouldCommitMetadata);
    }
    // Without a clue the same fingerprint stays ambiguous; the first twin is not picked by
    // default.
    EXPECT_TRUE(std::holds_alternative<ScreenAmbiguous>(
        resolveScreen(*recorded.fingerprint, after, {}, ScreenIdentityConfidence::topologyRecovered)));
}

TEST(ScreenResolutionFlow, InProcessScreensWithoutEdidResolveOnlyThroughLegacyHints) {
    platform::SimScreens screens({platform::simScreen(1, "Main", Rect(0, 0, 1920, 1080), true),
                                  platform::simScreen(2, "Side", Rect(1920, 0, 1280, 1024))});
    const auto snapshots = makeDisplayIdentitySnapshots(screens.screens(), Date{0});
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].friendlyName, "Primary Display (1920\u00D71080)");
    EXPECT_EQ(snapshots[1].friendlyName, "Display 2 (1280\u00D71024)");
    EXPECT_EQ(snapshots[1].stableID, "Side");
    // There is no fingerprint to look up, which is why resolveScreen is called with an empty one
    // below.
    EXPECT_EQ(snapshots[1].fingerprint, std::nullopt);
    EXPECT_TRUE(snapshots[1].isVirtualOrMirrored);

    LegacyScreenHints hints;
    // Matches the stable id, which for this screen is its name. The general policy accepts such a
    // hint, while the startup policy reports the screen as missing.
    hints.preferredID = "Side";
    const auto low = resolveScreen("", snapshots, hints, fallbackPolicy(ScreenResolutionContext::general));
    ASSERT_TRUE(std::holds_alternative<ScreenResolved>(low));
    EXPECT_EQ(std::get<ScreenResolved>(low).screen->runtimeId, "2");
    EXPECT_EQ(resolveScreen("", snapshots, hints, fallbackPolicy(ScreenResolutionContext::startup)),
              ScreenResolutionResult(ScreenMissing{ScreenResolutionReason::legacyMissing}));
}

}  // namespace
}  // namespace wharfside
