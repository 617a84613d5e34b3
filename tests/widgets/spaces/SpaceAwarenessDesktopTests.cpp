/*
 * Runs the space awareness data source against a live X server and window manager, with command
 * line tools acting as the outside program that changes desktops and windows. Both tests reuse or
 * start the shared session, set up two desktops with the first one current, build the source from
 * the platform's collaborators, and then spin until the expected state shows. One test reads the
 * source's trace lines, the other its items. Because the session is shared, each test ends by
 * switching back to desktop 0.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <functional>

#include "../../desktop/XSession.h"
#include "../../support/Spin.h"
#include "model/DisplayScreenResolving.h"
#include "platform/Clock.h"
#include "platform/linux/LinuxPlatform.h"
#include "widgets/spaces/SpaceAwarenessDesktop.h"

namespace wharfside {
namespace {

using testing::XSession;

// Blocks for up to ten seconds. A program that cannot start makes waitForFinished return false, so
// it counts as a failure just like a timeout, a crash or a nonzero exit code.
bool runTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The data source on this desktop's own services: a private X server whose window manager keeps
// two desktops, switched by another program as a pager would.
TEST(SpaceAwarenessOnTheDesktop, ADesktopSwitchRefreshesFastAndConfirms) {
    auto& session = XSession::shared();
    // Both macros return from the test body, so everything below can rely on a running server. A
    // required session turns its absence into a failure instead of a skip.
    if (!session.isRunning() && !session.start()) {
        if (XSession::isRequired()) FAIL() << "no X server";
        GTEST_SKIP() << "no X server";
    }
    if (QStandardPaths::findExecutable("wmctrl").isEmpty()) GTEST_SKIP() << "wmctrl is not installed";
    platform::Platform desktop = platform::makeLinuxPlatform();
    ASSERT_TRUE(runTool("wmctrl", {"-n", "2"}));
    ASSERT_TRUE(runTool("wmctrl", {"-s", "0"}));
    // wmctrl only sends a request to the window manager and exits, so its success does not mean
    // the switch has happened. Starting from a confirmed 0 makes the later switch to 1 a real
    // change.
    ASSERT_TRUE(testing::spinUntil([&] { return desktop.windowReader->currentDesktop() == 0; }, 5000));

    const DisplayScreenResolving screens(*desktop.screens, platform::Clock::system());
    auto collaborators = spaceAwarenessDesktopCollaborators(desktop, screens, {}, [] { return false; });
    // Declared before the source because the trace callback holds it by reference: locals are
    // destroyed in reverse order, so the lines outlive the source that writes them.
    std::vector<std::string> lines;
    collaborators.trace = [&](const std::string& line) { lines.push_back(line); };
    SpaceAwarenessDataSource source(std::move(collaborators));
    const auto seen = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    // Finds the first line with this event and trigger, or end. The blank after the trigger stops
    // a name from matching a longer one that begins with it. The iterator holds only until the
    // next line is pushed or the list is cleared.
    const auto line = [&](const std::string& event, const std::string& trigger) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& text) {
            return text.starts_with("[spaceAwareness." + event + "]") &&
                   text.find(" trigger=" + trigger + " ") != std::string::npos;
        });
    };
    const auto completed = [&](const std::string& trigger) { return line("refreshComplete", trigger); };

    source.widgetDidAppear();
    ASSERT_TRUE(testing::spinUntil([&] { return completed("initial") != lines.end(); }, 10000));
    // The window manager keeps the client list: trusted.
    EXPECT_TRUE(seen("trigger=initial hasAccessibility=true useLegacyEnumeration=false"));
    const std::string key = source.contextKey(desktop.screens->screens().at(0));
    EXPECT_NE(completed("initial")->find("contextCount=1 appCount=0 contextKeys=[\"" + key + "\"]"),
              std::string::npos)
        << *completed("initial");

    // Drops the lines of the initial refresh, so that front() below is the first thing traced
    // after the switch.
    lines.clear();
    ASSERT_TRUE(runTool("wmctrl", {"-s", "1"}));
    ASSERT_TRUE(testing::spinUntil(
        [&] {
            return completed("space_change_fast") != lines.end() &&
                   completed("space_change_confirmation") != lines.end();
        },
        10000));
    EXPECT_EQ(desktop.windowReader->currentDesktop(), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "[spaceAwareness.spaceDidChange] screensHaveSeparateSpaces=false");
    // Vector iterators compare by position, so this checks that the fast refresh started before
    // the confirming one.
    EXPECT_LT(line("refreshStart", "space_change_fast"), line("refreshStart", "space_change_confirmation"));
    // One switch is announced once, even though two refreshes follow from it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "[spaceAwareness.spaceDidChange] screensHaveSeparateSpaces=false"),
              1);

    // The last widget gone, nothing is left to run.
    source.widgetDidDisappear();
    EXPECT_FALSE(source.isPolling());
    EXPECT_FALSE(source.isCheckingPermission());
    runTool("wmctrl", {"-s", "0"});
}

// The snapshot on the window manager's lists: a terminal on the other desktop shows once that
// desktop does, and a minimized one shows minimized.
TEST(SpaceAwarenessOnTheDesktop, ListsTheApplicationsOfTheCurrentDesktop) {
    auto& session = XSession::shared();
    if (!session.isRunning() && !session.start()) {
        if (XSession::isRequired()) FAIL() << "no X server";
        GTEST_SKIP() << "no X server";
    }
    if (QStandardPaths::findExecutable("wmctrl").isEmpty() ||
        QStandardPaths::findExecutable("xterm").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "wmctrl, xdotool or xterm is not installed";
    platform::Platform desktop = platform::makeLinuxPlatform();
    ASSERT_TRUE(runTool("wmctrl", {"-n", "2"}));
    ASSERT_TRUE(runTool("wmctrl", {"-s", "0"}));
    ASSERT_TRUE(testing::spinUntil([&] { return desktop.windowReader->currentDesktop() == 0; }, 5000));
    const DisplayScreenResolving screens(*desktop.screens, platform::Clock::system());
    auto collaborators = spaceAwarenessDesktopCollaborators(desktop, screens, {}, [] { return false; });
    collaborators.trace = [](const std::string&) {};
    SpaceAwarenessDataSource source(std::move(collaborators));

    QProcess terminal;
    terminal.start("xterm", {"-T", "space-awareness-terminal"});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    const auto terminalPid = static_cast<std::int32_t>(terminal.processId());
    const auto windowOfTerminal = [&]() -> std::optional<platform::WindowHandle> {
        const auto windows = desktop.windowReader->windows(terminalPid);
        if (!windows || windows->empty()) return std::nullopt;
        return windows->front();
    };
    // A started process has no window yet. Later code dereferences windowOfTerminal() without
    // checking, which relies on this wait having succeeded.
    ASSERT_TRUE(testing::spinUntil([&] { return windowOfTerminal().has_value(); }, 10000));
    const auto runsAsApplication = [&] {
        const auto apps = source.runningApplications();
        return std::any_of(apps.begin(), apps.end(), [&](const auto& app) {
            return app.isRegular &&
                   std::find(app.processes.begin(), app.processes.end(), terminalPid) != app.processes.end();
        });
    };
    // The skip returns from the test, so the terminal has to be ended before it.
    if (!testing::spinUntil(runsAsApplication, 5000)) {
        terminal.kill();
        terminal.waitForFinished(5000);
        GTEST_SKIP() << "xterm has no installed desktop entry here";
    }
    const auto shown = [&]() -> std::optional<SpaceAwarenessItem> {
        for (const auto& item : source.items())
            if (item.processIdentifier == terminalPid || item.preferredWindowNumber == *windowOfTerminal())
                return item;
        return std::nullopt;
    };
    // Asks for a manual refresh on each spin unless one is still loading, so the outcome does not
    // depend on when a poll or an event arrives.
    const auto refreshUntil = [&](const std::function<bool()>& done) {
        return testing::spinUntil(
            [&] {
                if (!source.isLoading()) source.requestRefresh(SpaceAwarenessRefreshTrigger::manual);
                return done();
            },
            10000);
    };
    source.widgetDidAppear();
    EXPECT_TRUE(refreshUntil([&] { return shown() && !shown()->isMinimized; }));
    // The expectation above does not stop the test when it fails, so an absent item is compared as
    // nullopt rather than dereferenced.
    EXPECT_EQ(shown() ? shown()->preferredWindowNumber : std::nullopt,
              std::optional<std::int64_t>(*windowOfTerminal()));

    const QString window = QString::number(*windowOfTerminal());
    // Desktops count from 0, so this sends the window to the second one while the first stays
    // current, and the item has to vanish.
    ASSERT_TRUE(runTool("wmctrl", {"-i", "-r", window, "-t", "1"}));
    EXPECT_TRUE(refreshUntil([&] { return !shown().has_value(); }));
    ASSERT_TRUE(runTool("wmctrl", {"-s", "1"}));
    EXPECT_TRUE(refreshUntil([&] { return shown() && !shown()->isMinimized; }));
    // Minimizing must not remove the item: it stays listed and only its flag changes.
    ASSERT_TRUE(runTool("xdotool", {"windowminimize", window}));
    EXPECT_TRUE(refreshUntil([&] { return shown() && shown()->isMinimized; }));

    source.widgetDidDisappear();
    terminal.kill();
    terminal.waitForFinished(5000);
    runTool("wmctrl", {"-s", "0"});
}

}  // namespace
}  // namespace wharfside
