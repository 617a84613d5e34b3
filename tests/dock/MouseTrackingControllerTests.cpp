#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <map>

#include "DockWorld.h"
#include "dock/motion/MouseTrackingController.h"
#include "dock/settings/DockSettingsService.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimPointer.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::DockWorld;
using testing::TestDock;

TEST(TrackingArea, FollowsTheCollapseButtonTheFixedWindowOrTheGrownWindow) {
    struct Case {
        const char* name;
        std::function<void(DockState&)> configure;
        Rect expected;
    };
    const auto collapsed = [](CollapseMode mode) {
        return [mode](DockState& s) {
            s.setHoverToExpand(true);
            s.setIsCollapsed(true);
            s.setCollapseMode(mode);
            s.setIconSize(48);
        };
    };
    const std::vector<Case> cases = {
        {"collapsed right to left", collapsed(CollapseMode::rightToLeft), Rect(146, 6, 48, 48)},
        {"collapsed top to bottom", collapsed(CollapseMode::topToBottom), Rect(6, 6, 48, 48)},
        {"collapsed left to right", collapsed(CollapseMode::leftToRight), Rect(6, 6, 48, 48)},
        {"collapsed in place", collapsed(CollapseMode::none), Rect(76, 6, 48, 48)},
        {"collapsed notch",
         [&](DockState& s) {
             collapsed(CollapseMode::rightToLeft)(s);
             s.setLayoutMode(DockLayoutMode::notch);
         },
         Rect(0, 0, 200, 60)},
        {"fixed autohide",
         [](DockState& s) {
             s.setAutohideEnabled(true);
             s.setMode(DockMode::fixed);
         },
         Rect(0, 0, 200, 60)},
        {"floating autohide", [](DockState& s) { s.setAutohideEnabled(true); }, Rect(-25, -25, 250, 110)},
        // Collapsed without hover-to-expand: the collapse button does not expand it.
        {"collapsed, no hover",
         [](DockState& s) {
             s.setIsCollapsed(true);
             s.setIconSize(48);
         },
         Rect(-25, -25, 250, 110)},
    };
    for (const auto& c : cases) {
        DockState state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
        c.configure(state);
        EXPECT_EQ(trackingAreaRect(&state, {200, 60}), c.expected) << c.name;
    }
    EXPECT_EQ(trackingAreaRect(nullptr, {200, 60}), Rect(-25, -25, 250, 110));
}

TEST(FixedEdgeRevealZone, TheBandAtTheEdgeWithinTheDocksSpanOrTheWindowGrownOffItsEdge) {
    const Rect screen(0, 0, 1440, 900);
    struct Case {
        DockEdge edge;
        Rect window;
        Point pointer;
        bool inside;
    };
    const std::vector<Case> cases = {
        // At the edge: the band 24 points deep, inclusive, along the span widened by 10.
        {DockEdge::left, Rect(-10, 300, 60, 300), {24, 450}, true},
        {DockEdge::left, Rect(-10, 300, 60, 300), {25, 450}, false},
        {DockEdge::left, Rect(-10, 300, 60, 300), {0, 290}, true},
        {DockEdge::left, Rect(-10, 300, 60, 300), {0, 289}, false},
        {DockEdge::right, Rect(1390, 300, 60, 300), {1416, 610}, true},
        {DockEdge::right, Rect(1390, 300, 60, 300), {1415, 450}, false},
        {DockEdge::top, Rect(400, 850, 600, 60), {390, 876}, true},
        {DockEdge::top, Rect(400, 850, 600, 60), {389, 880}, false},
        {DockEdge::bottom, Rect(400, -10, 600, 60), {1010, 24}, true},
        {DockEdge::bottom, Rect(400, -10, 600, 60), {700, 25}, false},
        // Away from the edge: the window, 12 points deeper into the screen and 10 along it.
        {DockEdge::bottom, Rect(400, 100, 600, 60), {700, 171}, true},
        {DockEdge::bottom, Rect(400, 100, 600, 60), {700, 10}, false},
        {DockEdge::left, Rect(100, 300, 60, 300), {171, 450}, true},
        {DockEdge::left, Rect(100, 300, 60, 300), {99, 450}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isInFixedEdgeRevealZone(c.pointer, c.window, screen, screen, c.edge), c.inside)
            << toRaw(c.edge) << " (" << c.pointer.x << ", " << c.pointer.y << ")";
}

// A panel along the edge (a taskbar 26 points deep at the bottom, one 30 deep at the top) keeps the
// work area short of the screen's edge, and a dock placed against the work area's edge that far from
// the screen's: its band reaches from the screen's edge, where a pointer pushed there stops over the
// panel, to 24 points past the work area's edge.
TEST(FixedEdgeRevealZone, ADockAgainstAPanelHasTheBandFromTheScreensEdgeOverThePanel) {
    const Rect screen(0, 0, 1440, 900);
    struct Case {
        DockEdge edge;
        Rect visible;
        Rect window;
        Point pointer;
        bool inside;
    };
    const Rect bottomPanel(0, 26, 1440, 874), topPanel(0, 0, 1440, 870), sidePanels(40, 0, 1360, 900);
    const std::vector<Case> cases = {
        {DockEdge::bottom, bottomPanel, Rect(400, 26, 600, 57), {700, 0}, true},
        {DockEdge::bottom, bottomPanel, Rect(400, 26, 600, 57), {390, 13}, true},
        {DockEdge::bottom, bottomPanel, Rect(400, 26, 600, 57), {389, 13}, false},
        {DockEdge::bottom, bottomPanel, Rect(400, 26, 600, 57), {700, 50}, true},
        {DockEdge::bottom, bottomPanel, Rect(400, 26, 600, 57), {700, 51}, false},
        {DockEdge::top, topPanel, Rect(400, 813, 600, 57), {700, 900}, true},
        {DockEdge::top, topPanel, Rect(400, 813, 600, 57), {700, 846}, true},
        {DockEdge::top, topPanel, Rect(400, 813, 600, 57), {700, 845}, false},
        {DockEdge::left, sidePanels, Rect(40, 300, 57, 300), {0, 450}, true},
        {DockEdge::left, sidePanels, Rect(40, 300, 57, 300), {64, 450}, true},
        {DockEdge::left, sidePanels, Rect(40, 300, 57, 300), {65, 450}, false},
        {DockEdge::right, sidePanels, Rect(1343, 300, 57, 300), {1440, 610}, true},
        {DockEdge::right, sidePanels, Rect(1343, 300, 57, 300), {1376, 450}, true},
        {DockEdge::right, sidePanels, Rect(1343, 300, 57, 300), {1375, 450}, false},
        // Farther from the work area's edge than the band: the window grown off its edge, as before.
        {DockEdge::bottom, bottomPanel, Rect(400, 100, 600, 57), {700, 0}, false},
        {DockEdge::bottom, bottomPanel, Rect(400, 100, 600, 57), {700, 160}, true},
        // A work area of nothing, or off the screen, is no panel.
        {DockEdge::bottom, Rect(0, 0, 0, 0), Rect(400, 26, 600, 57), {700, 0}, false},
        {DockEdge::bottom, Rect(3000, 26, 1440, 874), Rect(400, 26, 600, 57), {700, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInFixedEdgeRevealZone(c.pointer, c.window, screen, c.visible, c.edge), c.inside)
            << toRaw(c.edge) << " (" << c.pointer.x << ", " << c.pointer.y << ")";
        const auto band = fixedEdgeRevealBand(c.window, screen, c.visible, c.edge);
        if (band && c.inside) {
            EXPECT_TRUE(band->overPanel) << toRaw(c.edge);
        }
    }
    // At the screen's edge the panel changes nothing: the band at the edge alone.
    const auto atTheEdge = fixedEdgeRevealBand(Rect(400, 0, 600, 57), screen, bottomPanel, DockEdge::bottom);
    ASSERT_TRUE(atTheEdge);
    EXPECT_EQ(atTheEdge->bounds, Rect(390, 0, 620, 24));
    EXPECT_FALSE(atTheEdge->overPanel);
}

using Crossing = platform::PointerEvents::Crossing;

// The pointer moves to `point` as a desktop reports it: each shown dock window of the worlds hears
// the pointer entering, moving over and leaving it, the watched areas hear theirs, and the movement
// goes to whoever watches movements anywhere.
void reportPointer(platform::SimPointer& pointer, const std::vector<DockWorld*>& worlds, Point point,
                   std::map<const QWidget*, bool>& over) {
    pointer.moveTo(point);
    auto& events = pointer.simEvents();
    for (DockWorld* w : worlds)
        for (const auto& window : w->delegate.primaryWindows) {
            QWidget* widget = window->platformWindow().widget();
            const bool inside = window->isVisible() && containsPoint(window->frame(), point);
            bool& was = over[widget];
            if (inside || was)
                events.cross(*widget, inside == was ? Crossing::moved
                                      : inside      ? Crossing::entered
                                                    : Crossing::left);
            was = inside;
        }
    events.reportAreas();
    events.reportMovement();
    events.scheduler().advance(0.02);
}

// A dock world whose windows follow a simulated pointer.
class PointerTracking : public ::testing::Test {
  protected:
    PointerTracking() {
        world.context.environment.pointer = &pointer;
        world.context.environment.clock = &clock;
        world.context.environment.makeMouseTracking =
            [this](CustomWindow& window) -> std::unique_ptr<MouseTrackingControlling> {
            return std::make_unique<MouseTrackingController>(window, world.context);
        };
    }

    static MouseTrackingController& tracking(const TestDock& dock) {
        return dynamic_cast<MouseTrackingController&>(*dock.window->mouseTrackingController());
    }
    // Moves the pointer as the desktop reports it: crossings of the docks' windows and of the watched
    // areas, and the movement where someone watches movements.
    void moveTo(Point point) { reportPointer(pointer, worlds, point, over); }
    // A fixed autohide dock pinned left, hidden off its edge.
    TestDock& hiddenLeftDock() {
        TestDock& dock = world.addDock(
            {},
            [](DockState& s) {
                s.setMode(DockMode::fixed);
                s.setPinnedEdge(DockEdge::left);
                s.setOrientation(DockOrientation::vertical);
                s.setAutohideEnabled(true);
                s.setAutohideRevealDelay(0.5);
                s.setIsAutoHidden(true);
            },
            Rect(-10, 300, 60, 300));
        return dock;
    }

    DockWorld world;
    platform::SimPointer pointer;
    platform::sim::ManualClock clock{Date{1000}};
    std::vector<DockWorld*> worlds{&world};
    std::map<const QWidget*, bool> over;
};

TEST_F(PointerTracking, TheBandAtTheEdgeRevealsAHiddenFixedDockAfterTheRevealDelay) {
    TestDock& dock = hiddenLeftDock();
    auto& controller = tracking(dock);
    ASSERT_EQ(dock.window->frame(), Rect(-10, 300, 60, 300));

    moveTo({25, 450});
    EXPECT_FALSE(controller.isFixedEdgeRevealPending());
    moveTo({24, 450});
    EXPECT_TRUE(controller.isFixedEdgeRevealPending());

    // Leaving the band half-way through the delay cancels; coming back starts the whole delay anew.
    world.scheduler.advance(0.25);
    moveTo({300, 450});
    EXPECT_FALSE(controller.isFixedEdgeRevealPending());
    moveTo({10, 450});
    world.scheduler.advance(0.3);
    EXPECT_TRUE(dock.state->isAutoHidden());
    // Being near the hidden window's frame does not reveal it; the band does.
    world.scheduler.advance(0.25);
    EXPECT_FALSE(dock.state->isAutoHidden());
    EXPECT_TRUE(dock.state->isMouseNearDock);
}

TEST_F(PointerTracking, NoRevealFromTheBandWithinThreeSecondsOfAScreenChange) {
    TestDock& dock = hiddenLeftDock();
    auto& controller = tracking(dock);
    LogCapture log;
    moveTo({24, 450});
    world.delegate.lastScreenChange = clock.now().addingSeconds(-2);
    world.scheduler.advance(0.6);
    EXPECT_TRUE(log.contains("Fixed edge reveal during screen change grace period - ignoring", "Autohide"));
    EXPECT_TRUE(dock.state->isAutoHidden());
    EXPECT_FALSE(controller.isFixedEdgeRevealPending());

    // Once the screens have settled, the next movement in the band starts a new reveal.
    clock.advance(1.5);
    moveTo({23, 450});
    world.scheduler.advance(0.6);
    EXPECT_FALSE(dock.state->isAutoHidden());
}

TEST_F(PointerTracking, NearnessMarginsOfFixedAndFloatingAutohideDocks) {
    struct Case {
        DockMode mode;
        double gap;  // points left of the window
        bool near;
    };
    for (const Case c : {Case{DockMode::fixed, 3, true}, Case{DockMode::fixed, 5, false},
                         Case{DockMode::floating, 24, true}, Case{DockMode::floating, 26, false}}) {
        DockWorld caseWorld;
        caseWorld.context.environment.pointer = &pointer;
        caseWorld.context.environment.makeMouseTracking =
            [&caseWorld](CustomWindow& window) -> std::unique_ptr<MouseTrackingControlling> {
            return std::make_unique<MouseTrackingController>(window, caseWorld.context);
        };
        TestDock& dock = caseWorld.addDock(
            {},
            [&c](DockState& s) {
                s.setMode(c.mode);
                if (c.mode == DockMode::fixed) s.setPinnedEdge(DockEdge::bottom);
                s.setAutohideEnabled(true);
            },
            Rect(500, 100, 300, 60));
        dock.window->show();
        ASSERT_EQ(dock.window->frame(), Rect(500, 100, 300, 60));
        worlds = {&caseWorld};
        over.clear();
        moveTo({650, 130});
        ASSERT_TRUE(dock.state->isMouseNearDock);
        moveTo({500 - c.gap, 130});
        EXPECT_EQ(dock.state->isMouseNearDock, c.near)
            << (c.mode == DockMode::fixed ? "fixed " : "floating ") << c.gap;
        EXPECT_EQ(dock.state->autohideTimer() != nullptr, !c.near);
    }
}

// Autohide that begins (at launch, or turned on while the program runs) looks where the pointer
// rests: a floating dock under it stays, one away from it hides after its delay without the
// pointer having to come and go first.
TEST_F(PointerTracking, AutohideBeginsWhereThePointerRests) {
    const struct {
        const char* what;
        Point pointer;
        bool turnedOnLater;
        bool hides;
    } cases[] = {
        {"at launch, the pointer on the dock", {650, 130}, false, false},
        {"at launch, the pointer away", {1000, 600}, false, true},
        {"turned on, the pointer on the dock", {650, 130}, true, false},
        {"turned on, the pointer away", {1000, 600}, true, true},
    };
    for (const auto& c : cases) {
        DockWorld caseWorld;
        caseWorld.context.environment.pointer = &pointer;
        caseWorld.context.environment.makeMouseTracking =
            [&caseWorld](CustomWindow& window) -> std::unique_ptr<MouseTrackingControlling> {
            return std::make_unique<MouseTrackingController>(window, caseWorld.context);
        };
        TestDock& dock = caseWorld.addDock(
            {}, [&c](DockState& s) { s.setAutohideEnabled(!c.turnedOnLater); }, Rect(500, 100, 300, 60));
        dock.window->show();
        // The pointer came to rest before autohide began: no movement tells of it.
        pointer.moveTo(c.pointer);
        if (c.turnedOnLater) {
            caseWorld.context.settings().setAutohide(true, std::nullopt, dock.state->id());
            caseWorld.scheduler.advance(0);
        } else {
            dock.window->startAutohide();
        }
        // The dock state's own timer hides it (its fire is the state's tests').
        EXPECT_EQ(dock.state->autohideTimer() != nullptr, c.hides) << c.what;
        EXPECT_EQ(dock.state->isMouseNearDock, !c.hides) << c.what;
    }
}

TEST_F(PointerTracking, AHiddenDockWaitsForThePointerInItsRevealAreaAlone) {
    TestDock& dock = hiddenLeftDock();
    auto& controller = tracking(dock);
    moveTo({700, 450});
    // The band at the left edge within the dock's span widened by 10; nothing else is followed.
    EXPECT_EQ(controller.watchedRevealArea(), Rect(0, 290, 25, 321));
    EXPECT_FALSE(controller.isWatchingMovements());
    EXPECT_FALSE(pointer.simEvents().isReportingMotion());
    EXPECT_FALSE(controller.isBackupPolling());
    EXPECT_FALSE(pointer.simEvents().isPolling());
    const int reads = pointer.simEvents().reads();
    for (int i = 0; i < 50; ++i) moveTo({700.0 + i, 450});
    world.scheduler.advance(10);
    pointer.simEvents().scheduler().advance(10);
    EXPECT_EQ(pointer.simEvents().reads(), reads);
    EXPECT_FALSE(controller.isFixedEdgeRevealPending());

    // Revealed from the band, the area is given up; the pointer resting on the dock costs nothing.
    moveTo({10, 450});
    world.scheduler.advance(0.6);
    ASSERT_FALSE(dock.state->isAutoHidden());
    EXPECT_EQ(controller.watchedRevealArea(), std::nullopt);
    moveTo({10, 450});
    EXPECT_FALSE(controller.isBackupPolling());
    EXPECT_FALSE(controller.isWatchingMovements());
    EXPECT_FALSE(pointer.simEvents().isPolling());
}

// A bottom dock above the panel that keeps the work area 25 points short of the screen's edge: the
// pointer pushed to the edge, over the panel, reveals it, and resting there keeps it; leaving, it
// hides after its delay.
TEST_F(PointerTracking, ADockAboveAPanelIsRevealedFromTheScreensEdgeAndStaysWhileThePointerRestsThere) {
    TestDock& dock = world.addDock(
        {},
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
            s.setAutohideEnabled(true);
            s.setAutohideRevealDelay(0.3);
            s.setIsAutoHidden(true);
        },
        Rect(400, 25, 600, 57));
    auto& controller = tracking(dock);
    moveTo({700, 500});
    EXPECT_EQ(controller.watchedRevealArea(), Rect(390, 0, 621, 50));
    moveTo({700, 0});
    EXPECT_TRUE(controller.isFixedEdgeRevealPending());
    world.scheduler.advance(0.35);
    ASSERT_FALSE(dock.state->isAutoHidden());
    for (const double y : {0.0, 3.0, 12.0}) {
        moveTo({700, y});
        EXPECT_TRUE(dock.state->isMouseNearDock) << y;
        EXPECT_EQ(dock.state->autohideTimer(), nullptr) << y;
    }
    moveTo({700, 500});
    EXPECT_FALSE(dock.state->isMouseNearDock);
    EXPECT_NE(dock.state->autohideTimer(), nullptr);
}

TEST_F(PointerTracking, EveryEdgeOfEveryScreenHasItsRevealBand) {
    const std::vector<platform::ScreenInfo> screens{
        testing::screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true),
        testing::screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080),
                                        false)};
    struct Case {
        DockEdge edge;
        Rect frame;
        Rect band;
    };
    const Case cases[] = {
        {DockEdge::left, Rect(1430, 300, 60, 300), Rect(1440, 290, 25, 321)},
        {DockEdge::right, Rect(3310, 300, 60, 300), Rect(3336, 290, 24, 321)},
        {DockEdge::top, Rect(2000, 1030, 400, 60), Rect(1990, 1056, 421, 24)},
        {DockEdge::bottom, Rect(2000, -10, 400, 60), Rect(1990, 0, 421, 25)},
        {DockEdge::bottom, Rect(400, -10, 600, 60), Rect(390, 0, 621, 25)},
        // Against the work area's edge, above the panel along the screen's bottom edge.
        {DockEdge::bottom, Rect(400, 25, 600, 57), Rect(390, 0, 621, 50)},
    };
    for (const auto& c : cases) {
        DockWorld caseWorld(screens);
        caseWorld.context.environment.pointer = &pointer;
        caseWorld.context.environment.makeMouseTracking =
            [&caseWorld](CustomWindow& window) -> std::unique_ptr<MouseTrackingControlling> {
            return std::make_unique<MouseTrackingController>(window, caseWorld.context);
        };
        TestDock& dock = caseWorld.addDock(
            {},
            [&c](DockState& s) {
                s.setMode(DockMode::fixed);
                s.setPinnedEdge(c.edge);
                s.setAutohideEnabled(true);
                s.setAutohideRevealDelay(0.2);
                s.setIsAutoHidden(true);
            },
            c.frame);
        worlds = {&caseWorld};
        over.clear();
        EXPECT_EQ(tracking(dock).watchedRevealArea(), c.band) << toRaw(c.edge);
        // The pointer coming into the band reveals the dock after the delay.
        moveTo({c.band.midX(), c.band.midY()});
        caseWorld.scheduler.advance(0.25);
        EXPECT_FALSE(dock.state->isAutoHidden()) << toRaw(c.edge);
    }
}

TEST_F(PointerTracking, MovementsAnywhereAreWatchedOnlyWhileThePointerIsNearADockBeyondItsWindow) {
    struct Case {
        const char* name;
        std::function<void(DockState&)> configure;
        bool watchedNear;
    };
    const std::vector<Case> cases{
        {"a plain dock", [](DockState&) {}, false},
        {"autohide", [](DockState& s) { s.setAutohideEnabled(true); }, true},
        {"hover to expand, folded (its button is inside the window)",
         [](DockState& s) {
             s.setCollapseMode(CollapseMode::rightToLeft);
             s.setHoverToExpand(true);
             s.setIsCollapsed(true);
         },
         false},
        {"hover to expand, unfolded by a click",
         [](DockState& s) {
             s.setCollapseMode(CollapseMode::rightToLeft);
             s.setHoverToExpand(true);
         },
         false},
        {"a hot key that hides it again", [](DockState& s) { s.setHotkeyAutoHideDelay(3); }, true},
    };
    for (const auto& c : cases) {
        DockWorld own;
        platform::SimPointer sim;
        own.context.environment.pointer = &sim;
        own.context.environment.makeMouseTracking =
            [&own](CustomWindow& window) -> std::unique_ptr<MouseTrackingControlling> {
            return std::make_unique<MouseTrackingController>(window, own.context);
        };
        TestDock& dock = own.addDock({}, c.configure, Rect(500, 100, 300, 60));
        dock.window->show();
        std::map<const QWidget*, bool> crossed;
        reportPointer(sim, {&own}, {1200, 700}, crossed);
        EXPECT_FALSE(tracking(dock).isWatchingMovements()) << c.name << ": the pointer away";
        reportPointer(sim, {&own}, {650, 130}, crossed);
        EXPECT_FALSE(tracking(dock).isWatchingMovements()) << c.name << ": over the window";
        // Just off the window, within the dock's 25-point margin.
        reportPointer(sim, {&own}, {490, 130}, crossed);
        EXPECT_EQ(tracking(dock).isWatchingMovements(), c.watchedNear) << c.name << ": near";
        EXPECT_EQ(sim.simEvents().isReportingMotion(), c.watchedNear) << c.name << ": the desktop's reports";
        EXPECT_FALSE(tracking(dock).isBackupPolling()) << c.name;
        // Far away again: followed only while a hide waits on where the pointer goes.
        reportPointer(sim, {&own}, {1200, 700}, crossed);
        EXPECT_EQ(tracking(dock).isWatchingMovements(),
                  dock.state->autohideTimer() != nullptr || dock.state->hotkeyAutoHideTimer() != nullptr)
            << c.name;
        dock.state->stopAutohideTimer();
        dock.state->stopHotkeyAutoHideTimer();
        reportPointer(sim, {&own}, {1201, 700}, crossed);
        EXPECT_FALSE(tracking(dock).isWatchingMovements()) << c.name << ": away again";
        EXPECT_FALSE(sim.simEvents().isReportingMotion()) << c.name;
    }

    // Turning a need on and off at run time with the pointer near: three plain docks watch nothing.
    TestDock& first = world.addDock({}, {}, Rect(100, 100, 300, 60));
    world.addDock({}, {}, Rect(100, 300, 300, 60));
    world.addDock({}, {}, Rect(100, 500, 300, 60));
    first.window->show();
    moveTo({90, 130});
    EXPECT_FALSE(pointer.simEvents().isReportingMotion());
    world.context.settings().setAutohide(true, std::nullopt, first.state->id());
    world.scheduler.advance(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tracking(first).isWatchingMovements());
    world.context.settings().setAutohide(false, std::nullopt, first.state->id());
    world.scheduler.advance(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tracking(first).isWatchingMovements());
    EXPECT_FALSE(pointer.simEvents().isReportingMotion());
}

// A crossing read late begins the watch of movements after the pointer has moved on: the watch's
// first look finds it, and the dock's hide begins.
TEST_F(PointerTracking, AMovementMadeBeforeTheWatchBeganIsFoundByItsFirstLook) {
    TestDock& dock = world.addDock(
        {}, [](DockState& s) { s.setAutohideEnabled(true); }, Rect(500, 100, 300, 60));
    dock.window->show();
    moveTo({650, 130});
    ASSERT_TRUE(dock.state->isMouseNearDock);
    ASSERT_FALSE(tracking(dock).isWatchingMovements());
    auto& events = pointer.simEvents();
    // The window's leave, just off it, within the margin: still near, so movements matter.
    pointer.moveTo({490, 130});
    events.cross(*dock.window->platformWindow().widget(), Crossing::left);
    ASSERT_TRUE(tracking(dock).isWatchingMovements());
    // Gone before the window system took the watch: no report of it comes.
    pointer.moveTo({1200, 700});
    events.scheduler().advance(0.02);
    EXPECT_FALSE(dock.state->isMouseNearDock);
    EXPECT_NE(dock.state->autohideTimer(), nullptr) << "the hide waits its delay";
    // The look is the watch's own: a resting pointer is not asked again.
    const int reads = events.reads();
    events.scheduler().advance(1);
    EXPECT_EQ(events.reads(), reads);
}

TEST_F(PointerTracking, WithoutMovementReportsAFixedAutohideDockPollsEveryQuarterSecond) {
    pointer.simEvents().setReportsMotion(false);
    pointer.simEvents().setReportsAreas(false);
    TestDock& dock = hiddenLeftDock();
    auto& controller = tracking(dock);
    EXPECT_FALSE(controller.isWatchingMovements());
    EXPECT_TRUE(controller.isBackupPolling());
    // The poll alone finds the pointer in the band.
    pointer.moveTo({5, 450});
    world.scheduler.advance(0.25);
    EXPECT_TRUE(controller.isFixedEdgeRevealPending());
    world.scheduler.advance(0.5);
    EXPECT_FALSE(dock.state->isAutoHidden());
}

TEST_F(PointerTracking, ACollapsedHoverDockExpandsWhileThePointerRestsOnItsButton) {
    TestDock& dock = world.addDock(
        {},
        [](DockState& s) {
            s.setHoverToExpand(true);
            s.setHoverExpandDelay(0.05);
            s.setIsCollapsed(true);
            s.setCollapseMode(CollapseMode::rightToLeft);
            s.setIconSize(48);
        },
        Rect(100, 100, 200, 60));
    dock.window->show();
    auto& controller = tracking(dock);
    EXPECT_EQ(controller.trackingArea(), Rect(146, 6, 48, 48));
    // On the window but off the button: nothing.
    moveTo({120, 130});
    EXPECT_FALSE(dock.state->isMouseOverCollapsed);
    moveTo({270, 130});
    EXPECT_TRUE(dock.state->isMouseOverCollapsed);
    // The dock state's own timers run on the event loop.
    QElapsedTimer waited;
    waited.start();
    while (!dock.state->isHoverExpanded && waited.elapsed() < 2000) QCoreApplication::processEvents();
    EXPECT_TRUE(dock.state->isHoverExpanded);
    EXPECT_FALSE(dock.state->isCollapsed());
}

}  // namespace
}  // namespace wharfside
