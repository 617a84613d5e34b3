// The settings service showing, hiding and moving docks: across screens, to new positions and edges,
// and docks beside the notch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DockSettingsServiceFixture.h"
#include "DockWindowFakes.h"
#include "DockWorld.h"
#include "bridge/MCPHostError.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/DockLifecycleService.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::FakeOverlapController;
using testing::screenWithVisibleFrame;
using testing::TestDock;
using testing::settingsservice::items;
using testing::settingsservice::kNotANumber;
using testing::settingsservice::SettingsService;

// ---- Showing, hiding, moving ----

class VisibilityService : public SettingsService {
  protected:
    // Returns a value only so that it can run as the initialiser of installed. That places it
    // before dock in declaration order, so the controller factory is in the environment before
    // addDock() creates a window.
    bool install() {
        world.context.environment.makeOverlapController = [this](CustomWindow&) {
            auto controller = std::make_unique<FakeOverlapController>();
            // The caller takes ownership of the controller. overlap is a plain view of it for the
            // tests and is valid only while that owner keeps the controller alive.
            overlap = controller.get();
            return controller;
        };
        return true;
    }
    bool installed = install();
    // Initialised after install() has run. That loses nothing, because install() only stores the
    // factory, and the pointer is filled when the factory is called later.
    FakeOverlapController* overlap = nullptr;
    TestDock& dock = world.addDock(items(1), [](DockState& s) { s.setHideOnWindowHover(true); });
};

// Hiding is checked at three levels: the window's own flag, the autohide controller's flag and the
// real visibility of the window. The extra 0.3 seconds give the hide time to finish, and the
// overlap watch must not be asked to reveal anything on the way.
TEST_F(VisibilityService, HidingSetsBothFlagsAndHidesTheWindow) {
    dock.window->show();
    LogCapture log;
    world.context.settings().setVisibility(false, dock.state->id());
    settle();
    world.scheduler.advance(0.3);
    EXPECT_FALSE(dock.window->isDockVisible);
    EXPECT_FALSE(dock.window->autohideBehaviorController().isDockVisible());
    EXPECT_FALSE(dock.window->isVisible());
    EXPECT_TRUE(log.contains("isDockVisible changed: true -> false", "AutohideBehavior"));
    EXPECT_EQ(overlap->reveals, 0);
    EXPECT_EQ(configurationPosts(), 1u);
}

TEST_F(VisibilityService, ShowingRevealsThroughTheOverlapWatchAndClearsTheFullScreenHide) {
    dock.state->setIsHiddenForFullscreen(true);
    world.context.settings().setVisibility(true, dock.state->id());
    settle();
    world.scheduler.advance(0.3);
    EXPECT_EQ(overlap->reveals, 1);
    EXPECT_FALSE(dock.state->isHiddenForFullscreen());
    EXPECT_TRUE(dock.window->isVisible());
    // The same value again still runs the observer and still saves.
    LogCapture log;
    // Equal values are not filtered out. A shortcut for an unchanged value would drop the second
    // announcement, and the count below would stay at 1.
    world.context.settings().setVisibility(true, dock.state->id());
    settle();
    EXPECT_TRUE(log.contains("isDockVisible changed: true -> true", "AutohideBehavior"));
    EXPECT_EQ(configurationPosts(), 2u);
}

TEST_F(VisibilityService, ToggleFlipsTheRequestAndSaysSo) {
    // The toggle starts from the window's flag, so writing it directly decides the direction:
    // false becomes true and reveals once, and the second toggle returns it to false.
    dock.window->isDockVisible = false;
    LogCapture log;
    world.context.settings().toggleVisibility(dock.state->id());
    settle();
    EXPECT_TRUE(dock.window->isDockVisible);
    EXPECT_EQ(overlap->reveals, 1);
    EXPECT_TRUE(log.contains("toggleVisibility: Before toggle - isDockVisible=false", "DockSettings"));
    EXPECT_TRUE(log.contains("toggleVisibility: After toggle - isDockVisible=true", "DockSettings"));
    world.context.settings().toggleVisibility(dock.state->id());
    settle();
    EXPECT_FALSE(dock.window->isDockVisible);
}

// The side screen adjoins the main one at x = 1440 and is larger, so global coordinates,
// coordinates within the screen and relative positions all give different numbers there. Heights
// count upwards: the main visible frame runs from 25 to 900.
class TwoScreens : public SettingsService {
  protected:
    TwoScreens() {
        world.screens.setScreens(
            {screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
             screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false)});
    }
    platform::ScreenInfo side() { return world.screens.screens()[1]; }
    // This stable identifier is what updateScreen() takes and what preferredScreenID stores. It is
    // distinct from the display number, which the state keeps in screenId as "2".
    std::string sideId() { return world.resolver.enhancedStableID(side()); }
};

TEST_F(TwoScreens, MovingAFloatingDockKeepsItsRelativePlace) {
    auto& dock = world.addDock(items(1), {}, Rect(360, 450, 120, 57));
    dock.state->positionOnScreen = Point{360, 450};
    platform::LogCapture log;
    world.context.settings().updateScreen(dock.state->id(), sideId());
    settle();
    EXPECT_EQ(dock.state->positionPercentage, (Point{0.25, 0.5}));
    EXPECT_EQ(dock.window->frame().origin, (Point{1440 + 480, 540}));
    EXPECT_EQ(dock.state->positionOnScreen, (Point{480, 540}));
    EXPECT_EQ(dock.state->screenId, "2");
    EXPECT_EQ(dock.state->preferredScreenID, sideId());
    EXPECT_TRUE(log.contains("Calculated position percentage: (0.25, 0.5)", "DockSettingsService"));
    EXPECT_TRUE(
        log.contains("Dock positioned at: (1920.0, 540.0) using percentage-based "
                     "position",
                     "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 1u);
}

// A fixed dock ignores its old relative place. Its origin, not its middle, goes to the centre
// point: 1440 + 1920 / 2 = 2400 and 1080 / 2 = 540. An unknown screen and no screen at all still
// announce one configuration change each.
TEST_F(TwoScreens, AFixedDockGoesToTheCentreAndUnknownScreensMoveNothing) {
    auto& dock = world.addDock(
        items(1), [](DockState& s) { s.setMode(DockMode::fixed); }, Rect(100, 100, 120, 57));
    world.context.settings().updateScreen(dock.state->id(), sideId());
    settle();
    // Centre of the side screen, kept inside its visible frame.
    EXPECT_EQ(dock.window->frame().origin, (Point{2400, 540}));

    platform::LogCapture log;
    forget();
    world.context.settings().updateScreen(dock.state->id(), "no-such-screen");
    settle();
    EXPECT_EQ(dock.window->frame().origin, (Point{2400, 540}));
    EXPECT_TRUE(log.contains("ERROR: Failed to find screen with ID: no-such-screen", "DockSettingsService"));
    EXPECT_EQ(configurationPosts(), 1u);

    forget();
    world.context.settings().updateScreen(dock.state->id(), std::nullopt);
    settle();
    EXPECT_EQ(configurationPosts(), 1u);

    // While the batch is alive, the unknown screen that was only logged above is thrown as an
    // MCPHostError, so an automation caller learns of it.
    DockSettingsService::AutomationBatch batch(world.context.settings());
    EXPECT_EQ(errorOf([&] { world.context.settings().updateScreen(dock.state->id(), "no-such-screen"); }),
              "No connected display has the ID no-such-screen");
}

TEST_F(TwoScreens, AssignmentsThatDoNotNameTheTargetKeepThePreferredScreen) {
    auto& dock = world.addDock(items(1), {}, Rect(100, 100, 120, 57));
    dock.state->preferredScreenID = "keep";
    // The dock now has an assignment, but for a display other than the target. The move still
    // happens and screenId follows it, yet the preferred screen is kept; without assignments, as
    // in the floating test above, it is replaced.
    dock.state->upsertScreenAssignment("edid-v1:elsewhere", std::string("Elsewhere"), std::nullopt,
                                       std::nullopt, std::nullopt);
    world.context.settings().updateScreen(dock.state->id(), sideId());
    settle();
    EXPECT_EQ(dock.state->preferredScreenID, "keep");
    EXPECT_EQ(dock.state->screenId, "2");
}

// ---- Position updates ----

class PositionUpdates : public SettingsService {
  protected:
    // The frame is already where a centred bottom dock belongs: (1440 - 202) / 2 = 619 across, and
    // 25 is the lower edge of the visible frame. Tests can therefore read a change in the origin
    // as a real move.
    TestDock& dock = world.addDock(
        items(3),
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
        },
        Rect(619, 25, 202, 57));
    // Reads from dock, so it has to stay declared after it.
    Uuid id = dock.state->id();
};

// Bottom to top keeps the dock horizontal, so no turn has to be protected and isUpdatingPosition
// stays unset. The move is still queued: the origin is unchanged until settle(), then y becomes
// 900 - 57 = 843.
TEST_F(PositionUpdates, SameOrientationMovesWithoutTheInFlightGuard) {
    platform::LogCapture log;
    bool updatingSeen = false;
    // Watches each write of the flag. Reading it after settle() would not do, because a guard that
    // was set and released in between would look the same as none.
    QObject::connect(dock.state.get(), &DockState::propertyWritten, [&](DockState::Property p) {
        if (p == DockState::Property::isUpdatingPosition && dock.state->isUpdatingPosition())
            updatingSeen = true;
    });
    world.context.settings().updatePosition(id, DockMode::fixed, DockEdge::top);
    EXPECT_EQ(dock.window->frame().origin, (Point{619, 25}));
    settle();
    EXPECT_EQ(dock.window->frame(), Rect(619, 843, 202, 57));
    EXPECT_FALSE(updatingSeen);
    EXPECT_FALSE(log.contains("Orientation change: horizontal -> horizontal", "DockSettingsService"));
    EXPECT_TRUE(log.contains("updatePosition called: dockId=" + id.toString() + ", mode=fixed, edge=top",
                             "DockSettingsService"));
    EXPECT_TRUE(log.contains("Applying calculated position: (619.0, 843.0)", "DockSettingsService"));
    EXPECT_EQ(dock.state->positionOnScreen, (Point{619, 843}));
    EXPECT_EQ(dock.state->lastKnownDimensions, (Size{202, 57}));
    EXPECT_EQ(dock.state->collapseMode(), CollapseMode::leftToRight);
    EXPECT_EQ(configurationPosts(), 1u);
    EXPECT_EQ(recorder.count(DockNotifications::dockAutohideStateChanged), 0u);
}

// A turn happens in two stages. Orientation, collapse mode and the cleared button position change
// within the request, but the frame follows from the queue. isUpdatingPosition covers the gap, in
// which the state is already vertical and the window still has its horizontal shape.
TEST_F(PositionUpdates, TurningToAnotherOrientationIsGuardedUntilItsFrameIsApplied) {
    dock.state->buttonScreenPosition = Point{700, 50};
    platform::LogCapture log;
    EXPECT_TRUE(
        world.context.settings().requestPositionUpdate(*dock.window, DockMode::fixed, DockEdge::left));
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
    EXPECT_EQ(dock.state->collapseMode(), CollapseMode::topToBottom);
    EXPECT_FALSE(dock.state->buttonScreenPosition);
    EXPECT_TRUE(dock.state->isUpdatingPosition());
    EXPECT_TRUE(log.contains("Orientation change: horizontal -> vertical", "DockSettingsService"));
    EXPECT_TRUE(
        log.contains("Auto-adjusting collapse mode from Left to Right to Top to Bottom "
                     "for orientation vertical",
                     "DockSettingsService"));
    bool secondCompleted = false;
    // The second update is turned away by its return value alone. Its completion is not called,
    // neither now nor after settling, so a caller must not wait for it once it gets false.
    EXPECT_FALSE(world.context.settings().performPositionUpdate(
        *dock.window, DockMode::fixed, DockEdge::right, std::nullopt, [&](bool) { secondCompleted = true; }));
    EXPECT_TRUE(log.contains("Position update already in progress, skipping", "DockSettingsService"));
    settle();
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    EXPECT_FALSE(secondCompleted);
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::left);
    // The estimated vertical size: 135 + 4 + 47 + 10 high, 55 wide, centred on the left edge.
    EXPECT_EQ(dock.window->frame(), Rect(0, 25 + (875 - 196) / 2.0, 55, 196));
}

// Fixed without an edge never leaves a fixed dock without one: the edge a floating dock kept from
// its last pinning is its edge again, and it turns to it.
TEST_F(PositionUpdates, FloatingKeepsTheEdgeAndFixedWithoutAnEdgeTakesItAgain) {
    // For a floating dock the edge is only remembered: right is stored, yet the dock stays
    // horizontal. The later switch to fixed is what makes it vertical and puts it against x =
    // 1440.
    world.context.settings().updatePosition(id, DockMode::floating, DockEdge::right);
    settle();
    EXPECT_EQ(dock.state->mode(), DockMode::floating);
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::right);
    EXPECT_EQ(dock.state->orientation(), DockOrientation::horizontal);
    world.context.settings().updatePosition(id, DockMode::fixed, std::nullopt);
    settle();
    EXPECT_EQ(dock.state->mode(), DockMode::fixed);
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::right);
    EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
    EXPECT_EQ(dock.window->frame().maxX(), 1440);
}

// The position update and the layout pass each work out a place for the dock and have to agree.
// Both must give y = 30, which is 5 above the visible frame's lower edge; if only one of them
// counted the gap, the dock would jump at its next relayout.
TEST_F(PositionUpdates, SpaceFromEdgesPlacesTheDockWhereItsNextRelayoutKeepsIt) {
    world.context.settings().setSpaceFromEdges(true, id);
    settle();
    // The setting queues a position update of its own while the first settle() runs, so a second
    // one makes sure that this has been carried out as well.
    settle();
    EXPECT_EQ(dock.window->frame().origin.y, 30);
    world.context.lifecycle().applyLayout(*dock.window, false);
    EXPECT_EQ(dock.window->frame().origin.y, 30);
}

// A notch dock gets extra steps after the move: its window role is set again and one autohide
// change is announced, where the plain dock in the earlier test announces none.
// lastKnownDimensions must match the frame after the new layout, not the size it had during the
// move.
TEST_F(PositionUpdates, NotchDockIsLevelledAndLaidOutAgainAfterItsMove) {
    dock.state->setLayoutMode(DockLayoutMode::notch);
    world.context.settings().updatePosition(id, DockMode::fixed, DockEdge::top);
    settle();
    EXPECT_EQ(recorder.count(DockNotifications::dockAutohideStateChanged), 1u);
    EXPECT_EQ(dock.window->role(), platform::DockWindowRole::notchOverlay);
    EXPECT_EQ(dock.state->lastKnownDimensions, dock.window->frame().size);
}

// Refusals reach the callback during the call, while success is reported only once the frame has
// been applied. So the refused right edge answers before the accepted left edge, and two results
// exist before settle() and three after it.
TEST_F(PositionUpdates, AutomationEntryReportsEveryOutcome) {
    std::vector<std::string> results;
    const auto record = [&](std::optional<MCPHostError> error) {
        results.push_back(error ? error->message() : "applied");
    };
    dock.state->setIsDraggingWindow(true);
    world.context.settings().updatePositionForAutomation(id, DockMode::fixed, DockEdge::top, std::nullopt,
                                                         record);
    EXPECT_EQ(results, std::vector<std::string>{"Dock is missing or being dragged"});
    // A refusal because of dragging has to come before the state is written, so the old edge is
    // still pinned.
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::bottom);
    dock.state->setIsDraggingWindow(false);

    world.context.settings().updatePositionForAutomation(id, DockMode::fixed, DockEdge::left, std::nullopt,
                                                         record);
    world.context.settings().updatePositionForAutomation(id, DockMode::fixed, DockEdge::right, std::nullopt,
                                                         record);
    EXPECT_EQ(results.back(), "Dock positioning is already in progress");
    EXPECT_EQ(results.size(), 2u);
    settle();
    EXPECT_EQ(results.back(), "applied");
    EXPECT_EQ(dock.window->frame().origin.x, 0);
}

// The turn to the left edge sets the guard before the queued step finds that there is no screen to
// place the dock on. That failing path has to release the guard and report an error too, otherwise
// every later update would be skipped as already in progress.
TEST_F(PositionUpdates, WithoutAnyScreenTheDockDoesNotStayMarkedAsMoving) {
    world.screens.setScreens({});
    std::vector<std::string> results;
    world.context.settings().updatePositionForAutomation(
        id, DockMode::fixed, DockEdge::left, std::nullopt,
        [&](std::optional<MCPHostError> error) { results.push_back(error ? error->message() : "applied"); });
    EXPECT_TRUE(dock.state->isUpdatingPosition());
    settle();
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0], "applied");
    EXPECT_EQ(dock.window->frame(), Rect(619, 25, 202, 57));
    // The next update is not skipped.
    EXPECT_TRUE(
        world.context.settings().requestPositionUpdate(*dock.window, DockMode::fixed, DockEdge::bottom));
}

// ---- Settings that move a fixed dock ----

TEST_F(PositionUpdates, PaddingIsSanitisedAndMovesTheDock) {
    // Negative and non-numeric paddings become 0 while 4 and 20 are kept. The third value applies
    // to the bottom edge: 25 + 20 = 45.
    world.context.settings().setFixedEdgePadding({-3, 4, 20, kNotANumber}, id);
    settle();
    settle();
    EXPECT_EQ(dock.state->fixedEdgePadding(), (DockEdgePadding{0, 4, 20, 0}));
    EXPECT_EQ(dock.window->frame().origin.y, 45);
}

// Alignment matters only along a pinned edge. For a floating dock the value is stored and
// announced once, but the window stays put.
TEST_F(PositionUpdates, AlignmentOfAFloatingDockMovesNothing) {
    dock.state->setMode(DockMode::floating);
    world.context.settings().setEdgeAlignment(DockEdgeAlignment::leading, id);
    settle();
    settle();
    EXPECT_EQ(dock.state->edgeAlignment(), DockEdgeAlignment::leading);
    EXPECT_EQ(dock.window->frame().origin, (Point{619, 25}));
    EXPECT_EQ(configurationPosts(), 1u);
}

TEST_F(PositionUpdates, FullWidthOnACollapsedDockStillMovesIt) {
    dock.state->setIsCollapsed(true);
    // An x of 100 is deliberately off centre, so the position update is visible: (1440 - 55) / 2 =
    // 692.5.
    dock.window->setBaseFrame(Rect(100, 25, 55, 57));
    world.context.settings().setFullWidthEnabled(true, id);
    settle();
    // Not laid out again (it would grow to the full width), but re-placed by the position update:
    // centred on the bottom edge.
    EXPECT_EQ(dock.window->frame().size, (Size{55, 57}));
    EXPECT_EQ(dock.window->frame().origin, (Point{(1440 - 55) / 2.0, 25}));
}

// Attaching fills in a preferred screen only where there is none. "known" survives even though no
// connected display has that name, while the second dock receives the stable identifier of the
// first screen.
TEST_F(PositionUpdates, AttachingADockWithAPreferredScreenOnlySetsTheFlag) {
    dock.state->preferredScreenID = "known";
    world.context.settings().setAttachedToScreen(true, id);
    settle();
    EXPECT_TRUE(dock.state->_attachedToScreen);
    EXPECT_EQ(dock.state->preferredScreenID, "known");
    // Stops the test here if nothing was posted, since the next line reads the first entry.
    ASSERT_EQ(configurationPosts(), 1u);
    EXPECT_EQ(recorder.posted[0].object, dock.window.get());
    EXPECT_EQ(world.delegate.scheduledSaves, std::vector<bool>{true});

    auto& other = world.addDock(items(1));
    world.context.settings().setAttachedToScreen(true, other.state->id());
    settle();
    EXPECT_EQ(other.state->preferredScreenID, world.resolver.enhancedStableID(world.screens.screens()[0]));
}

// ---- Notch docks ----

class RecordingTransitions final : public NotchPositionTransitioning {
  public:
    void begin(CustomWindow& window, NotchPlacement target) override {
        begun.emplace_back(window.dockState().id(), target);
    }
    std::vector<std::pair<Uuid, NotchPlacement>> begun;
};

// The settings object and the system dock manager are shared by the whole process. The switch is
// therefore put into a known state before the service starts to follow it, and is put back at the
// end so that the next test does not inherit it.
class NotchDocks : public SettingsService {
  protected:
    NotchDocks() {
        AppSettings::shared().setDisableNativeMacOSDock(false);
        world.context.settings().followNotchEdgeRule(AppSettings::shared());
    }
    // The order matters: restoring the switch can start background work, waiting lets that work
    // end, and settle() then runs what it left on the queue. The body runs before the base class
    // destroys world, so the scheduler is still there.
    ~NotchDocks() override {
        AppSettings::shared().setDisableNativeMacOSDock(false);
        // The system dock's settings are written in the background; nothing may be left running.
        NativeDockManager::shared().waitUntilIdle();
        settle();
    }

    // With nullopt the dock is fixed but has no edge, a state that the renormalising has to handle
    // as well.
    TestDock& notchDock(std::optional<DockEdge> edge) {
        return world.addDock(items(2), [edge](DockState& s) {
            s.setLayoutMode(DockLayoutMode::notch);
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(edge);
        });
    }
};

TEST_F(NotchDocks, SwitchingTheSystemDockOnMovesBottomDocksToTheTop) {
    // Repeats settle() because the steps follow one another: the switch leads to renormalising,
    // which queues a position update, which in turn queues the frame.
    const auto switchSystemDockOff = [this](bool off) {
        AppSettings::shared().setDisableNativeMacOSDock(off);
        // The switch applies the system dock's settings in the background, then renormalises.
        NativeDockManager::shared().waitUntilIdle();
        for (int i = 0; i < 3; ++i) settle();
    };
    switchSystemDockOff(true);
    auto& bottom = notchDock(DockEdge::bottom);
    auto& none = notchDock(std::nullopt);
    auto& left = notchDock(DockEdge::left);
    // While the system dock is off, the bottom edge is allowed, so a refresh must leave this dock
    // alone.
    world.context.settings().refreshNotchPlacement(bottom.state->id());
    settle();
    EXPECT_EQ(bottom.state->pinnedEdge(), DockEdge::bottom);

    platform::LogCapture log;
    // With the system dock back, the bottom edge is no longer allowed. The docks at the bottom and
    // without an edge both go to the top, while the left one is valid already and must not even be
    // logged.
    switchSystemDockOff(false);
    EXPECT_EQ(bottom.state->pinnedEdge(), DockEdge::top);
    EXPECT_EQ(none.state->pinnedEdge(), DockEdge::top);
    EXPECT_EQ(left.state->pinnedEdge(), DockEdge::left);
    EXPECT_TRUE(log.contains("layout.renormalize dock=" + bottom.state->id().toString() + " edge=bottom->top",
                             "notch"));
    EXPECT_TRUE(
        log.contains("layout.renormalize dock=" + none.state->id().toString() + " edge=none->top", "notch"));
    EXPECT_FALSE(
        log.contains("layout.renormalize dock=" + left.state->id().toString() + " edge=left->left", "notch"));
    // The position update for the top edge has placed it there.
    EXPECT_EQ(bottom.window->frame().maxY(), 900);
    EXPECT_TRUE(log.contains(
        "updatePosition called: dockId=" + bottom.state->id().toString() + ", mode=fixed, edge=top",
        "DockSettingsService"));
    // Once more, nothing is left to move.
    platform::LogCapture again;
    world.context.settings().renormalizeNotchDocks();
    // rfind() with position 0 tests for a prefix: it returns 0 only if the message begins with the
    // text. A second pass must find nothing to do, or each pass would queue further moves.
    for (const auto& record : again.records()) EXPECT_NE(record.message.rfind("layout.renormalize", 0), 0u);
}

TEST_F(NotchDocks, PlacementRequestsGoToTheTransitionForAllowedEdgesOnly) {
    RecordingTransitions transitions;
    world.context.environment.notchTransitions = &transitions;
    auto& notch = notchDock(DockEdge::top);
    auto& plain = world.addDock(items(1));
    // Of three requests only the second may get through. Bottom is not allowed while the system
    // dock is on, and the last one names a dock that is not in notch layout.
    world.context.settings().setNotchPosition(DockEdge::bottom, DockEdgeAlignment::center, notch.state->id());
    world.context.settings().setNotchPosition(DockEdge::left, DockEdgeAlignment::leading, notch.state->id());
    world.context.settings().setNotchPosition(DockEdge::left, DockEdgeAlignment::leading, plain.state->id());
    settle();
    ASSERT_EQ(transitions.begun.size(), 1u);
    EXPECT_EQ(transitions.begun[0].first, notch.state->id());
    EXPECT_EQ(transitions.begun[0].second, (NotchPlacement{DockEdge::left, DockEdgeAlignment::leading}));

    const auto entries = world.context.settings().notchPlacementEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, notch.state->id());
}

// No transition is installed in the environment here, so the service has to carry out the move
// itself, ending in the same state that was requested: right edge, trailing alignment, vertical.
TEST_F(NotchDocks, WithoutATransitionTheDockMovesAtOnce) {
    auto& notch = notchDock(DockEdge::top);
    platform::LogCapture log;
    world.context.settings().setNotchPosition(DockEdge::right, DockEdgeAlignment::trailing,
                                              notch.state->id());
    settle();
    settle();
    EXPECT_EQ(notch.state->pinnedEdge(), DockEdge::right);
    EXPECT_EQ(notch.state->edgeAlignment(), DockEdgeAlignment::trailing);
    EXPECT_EQ(notch.state->orientation(), DockOrientation::vertical);
    EXPECT_EQ(notch.window->frame().maxX(), 1440);
    EXPECT_TRUE(log.contains(
        "layout.position dock=" + notch.state->id().toString() + " edge=right alignment=trailing", "notch"));
}

TEST_F(NotchDocks, EdgePositionRetriesWhileAnotherUpdateIsInFlightThenGivesUp) {
    auto& notch = notchDock(DockEdge::top);
    notch.state->setIsUpdatingPosition(true);
    int completions = 0;
    platform::LogCapture log;
    world.context.settings().applyEdgePosition(DockEdge::left, DockEdgeAlignment::center, *notch.window,
                                               false, 0, [&] { ++completions; });
    world.scheduler.advance(0.45);
    EXPECT_EQ(completions, 0);
    world.scheduler.advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(log.contains(
        "layout.position.skipped dock=" + notch.state->id().toString() + " edge=left alignment=center",
        "notch"));
    EXPECT_EQ(notch.state->pinnedEdge(), DockEdge::top);

    // Freed before the last try, it moves and completes once.
    notch.state->setIsUpdatingPosition(true);
    world.context.settings().applyEdgePosition(DockEdge::left, DockEdgeAlignment::center, *notch.window,
                                               false, 0, [&] { ++completions; });
    world.scheduler.advance(0.25);
    // Releasing the flag after 0.25 seconds leaves tries to come. The count rises from 1 to 2 and
    // no further, although a full second passes.
    notch.state->setIsUpdatingPosition(false);
    world.scheduler.advance(1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(notch.state->pinnedEdge(), DockEdge::left);
}

// Going from the top to the right edge turns the dock. It stays folded, but the direction of the
// fold has to turn with it, from left to right into top to bottom.
TEST_F(NotchDocks, EdgePositionKeepsAFoldedDockFoldedWhenAsked) {
    auto& notch = notchDock(DockEdge::top);
    notch.state->setCollapseMode(CollapseMode::leftToRight);
    notch.state->setIsCollapsed(true);
    int completions = 0;
    world.context.settings().applyEdgePosition(DockEdge::right, DockEdgeAlignment::center, *notch.window,
                                               true, 0, [&] { ++completions; });
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(notch.state->isCollapsed());
    EXPECT_EQ(notch.state->collapseMode(), CollapseMode::topToBottom);

    auto& plain = world.addDock(items(1));
    world.context.settings().applyEdgePosition(DockEdge::right, DockEdgeAlignment::center, *plain.window,
                                               true, 0, [&] { ++completions; });
    // A dock that is not in notch layout is left as it was, and its completion runs within the
    // call itself, since there is no settle() in between.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(plain.state->mode(), DockMode::floating);
}

}  // namespace
}  // namespace wharfside
