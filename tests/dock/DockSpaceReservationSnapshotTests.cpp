/*
 * Builds reservation snapshots from hand-made docks and checks the strips, insets and free area
 * derived for a screen. One helper supplies a dock that does reserve space, and tables then vary
 * its frame, edge or flags. y grows upwards: a bottom strip runs from the visible frame's minY to
 * the dock's top, a top strip from the dock's lower edge to maxY. The later tests cover the order
 * of screens, lookup by ID and the choice of a screen for a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DockWorld.h"
#include "dock/reservation/DockSpaceReservationSnapshot.h"

namespace wharfside {
namespace {

const Rect kSnapshotVisible(0, 0, 1440, 875);

// Gives a dock that reserves space as it stands, so a test that changes one field knows which
// field made the difference.
DockInput fixedDock(DockEdge edge, const Rect& frame, const std::string& screen = "screen-a",
                    const Rect& visible = kSnapshotVisible) {
    DockInput input;
    input.edge = edge;
    input.frame = frame;
    input.screenID = screen;
    input.screenVisibleFrame = visible;
    input.modeIsFixed = true;
    input.isVisible = true;
    return input;
}

// The last argument, 80, is the least width left between two side strips, and the case with strips
// of 800 depends on it.
DockSpaceReservationSnapshot build(const std::vector<DockInput>& inputs) {
    return DockSpaceReservationSnapshot::build(3, inputs, false, 900, 80);
}

// insets are written top, bottom, left, right: {50, 40, 0, 60} means 50 at the top, 40 at the
// bottom, nothing on the left and 60 on the right.
struct ScreenCase {
    const char* name;
    std::vector<DockInput> inputs;
    ScreenInsets insets;
    std::vector<Rect> bands;
    Rect available;
};

TEST(DockSpaceReservationSnapshot, StripsOfOneScreen) {
    // A strip is measured from the screen's edge to the far side of the dock. Of the two bottom
    // docks one reaches 0 + 50 = 50 and the other 10 + 60 = 70, so 70 is reserved. Strips of 800
    // on both sides would leave 1440 - 1600 = -160; the width becomes 80, starting at 0 + 800, and
    // the bands overlap from 640 to 800. On the shifted screen the top strip is 1000 - 960 = 40.
    const ScreenCase cases[] = {
        {"one bottom dock: the gap below it counts",
         {fixedDock(DockEdge::bottom, Rect(300, 4, 840, 60))},
         {0, 64, 0, 0},
         {Rect(0, 0, 1440, 64)},
         Rect(0, 64, 1440, 811)},
        {"two bottom docks reserve the thicker, not the sum",
         {fixedDock(DockEdge::bottom, Rect(100, 0, 200, 50)),
          fixedDock(DockEdge::bottom, Rect(600, 10, 200, 60))},
         {0, 70, 0, 0},
         {Rect(0, 0, 1440, 70)},
         Rect(0, 70, 1440, 805)},
        {"left and right strips of 800 leave the minimum width, from minX + 800",
         {fixedDock(DockEdge::left, Rect(0, 100, 800, 300)),
          fixedDock(DockEdge::right, Rect(640, 100, 800, 300))},
         {0, 0, 800, 800},
         {Rect(0, 0, 800, 875), Rect(640, 0, 800, 875)},
         Rect(800, 0, 80, 875)},
        {"edges add up independently; bands bottom, top, left, right",
         {fixedDock(DockEdge::right, Rect(1380, 200, 60, 400)),
          fixedDock(DockEdge::top, Rect(300, 825, 800, 50)),
          fixedDock(DockEdge::bottom, Rect(300, 0, 800, 40))},
         {50, 40, 0, 60},
         {Rect(0, 0, 1440, 40), Rect(0, 825, 1440, 50), Rect(1380, 0, 60, 875)},
         Rect(0, 40, 1380, 785)},
        {"a visible frame not at the origin",
         {fixedDock(DockEdge::top, Rect(2000, 960, 500, 40), "screen-a", Rect(1440, 0, 1920, 1000))},
         {40, 0, 0, 0},
         {Rect(1440, 960, 1920, 40)},
         Rect(1440, 0, 1920, 960)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = build(c.inputs);
        // Docks on one screen merge into a single reservation, and front() below needs it to
        // exist.
        ASSERT_EQ(snapshot.reservations.size(), 1u);
        const auto& reservation = snapshot.reservations.front();
        EXPECT_EQ(reservation.screenID, "screen-a");
        EXPECT_EQ(reservation.insets, c.insets);
        EXPECT_EQ(reservation.visibleFrame, c.inputs.front().screenVisibleFrame);
        EXPECT_EQ(reservation.reservedBands, c.bands);
        EXPECT_EQ(reservation.availableFrame, c.available);
        EXPECT_EQ(snapshot.availableFrame("screen-a"), c.available);
    }
}

TEST(DockSpaceReservationSnapshot, DocksThatReserveNothing) {
    const Rect bottom(300, 4, 840, 60);
    struct Case {
        const char* name;
        std::function<void(DockInput&)> change;
    };
    // The last two cases concern the thickness itself: -70 + 60 = -10 lies below the visible
    // frame, and a NaN makes comparisons such as thickness <= 0 false, so that test alone would
    // let it through.
    const Case cases[] = {
        {"floating", [](DockInput& d) { d.modeIsFixed = false; }},
        {"desktop widget", [](DockInput& d) { d.actsAsDesktopWidget = true; }},
        {"hides on window hover", [](DockInput& d) { d.hideOnWindowHover = true; }},
        {"auto-hidden or hidden for full screen", [](DockInput& d) { d.isHidden = true; }},
        {"window not visible", [](DockInput& d) { d.isVisible = false; }},
        {"no pinned edge", [](DockInput& d) { d.edge.reset(); }},
        {"no screen",
         [](DockInput& d) {
             d.screenID.reset();
             d.screenVisibleFrame.reset();
         }},
        {"window below the visible frame", [](DockInput& d) { d.frame = Rect(300, -70, 840, 60); }},
        {"thickness not a number",
         [](DockInput& d) { d.frame = Rect(300, std::numeric_limits<double>::quiet_NaN(), 840, 60); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = fixedDock(DockEdge::bottom, bottom);
        c.change(input);
        EXPECT_TRUE(build({input}).reservations.empty());
        // Beside a dock that does reserve, it changes nothing.
        const auto withOther = build({input, fixedDock(DockEdge::bottom, Rect(0, 0, 100, 30))});
        ASSERT_EQ(withOther.reservations.size(), 1u);
        // The dock that reserves nothing comes first in the list, so it has to be skipped without
        // ending the scan. A floating dock counted by mistake would give 64 here instead of 30.
        EXPECT_EQ(withOther.reservations.front().insets, (ScreenInsets{0, 30, 0, 0}));
    }
}

TEST(DockSpaceReservationSnapshot, ScreensSortedByIdAndValuesCopied) {
    // The docks arrive as c, a, b and the result must be a, c. The dock on screen-b ends at -80 +
    // 50 = -30, below its visible frame.
    const auto snapshot =
        DockSpaceReservationSnapshot::build(42,
                                            {fixedDock(DockEdge::bottom, Rect(0, 0, 100, 50), "screen-c"),
                                             fixedDock(DockEdge::left, Rect(0, 0, 50, 100), "screen-a"),
                                             fixedDock(DockEdge::bottom, Rect(0, -80, 100, 50), "screen-b")},
                                            true, 1117, 80);
    EXPECT_EQ(snapshot.revision, 42);
    EXPECT_TRUE(snapshot.activeOnDrag);
    EXPECT_EQ(snapshot.coordinateReferenceMaxY, 1117);
    ASSERT_EQ(snapshot.reservations.size(), 2u);  // screen-b's dock reaches no strip
    EXPECT_EQ(snapshot.reservations[0].screenID, "screen-a");
    EXPECT_EQ(snapshot.reservations[1].screenID, "screen-c");
    EXPECT_EQ(snapshot.availableFrame("screen-b"), std::nullopt);
    // The first dock of a screen decides its visible frame; each dock's strip is measured against the
    // visible frame it saw itself.
    const auto first = DockSpaceReservationSnapshot::build(
        1,
        {fixedDock(DockEdge::bottom, Rect(0, 0, 100, 50), "s", Rect(0, 0, 1000, 800)),
         fixedDock(DockEdge::bottom, Rect(0, 0, 100, 60), "s", Rect(0, 10, 1000, 790))},
        false, 800, 80);
    EXPECT_EQ(first.reservations.front().visibleFrame, Rect(0, 0, 1000, 800));
    // 50 - 0 and 60 - 10 both give 50. Measured against the first dock's visible frame, the second
    // would give 60.
    EXPECT_EQ(first.reservations.front().insets.bottom, 50);
}

TEST(DockSpaceReservationSnapshot, LargestOverlapPicksTheScreen) {
    ScreenReservation left, right;
    left.screenID = "a";
    left.visibleFrame = Rect(0, 0, 1000, 800);
    right.screenID = "b";
    right.visibleFrame = Rect(1000, 0, 1000, 800);
    const std::vector<ScreenReservation> both = {left, right};
    struct Case {
        const char* name;
        Rect frame;
        std::optional<std::string> expected;
    };
    // The screens meet at x = 1000. A frame from 900 to 1300 has 100 of its width on a and 300 on
    // b; one from 800 to 1200 has 200 on each, and the tie goes to the earlier entry. Sharing an
    // edge or having no size means an overlap of zero, which matches nothing.
    const Case cases[] = {
        {"mostly on the second", Rect(900, 100, 400, 300), "b"},
        {"mostly on the first", Rect(700, 100, 400, 300), "a"},
        {"exactly half on each: the first", Rect(800, 100, 400, 300), "a"},
        {"touching the first only", Rect(-400, 100, 400, 300), std::nullopt},
        {"outside every screen", Rect(0, 900, 400, 300), std::nullopt},
        {"empty frame inside", Rect(100, 100, 0, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = reservationWithLargestOverlap(c.frame, both);
        EXPECT_EQ(found ? std::optional(found->screenID) : std::nullopt, c.expected);
    }
    EXPECT_EQ(reservationWithLargestOverlap(Rect(0, 0, 10, 10), {}), std::nullopt);
}

}  // namespace
}  // namespace wharfside
