// A dock's window: its role and workspaces, its order, alpha and pass-through, what it follows of the
// dock's notifications, and the notch dock's frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "DockWindowFakes.h"
#include "DockWorld.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "model/AppSettings.h"
#include "platform/Log.h"
#include "platform/Notification.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::FakeMouseTracking;
using testing::FakeOverlapController;
using testing::NotificationRecorder;
using testing::RecordingCanvas;
using testing::TestDock;
using Ordering = platform::SimDockWindow::Ordering;
using platform::DockWindowRole;

// ---- Roles and workspaces ----

TEST(DockWindowRole, Table) {
    using platform::DockWindowRole;
    using platform::WindowLevel;
    // One row of the table: how to set up the dock's state, the role its window must then report
    // and the level the platform's window must have. The setup is handed to addDock rather than
    // run here, and the row's name goes into the failure messages.
    struct Case {
        const char* what;
        std::function<void(DockState&)> configure;
        DockWindowRole role;
        WindowLevel platformLevel;
    };
    // Returns a function instead of changing a state, because the rows are built before there is a
    // dock. The mode is captured by value: a reference to the parameter would dangle once this
    // call has returned.
    const auto mode = [](DockMode m) { return [m](DockState& s) { s.setMode(m); }; };
    const auto notch = [](DockEdge edge, DockEdgeAlignment alignment, DockMode m) {
        return [=](DockState& s) {
            s.setLayoutMode(DockLayoutMode::notch);
            s.setPinnedEdge(edge);
            s.setEdgeAlignment(alignment);
            s.setMode(m);
        };
    };
    const auto widget = [](DockState& s) { s.setActAsDesktopWidget(true); };
    // The notch rows vary one thing at a time. Top and centre together give the overlay role in
    // floating and in fixed mode, while top leading and left centre give a plain dock although the
    // layout mode is still notch. The level cannot tell these two roles apart, as both sit above
    // normal windows, so the role is compared separately.
    const std::vector<Case> cases = {
        {"floating", mode(DockMode::floating), DockWindowRole::dock, WindowLevel::aboveNormal},
        {"fixed", mode(DockMode::fixed), DockWindowRole::dock, WindowLevel::aboveNormal},
        {"desktop widget", widget, DockWindowRole::desktopWidget, WindowLevel::belowNormal},
        {"notch at the top centre, floating",
         notch(DockEdge::top, DockEdgeAlignment::center, DockMode::floating), DockWindowRole::notchOverlay,
         WindowLevel::aboveNormal},
        {"notch at the top centre, fixed", notch(DockEdge::top, DockEdgeAlignment::center, DockMode::fixed),
         DockWindowRole::notchOverlay, WindowLevel::aboveNormal},
        {"notch at the top leading is a dock",
         notch(DockEdge::top, DockEdgeAlignment::leading, DockMode::floating), DockWindowRole::dock,
         WindowLevel::aboveNormal},
        {"notch on the left is a dock", notch(DockEdge::left, DockEdgeAlignment::center, DockMode::fixed),
         DockWindowRole::dock, WindowLevel::aboveNormal},
    };
    for (const auto& c : cases) {
        DockWorld world;
        auto& dock = world.addDock({}, c.configure, Rect(0, 0, 200, 100));
        EXPECT_EQ(dock.window->role(), c.role) << c.what;
        EXPECT_EQ(dock.simWindow->level(), c.platformLevel) << c.what;
        // Asked of the dock's window and of the platform's window, since the first could keep a
        // flag that it does not pass on.
        EXPECT_TRUE(dock.window->isOnAllWorkspaces()) << c.what;
        EXPECT_TRUE(dock.simWindow->isOnAllWorkspaces()) << c.what;
    }
}

// The dock is made by a call on world inside a member initializer, so world has to stay declared
// above it.
class DesktopWidgetDock : public ::testing::Test {
  protected:
    DockWorld world;
    TestDock& dock = world.addDock(
        {}, [](DockState& s) { s.setActAsDesktopWidget(true); }, Rect(0, 0, 200, 100));
};

TEST_F(DesktopWidgetDock, RestsBehindOtherWindowsAndRisesForARightClickUntilTheMenuIsGone) {
    dock.window->showRespectingDesktopWidget();
    EXPECT_EQ(dock.window->role(), DockWindowRole::desktopWidget);
    EXPECT_EQ(dock.simWindow->lastOrdering(), Ordering::back);
    EXPECT_TRUE(dock.window->isVisible());

    // One press raises the window, changes its role, brings it to the front and opens the menu.
    // The state still says desktop widget meanwhile, so the role follows from the setting together
    // with the elevation, not from the setting alone.
    dock.window->rightMouseDown({{50, 50}});
    EXPECT_TRUE(dock.window->desktopWidgetInteractionElevated());
    EXPECT_EQ(dock.window->role(), DockWindowRole::dock);
    EXPECT_EQ(dock.simWindow->lastOrdering(), Ordering::front);
    QMenu* menu = dock.window->contextMenu();
    // Fatal on failure, because the next line reads the menu's first action.
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(menu->actions()[0]->text(), "Hide Dock");
    // Raised while the menu is open; it falls back 2.5 s after the menu closed.
    world.scheduler.advance(5);
    // Five seconds is twice the delay, so a countdown that began with the press instead of the
    // menu's closing would have lowered the window by now.
    EXPECT_TRUE(dock.window->desktopWidgetInteractionElevated());
    menu->close();
    // The two steps, 2.4 s and then 0.1 s, hold the delay from both sides: still raised just
    // before 2.5 s, lowered at 2.5 s.
    world.scheduler.advance(2.4);
    EXPECT_EQ(dock.window->role(), DockWindowRole::dock);
    world.scheduler.advance(0.1);
    EXPECT_FALSE(dock.window->desktopWidgetInteractionElevated());
    EXPECT_EQ(dock.window->role(), DockWindowRole::desktopWidget);
    EXPECT_EQ(dock.simWindow->lastOrdering(), Ordering::back);
}

// Stays raised at 1.25 s and at 2.5 s while the drag lasts, and is lowered 1.25 s after the drag
// ended. Without the wait the window would sink behind others while it is being moved.
TEST_F(DesktopWidgetDock, DemotionWaitsForTheDragToEnd) {
    dock.window->elevateDesktopWidgetInteraction();
    dock.window->scheduleDesktopWidgetDemotion();
    // Set after the demotion was scheduled, so the scheduling call could not have seen it: the
    // drag has to be taken into account later, while the demotion is pending or when it comes due.
    dock.state->setIsDraggingWindow(true);
    world.scheduler.advance(1.25);
    EXPECT_TRUE(dock.window->desktopWidgetInteractionElevated());
    world.scheduler.advance(1.25);
    EXPECT_TRUE(dock.window->desktopWidgetInteractionElevated());
    dock.state->setIsDraggingWindow(false);
    world.scheduler.advance(1.25);
    EXPECT_FALSE(dock.window->desktopWidgetInteractionElevated());
    EXPECT_EQ(dock.window->role(), DockWindowRole::desktopWidget);
}

TEST_F(DesktopWidgetDock, SwitchingTheModeOffDropsTheElevationAndThePendingDemotion) {
    dock.window->elevateDesktopWidgetInteraction();
    // The clock is not advanced in this test, so when the pending demotion is gone below, it was
    // cancelled and did not simply run.
    dock.window->scheduleDesktopWidgetDemotion(5);
    EXPECT_TRUE(dock.window->hasPendingDesktopWidgetDemotion());
    dock.state->setActAsDesktopWidget(false);
    dock.window->updateWindowLevel();
    EXPECT_FALSE(dock.window->desktopWidgetInteractionElevated());
    EXPECT_FALSE(dock.window->hasPendingDesktopWidgetDemotion());
    // The scheduler itself must be empty. A callback left in it would still come due later, for a
    // window that is no longer a desktop widget.
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);
    EXPECT_EQ(dock.window->role(), DockWindowRole::dock);
}

TEST_F(DesktopWidgetDock, AClickWithoutMovingDemotesAtOnceAndAMoveAfterAWhile) {
    // Puts the pointer positions used below inside the window: x runs from 300 to 500 and y from
    // 300 to 360.
    dock.window->setBaseFrame(Rect(300, 300, 200, 60));
    dock.window->elevateDesktopWidgetInteraction();
    dock.window->mouseDown({{350, 320}});
    // Pressed and released at the same point, so the window is lowered without the clock moving at
    // all.
    dock.window->mouseUp({{350, 320}});
    EXPECT_FALSE(dock.window->desktopWidgetInteractionElevated());

    // The click above left the window lowered, and elevateDesktopWidgetInteraction is not called
    // again: the press and drag themselves have to raise it.
    dock.window->mouseDown({{350, 320}});
    dock.window->mouseDragged({{360, 330}});
    EXPECT_TRUE(dock.window->desktopWidgetInteractionElevated());
    dock.window->mouseUp({{360, 330}});
    EXPECT_TRUE(dock.window->desktopWidgetInteractionElevated());
    world.scheduler.advance(1.25);
    EXPECT_FALSE(dock.window->desktopWidgetInteractionElevated());
}

TEST(DockWindowOrdering, CanvasFollowsRoleWorkspacesAndOrderAndVisibilityIsAnnounced) {
    DockWorld world;
    auto& dock = world.addDock();
    auto canvas = std::make_shared<RecordingCanvas>();
    dock.window->setCanvasController(canvas);
    NotificationRecorder recorder({DockNotifications::dockVisibilityChanged});
    dock.window->setRole(DockWindowRole::notchOverlay);
    dock.window->setOnAllWorkspaces(false);
    dock.window->show();
    dock.window->show();
    dock.window->hide();
    // Exactly one entry, although the canvas was attached before the role changed: attaching it
    // does not report the role the window already had.
    EXPECT_EQ(canvas->roles, std::vector<DockWindowRole>{DockWindowRole::notchOverlay});
    EXPECT_EQ(canvas->onAllWorkspaces, std::vector<bool>{false});
    EXPECT_FALSE(dock.simWindow->isOnAllWorkspaces());
    // Two shows and one hide make three syncs, but two notifications: the canvas is brought up to
    // date on the repeated show as well, while listeners hear about changes alone.
    EXPECT_EQ(canvas->visibilitySyncs, 3);
    ASSERT_EQ(recorder.posted.size(), 2u);
    // The notification's object is the window, whereas its user info names the dock by the id of
    // its state, so a listener can match on either.
    EXPECT_EQ(recorder.posted[0].object, dock.window.get());
    EXPECT_EQ(recorder.posted[0].userInfo()["dockId"], dock.state->id().toString());
    EXPECT_EQ(recorder.posted[0].userInfo()["isVisible"], true);
    EXPECT_EQ(recorder.posted[1].userInfo()["isVisible"], false);
}

// The dock list shows a dock as visible when it can be seen: a dock fading in from autohide is
// announced when its alpha comes up, not only when its window is shown at alpha 0.
TEST(DockWindowOrdering, AFadeIsAnnouncedWhenItMakesTheDockSeenOrUnseen) {
    DockWorld world;
    auto& dock = world.addDock();
    NotificationRecorder recorder({DockNotifications::dockVisibilityChanged});
    dock.window->setAlphaValue(0);
    dock.window->show();
    EXPECT_FALSE(dock.window->isEffectivelyVisible());
    // Going from 0 to 0.005 stays under the one percent threshold and posts nothing, 0.5 crosses
    // it and posts, 1.0 changes nothing more. With the show before and the fade to 0 after, that
    // makes three posts.
    for (const double alpha : {0.005, 0.5, 1.0}) dock.window->setAlphaValue(alpha);
    EXPECT_TRUE(dock.window->isEffectivelyVisible());
    dock.window->setAlphaValue(0);
    ASSERT_EQ(recorder.posted.size(), 3u);
    // True even for the fade to 0: this value says whether the window is shown, not whether it can
    // be seen. Who needs the latter has to ask isEffectivelyVisible when the notification arrives.
    for (const auto& posted : recorder.posted) EXPECT_EQ(posted.userInfo()["isVisible"], true);
}

// ---- Alpha, pass-through and the overlap watch ----

class OverlapDock : public ::testing::Test {
  protected:
    // Returns a value just so that it can initialize a member. The factory must be in place after
    // world exists and before addDock runs, and the order of the members gives it that moment.
    bool installFactory() {
        world.context.environment.makeOverlapController = [this](CustomWindow&) {
            auto controller = std::make_unique<FakeOverlapController>();
            // Taken before ownership moves to the window, so the pointer is good for as long as
            // the window keeps this controller and no longer.
            overlap = controller.get();
            return controller;
        };
        return true;
    }
    DockWorld world;
    // Has to come before dock: the factory fills it while dock is being initialized, and an
    // initializer placed later would set it back to null.
    FakeOverlapController* overlap = nullptr;
    bool installed = installFactory();
    // With this setting on, the window asks the factory for a controller while it is being made.
    TestDock& dock = world.addDock({}, [](DockState& s) { s.setHideOnWindowHover(true); });
};

TEST_F(OverlapDock, FadeComposesWithTheRequestedAlphaAndLetsThePointerThrough) {
    ASSERT_NE(overlap, nullptr);
    auto canvas = std::make_shared<RecordingCanvas>();
    dock.window->setCanvasController(canvas);
    // A plain field, so writing it changes nothing on the platform's window until the effective
    // alpha is next computed, here by setAlphaValue: 0.8 requested times 0.5 gives 0.4. The
    // requested 0.8 is kept apart, or repeated fades would multiply into it.
    dock.window->overlapOpacity = 0.5;
    dock.window->setAlphaValue(0.8);
    dock.window->setIgnoresMouseEvents(false);
    EXPECT_EQ(dock.window->alphaValue(), 0.8);
    EXPECT_DOUBLE_EQ(dock.simWindow->opacity(), 0.4);
    EXPECT_TRUE(dock.window->ignoresMouseEvents());
    // An empty list means that no part of the window takes input. std::nullopt, expected below
    // once the fade is over, means that input is not restricted.
    EXPECT_EQ(dock.simWindow->inputRegion(), std::vector<Rect>{});
    EXPECT_DOUBLE_EQ(canvas->alphas.back(), 0.4);
    EXPECT_GT(canvas->passThroughUpdates, 0);

    dock.window->overlapOpacity = 1.0;
    dock.window->applyEffectiveAlpha();
    EXPECT_FALSE(dock.window->ignoresMouseEvents());
    EXPECT_EQ(dock.simWindow->inputRegion(), std::nullopt);
    // The opacity is back at 1.0 here, so it is the suppression alone that lets the pointer
    // through.
    overlap->suppressed = true;
    dock.window->applyEffectiveAlpha();
    EXPECT_TRUE(dock.window->ignoresMouseEvents());
}

TEST_F(OverlapDock, EffectiveVisibilityNeedsEveryConditionAndMoreThanOnePercentAlpha) {
    dock.window->show();
    EXPECT_TRUE(dock.window->isEffectivelyVisible());
    dock.window->overlapOpacity = 0.5;
    // The limit applies to the product and is exclusive: 0.02 times 0.5 is exactly 0.01 and does
    // not count as visible, 0.021 times 0.5 is 0.0105 and does.
    dock.window->setAlphaValue(0.02);
    EXPECT_FALSE(dock.window->isEffectivelyVisible());
    dock.window->setAlphaValue(0.021);
    EXPECT_TRUE(dock.window->isEffectivelyVisible());
    overlap->suppressed = true;
    EXPECT_FALSE(dock.window->isEffectivelyVisible());
    // Each condition is put back before the next one is broken, so every failure to be visible has
    // a single cause.
    overlap->suppressed = false;
    dock.state->setIsAutoHidden(true);
    EXPECT_FALSE(dock.window->isEffectivelyVisible());
    dock.state->setIsAutoHidden(false);
    dock.window->isDockVisible = false;
    EXPECT_FALSE(dock.window->isEffectivelyVisible());
}

TEST_F(OverlapDock, SwitchingTheWatchOffRestoresFullOpacityAtOnce) {
    auto canvas = std::make_shared<RecordingCanvas>();
    dock.window->setCanvasController(canvas);
    auto* controller = overlap;
    dock.window->overlapOpacity = 0.3;
    dock.window->applyEffectiveAlpha();
    // The setter is enough: the window follows its state, drops the controller and restores the
    // opacity without a call from the test and without the clock.
    dock.state->setHideOnWindowHover(false);
    EXPECT_EQ(dock.window->overlapController(), nullptr);
    EXPECT_EQ(dock.window->overlapOpacity, 1.0);
    EXPECT_EQ(dock.simWindow->opacity(), 1.0);
    EXPECT_FALSE(dock.window->ignoresMouseEvents());
    // One jump from 0.3 to 1.0 is reported. The earlier direct write of 0.3 is not in the list,
    // although applyEffectiveAlpha ran after it.
    EXPECT_EQ(canvas->opacityChanges, (std::vector<std::pair<double, double>>{{0.3, 1.0}}));
    (void)controller;
    // Switching it on again makes a new controller; an existing one would stay.
    dock.state->setHideOnWindowHover(true);
    ASSERT_NE(dock.window->overlapController(), nullptr);
    auto* second = dock.window->overlapController();
    dock.window->configureOverlapController();
    EXPECT_EQ(dock.window->overlapController(), second);
}

TEST_F(OverlapDock, ClosingStopsTheWatchAndDropsTheCanvas) {
    dock.window->setCanvasController(std::make_shared<RecordingCanvas>());
    auto* controller = overlap;
    std::weak_ptr<DockCanvasControlling> canvas;
    {
        // Held by the test within this block alone, so afterwards the window keeps the canvas
        // alive, and the weak pointer shows whether close lets go of it. This canvas also replaces
        // the one set first.
        auto owned = std::make_shared<RecordingCanvas>();
        canvas = owned;
        dock.window->setCanvasController(owned);
    }
    dock.window->show();
    // Read before close, which releases the controller; the raw pointer must not be used after
    // that.
    EXPECT_EQ(controller->stops, 0);
    dock.window->close();
    EXPECT_EQ(dock.window->overlapController(), nullptr);
    EXPECT_TRUE(canvas.expired());
    EXPECT_FALSE(dock.window->isVisible());
    EXPECT_TRUE(dock.window->isClosed());
}

// ---- Notifications ----

class TrackedDocks : public ::testing::Test {
  protected:
    // Installs the factory before a test adds its docks, as a window asks for its tracking while
    // it is created.
    TrackedDocks() {
        world.context.environment.makeMouseTracking = [this](CustomWindow&) {
            auto tracking = std::make_unique<FakeMouseTracking>();
            // Keeps the tracker's shared log and not the tracker, so the log can still be read
            // after the window and its tracking are gone. The logs stand in the order in which the
            // docks were added.
            trackers.push_back(tracking->log);
            return tracking;
        };
    }
    DockWorld world;
    std::vector<std::shared_ptr<std::vector<std::string>>> trackers;
};

TEST_F(TrackedDocks, AutohideChangesReachOnlyTheirOwnDock) {
    auto& first = world.addDock();
    auto& second = world.addDock();
    ASSERT_EQ(trackers.size(), 2u);
    EXPECT_EQ(*trackers[0], (std::vector<std::string>{"install", "start"}));
    trackers[0]->clear();
    trackers[1]->clear();

    first.state->setAutohideEnabled(true);
    platform::NotificationCenter::shared().post(DockNotifications::dockAutohideStateChanged,
                                                first.state.get());
    // The log was cleared before, so this one entry also shows that the setter alone, or setter
    // and notification together, did not install twice.
    EXPECT_EQ(*trackers[0], std::vector<std::string>{"install"});
    EXPECT_TRUE(trackers[1]->empty());

    first.state->setAutohideEnabled(false);
    platform::NotificationCenter::shared().post(DockNotifications::dockAutohideStateChanged,
                                                first.state.get());
    EXPECT_EQ(trackers[0]->back(), "remove");
    // An object that is no dock state of ours is ignored.
    int unrelated = 0;
    // A listener has to compare this pointer with its own state and must not cast and read it:
    // here it points to an int.
    platform::NotificationCenter::shared().post(DockNotifications::dockAutohideStateChanged, &unrelated);
    EXPECT_TRUE(trackers[1]->empty());
    (void)second;
}

TEST_F(TrackedDocks, CollapsedStateChangesRefreshEveryDock) {
    auto& expanded = world.addDock({}, [](DockState& s) { s.setBackgroundOpacity(0.5); });
    auto& collapsed = world.addDock({}, [](DockState& s) { s.setIsCollapsed(true); });
    for (auto& t : trackers) t->clear();
    // Both shadows are set to the wrong value on purpose, so that the refresh has to change each
    // of them, one on and one off.
    expanded.window->setHasShadow(false);
    collapsed.window->setHasShadow(true);
    // Posted without an object, so it is addressed to no dock in particular and both must react.
    platform::NotificationCenter::shared().post(DockNotifications::dockCollapsedStateChanged);
    EXPECT_TRUE(expanded.window->hasShadow());
    EXPECT_FALSE(collapsed.window->hasShadow());
    for (auto& t : trackers) EXPECT_EQ(*t, (std::vector<std::string>{"removeGlobal", "refresh"}));
}

TEST_F(TrackedDocks, ReleasingTheWindowTearsTheTrackingDown) {
    // Built without addDock, so that the local pointer is the one to let go. The state's weak
    // pointer then proves that nothing else still owned the window.
    auto state = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Gone",
                                             world.services());
    auto window = CustomWindow::create(Rect(0, 0, 100, 50), state, world.factory, world.context);
    ASSERT_EQ(trackers.size(), 1u);
    trackers[0]->clear();
    window.reset();
    EXPECT_TRUE(state->window.expired());
    // Compared as a whole list, so a step that is left out, repeated or moved fails the test.
    EXPECT_EQ(*trackers[0], (std::vector<std::string>{"removeGlobal", "removeBackup", "stopPolling",
                                                      "removeObservers", "cancelReveal", "remove"}));
}

TEST(DockWindowNotch, FrameOffByMoreThanHalfAPointIsResizedAfterTheFoldDelay) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a")}, [](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::left);
        s.setEdgeAlignment(DockEdgeAlignment::center);
        s.setOrientation(DockOrientation::vertical);
    });
    const auto screen = world.screens.screens().front();
    const Size expanded = notchLayoutGeometry(*dock.state, screen, notchContentSize(*dock.state, *dock.model))
                              .surfaceSize(false);
    // Off by exactly half a point, wider and lower at once: still within the tolerance, so no
    // resize is scheduled.
    dock.window->setBaseFrame(Rect(0, 300, expanded.width + 0.5, expanded.height - 0.5));
    dock.window->reconcileNotchFrame();
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);

    dock.window->setBaseFrame(Rect(0, 300, expanded.width + 0.6, expanded.height));
    dock.window->reconcileNotchFrame();
    // Not yet at 0.04 s, done at 0.06 s: the delay is held between these two.
    world.scheduler.advance(0.04);
    EXPECT_EQ(dock.window->frame().size.width, expanded.width + 0.6);
    world.scheduler.advance(0.02);
    EXPECT_EQ(dock.window->frame().size, expanded);

    // A window system that keeps whole pixels gives a frame up to a pixel off what was asked: that
    // is as close as it gets, so the window is not resized again and again.
    world.scheduler.advance(1);
    // Set on the platform's window, as the window system would do it. For a size of 64.3 the width
    // becomes 64 and the height 65, which is 0.7 off and beyond the half point, and yet it must be
    // accepted.
    dock.simWindow->setFrame(Rect(0, 300, std::ceil(expanded.width) - 1, std::floor(expanded.height) + 1));
    dock.window->reconcileNotchFrame();
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);
    dock.window->setBaseFrame(Rect(0, 300, expanded.width, expanded.height));

    // Collapsed: 0.4 s, and not when the dock expanded again meanwhile.
    dock.state->setIsCollapsed(true);
    dock.window->reconcileNotchFrame();
    // The resize was requested while the dock was collapsed and comes due after it has expanded,
    // so the state has to be looked at again then. Otherwise the window would shrink around an
    // expanded dock.
    dock.state->setIsCollapsed(false);
    world.scheduler.advance(0.5);
    EXPECT_EQ(dock.window->frame().size, expanded);
}

}  // namespace
}  // namespace wharfside
