// The window service against openbox: two terminals, one minimised, as the window lists read them;
// desktops and activation requests.
#include <QProcess>
#include <QRegularExpression>
#include <deque>

#include "../desktop/DesktopTestSupport.h"
#include "dock/items/AppWindowToggleService.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11WindowActions.h"
#include "platform/linux/X11WindowReader.h"
#include "platform/sim/SimApplications.h"

namespace wharfside::testing {
namespace {

// A terminal of its own process, found by its title.
struct Terminal {
    QProcess process;
    // Zero until startTerminal has found the window.
    std::uint32_t window = 0;
    int pid() const { return static_cast<int>(process.processId()); }
};

class WindowServiceOnX : public XServerTest {
  protected:
    void TearDown() override {
        // Waiting after the kill makes sure the process has ended before its QProcess is destroyed
        // and the next test begins.
        for (auto& terminal : terminals_)
            if (terminal.process.state() != QProcess::NotRunning) {
                terminal.process.kill();
                terminal.process.waitForFinished();
            }
    }
    Terminal& startTerminal(const QString& title, const QString& geometry) {
        auto& terminal = terminals_.emplace_back();
        // The sleep takes the place of a shell, which might change the title the test looks for.
        // It also limits the life of the window: a test has to be done with its terminals within
        // 60 seconds.
        terminal.process.start("xterm", {"-T", title, "-geometry", geometry, "-e", "sleep", "60"});
        EXPECT_TRUE(terminal.process.waitForStarted());
        // A started process does not have its window yet, so this polls for up to ten seconds. An
        // unreadable list, no window yet and a title not yet set all mean another try.
        EXPECT_TRUE(spinUntil(
            [&] {
                const auto windows = reader.windows(terminal.pid());
                if (!windows || windows->size() != 1) return false;
                terminal.window = windows->front();
                return reader.title(terminal.window) == title.toStdString();
            },
            10000));
        // The list of applications is simulated while the windows are real; the pid is what ties
        // the two together.
        platform::RunningApplication application;
        application.pid = terminal.pid();
        application.name = title.toStdString();
        application.desktopId = "xterm.desktop";
        applications.startRunning(application);
        return terminal;
    }
    // Gives an empty record when no registered application has the terminal's pid.
    platform::RunningApplication applicationOf(const Terminal& terminal) const {
        for (const auto& application : applications.runningApplications())
            if (application.pid == terminal.pid()) return application;
        return {};
    }
    // The frame with its decorations from xwininfo and the window manager's frame extents.
    static Rect frameByTools(std::uint32_t window) {
        // Takes the numbers from command line tools and not from the reader, so the reader is
        // compared with an independent source. For a client area of 364 x 264 at (101, 100) and
        // extents 1, 1, 20, 5 the frame is 366 x 289 at (100, 80).
        const QString info = QString::fromStdString(runTool("xwininfo", {"-id", QString::number(window)}));
        // The sign is optional in the pattern because a window can begin left of or above the
        // screen. A label that is not found gives 0.
        const auto number = [&](const char* label) {
            const auto match = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info);
            return match.captured(1).toDouble();
        };
        const QString extents =
            QString::fromStdString(runTool("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"}));
        const auto values = QRegularExpression(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))").match(extents);
        // The property lists left, right, top, bottom, in that order and not clockwise.
        const double left = values.captured(1).toDouble(), right = values.captured(2).toDouble();
        const double top = values.captured(3).toDouble(), bottom = values.captured(4).toDouble();
        return Rect(number("Absolute upper-left X") - left, number("Absolute upper-left Y") - top,
                    number("Width") + left + right, number("Height") + top + bottom);
    }
    // The service keeps pointers to members of the fixture, so a test holds it in a local
    // variable, which goes before they do. Collaborators not set here keep their defaults.
    std::unique_ptr<AppWindowToggleService> makeService() {
        AppWindowToggleService::Collaborators collaborators(applications);
        collaborators.windows = &reader;
        collaborators.windowActions = &actions;
        collaborators.screens = &screens;
        return std::make_unique<AppWindowToggleService>(std::move(collaborators));
    }

    platform::X11WindowReader reader;
    platform::X11WindowActions actions;
    platform::QtScreens screens;
    platform::SimApplications applications;

  private:
    std::deque<Terminal> terminals_;
};

TEST_F(WindowServiceOnX, TwoTerminalsOneMinimisedAreListedAndDescribedAsTheToolsSeeThem) {
    auto& shown = startTerminal("ShownTerm", "60x20+100+80");
    auto& minimised = startTerminal("MinimisedTerm", "50x15+600+300");
    runTool("xdotool", {"windowminimize", QString::number(minimised.window)});
    // Minimising is a request to the window manager and takes effect some time after the tool has
    // returned.
    ASSERT_TRUE(spinUntil([&] {
        const auto state = reader.state(minimised.window);
        return state && state->minimized;
    }));
    // The window manager's iconify animation moves the frame in steps: it rests once two reads
    // 0.3 s apart agree, and then the tools see it there too.
    std::optional<Rect> last;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto now = reader.topLeftFrame(minimised.window);
            // An unreadable frame must not count as resting, even if the read before it failed
            // too. On the first pass there is nothing to compare with, so the wait succeeds on the
            // second pass at the earliest, 300 ms later.
            const bool rests = now && now == last;
            last = now;
            if (!rests) spinFor(300);
            return rests && now == frameByTools(minimised.window);
        },
        10000));
    auto service = makeService();

    // Off the main thread's stale-while-refreshing rule: the first read is the window list's own.
    const auto records = service->allWindowsSnapshot();
    const auto find = [&](std::uint32_t window) {
        return std::find_if(records.begin(), records.end(),
                            [window](const auto& r) { return r.number == window; });
    };
    // Asserted, not just expected, because the lines below dereference these iterators.
    ASSERT_NE(find(shown.window), records.end());
    ASSERT_NE(find(minimised.window), records.end());
    // Front to back: the minimised terminal came up last but is not in front of the shown one.
    EXPECT_EQ(find(shown.window)->name, "ShownTerm");
    EXPECT_EQ(find(shown.window)->ownerPid, shown.pid());
    EXPECT_EQ(find(shown.window)->layer, 0);
    EXPECT_TRUE(find(shown.window)->isOnscreen);
    EXPECT_EQ(find(shown.window)->alpha, 1.0);
    EXPECT_EQ(find(shown.window)->topLeftFrame, frameByTools(shown.window));
    EXPECT_EQ(find(minimised.window)->name, "MinimisedTerm");
    EXPECT_FALSE(find(minimised.window)->isOnscreen);
    EXPECT_EQ(find(minimised.window)->topLeftFrame, frameByTools(minimised.window));
    // The snapshot is asked with an int, whereas X window ids are unsigned, hence the casts here
    // and in the activation results.
    EXPECT_EQ(service->onScreenWindowNumberSnapshot().count(static_cast<int>(minimised.window)), 0u);
    EXPECT_EQ(service->onScreenWindowNumberSnapshot().count(static_cast<int>(shown.window)), 1u);

    // Each terminal is an application of its own here, so each refresh must give exactly one
    // descriptor and none of the other terminal's.
    const auto shownDescriptors = service->refreshPreviewDescriptors(applicationOf(shown));
    ASSERT_EQ(shownDescriptors.size(), 1u);
    EXPECT_EQ(shownDescriptors[0].windowID, shown.window);
    EXPECT_EQ(shownDescriptors[0].title, "ShownTerm");
    EXPECT_EQ(shownDescriptors[0].frame, frameByTools(shown.window));
    EXPECT_TRUE(shownDescriptors[0].isOnScreen);
    EXPECT_FALSE(shownDescriptors[0].state.isMinimized);
    EXPECT_TRUE(shownDescriptors[0].state.canClose);
    EXPECT_TRUE(shownDescriptors[0].state.canMinimize);
    EXPECT_TRUE(shownDescriptors[0].state.canMaximize);

    const auto minimisedDescriptors = service->refreshPreviewDescriptors(applicationOf(minimised));
    ASSERT_EQ(minimisedDescriptors.size(), 1u);
    EXPECT_EQ(minimisedDescriptors[0].windowID, minimised.window);
    EXPECT_EQ(minimisedDescriptors[0].title, "MinimisedTerm");
    EXPECT_EQ(minimisedDescriptors[0].frame, frameByTools(minimised.window));
    EXPECT_FALSE(minimisedDescriptors[0].isOnScreen);
    EXPECT_TRUE(minimisedDescriptors[0].state.isMinimized);
    // Its only window is the focused one of its process.
    EXPECT_TRUE(minimisedDescriptors[0].state.isFocused);
    // The refresh also fills the cache: a cached read must return the very descriptors it has just
    // handed out.
    EXPECT_EQ(service->cachedPreviewWindows(applicationOf(minimised)), minimisedDescriptors);
}

TEST_F(WindowServiceOnX, DesktopsAreSpacesAndAnActivationRequestBringsAWindowFromAnother) {
    runTool("wmctrl", {"-n", "2"});
    // The tool prints one line for each desktop. The second must exist before a window can be sent
    // there.
    ASSERT_TRUE(
        spinUntil([&] { return QString::fromStdString(runTool("wmctrl", {"-d"})).count('\n') == 2; }));
    // New terminals are expected on the desktop that is current when they start, so the test has
    // to begin on the first one.
    ASSERT_EQ(reader.currentDesktop(), 0);
    auto& away = startTerminal("AwayTerm", "40x10+50+50");
    auto& here = startTerminal("HereTerm", "40x10+400+50");
    // The tool counts desktops from 0, so this is the second one. The -i makes it read the
    // argument as a window id and not as a title.
    runTool("wmctrl", {"-i", "-r", QString::number(away.window), "-t", "1"});
    ASSERT_TRUE(spinUntil([&] { return reader.desktops(away.window) == std::set<int>{1}; }));
    auto service = makeService();
    // Space ids are desktop numbers plus one: desktop 1 is space 2 and desktop 0 is space 1.
    EXPECT_EQ(service->spaceIDs(away.window), std::set<int>{2});
    EXPECT_EQ(service->spaceIDs(here.window), std::set<int>{1});
    EXPECT_EQ(service->currentSpaceID(), 1);
    // The process still has its window, but a window on another desktop is not on screen.
    EXPECT_EQ(service->onScreenWindowIDs(away.pid()), std::set<std::uint32_t>{});

    // Asked for through the window manager, the window comes forward on its own desktop.
    EXPECT_TRUE(service->activateFrontProcess(static_cast<int>(away.window), applicationOf(away)));
    // The active window is read as the output of a tool, so the expected text ends in a newline as
    // well.
    ASSERT_TRUE(spinUntil(
        [&] { return activeWindow() == std::to_string(away.window) + "\n"; }));
    EXPECT_EQ(service->currentSpaceID(), 2);

    EXPECT_TRUE(service->switchToSpaceID(1));
    // The switch is a request too; reading the current space without this wait could still give
    // the old one.
    service->waitForCurrentSpace({1}, 2.0);
    EXPECT_EQ(service->currentSpaceID(), 1);
    // Comes after the return to the first desktop, so the desktop taken away is not the current
    // one.
    runTool("wmctrl", {"-n", "1"});
}

// ---- Clicks on a terminal's item ----

DockItemActivationRequest clickRequest(DockItemActivationBehavior behavior) {
    DockItemActivationRequest request;
    request.behavior = behavior;
    // Stands in for the launch. Being called fails the test, so a click passes only if the service
    // found the window that is already there.
    request.launchOrReopen = [] {
        ADD_FAILURE() << "a running terminal with a window is never launched again";
        return false;
    };
    return request;
}

// Asks the X server through a tool and not through the reader, which the service itself uses. The
// window manager sets this state on a minimised window.
bool isMinimised(std::uint32_t window) {
    return contains(runTool("xprop", {"-id", QString::number(window), "_NET_WM_STATE"}),
                    "_NET_WM_STATE_HIDDEN");
}

TEST_F(WindowServiceOnX, AClickBringsATerminalInFrontAndToggleMinimizeHidesAndRestoresIt) {
    auto& first = startTerminal("FirstTerm", "60x20+100+80");
    auto& second = startTerminal("SecondTerm", "60x20+200+120");
    // Puts the second terminal in front and waits until it is active, so the click on the first
    // one has something to change.
    runTool("xdotool", {"windowactivate", "--sync", QString::number(second.window)});
    auto service = makeService();
    const auto active = [](const Terminal& terminal) { return std::to_string(terminal.window) + "\n"; };

    // Repeated before each click, so that the service decides on the windows as they are now and
    // not as they were before the last click.
    service->refreshWindowSnapshots();
    EXPECT_EQ(service->handleDockItemActivation(applicationOf(first),
                                                clickRequest(DockItemActivationBehavior::openOrFocus)),
              (DockItemActivationResult{DockItemActivationResult::Kind::focusedWindow,
                                        static_cast<int>(first.window)}));
    ASSERT_TRUE(spinUntil([&] { return activeWindow() == active(first); }));

    // Toggling: the front terminal is minimised, the next click brings it back in front.
    const auto toggle = clickRequest(DockItemActivationBehavior::toggleMinimize);
    service->refreshWindowSnapshots();
    EXPECT_EQ(service->handleDockItemActivation(applicationOf(first), toggle),
              (DockItemActivationResult{DockItemActivationResult::Kind::toggledWindow,
                                        static_cast<int>(first.window)}));
    ASSERT_TRUE(spinUntil([&] { return isMinimised(first.window); }));
    service->refreshWindowSnapshots();
    EXPECT_EQ(service->handleDockItemActivation(applicationOf(first), toggle),
              (DockItemActivationResult{DockItemActivationResult::Kind::toggledWindow,
                                        static_cast<int>(first.window)}));
    // Restored and active are checked together, since a window can be visible again before it has
    // the focus.
    ASSERT_TRUE(spinUntil([&] { return !isMinimised(first.window) && activeWindow() == active(first); }));

    // Zoom from a preview: both maximised states, then neither.
    const auto maximised = [&] {
        const auto state = runTool("xprop", {"-id", QString::number(first.window), "_NET_WM_STATE"});
        // The two axes are separate states. A window that fills the screen in one direction only
        // does not count as maximised.
        return contains(state, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               contains(state, "_NET_WM_STATE_MAXIMIZED_HORZ");
    };
    EXPECT_TRUE(service->toggleZoom(first.window, applicationOf(first)));
    ASSERT_TRUE(spinUntil(maximised));
    EXPECT_TRUE(service->toggleZoom(first.window, applicationOf(first)));
    ASSERT_TRUE(spinUntil([&] { return !maximised(); }));
}

TEST_F(WindowServiceOnX, AClickReachesATerminalOnAnotherDesktopBySwitchingThere) {
    runTool("wmctrl", {"-n", "2"});
    ASSERT_TRUE(
        spinUntil([&] { return QString::fromStdString(runTool("wmctrl", {"-d"})).count('\n') == 2; }));
    auto& away = startTerminal("FarTerm", "40x10+50+50");
    // Stays on the current desktop, so there is a window here while the one to be clicked is
    // elsewhere.
    startTerminal("NearTerm", "40x10+400+50");
    runTool("wmctrl", {"-i", "-r", QString::number(away.window), "-t", "1"});
    ASSERT_TRUE(spinUntil([&] { return reader.desktops(away.window) == std::set<int>{1}; }));
    // Moving the window must not have taken the view along, or the click would have no desktop to
    // switch to.
    ASSERT_EQ(reader.currentDesktop(), 0);
    auto service = makeService();

    service->refreshWindowSnapshots();
    EXPECT_EQ(service->handleDockItemActivation(applicationOf(away),
                                                clickRequest(DockItemActivationBehavior::openOrFocus)),
              (DockItemActivationResult{DockItemActivationResult::Kind::focusedWindow,
                                        static_cast<int>(away.window)}));
    // The change of desktop and the change of focus need not arrive together, so the wait is for a
    // moment when both hold.
    ASSERT_TRUE(spinUntil([&] {
        return reader.currentDesktop() == 1 && activeWindow() == std::to_string(away.window) + "\n";
    }));
    runTool("wmctrl", {"-s", "0"});
    // The desktop count is reduced only once the first desktop is current again.
    ASSERT_TRUE(spinUntil([&] { return reader.currentDesktop() == 0; }));
    runTool("wmctrl", {"-n", "1"});
}

}  // namespace
}  // namespace wharfside::testing
