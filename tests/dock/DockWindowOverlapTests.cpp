/*
 * Tests how a dock hides when another application's window covers it and returns once clear. The
 * first tests check the pure parts: the timed decision, the fade curve and the filter that picks
 * the windows that count. The fixture then joins a real monitor and controller to simulated
 * applications, windows and time. Scans wait in a queue until a test runs them, and results are
 * delivered inline, so each step from window list to opacity happens at a chosen moment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <cmath>
#include <deque>

#include "../support/Spin.h"
#include "DockWorld.h"
#include "dock/overlap/DockWindowOverlapController.h"
#include "dock/overlap/DockWindowOverlapMonitor.h"
#include "dock/views/MenuEntries.h"
#include "dock/views/TooltipManager.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimWindowList.h"
#include "platform/sim/SimWorkspaceEvents.h"

namespace wharfside {
namespace {

using platform::ListedWindow;
using platform::WindowType;
using testing::DockWorld;

constexpr int kOverlapOwnPid = 4242;
// Top of the primary screen with y pointing up; both conversions between the two coordinate
// systems subtract from it.
constexpr double kPrimaryMaxY = 900;

// Top-left based, as the window list reports frames.
Rect listed(const Rect& frame) {
    // Flips y using the frame's top edge: a frame at y 40 with height 300 has maxY 340 and is
    // listed at 900 - 340 = 560. Applying it twice gives the original back.
    return Rect(frame.minX(), kPrimaryMaxY - frame.maxY(), frame.width(), frame.height());
}

TEST(DockWindowOverlapDecision, HidesAtOnceAndShowsAfterAQuietPeriod) {
    struct Step {
        double now;
        bool overlapping;
        bool forced;
        bool suppressed;
    };
    // The rows form one timeline and depend on their order. Clear at 0.20 would allow showing at
    // 0.55, but the overlap at 0.54 cancels that wait; clear again at 0.60 moves it to 0.95. A
    // forced row skips the wait altogether.
    const std::vector<Step> steps = {
        {0.00, false, false, false}, {0.10, true, false, true},   // an overlap hides at once
        {0.20, false, false, true},  {0.50, false, false, true},  // clear, still hidden before 0.35 s
        {0.54, true, false, true},                                // back within the quiet period
        {0.60, false, false, true},  {0.90, false, false, true},  // the quiet period starts afresh
        {0.95, false, false, false},                              // 0.35 s after 0.60
        {1.00, true, true, false},                                // forced visible wins
        {1.10, true, false, true},   {1.20, true, true, false},   // and shows a hidden dock at once
    };
    DockWindowOverlapDecision decision;
    for (const auto& step : steps)
        EXPECT_EQ(decision.update(step.overlapping, step.forced, step.now), step.suppressed)
            << "at " << step.now;
    // The end of the reveal is exclusive: an overlap is ignored at 2.9 but hides the dock at
    // exactly 3.0.
    decision.revealUntil = 3.0;
    EXPECT_FALSE(decision.update(true, false, 2.9));
    EXPECT_TRUE(decision.update(true, false, 3.0));
}

TEST(DockWindowOverlapFade, SmoothstepsOutIn018AndIn022) {
    // The first argument is the target opacity, so 0.0 asks for the fade-out time and 1.0 for the
    // fade-in time. The second is reduced motion, which makes the duration zero.
    EXPECT_EQ(overlapFadeDuration(0.0, false), 0.18);
    EXPECT_EQ(overlapFadeDuration(1.0, false), 0.22);
    EXPECT_EQ(overlapFadeDuration(0.0, true), 0.0);
    struct Case {
        double start, target, elapsed, duration, value;
    };
    // Smoothstep is 3t² - 2t³. At a quarter of the duration (0.045 of 0.18, or 0.055 of 0.22) it
    // gives 0.1875 - 0.03125 = 0.15625. Time past the end stays at the target, and a zero duration
    // gives the target without dividing by it.
    const Case cases[] = {
        {1, 0, 0, 0.18, 1},           {1, 0, 0.09, 0.18, 0.5}, {1, 0, 0.045, 0.18, 1 - 0.15625},
        {0, 1, 0.055, 0.22, 0.15625}, {0, 1, 0.22, 0.22, 1},   {0.4, 1, 1.0, 0.22, 1},
        {1, 0, 0.01, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(overlapFadeValue(c.start, c.target, c.elapsed, c.duration), c.value, 1e-9)
            << c.start << " -> " << c.target << " at " << c.elapsed;
}

TEST(DockWindowOverlapMonitorScan, CountsNormalWindowsOfOtherRunningApplications) {
    const Rect frame = listed(Rect(100, 100, 400, 300));
    // Windows 1, 8 and 14 are expected to count. Most other rows change one thing about window 1:
    // the owner, the type, a side of only 1, or a value that is missing or not a number. Windows 7
    // and 8 fix a threshold: 0.01 is left out and 0.02 is kept, while an absent value, as in
    // window 1, passes.
    const std::vector<ListedWindow> windows = {
        {1, 501, 0, WindowType::normal, std::nullopt, frame},
        {2, kOverlapOwnPid, 0, WindowType::normal, std::nullopt, frame},
        {3, 502, 0, WindowType::normal, std::nullopt, frame},  // not eligible
        {4, std::nullopt, 0, WindowType::normal, std::nullopt, frame},
        {5, 501, 3, WindowType::utility, std::nullopt, frame},
        {6, 501, 20, WindowType::dock, std::nullopt, frame},
        {7, 501, 0, WindowType::normal, 0.01, frame},
        {8, 501, 0, WindowType::normal, 0.02, frame},
        {9, 501, 0, WindowType::normal, std::nullopt, Rect(0, 0, 1, 300)},
        {10, 501, 0, WindowType::normal, std::nullopt, Rect(0, 0, 300, 1)},
        {11, 501, 0, WindowType::normal, std::nullopt, Rect(NAN, 0, 300, 300)},
        {12, 501, 0, WindowType::normal, std::nan(""), frame},
        {13, 501, 0, WindowType::normal, std::nullopt, std::nullopt},
        {14, kOverlapOwnPid + 1, 0, WindowType::dialog, std::nullopt, Rect(10, 20, 30, 40)},
    };
    // The own pid is put among the eligible ones on purpose: window 2 must be left out even so.
    // Window 14 comes back at y = 900 - (20 + 40) = 840.
    const auto counted = DockWindowOverlapMonitor::countedWindows(
        windows, kOverlapOwnPid, {501, kOverlapOwnPid, kOverlapOwnPid + 1}, kPrimaryMaxY);
    // y = primaryMaxY - maxY of the top-left based bounds.
    EXPECT_EQ(counted,
              (std::vector<Rect>{Rect(100, 100, 400, 300), Rect(100, 100, 400, 300), Rect(10, 840, 30, 40)}));
    // A window list that could not be had counts as no windows, so it gives an empty result and
    // not an error.
    EXPECT_TRUE(
        DockWindowOverlapMonitor::countedWindows(std::nullopt, kOverlapOwnPid, {501}, kPrimaryMaxY).empty());
    EXPECT_TRUE(DockWindowOverlapMonitor::countedWindows(windows, kOverlapOwnPid, {}, kPrimaryMaxY).empty());
}

platform::RunningApplication application(int pid) {
    platform::RunningApplication result;
    result.pid = pid;
    result.name = "App " + std::to_string(pid);
    return result;
}

// A dock at the bottom of the main screen, its overlap controller, and a monitor whose scans the
// test runs by hand.
class DockWindowOverlap : public ::testing::Test {
  protected:
    DockWindowOverlap() {
        // Started before the monitor exists, so the first test also shows that applications
        // already running are picked up.
        applications.startRunning(application(501));
        // The scan runner only queues, which lets a test change things between request and scan.
        // The last callback runs its work at once, so a result has reached the controller when the
        // scan returns.
        monitor = std::make_unique<DockWindowOverlapMonitor>(DockWindowOverlapMonitor::Collaborators{
            list, world.scheduler.manual, &applications, &workspaces, &world.screens, kOverlapOwnPid,
            [this](std::function<void()> scan) { scans.push_back(std::move(scan)); },
            [](std::function<void()> work) { work(); }});
        dock = &world.addDock({}, {}, Rect(400, 0, 600, 80));
        // The factory has to be in place and the setting switched on before
        // configureOverlapController() is called below, since that call creates the controller.
        world.context.environment.makeOverlapController = [this](CustomWindow& window) {
            return std::make_unique<DockWindowOverlapController>(
                window,
                DockWindowOverlapController::Collaborators{*monitor, world.scheduler.manual, &tooltips,
                                                           [this] { return reduceMotion; }, panelShowing});
        };
        dock->state->setHideOnWindowHover(true);
        dock->window->configureOverlapController();
    }
    ~DockWindowOverlap() override {
        // The controller holds a reference to the monitor, so the window is closed first. Member
        // destruction alone would take the monitor while world, declared earlier, still stands.
        dock->window->close();
        monitor.reset();
    }
    DockWindowOverlapController& controller() {
        // Call this only while a controller is configured: with the setting off,
        // overlapController() is null and there is nothing to dereference.
        return *dynamic_cast<DockWindowOverlapController*>(dock->window->overlapController());
    }
    // Runs the scans waiting, with the windows (global, y up) now on screen.
    void scan(std::vector<Rect> frames) {
        // Replaces the whole list, with each window owned by the running application 501. If no
        // scan is waiting, only the list changes and the controller hears nothing.
        list.windows.clear();
        platform::WindowHandle handle = 1;
        for (const auto& frame : frames)
            list.windows.push_back({handle++, 501, 0, WindowType::normal, std::nullopt, listed(frame)});
        while (!scans.empty()) {
            // Taken out of the queue before it runs, because a scan may queue another; the loop
            // then runs that one too.
            auto next = std::move(scans.front());
            scans.pop_front();
            next();
        }
    }
    void advance(double seconds) { world.scheduler.manual.advance(seconds); }

    DockWorld world;
    TooltipManager tooltips{{world.scheduler.manual, {}}};
    platform::SimApplications applications;
    platform::SimWorkspaceEvents workspaces;
    platform::SimWindowList list;
    std::deque<std::function<void()>> scans;
    std::unique_ptr<DockWindowOverlapMonitor> monitor;
    bool reduceMotion = false;
    bool panelOpen = false;
    std::function<bool(const CustomWindow&)> panelShowing = [this](const CustomWindow&) { return panelOpen; };
    testing::TestDock* dock = nullptr;
};

// The dock spans y 0 to 80. This window starts at 40 and so shares a strip 40 high with it; the
// next one starts at 80 and shares only the edge.
const Rect kCovering(500, 40, 300, 300);
const Rect kTouching(500, 80, 300, 300);

TEST_F(DockWindowOverlap, ACoveringWindowFadesTheDockOutAndItComesBackWhenClear) {
    ASSERT_EQ(scans.size(), 1u) << "registering asks for a scan";
    EXPECT_EQ(monitor->eligiblePIDs(), std::set<int>{501});
    scan({kTouching});
    EXPECT_FALSE(controller().isSuppressed()) << "a window that only touches an edge does not count";
    TooltipRequest label;
    label.text = "Documents";
    label.iconFrame = Rect(500, 10, 48, 48);
    label.delay = 0;
    tooltips.showTooltip(label, *dock->window);

    // Gives the label time to appear and the monitor time to queue its next scan; without the
    // wait, the scan below would find an empty queue.
    advance(0.2);
    const auto* panel = dynamic_cast<TooltipPanel*>(tooltips.panel());
    ASSERT_TRUE(panel && panel->isVisible());
    scan({kCovering});
    EXPECT_TRUE(controller().isSuppressed());
    EXPECT_TRUE(dock->window->isOverlapSuppressed());
    // Asked for again while the dock is already on its way out, to check that such a request
    // leaves no label behind.
    tooltips.showTooltip(label, *dock->window);
    // 0.18 s out along the smoothstep.
    advance(0.09);
    EXPECT_NEAR(controller().opacity(), 0.5, 0.1);
    // Makes 0.19 s in total, just past the 0.18 s fade, so the opacity can be compared exactly.
    advance(0.1);
    EXPECT_EQ(controller().opacity(), 0.0);
    EXPECT_FALSE(panel->isVisible()) << "fading out hides the dock's tooltip, and it asks for none";
    EXPECT_EQ(dock->window->effectiveAlpha(), 0.0);
    EXPECT_TRUE(dock->window->ignoresMouseEvents());

    // Completes 0.2 s since the last scan, so that another one is waiting to report the cleared
    // screen.
    advance(0.01);
    scan({});
    EXPECT_TRUE(controller().isSuppressed());
    // Stops 0.01 s short of the 0.35 s quiet period; the next 0.02 s crosses it. No scan is run in
    // between, so only a timer can bring the dock back.
    advance(0.34);
    EXPECT_TRUE(controller().isSuppressed());
    advance(0.02);
    EXPECT_FALSE(controller().isSuppressed()) << "the quiet period's timer re-evaluated";
    advance(0.23);
    EXPECT_EQ(controller().opacity(), 1.0);
    EXPECT_EQ(dock->window->effectiveAlpha(), 1.0);
    EXPECT_FALSE(dock->window->ignoresMouseEvents());
}

TEST_F(DockWindowOverlap, WorkingWithTheDockShowsItAtOnce) {
    const std::vector<std::pair<const char*, std::function<void(bool)>>> cases = {
        {"dragging the dock", [&](bool on) { dock->state->setIsDraggingWindow(on); }},
        {"reordering", [&](bool on) { dock->state->setIsReordering(on); }},
        {"dragging the window", [&](bool on) { dock->window->isDragging = on; }},
        {"a stack or shelf panel", [&](bool on) { panelOpen = on; }},
    };
    // Makes the opacity jump to its target, so it can be checked without moving the clock.
    reduceMotion = true;
    scan({});
    for (const auto& [name, set] : cases) {
        // Hands the frames straight to the controller, bypassing the monitor. The overlap stays in
        // force for the whole round, so only the case's own condition can show the dock.
        controller().deliverWindows({kCovering});
        ASSERT_TRUE(controller().isSuppressed()) << name;
        set(true);
        // Called by hand because some cases only set a plain field, such as panelOpen, which
        // notifies nobody.
        controller().evaluate();
        EXPECT_FALSE(controller().isSuppressed()) << name;
        EXPECT_EQ(controller().opacity(), 1.0) << "reduced motion: at once; " << name;
        set(false);
    }
}

TEST_F(DockWindowOverlap, OnlyTheDocksOwnMenusShowIt) {
    reduceMotion = true;
    scan({});
    struct Case {
        const char* name;
        std::optional<Uuid> owner;
        bool submenu;
        bool shown;
    };
    const Case cases[] = {
        {"its own menu", dock->state->id(), false, true},
        {"a submenu of its own", dock->state->id(), true, true},
        {"another dock's menu", Uuid::generate(), false, false},
        {"the status icon's menu", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        QMenu menu;
        // Only the top menu is marked. The submenu case therefore checks that the owner is found
        // from a child that carries no mark itself.
        if (c.owner) markAsDockMenu(menu, *c.owner);
        QMenu* child = menu.addMenu("Size");
        child->addAction("Large");
        menu.addAction("Hide Dock");
        QMenu* open = c.submenu ? child : &menu;
        open->popup(QPoint(10, 10));
        // The popup must be the active one before the windows are delivered, since that delivery
        // makes the controller decide.
        ASSERT_TRUE(testing::spinUntil([&] { return QApplication::activePopupWidget() == open; })) << c.name;
        controller().deliverWindows({kCovering});
        EXPECT_EQ(!controller().isSuppressed(), c.shown) << c.name;
        open->close();
        menu.close();
        // Waits until no popup is left, or this menu could still influence the next case.
        ASSERT_TRUE(testing::spinUntil([] { return !QApplication::activePopupWidget(); })) << c.name;
    }
}

TEST_F(DockWindowOverlap, AHotKeyRevealHoldsAtLeastTwoSeconds) {
    // The hold is the larger of the dock's delay and 2 s: a delay of 0.5 holds for 2.0, one of 5.0
    // for 5.0. Each is probed 0.05 s before and after its end.
    for (const auto& [delay, hold] : std::vector<std::pair<double, double>>{{0.5, 2.0}, {5.0, 5.0}}) {
        dock->state->setHotkeyAutoHideDelay(delay);
        scan({kCovering});
        controller().revealForHotkey();
        EXPECT_FALSE(controller().isSuppressed());
        advance(hold - 0.05);
        controller().evaluate();
        EXPECT_FALSE(controller().isSuppressed()) << delay;
        advance(0.1);
        controller().evaluate();
        EXPECT_TRUE(controller().isSuppressed()) << delay;
    }
}

TEST_F(DockWindowOverlap, AChangeDuringAScanDropsItsResultAndScansAgain) {
    scan({});
    advance(0.2);
    ASSERT_EQ(scans.size(), 1u);
    // The scan about to go stale sees a covering window, so the dock would hide if its result were
    // used.
    list.windows = {{1, 501, 0, WindowType::normal, std::nullopt, listed(kCovering)}};
    // Taking the scan out without running it stands for one in progress when the workspace
    // changes.
    auto stale = std::move(scans.front());
    scans.pop_front();
    workspaces.switchWorkspace();
    EXPECT_TRUE(scans.empty()) << "one scan at a time";
    stale();
    EXPECT_FALSE(controller().isSuppressed()) << "the stale result is dropped";
    ASSERT_EQ(scans.size(), 1u) << "and a new scan follows";
    scan({kCovering});
    EXPECT_TRUE(controller().isSuppressed());
}

TEST_F(DockWindowOverlap, TheLastControllerGoneLeavesNoTimerOrObserver) {
    EXPECT_TRUE(monitor->isRunning());
    // Empties the queue of the scan asked for at registration, so that the later check for no
    // scans means something.
    scan({});
    dock->state->setHideOnWindowHover(false);
    dock->window->configureOverlapController();
    EXPECT_EQ(dock->window->overlapController(), nullptr);
    EXPECT_FALSE(monitor->isRunning());
    // Covers every timer on the shared manual scheduler, not just those of the monitor.
    EXPECT_EQ(world.scheduler.manual.pendingCount(), 0u);
    // Launched while the monitor is stopped: it must cause no scan now, yet be found once the
    // monitor starts again and takes stock of what is running.
    applications.startRunning(application(502));
    EXPECT_TRUE(scans.empty());
    EXPECT_TRUE(monitor->eligiblePIDs().empty());

    dock->state->setHideOnWindowHover(true);
    dock->window->configureOverlapController();
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_EQ(monitor->eligiblePIDs(), (std::set<int>{501, 502}));
}

}  // namespace
}  // namespace wharfside
