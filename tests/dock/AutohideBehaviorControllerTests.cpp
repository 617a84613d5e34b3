/*
 * Shows and hides one dock window through its controller and checks the window along the way, with
 * a hand-driven scheduler in place of real waiting. The fixture starts each test with a fixed dock
 * at the bottom edge, already visible and settled. A test then sets the manual wish on the
 * controller, or changes hiding flags in the dock's state and has the window reconciled with them.
 * Advancing the scheduler into or past the animation decides which opacity, frame, role and
 * visibility can be read.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::DockWorld;
using testing::TestDock;

class AutohideSlide : public ::testing::Test {
  protected:
    // Members are built in this order: the dock comes from the world and the controller from the
    // dock's window, so each line needs the one before it.
    DockWorld world;
    TestDock& dock = world.addDock(
        {},
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
        },
        Rect(500, 25, 300, 57));
    AutohideBehaviorController& autohide = dock.window->autohideBehaviorController();

    void SetUp() override {
        dock.window->show();
        autohide.updateVisibilityForHidingStates();
        world.scheduler.advance(1);
    }
};

TEST_F(AutohideSlide, FixedDockOffEveryWorkspaceSlidesOffItsEdgeAndBack) {
    // Shown only on its own workspace, so it may slide.
    dock.window->setOnAllWorkspaces(false);
    autohide.setIsDockVisible(false);
    world.scheduler.advance(0.09);
    EXPECT_GT(dock.window->alphaValue(), 0);
    EXPECT_LT(dock.window->alphaValue(), 1);
    EXPECT_LT(dock.window->frame().origin.y, 25);
    // 0.09 + 0.1 = 0.19 s is past the end of the hide. The window has moved 10 towards its edge,
    // from y 25 to 15, and is ordered out.
    world.scheduler.advance(0.1);
    EXPECT_EQ(dock.window->alphaValue(), 0);
    EXPECT_EQ(dock.window->frame(), Rect(500, 15, 300, 57));
    EXPECT_FALSE(dock.window->isVisible());
    EXPECT_EQ(autohide.lastVisibleFrame, Rect(500, 25, 300, 57));

    autohide.setIsDockVisible(true);
    // The show orders the window in at once, transparent and still at the offset frame, so the way
    // back starts where the hide ended.
    EXPECT_TRUE(dock.window->isVisible());
    EXPECT_EQ(dock.window->alphaValue(), 0);
    EXPECT_EQ(dock.window->frame(), Rect(500, 15, 300, 57));
    // The last frame of the 0.22 s animation comes with the first tick after it.
    world.scheduler.advance(0.24);
    EXPECT_EQ(dock.window->alphaValue(), 1);
    EXPECT_EQ(dock.window->frame(), Rect(500, 25, 300, 57));
}

TEST_F(AutohideSlide, DockOnEveryWorkspaceOnlyFades) {
    autohide.setIsDockVisible(false);
    world.scheduler.advance(0.2);
    EXPECT_EQ(dock.window->frame(), Rect(500, 25, 300, 57));
    EXPECT_FALSE(dock.window->isVisible());
    autohide.setIsDockVisible(true);
    world.scheduler.advance(0.25);
    EXPECT_TRUE(dock.window->isVisible());
    EXPECT_EQ(dock.window->alphaValue(), 1);
}

TEST_F(AutohideSlide, AShowRightAfterAHideKeepsTheWindowOrderedIn) {
    autohide.setIsDockVisible(false);
    // 0.05 s falls inside the hide. The 0.5 s after the show also covers the moment when that hide
    // would have ended, and its completion must not order the window out.
    world.scheduler.advance(0.05);
    autohide.setIsDockVisible(true);
    world.scheduler.advance(0.5);
    EXPECT_TRUE(dock.window->isVisible());
    EXPECT_EQ(dock.window->alphaValue(), 1);
    EXPECT_EQ(autohide.transitionGate.requestedVisibility, true);
}

TEST_F(AutohideSlide, AManualShowClearsTheAutomaticHides) {
    dock.state->setIsAutoHidden(true);
    dock.state->setIsHiddenForFullscreen(true);
    autohide.updateVisibilityForHidingStates();
    world.scheduler.advance(0.2);
    ASSERT_FALSE(dock.window->isVisible());
    // Capturing starts after the automatic hide, so the list below holds just the manual show's
    // messages. It begins with true -> true because the flags hid the window without changing the
    // manual wish; the show must act although that value stays the same.
    LogCapture log;
    autohide.setIsDockVisible(true);
    EXPECT_FALSE(dock.state->isAutoHidden());
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());
    EXPECT_EQ(log.messages("AutohideBehavior"), (std::vector<std::string>{
                                                    "isDockVisible changed: true -> true",
                                                    "Manual show - clearing isHiddenForFullscreen",
                                                    "Manual show - clearing isAutoHidden",
                                                }));
    world.scheduler.advance(0.25);
    EXPECT_TRUE(dock.window->isVisible());
}

TEST_F(AutohideSlide, NothingToDoWhenTheWindowAlreadyMatches) {
    LogCapture log;
    autohide.updateVisibilityForHidingStates();
    EXPECT_TRUE(log.contains("No action needed - dock is already in correct state", "Visibility"));
    EXPECT_TRUE(
        log.contains("updateVisibilityForHidingStates: isDockVisible=true, "
                     "shouldBeHidden=false, isVisible=true, shouldBeVisible=true",
                     "Visibility"));
    autohide.setIsDockVisible(false);
    world.scheduler.advance(0.2);
    // A second capture is needed because the first already holds this message.
    LogCapture again;
    autohide.updateVisibilityForHidingStates();
    EXPECT_TRUE(again.contains("No action needed - dock is already in correct state", "Visibility"));
}

TEST_F(AutohideSlide, ADockResizedWhileHiddenShowsAtItsNewFrame) {
    dock.window->setOnAllWorkspaces(false);
    autohide.setIsDockVisible(false);
    world.scheduler.advance(0.2);
    // The hide began at (500, 25, 300, 57). Going back there would undo the resize, so the show
    // must end at the new base frame.
    dock.window->setBaseFrame(Rect(400, 15, 500, 57));
    autohide.setIsDockVisible(true);
    world.scheduler.advance(0.25);
    EXPECT_EQ(dock.window->frame(), Rect(400, 15, 500, 57));
}

TEST_F(AutohideSlide, HidingForFullScreenDropsTheLevelUntilTheNextShow) {
    using platform::DockWindowRole;
    ASSERT_EQ(dock.window->role(), DockWindowRole::dock);
    dock.state->setIsHiddenForFullscreen(true);
    autohide.updateVisibilityForHidingStates();
    // Read before time advances: role and level drop as the hide begins, and the state keeps the
    // old role for the restore.
    EXPECT_EQ(dock.window->role(), DockWindowRole::normal);
    EXPECT_EQ(dock.simWindow->level(), platform::WindowLevel::belowNormal);
    EXPECT_EQ(dock.state->originalWindowRole, DockWindowRole::dock);
    world.scheduler.advance(0.2);
    dock.state->setIsHiddenForFullscreen(false);
    autohide.updateVisibilityForHidingStates();
    EXPECT_EQ(dock.window->role(), DockWindowRole::dock);
    EXPECT_EQ(dock.simWindow->level(), platform::WindowLevel::aboveNormal);
    EXPECT_FALSE(dock.state->originalWindowRole);
}

TEST_F(AutohideSlide, NoShowWhileTheFirstRevealIsDeferred) {
    autohide.setIsDockVisible(false);
    world.scheduler.advance(0.2);
    world.delegate.deferringInitialVisibility = true;
    autohide.setIsDockVisible(true);
    // A show otherwise orders the window in at once, so this immediate check proves the deferral.
    // The gate keeps the wish, and the later update carries it out without a second
    // setIsDockVisible.
    EXPECT_FALSE(dock.window->isVisible());
    EXPECT_EQ(autohide.transitionGate.requestedVisibility, true);
    world.delegate.deferringInitialVisibility = false;
    autohide.updateVisibilityForHidingStates();
    world.scheduler.advance(0.25);
    EXPECT_TRUE(dock.window->isVisible());
}

TEST_F(AutohideSlide, FullScreenNotificationForItsDockReconcilesTheWindow) {
    dock.state->setHideOnFullscreen(true);
    // The test makes no call to the controller: the state's own change has to reach it, for the
    // hide and for the show.
    dock.state->applyFullscreenHide();
    world.scheduler.advance(0.2);
    EXPECT_FALSE(dock.window->isVisible());
    dock.state->clearFullscreenHide();
    world.scheduler.advance(0.25);
    EXPECT_TRUE(dock.window->isVisible());
}

}  // namespace
}  // namespace wharfside
