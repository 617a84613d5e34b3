// Where a dock's window goes: anchored frames, origins, the stored position, dragging and snapping.
#include <gtest/gtest.h>

#include "DockWindowFakes.h"
#include "DockWorld.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "model/AppSettings.h"
#include "platform/Log.h"
#include "platform/Notification.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::appItem;
using testing::DockWorld;
using testing::NotificationRecorder;
using testing::RecordingCanvas;
using testing::screenWithVisibleFrame;
using testing::TestDock;

// ---- Frame anchoring ----

struct AnchorCase {
    const char* what;
    DockOrientation orientation;
    CollapseMode collapse;
    // The frame the dock stands in before the change. Its edges are what the anchoring holds on
    // to, so the expected origins below are worked out from this rectangle.
    Rect last;
    Rect proposed;
    // Just the origin, because the size is taken from the proposed frame in each row. The y axis
    // points up, so y is the bottom edge and y plus height is the top.
    Point expected;
    const char* line;  // the line logged under "Anchor", or none
};

// Each row shrinks, grows or shifts a dock and names the edge that has to stay put. For
// topToBottom the old top is 100 + 300 = 400, so a height of 55 needs y = 400 - 55 = 345. For
// rightToLeft the old right edge is also 400, giving x = 400 - 55 = 345. The row with height
// 300.05 shows that a difference of 0.05 does not count as a height change, so the proposed origin
// is kept.
TEST(FrameAnchoring, Table) {
    const std::vector<AnchorCase> cases = {
        {"vertical topToBottom keeps the top",
         DockOrientation::vertical,
         CollapseMode::topToBottom,
         Rect(100, 100, 57, 300),
         Rect(100, 100, 57, 55),
         {100, 345},
         "Vertical topToBottom: preserving top edge, y from 100.0 to 345.0"},
        {"vertical bottomToTop keeps the bottom",
         DockOrientation::vertical,
         CollapseMode::bottomToTop,
         Rect(100, 100, 57, 300),
         Rect(100, 345, 57, 55),
         {100, 100},
         "Vertical bottomToTop: preserving bottom edge at y=100.0"},
        {"vertical leftToRight keeps the origin",
         DockOrientation::vertical,
         CollapseMode::leftToRight,
         Rect(100, 100, 57, 300),
         Rect(100, 120, 57, 55),
         {100, 120},
         nullptr},
        {"vertical with an unchanged height stays",
         DockOrientation::vertical,
         CollapseMode::topToBottom,
         Rect(100, 100, 57, 300),
         Rect(140, 100.05, 57, 300.05),
         {140, 100.05},
         nullptr},
        {"horizontal height change keeps the bottom",
         DockOrientation::horizontal,
         CollapseMode::none,
         Rect(100, 100, 300, 57),
         Rect(100, 80, 300, 77),
         {100, 100},
         "Horizontal height change: preserving Y from 80.0 to 100.0"},
        {"horizontal rightToLeft keeps the right edge",
         DockOrientation::horizontal,
         CollapseMode::rightToLeft,
         Rect(100, 100, 300, 57),
         Rect(100, 100, 55, 57),
         {345, 100},
         "Horizontal rightToLeft: preserving right edge at x=345.0"},
        {"horizontal leftToRight keeps the origin",
         DockOrientation::horizontal,
         CollapseMode::leftToRight,
         Rect(100, 100, 300, 57),
         Rect(100, 100, 55, 57),
         {100, 100},
         nullptr},
    };
    for (const auto& c : cases) {
        // A new world for each row keeps the orientation, collapse mode and frame of one case out
        // of the next.
        DockWorld world;
        auto& dock = world.addDock({}, [&](DockState& s) {
            s.setOrientation(c.orientation);
            s.setCollapseMode(c.collapse);
        });
        dock.window->setBaseFrame(c.last);
        // Capturing starts after the base frame is set, so the log holds what the setFrame call
        // below writes and nothing from the setup.
        LogCapture log;
        dock.window->setFrame(c.proposed, true);
        EXPECT_EQ(dock.window->frame(), Rect(c.expected, c.proposed.size)) << c.what;
        // The window must remember the frame after anchoring, not the one it was asked for; in the
        // rows that move the origin the two differ.
        EXPECT_EQ(dock.window->lastAppliedFrame, dock.window->frame()) << c.what;
        // The call to front() in the else branch is made only when that check fails, since gtest
        // evaluates the streamed message lazily. An empty list is the passing case and is
        // therefore not read.
        if (c.line)
            EXPECT_EQ(log.messages("Anchor"), std::vector<std::string>{c.line}) << c.what;
        else
            EXPECT_TRUE(log.messages("Anchor").empty()) << c.what << ": " << log.messages("Anchor").front();
    }
}

// The anchored target is worked out before the animation starts: the right edge stays at 400, so x
// ends at 400 - 55 = 345.
TEST(FrameAnchoring, AnimatedFormLogsItsOwnLinesAndEndsAtTheAnchoredFrame) {
    DockWorld world;
    auto& dock = world.addDock({}, [](DockState& s) { s.setCollapseMode(CollapseMode::rightToLeft); });
    dock.window->setBaseFrame(Rect(100, 100, 300, 57));
    LogCapture log;
    dock.window->setFrame(Rect(100, 100, 55, 57), true, true);
    EXPECT_TRUE(
        log.contains("Horizontal rightToLeft (animated): preserving right edge at x=345.0", "Anchor"));
    // After 0.1 seconds the width must still be on its way from 300 to 55, which proves that the
    // frame is not set at once. After 0.3 seconds in total the animation has to be over.
    world.scheduler.advance(0.1);
    EXPECT_GT(dock.window->frame().size.width, 55);
    world.scheduler.advance(0.2);
    EXPECT_EQ(dock.window->frame(), Rect(345, 100, 55, 57));
}

// Two separate flags switch anchoring off: the updating flag on the state and isDragging on the
// window. Code that has already calculated a full frame relies on this, because anchoring would
// otherwise move it again.
TEST(FrameAnchoring, PositionUpdatesAndDragsTakeTheFrameAsProposed) {
    DockWorld world;
    auto& dock = world.addDock({}, [](DockState& s) { s.setCollapseMode(CollapseMode::rightToLeft); });
    dock.window->setBaseFrame(Rect(100, 100, 300, 57));
    dock.state->setIsUpdatingPosition(true);
    LogCapture log;
    // Both the width and the height change here, so with anchoring on, the dock would keep its
    // right edge and its bottom at (345, 100) instead of going to (10, 10).
    dock.window->setFrame(Rect(10, 10, 55, 80), true);
    EXPECT_EQ(dock.window->frame(), Rect(10, 10, 55, 80));
    EXPECT_EQ(log.messages("Anchor"),
              std::vector<std::string>{"Skipping anchor logic during position update"});
    dock.state->setIsUpdatingPosition(false);
    dock.window->isDragging = true;
    // The last frame is now (10, 10, 55, 80), with its right edge at 65. Holding that edge with a
    // width of 300 would put x at -235, so the expected x of 20 shows that the drag flag alone is
    // enough.
    dock.window->setFrame(Rect(20, 20, 300, 57), true);
    EXPECT_EQ(dock.window->frame(), Rect(20, 20, 300, 57));
}

TEST(FrameAnchoring, NotchDockStaysOnItsEdgeAndCentredWhenItGrows) {
    DockWorld world;
    auto& dock = world.addDock({}, [](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::top);
        s.setEdgeAlignment(DockEdgeAlignment::center);
    });
    // This frame is centred on x = 688 + 32 = 720 and its top is at 892 + 8 = 900. The larger size
    // has to keep both: 720 - 100 = 620 and 900 - 57 = 843. The proposed origin of (0, 0) is
    // ignored.
    dock.window->setBaseFrame(Rect(688, 892, 64, 8));
    dock.window->setFrame(Rect(0, 0, 200, 57), true);
    EXPECT_EQ(dock.window->frame(), Rect(620, 843, 200, 57));
    // The same size takes the proposed origin.
    dock.window->setFrame(Rect(10, 10, 200, 57), true);
    EXPECT_EQ(dock.window->frame(), Rect(10, 10, 200, 57));
    // Trailing on the right edge keeps the bottom.
    dock.state->setPinnedEdge(DockEdge::right);
    dock.state->setEdgeAlignment(DockEdgeAlignment::trailing);
    dock.window->setBaseFrame(Rect(1383, 100, 57, 200));
    // The right edge stays at 1383 + 57 = 1440, so a width of 8 gives x = 1432, while y stays at
    // the old bottom of 100.
    dock.window->setFrame(Rect(0, 0, 8, 64), true);
    EXPECT_EQ(dock.window->frame(), Rect(1432, 100, 8, 64));
}

// setContentSize takes no origin, so the window has to find one itself. It logs under its own
// category, AnchorContentSize, and follows the same edges as setFrame when the size changes in the
// anchored direction.
TEST(ContentSize, KeepsTheEdgeThatMustStayUnlessACanvasSizesTheWindow) {
    DockWorld world;
    auto& vertical = world.addDock({}, [](DockState& s) {
        s.setOrientation(DockOrientation::vertical);
        s.setCollapseMode(CollapseMode::bottomToTop);
    });
    vertical.window->setBaseFrame(Rect(100, 100, 57, 300));
    LogCapture log;
    vertical.window->setContentSize({57, 55});
    EXPECT_EQ(vertical.window->frame(), Rect(100, 100, 57, 55));
    EXPECT_TRUE(log.contains("Vertical bottomToTop: preserving bottom edge at y=100.0", "AnchorContentSize"));

    auto& horizontal = world.addDock({}, [](DockState& s) { s.setCollapseMode(CollapseMode::rightToLeft); });
    horizontal.window->setBaseFrame(Rect(100, 100, 300, 57));
    // Both directions are corrected in one call. Keeping the top would put y at 157 - 50 = 107,
    // which is the starting value in the log line, and the dock is brought back to 100. The right
    // edge at 400 gives x = 400 - 55 = 345.
    horizontal.window->setContentSize({55, 50});
    EXPECT_EQ(horizontal.window->frame(), Rect(345, 100, 55, 50));
    EXPECT_TRUE(log.contains("Horizontal: preserving Y from 107.0 to 100.0", "AnchorContentSize"));
    EXPECT_TRUE(log.contains("Horizontal rightToLeft: anchoring right edge to x=345.0", "AnchorContentSize"));
    // A width change alone is not re-anchored.
    horizontal.window->setContentSize({100, 50});
    EXPECT_EQ(horizontal.window->frame(), Rect(345, 100, 100, 50));

    // Once a canvas controller is set, it owns the size of the window, and setContentSize must
    // leave both origin and size as they are.
    horizontal.window->setCanvasController(std::make_shared<RecordingCanvas>());
    horizontal.window->setContentSize({10, 10});
    EXPECT_EQ(horizontal.window->frame(), Rect(345, 100, 100, 50));
}

// ---- Origins, dragging and snapping ----

TEST(DockOrigin, StaysInsideTheDocksAreaAndACollapsedDockKeepsTwoPointsAway) {
    DockWorld world;
    auto& dock = world.addDock({}, {}, Rect(100, 100, 200, 60));
    // A floating dock may use the whole frame of its screen.
    dock.window->setFrameOrigin({-50, -10});
    EXPECT_EQ(dock.window->frame().origin, (Point{0, 0}));
    dock.window->setFrameOrigin({1300, 880});
    EXPECT_EQ(dock.window->frame().origin, (Point{1240, 840}));
    // A fixed one its visible frame; a collapsed one stays 2 points inside.
    dock.state->setMode(DockMode::fixed);
    dock.window->setFrameOrigin({-50, -10});
    EXPECT_EQ(dock.window->frame().origin, (Point{0, 25}));
    dock.state->setIsCollapsed(true);
    dock.window->setFrameOrigin({-50, -10});
    EXPECT_EQ(dock.window->frame().origin, (Point{2, 27}));
    // The margin of 2 points applies on the far sides as well: 1000 - 200 - 2 = 798 and 800 - 60 -
    // 2 = 738. The area is passed in, so the result does not depend on the screen of the dock.
    EXPECT_EQ(dock.window->clampedOrigin({5000, 5000}, Rect(0, 0, 1000, 800)), (Point{798, 738}));
}

TEST(DockOrigin, ApplyDockOriginClampsIntoTheTargetScreen) {
    DockWorld world(
        {screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
         screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false)});
    auto& dock = world.addDock(
        {}, [](DockState& s) { s.setMode(DockMode::fixed); }, Rect(0, 0, 300, 60));
    // The limits come from the visible frame of the screen passed in, not from the one the dock is
    // on: 1440 + 1920 - 300 = 3060 and 1050 - 60 = 990. The full height of 1080 would have let y
    // stay at 1020.
    dock.window->applyDockOrigin({3300, 1040}, world.screens.screens()[1]);
    EXPECT_EQ(dock.window->frame(), Rect(3060, 990, 300, 60));
    EXPECT_EQ(dock.window->lastAppliedFrame, dock.window->frame());
}

// The first argument tells whether a drag is going on. Outside a drag the stored stable ID wins
// even though the frame lies on the main screen; during a drag the frame decides, so that the dock
// can leave its stored screen.
TEST(DockOrigin, TargetScreenPrefersTheStoredScreenOutsideADrag) {
    DockWorld world(
        {screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
         screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false)});
    auto& dock = world.addDock();
    const auto side = world.screens.screens()[1];
    dock.state->preferredScreenID = world.resolver.enhancedStableID(side);
    const Rect onMain(100, 100, 200, 60);
    EXPECT_EQ(dock.window->resolveTargetScreen(false, onMain)->runtimeId, "2");
    EXPECT_EQ(dock.window->resolveTargetScreen(true, onMain)->runtimeId, "1");
    dock.state->preferredScreenID.reset();
    dock.state->screenId = "2";
    // The runtime id counts only when that screen holds the frame.
    EXPECT_EQ(dock.window->resolveTargetScreen(false, onMain)->runtimeId, "1");
    // This frame runs from 1400 to 1600, with 40 points on the main screen and 160 on the side
    // screen, so the side screen holds it.
    EXPECT_EQ(dock.window->resolveTargetScreen(false, Rect(1400, 100, 200, 60))->runtimeId, "2");
}

// ---- The stored position ----

// What is saved of a floating dock is where it shows: the origin follows each change of its frame,
// relative to the screen it is on, and so does a fraction that no longer places it there.
TEST(StoredPosition, FollowsTheFrameOfAFloatingDockOnItsScreen) {
    struct Case {
        const char* what;
        std::function<void(DockState&)> configure;
        // start is the anchor for the change, and frame is what setFrame is asked for. The stored
        // values have to follow the anchored result, which can differ from frame.
        Rect start, frame;
        std::optional<Point> position;
        std::optional<Point> fraction;
    };
    const auto floating = [](DockState&) {};
    // On the main screen this origin is exactly a quarter of the way across and up: 360 / 1440 and
    // 225 / 900. It therefore agrees with the stored fraction below.
    const Rect horizontal(360, 225, 200, 60);
    // The point (7, 7) matches no frame in the table, so finding it afterwards proves that the
    // stored origin was not written.
    const Point unchanged{7, 7}, quarter{0.25, 0.25};
    // Origins and fractions are measured against the full frame of the screen, not the visible
    // one: on the side screen 1540 - 1440 = 100, and 100 / 1920 is the fraction. A shift of half a
    // point rewrites the origin but keeps the fraction, because a quarter still lands within a
    // pixel. The growing dock keeps its top at 425, so its y becomes 425 - 300 = 125. A fixed,
    // notched, dragged, off-screen or waiting dock keeps both old values.
    const std::vector<Case> cases = {
        {"moved on the main screen", floating, horizontal, Rect(100, 40, 200, 60), Point{100, 40},
         Point{100 / 1440.0, 40 / 900.0}},
        {"on the side screen", floating, horizontal, Rect(1540, 200, 200, 60), Point{100, 200},
         Point{100 / 1920.0, 200 / 1080.0}},
        {"within a pixel of its fraction", floating, horizontal, Rect(359.5, 225.5, 200, 60),
         Point{359.5, 225.5}, quarter},
        {"growing from its top edge",
         [](DockState& s) {
             s.setOrientation(DockOrientation::vertical);
             s.setCollapseMode(CollapseMode::topToBottom);
         },
         Rect(360, 225, 60, 200), Rect(360, 225, 60, 300), Point{360, 125}, Point{0.25, 125 / 900.0}},
        {"fixed", [](DockState& s) { s.setMode(DockMode::fixed); }, horizontal, Rect(100, 40, 200, 60),
         unchanged, quarter},
        {"in the notch", [](DockState& s) { s.setLayoutMode(DockLayoutMode::notch); }, horizontal,
         Rect(100, 40, 200, 60), unchanged, quarter},
        {"being dragged", [](DockState& s) { s.setIsDraggingWindow(true); }, horizontal,
         Rect(100, 40, 200, 60), unchanged, quarter},
        {"off every screen", floating, horizontal, Rect(4000, 40, 200, 60), unchanged, quarter},
        {"waiting for its own screen", [](DockState& s) { s.preferredScreenID = "gone"; }, horizontal,
         Rect(100, 40, 200, 60), unchanged, quarter},
    };
    for (const auto& c : cases) {
        DockWorld world(
            {screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
             screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false)});
        auto& dock = world.addDock({}, c.configure, c.start);
        // The frame the next change is anchored to.
        dock.window->setBaseFrame(c.start);
        // These are set after the dock is placed and its base frame given, so that anything the
        // setup stores is overwritten and the setFrame below is the one change under test.
        dock.state->positionOnScreen = unchanged;
        dock.state->positionPercentage = quarter;
        dock.window->setFrame(c.frame, true);
        EXPECT_EQ(dock.state->positionOnScreen, c.position)
            << c.what << ": the window at " << dock.window->frame().origin.x << ", "
            << dock.window->frame().origin.y;
        EXPECT_EQ(dock.state->positionPercentage, c.fraction) << c.what;
    }
}

// The members are built in the order they are declared, which matters here: dock is a reference
// obtained from world, so world has to come first. gtest makes a new fixture for each test, so no
// drag state carries over.
class DraggedDock : public ::testing::Test {
  protected:
    DockWorld world{
        {screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
         screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false)}};
    TestDock& dock = world.addDock({}, {}, Rect(300, 300, 200, 60));
    NotificationRecorder recorder{{DockNotifications::dockDragStarted, DockNotifications::dockDragEnded}};
};

TEST_F(DraggedDock, FollowsThePointerAcrossScreensAndReportsTheMove) {
    LogCapture log;
    dock.window->mouseDown({{350, 320}});
    EXPECT_TRUE(dock.window->isDragging);
    EXPECT_TRUE(dock.state->isDraggingWindow());
    // What is remembered is the origin of the window, not the position of the pointer. It is
    // cleared again on mouseUp.
    EXPECT_EQ(dock.window->dragStartPosition, (Point{300, 300}));
    // The pointer took hold 50 points right of and 20 above the window's origin, and that offset
    // is kept: 1550 - 50 = 1500 and 420 - 20 = 400.
    dock.window->mouseDragged({{1550, 420}});
    EXPECT_EQ(dock.window->frame().origin, (Point{1500, 400}));
    EXPECT_TRUE(log.contains("Screen changed during drag: nil -> 2", "Position"));
    // Crossing to another screen is noticed and logged during the drag, but the screen stored in
    // the state is not changed by the movement itself.
    EXPECT_FALSE(dock.state->screenId);
    dock.window->mouseUp({{1550, 420}});
    EXPECT_FALSE(dock.window->isDragging);
    EXPECT_FALSE(dock.state->isDraggingWindow());
    EXPECT_FALSE(dock.window->dragStartPosition);
    // This has to be a fatal check, because the lines below index into the recorded notifications.
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{DockNotifications::dockDragStarted,
                                                          DockNotifications::dockDragEnded}));
    EXPECT_EQ(recorder.posted[0].object, dock.window.get());
    EXPECT_EQ(recorder.posted[0].userInfo()["dockId"], dock.state->id().toString());
    EXPECT_EQ(recorder.posted[1].userInfo()["didMove"], true);
    ASSERT_EQ(world.delegate.dragAssignments.size(), 1u);
    EXPECT_EQ(world.delegate.dragAssignments[0], std::make_pair(dock.window.get(), false));
    EXPECT_EQ(world.delegate.scheduledSaves, std::vector<bool>{true});
    EXPECT_TRUE(log.contains("Started dragging dock from mouseDown: " + dock.state->id().toString(), "Drag"));
    EXPECT_TRUE(
        log.contains("Ended dragging dock: " + dock.state->id().toString() + ", moved: true", "Drag"));
}

// Start and end are reported even for a plain click, so listeners get a matching pair. The didMove
// value tells them apart, and without a move no assignment or save is requested.
TEST_F(DraggedDock, AClickWithoutMovingIsNoMove) {
    dock.window->mouseDown({{350, 320}});
    dock.window->mouseUp({{350, 320}});
    ASSERT_EQ(recorder.posted.size(), 2u);
    EXPECT_EQ(recorder.posted[1].userInfo()["didMove"], false);
    EXPECT_TRUE(world.delegate.dragAssignments.empty());
    EXPECT_TRUE(world.delegate.scheduledSaves.empty());
}

TEST_F(DraggedDock, LockedOrFixedDocksDoNotMove) {
    dock.state->setIsPositionLocked(true);
    dock.window->mouseDown({{350, 320}});
    dock.window->mouseDragged({{450, 420}});
    dock.window->mouseUp({{450, 420}});
    EXPECT_EQ(dock.window->frame().origin, (Point{300, 300}));
    // The lock is lifted before the mode is changed, so the second gesture is refused because of
    // the fixed mode alone. The recorder check at the end covers both gestures: a refused drag
    // does not even report a start.
    dock.state->setIsPositionLocked(false);
    dock.state->setMode(DockMode::fixed);
    dock.window->mouseDown({{350, 320}});
    dock.window->mouseDragged({{450, 420}});
    dock.window->mouseUp({{450, 420}});
    EXPECT_EQ(dock.window->frame().origin, (Point{300, 300}));
    EXPECT_TRUE(recorder.posted.empty());
}

TEST_F(DraggedDock, AutohideRestartsAfterTheDrag) {
    dock.state->setAutohideEnabled(true);
    dock.state->scheduleAutohide();
    dock.window->mouseDown({{350, 320}});
    // Pressing the button cancels the running timer, so the dock cannot hide while it is held.
    // Releasing it starts a new one, even though the pointer has not moved.
    EXPECT_EQ(dock.state->autohideTimer(), nullptr);
    LogCapture log;
    dock.window->mouseUp({{350, 320}});
    EXPECT_NE(dock.state->autohideTimer(), nullptr);
    EXPECT_TRUE(log.contains("Restarting timer after drag", "Autohide"));
}

struct SnapCase {
    const char* what;
    Rect frame;
    bool spaceFromEdges;
    bool disabled;
    Point expected;
};

// The distance has to be less than the 40 passed in, so 39 snaps and 40 does not. The axes are
// handled separately: at (1220, 820) the right gap is 1440 - 1420 = 20 and the top gap is 900 -
// 880 = 20, so both snap. These docks float, so the bottom edge is y = 0 and not 25.
TEST(MagneticSnapping, Table) {
    const std::vector<SnapCase> cases = {
        {"39 from the left snaps to the edge", Rect(39, 300, 200, 60), false, false, {0, 300}},
        {"40 from the left stays", Rect(40, 300, 200, 60), false, false, {40, 300}},
        {"with space from edges it snaps 5 from the edge", Rect(39, 300, 200, 60), true, false, {5, 300}},
        {"near the right and the top", Rect(1220, 820, 200, 60), false, false, {1240, 840}},
        {"partly beyond the bottom snaps to it", Rect(600, -30, 200, 60), false, false, {600, 0}},
        {"magnetic snapping off only pulls it back onto the screen",
         Rect(-30, 300, 200, 60),
         false,
         true,
         {0, 300}},
        {"magnetic snapping off leaves a near dock where it is",
         Rect(20, 300, 200, 60),
         false,
         true,
         {20, 300}},
    };
    for (const auto& c : cases) {
        DockWorld world;
        AppSettings::shared().setDisableMagneticSnapping(c.disabled);
        auto& dock = world.addDock(
            {}, [&](DockState& s) { s.setSpaceFromEdges(c.spaceFromEdges); }, c.frame);
        dock.window->snapAfterDrag(40);
        EXPECT_EQ(dock.window->frame().origin, c.expected) << c.what;
    }
    // The settings object is shared by the whole process, so the switch is put back for the tests
    // that follow. The checks in the loop are not fatal, so a failed row still gets here.
    AppSettings::shared().setDisableMagneticSnapping(false);
}

TEST(MagneticSnapping, NarrowScreenRightSnapWinsThenTheClampPullsAWideDockLeft) {
    DockWorld world({screenWithVisibleFrame(1, "Narrow", Rect(0, 0, 300, 600), Rect(0, 0, 300, 600), true)});
    // Both sides are within 40: the left gap is 30 and the right gap is 300 - 280 = 20. The right
    // edge wins, giving x = 300 - 250 = 50.
    auto& dock = world.addDock({}, {}, Rect(30, 100, 250, 60));
    dock.window->snapAfterDrag(40);
    EXPECT_EQ(dock.window->frame().origin, (Point{50, 100}));
    // A dock 400 wide cannot fit on a screen of 300. Lining up its right edge would give x = -100,
    // so the clamp must let the left edge win and return 0.
    auto& wide = world.addDock({}, {}, Rect(10, 200, 400, 60));
    wide.window->snapAfterDrag(40);
    EXPECT_EQ(wide.window->frame().origin, (Point{0, 200}));
}

TEST(MagneticSnapping, ADockSpanningTwoScreensDuringADragIsLeftAlone) {
    DockWorld world(
        {screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
         screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false)});
    // The dock crosses the border at 1440, with 160 of its 200 points on the side screen. While
    // the drag flag is set it stays there; afterwards it is brought to that screen's bottom left
    // corner.
    auto& dock = world.addDock({}, {}, Rect(1400, 10, 200, 60));
    dock.state->setIsDraggingWindow(true);
    dock.window->snapAfterDrag(40);
    EXPECT_EQ(dock.window->frame().origin, (Point{1400, 10}));
    dock.state->setIsDraggingWindow(false);
    dock.window->snapAfterDrag(40);
    EXPECT_EQ(dock.window->frame().origin, (Point{1440, 0}));
}

TEST(FixedEdgeSnap, PutsAFixedDockBackOnItsEdgeOnTheNextTurn) {
    DockWorld world;
    auto& dock = world.addDock(
        {appItem("a"), appItem("b"), appItem("c")},
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
        },
        Rect(500, 400, 202, 57));
    NotificationRecorder recorder({DockNotifications::dockConfigurationChanged});
    LogCapture log;
    // A fixed dock takes another path than a floating one: the distance of 40 plays no part, and
    // it returns to its edge from 375 points away. The move is deferred, so the frame is still the
    // old one on the next line.
    dock.window->snapAfterDrag(40);
    EXPECT_EQ(dock.window->frame().origin, (Point{500, 400}));
    world.scheduler.advance(0);
    // The dock is centred along the bottom of the visible frame: (1440 - 202) / 2 = 619, with y at
    // 25.
    EXPECT_EQ(dock.window->frame(), Rect(619, 25, 202, 57));
    EXPECT_EQ(dock.state->positionOnScreen, (Point{619, 25}));
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    ASSERT_EQ(recorder.posted.size(), 1u);
    EXPECT_EQ(recorder.posted[0].object, dock.window.get());
    EXPECT_EQ(recorder.posted[0].userInfo()["dockId"], dock.state->id().toString());
    EXPECT_TRUE(log.contains("snapToFixedEdge: edge=bottom, currentFrame=(500.0, 400.0, 202.0, 57.0)",
                             "CustomWindow"));
    EXPECT_TRUE(log.contains("snapToFixedEdge: Applying calculated position: (619.0, 25.0)", "CustomWindow"));
}

TEST(FixedEdgeSnap, MovingToAnEdgeOfTheOtherOrientationUsesTheEstimatedSize) {
    DockWorld world;
    auto& dock = world.addDock(
        {appItem("a"), appItem("b"), appItem("c")},
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::left);
            s.setCollapseMode(CollapseMode::none);
        },
        Rect(500, 400, 202, 57));
    dock.window->snapToFixedEdge();
    // The flag goes up before the deferred move runs and comes down after it. While it is set,
    // setFrame takes the calculated frame without anchoring it to the old one.
    EXPECT_TRUE(dock.state->isUpdatingPosition());
    world.scheduler.advance(0);
    // Three icons stand 149 high and 57 wide on the left edge.
    EXPECT_EQ(dock.window->frame(), Rect(0, 388, 57, 149));
    EXPECT_FALSE(dock.state->isUpdatingPosition());
}

TEST(FixedEdgeSnap, WithoutAPinnedEdgeNothingHappens) {
    DockWorld world;
    auto& dock = world.addDock(
        {}, [](DockState& s) { s.setMode(DockMode::fixed); }, Rect(500, 400, 202, 57));
    LogCapture log;
    dock.window->snapAfterDrag(40);
    // Running the next turn matters, since a snap to an edge is applied there and the frame would
    // look unchanged before it in any case.
    world.scheduler.advance(0);
    EXPECT_EQ(dock.window->frame(), Rect(500, 400, 202, 57));
    EXPECT_TRUE(log.contains("snapToFixedEdge: No pinned edge set", "CustomWindow"));
}

}  // namespace
}  // namespace wharfside
