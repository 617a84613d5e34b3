/*
 * Checks how a dock folds down to its collapse button and opens again: what changes at once, what
 * follows after a delay, and where the window ends up. The tests drive a controller over a
 * simulated dock and advance a manual scheduler by hand, so that each delay is looked at just
 * before and just after it is due. One animating flag, one tooltip recorder and one notification
 * recorder serve all controllers of a test. A toggle often gets a controller of its own, so
 * whatever must last from one toggle to the next has to live outside the controller.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/motion/CollapseExpandController.h"
#include "platform/Notification.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::NotificationRecorder;
using testing::screenWithVisibleFrame;
using testing::TestDock;

// Writes down each call as a word, in the order received, so that a test can compare the whole
// sequence. The arguments are ignored, and a task given to setPendingShow is dropped without being
// run.
class RecordingTooltips final : public TooltipHiding {
  public:
    void cancelPendingShow() override { calls.push_back("cancel"); }
    void hideTooltip() override { calls.push_back("hide"); }
    void hideTooltipFor(const CustomWindow&) override { calls.push_back("hide for"); }
    void iconMoved() override { calls.push_back("icon moved"); }
    void showTooltip(const TooltipRequest&, CustomWindow&) override { calls.push_back("show"); }
    void setPendingShow(CustomWindow*, platform::Scheduler::Task) override { calls.push_back("pending"); }
    std::vector<std::string> calls;
};

class CollapseToggle : public ::testing::Test {
  protected:
    CollapseToggle() { world.context.environment.tooltips = &tooltips; }

    // Tests often use the result as a temporary, which gives up their reference as soon as the
    // toggle returns. The delayed steps are still expected to run after that, so they must not
    // depend on the caller keeping the controller.
    std::shared_ptr<CollapseExpandController> controllerFor(TestDock& dock) {
        return std::make_shared<CollapseExpandController>(world.context, dock.window, dock.state, *dock.model,
                                                          animating);
    }

    DockWorld world;
    RecordingTooltips tooltips;
    BoolBinding animating = BoolBinding::owned();
    NotificationRecorder recorder{
        {DockNotifications::dockCollapsedStateChanged, DockNotifications::forceIconFrameRecapture}};
    // The frame spans x 800 to 1002 and y 300 to 357; the positions expected below derive from it.
    // Collapsing right to left keeps the button at the right end.
    TestDock& dock = world.addDock(
        {appItem("a"), appItem("b"), appItem("c")},
        [](DockState& s) { s.setCollapseMode(CollapseMode::rightToLeft); }, Rect(800, 300, 202, 57));
};

TEST_F(CollapseToggle, CollapseRunsAlongItsTimeline) {
    controllerFor(dock)->toggleCollapse();
    EXPECT_TRUE(dock.state->isCollapsed());
    EXPECT_TRUE(dock.state->isAnimatingCollapse());
    EXPECT_TRUE(animating.get());
    EXPECT_EQ(tooltips.calls, (std::vector<std::string>{"cancel", "hide"}));
    // The button's centre: 27.5 from the right end of the window, half-way up.
    EXPECT_EQ(dock.state->buttonScreenPosition, (Point{974.5, 328.5}));
    EXPECT_EQ(recorder.names(), std::vector<std::string>{DockNotifications::dockCollapsedStateChanged});
    EXPECT_EQ(dock.window->frame().size, (Size{202, 57}));

    // The clock reads 0.35 s here, then 0.42, 0.47, 0.52 and 0.82. The resize falls between the
    // first two, the recapture request before 0.47, the end of the state's own animation flag
    // before 0.52 and the second announcement before 0.82. The binding clears with the resize, but
    // the state's flag stays set until after the recapture.
    world.scheduler.advance(0.35);
    EXPECT_EQ(dock.window->frame().size, (Size{202, 57}));
    EXPECT_TRUE(animating.get());
    world.scheduler.advance(0.07);
    // After the animation (0.4 s from version 26) the window shrinks around the button.
    EXPECT_EQ(dock.window->frame(), Rect(974.5 - 27.5, 300, 55, 57));
    EXPECT_FALSE(animating.get());
    EXPECT_EQ(recorder.count(DockNotifications::forceIconFrameRecapture), 0u);
    world.scheduler.advance(0.05);
    ASSERT_EQ(recorder.count(DockNotifications::forceIconFrameRecapture), 1u);
    const auto& recapture = recorder.posted.back();
    EXPECT_EQ(recapture.object, nullptr);
    EXPECT_EQ(recapture.userInfo()["dockId"], dock.state->id().toString());
    EXPECT_TRUE(dock.state->isAnimatingCollapse());
    world.scheduler.advance(0.05);
    EXPECT_FALSE(dock.state->isAnimatingCollapse());
    // The resize is followed 0.35 s later by its own announcement.
    EXPECT_EQ(recorder.count(DockNotifications::dockCollapsedStateChanged), 1u);
    world.scheduler.advance(0.3);
    EXPECT_EQ(recorder.count(DockNotifications::dockCollapsedStateChanged), 2u);
}

TEST_F(CollapseToggle, ExpandResizesAfterAMomentAroundTheRememberedButton) {
    auto first = controllerFor(dock);
    first->toggleCollapse();
    world.scheduler.advance(1);
    ASSERT_EQ(dock.window->frame().size, (Size{55, 57}));
    // A new controller takes over, so the button's place can only come from the dock's state. The
    // left edge becomes 974.5 - 174.5 = 800, which is where the dock stood before it collapsed.
    controllerFor(dock)->toggleCollapse();
    EXPECT_FALSE(dock.state->isCollapsed());
    world.scheduler.advance(0.04);
    EXPECT_EQ(dock.window->frame().size, (Size{55, 57}));
    world.scheduler.advance(0.02);
    EXPECT_EQ(dock.window->frame(), Rect(974.5 - (202 - 27.5), 300, 202, 57));
    world.scheduler.advance(0.45);
    EXPECT_FALSE(dock.state->isAnimatingCollapse());
    EXPECT_FALSE(animating.get());
}

TEST_F(CollapseToggle, ASecondToggleDuringTheFirstChangesNothing) {
    controllerFor(dock)->toggleCollapse();
    world.scheduler.advance(0.2);
    // The first collapse is 0.2 s old and still animating. The second toggle comes through another
    // controller, so it can only be turned away by state that both share.
    controllerFor(dock)->toggleCollapse();
    EXPECT_TRUE(dock.state->isCollapsed());
    EXPECT_EQ(recorder.count(DockNotifications::dockCollapsedStateChanged), 1u);
}

TEST_F(CollapseToggle, DocksThatCannotCollapseStayButTheToggleRecordsTheCentre) {
    dock.state->setCollapseMode(CollapseMode::none);
    controllerFor(dock)->toggleCollapse();
    EXPECT_FALSE(dock.state->isCollapsed());
    // With no collapse mode there is no button end to measure from, and the window's middle is
    // recorded: 800 + 101 across and 300 + 28.5 up.
    EXPECT_EQ(dock.state->buttonScreenPosition, (Point{901, 328.5}));
    // A collapse mode alone is not enough: an ordinary dock without elements stays open too, even
    // when collapse is called directly instead of through the toggle.
    auto& empty = world.addDock({}, [](DockState& s) { s.setCollapseMode(CollapseMode::leftToRight); });
    controllerFor(empty)->collapse();
    EXPECT_FALSE(empty.state->isCollapsed());
    EXPECT_TRUE(recorder.posted.empty());
    EXPECT_FALSE(animating.get());
}

// The notch dock is empty as well, yet it folds, unlike the ordinary empty dock. It shrinks to a
// strip of 1.13 times 57, which is 64.41 wide, and 8 high, and its optional button position stays
// unset.
TEST_F(CollapseToggle, NotchDockCollapsesWithoutTouchingTheButtonPosition) {
    auto& notch = world.addDock({}, [](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::top);
        s.setCollapseMode(CollapseMode::leftToRight);
    });
    controllerFor(notch)->toggleCollapse();
    EXPECT_TRUE(notch.state->isCollapsed());
    EXPECT_FALSE(notch.state->buttonScreenPosition);
    world.scheduler.advance(1);
    EXPECT_EQ(notch.window->frame().size, (Size{1.13 * 57, 8}));
}

TEST(CollapseButtonAnchor, StaysInsideTheVisibleFrame) {
    // The visible frame starts at y 25 and ends at x 1440. Unclamped, the button of the window
    // below would sit at (1474.5, 28.5), beyond the right edge and too close to the bottom, so
    // both coordinates are pulled in.
    DockWorld world({screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true)});
    auto& dock = world.addDock(
        {appItem("a")}, [](DockState& s) { s.setCollapseMode(CollapseMode::rightToLeft); },
        Rect(1300, 0, 202, 57));
    // Half of (45 + 10) from the right and the bottom of the visible frame.
    EXPECT_EQ(CollapseExpandController::collapseButtonScreenAnchor(*dock.window), (Point{1412.5, 52.5}));
    dock.state->setCollapseMode(CollapseMode::none);
    // Without a collapse mode the window's own middle counts, here (-71.5, 528.5). Only x lies
    // outside the allowed range and moves to half the 57-point width, 28.5; y is kept.
    dock.window->setBaseFrame(Rect(-100, 500, 57, 57));
    EXPECT_EQ(CollapseExpandController::collapseButtonScreenAnchor(*dock.window), (Point{28.5, 528.5}));
}

}  // namespace
}  // namespace wharfside
