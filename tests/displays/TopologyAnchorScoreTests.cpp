/*
 * Pins down how a remembered display position is matched against connected screens: the points for
 * agreeing clues, the frame comparison, and the choice of one winner. The scoring tests start from
 * an anchor that agrees with nothing and add clues to it, so a score can be traced to the clues
 * set. The confidence stored in the anchor decides which clues may count. The last test feeds such
 * anchors to the chooser, which gives a screen or null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "DisplaysTestSupport.h"

namespace wharfside {
namespace {

using A = TopologyAnchorConfidence;

// The connected screen: connector "DP-2", port 2, second display, with a dock strip at the bottom.
DisplayIdentitySnapshot connected() {
    // The helper must hand back a snapshot that already has an anchor, because the next lines
    // write through it.
    auto s = testing::snapshotOf("7", "edid-v1:DEL-1-2", Rect(1920, 0, 2560, 1440), 1);
    s.topologyAnchor->stableServicePathHash = "a1b2c3d4e5f60718";
    s.topologyAnchor->serviceLocation = "DP-2";
    s.topologyAnchor->portID = 2;
    s.topologyAnchor->visibleFrame = Rect(1920, 60, 2560, 1380);
    return s;
}

// The one-point frame at -5000 lies far from the screens used here, so position adds nothing until
// a test sets it. Clues left unset score 0.
DisplayTopologyAnchor bare(A confidence) {
    DisplayTopologyAnchor a;
    a.frame = Rect(-5000, -5000, 1, 1);
    a.visibleFrame = a.frame;
    a.confidence = confidence;
    return a;
}

TEST(TopologyAnchorScore, AddsEachAgreeingClue) {
    struct Case {
        const char* what;
        A confidence;
        std::function<void(DisplayTopologyAnchor&)> set;
        int score;
    };
    // The surrounding blanks are deliberate: the hash must still agree after trimming, as must the
    // runtime id below.
    auto path = [](DisplayTopologyAnchor& a) { a.stableServicePathHash = " a1b2c3d4e5f60718\n"; };
    auto port = [](DisplayTopologyAnchor& a) { a.portID = 2; };
    auto location = [](DisplayTopologyAnchor& a) { a.serviceLocation = "DP-2"; };
    auto runtime = [](DisplayTopologyAnchor& a) { a.runtimeID = " 7 "; };
    // Every frame value is exactly 2 off the connected 1920, 0, 2560, 1440, the largest difference
    // that still agrees. Frame and index give 45, an equal visible frame 10 more.
    auto position = [](DisplayTopologyAnchor& a) {
        a.displayIndex = 1;
        a.frame = Rect(1922, -2, 2558, 1442);
        a.visibleFrame = Rect(1920, 60, 2560, 1380);
    };
    auto positionOtherStrip = [&](DisplayTopologyAnchor& a) {
        position(a);
        a.visibleFrame = Rect(1920, 0, 2560, 1440);
    };
    // The clues write different fields, so their order is free. Together they give 95 + 60 + 40 +
    // 10 + 55 = 260.
    auto all = [&](DisplayTopologyAnchor& a) { path(a), port(a), location(a), runtime(a), position(a); };
    const std::vector<Case> cases = {
        {"nothing", A::servicePath, [](auto&) {}, 0},
        {"runtime alone", A::servicePath, runtime, 10},
        {"path and runtime", A::servicePath, [&](auto& a) { path(a), runtime(a); }, 105},
        {"port", A::portID, port, 60},
        {"location", A::portID, location, 40},
        {"position with the same visible frame", A::portID, position, 55},
        {"position with another visible frame", A::portID, positionOtherStrip, 45},
        {"everything", A::servicePath, all, 260},
        {"runtime only, runtime agrees", A::runtimeOnly, all, 10},
        {"runtime only, runtime differs", A::runtimeOnly, [&](auto& a) { all(a), a.runtimeID = "8"; }, 0},
        {"frame and index, frame 3 off", A::frameAndDisplayIndex,
         [&](auto& a) { all(a), a.frame.origin.x += 3, a.runtimeID.reset(); }, 0},
        {"frame and index, frame 3 off, runtime agrees", A::frameAndDisplayIndex,
         [&](auto& a) { all(a), a.frame.origin.x += 3; }, 10},
        {"frame and index, frame exactly 2 off", A::frameAndDisplayIndex,
         [&](auto& a) { position(a), a.frame.origin.x = 1918; }, 55},
        {"frame and index, other index", A::frameAndDisplayIndex,
         [&](auto& a) { all(a), a.displayIndex = 0; }, 10},
        {"user confirmed scores fully", A::userConfirmed, [&](auto& a) { path(a), port(a); }, 160},
        {"blank stored texts count as absent", A::servicePath,
         [](auto& a) { a.stableServicePathHash = "  ", a.serviceLocation = "", a.runtimeID = "\n"; }, 0},
    };
    for (const auto& c : cases) {
        auto stored = bare(c.confidence);
        c.set(stored);
        EXPECT_EQ(topologyAnchorScore(stored, connected()), c.score) << c.what;
    }

    // Without an anchor on the connected side the score is 0, even though the runtime id kept on
    // the snapshot itself still agrees.
    auto withoutAnchor = connected();
    withoutAnchor.topologyAnchor.reset();
    auto stored = bare(A::servicePath);
    all(stored);
    EXPECT_EQ(topologyAnchorScore(stored, withoutAnchor), 0);
}

TEST(TopologyAnchorScore, RuntimeIsTheSnapshotsOwnNotItsAnchors) {
    auto snapshot = connected();
    snapshot.runtimeID = "9";  // reconnected: the anchor still says 7
    auto stored = bare(A::runtimeOnly);
    stored.runtimeID = "7";
    EXPECT_EQ(topologyAnchorScore(stored, snapshot), 0);
    stored.runtimeID = "9";
    EXPECT_EQ(topologyAnchorScore(stored, snapshot), 10);
}

// All four values are checked separately. A NaN difference compares false with everything, so a
// check that merely rejects differences above the tolerance would let it through; even NaN on both
// sides must fail.
TEST(FramesApproximatelyEqual, ToleranceIsInclusiveAndNaNNeverPasses) {
    const Rect base(10, 20, 300, 400);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(framesApproximatelyEqual(base, Rect(12, 18, 302, 398), 2.0));
    EXPECT_FALSE(framesApproximatelyEqual(base, Rect(12.5, 20, 300, 400), 2.0));
    EXPECT_FALSE(framesApproximatelyEqual(base, Rect(10, 20, 300, 402.01), 2.0));
    EXPECT_FALSE(framesApproximatelyEqual(base, Rect(nan, 20, 300, 400), 2.0));
    EXPECT_FALSE(framesApproximatelyEqual(Rect(10, 20, nan, 400), Rect(10, 20, nan, 400), 2.0));
}

// The result points into the vector passed in, so it is usable only while that vector is alive and
// unchanged.
TEST(BestTopologyAnchorMatch, OneClearWinnerOrNothing) {
    auto left = testing::snapshotOf("1", "edid-v1:DEL-1-0", Rect(0, 0, 1920, 1080), 0);
    auto right = testing::snapshotOf("2", "edid-v1:DEL-1-0", Rect(1920, 0, 1920, 1080), 1);
    left.topologyAnchor->portID = 1;
    right.topologyAnchor->portID = 2;
    const std::vector<DisplayIdentitySnapshot> both = {left, right};

    auto stored = bare(A::portID);
    stored.portID = 2;
    EXPECT_EQ(bestTopologyAnchorMatch(stored, both), &both[1]);

    stored.serviceLocation = "DP-1";  // now 60 for the right, 40 for the left
    EXPECT_EQ(bestTopologyAnchorMatch(stored, both), &both[1]);
    // Port and location now both name the left screen: 100 against 0.
    stored.portID = 1;
    EXPECT_EQ(bestTopologyAnchorMatch(stored, both), &both[0]);

    // By the scores above, location and runtime id give the right screen 40 + 10 = 50, which does
    // not outweigh the port's 60.
    auto tie = bare(A::portID);
    tie.portID = 1;
    tie.serviceLocation = "DP-2";  // 60 for the left, 40 for the right
    tie.runtimeID = "2";           // +5 for the right: 45, still below
    EXPECT_EQ(bestTopologyAnchorMatch(tie, both), &both[0]);
    tie.portID.reset();  // 0 for the left, 45 for the right
    EXPECT_EQ(bestTopologyAnchorMatch(tie, both), &both[1]);

    // Both screens now score 60. An equal best score gives null rather than the first screen in
    // the list, and so does a best score of 0.
    auto twins = both;
    twins[1].topologyAnchor->portID = 1;
    auto onPort1 = bare(A::portID);
    onPort1.portID = 1;
    EXPECT_EQ(bestTopologyAnchorMatch(onPort1, twins), nullptr);
    EXPECT_EQ(bestTopologyAnchorMatch(bare(A::portID), both), nullptr);
    EXPECT_EQ(bestTopologyAnchorMatch(std::nullopt, both), nullptr);
    EXPECT_EQ(bestTopologyAnchorMatch(stored, {}), nullptr);
}

}  // namespace
}  // namespace wharfside
