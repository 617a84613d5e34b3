// The real program on Xvfb hiding its docks: a bottom autohide dock by the pointer and its edge, docks
// fixed to every edge of two screens shown from their outermost pixels, a dock's hot key and its
// autohide delay, an autohide dock on all screens hiding on each, and a dock that steps aside for
// another application's window under the pointer.
#include <QElapsedTimer>
#include <QProcess>
#include <optional>
#include <regex>
#include <string>

#include "ProgramOnX.h"
#include "WindowsOnX.h"
#include "model/DockDataV5.h"

namespace wharfside::testing {
namespace {

// Delta: fixed to the bottom edge, hiding 1 s after the pointer left it and revealed from the edge
// after 0.3 s, with the three items.
DockDataV5 bottomAutohideDock() {
    DockDataV5 data;
    data.docks = {floatingDock("Delta", 0, 0)};
    auto& dock = data.docks[0];
    dock.behavior.mode = {"fixed"};
    dock.position.pinnedEdge = dock_data_v5::DockPosition::Edge::bottom;
    dock.behavior.autohide = {true, 1, 0.3};
    dock.elements = threeItems();
    return data;
}

TEST_F(ProgramOnX, ABottomAutohideDockHidesWhenThePointerLeftAndShowsFromTheEdge) {
    store(encodeDockDataV5(bottomAutohideDock()));
    runTool("xdotool", {"mousemove", "960", "300"});
    Program program(home());
    program.start();
    // With the pointer away from it, the dock starts hidden.
    spinFor(4000);
    ASSERT_EQ(visibleWindows("Delta").size(), 0u) << program.output();

    // Into the bottom 24 pixels below the middle of the screen, where the dock sits: it shows after
    // the reveal delay.
    runTool("xdotool", {"mousemove", "960", "1070"});
    OwnWindow dock;
    ASSERT_TRUE(windowShown("Delta", dock, 5000)) << program.output();
    EXPECT_LE(dock.x, 960);
    EXPECT_GE(dock.x + dock.width, 960);
    EXPECT_EQ(dock.y + dock.height, 1080);

    // Away: hidden after its delay.
    runTool("xdotool", {"mousemove", "960", "300"});
    spinFor(300);
    EXPECT_EQ(visibleWindows("Delta").size(), 1u);
    ASSERT_TRUE(waitForWindows("Delta", 0, 5000)) << program.output();

    // In the band beside the dock's span nothing happens; below it, it shows again.
    runTool("xdotool", {"mousemove", QString::number(dock.x + dock.width + 40), "1070"});
    spinFor(800);
    EXPECT_EQ(visibleWindows("Delta").size(), 0u);
    runTool("xdotool", {"mousemove", QString::number(dock.x + 20), "1075"});
    EXPECT_TRUE(waitForWindows("Delta", 1, 5000)) << program.output();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Two monitors of different sizes side by side, top-aligned: WHARF-1 1200 x 1080 at the left, WHARF-2
// 720 x 800 beside it, while the value lives.
struct TwoMonitors {
    TwoMonitors() {
        runTool("xrandr", {"--setmonitor", "WHARF-1", "1200/318x1080/286+0+0", "screen"});
        runTool("xrandr", {"--setmonitor", "WHARF-2", "720/190x800/211+1200+0", "none"});
    }
    // The server's own monitor of its one output comes back for the next test.
    ~TwoMonitors() {
        for (const char* name : {"WHARF-1", "WHARF-2"}) {
            QProcess xrandr;
            xrandr.start("xrandr", {"--delmonitor", name});
            xrandr.waitForFinished();
        }
    }
};

// Two monitors of different sizes side by side, top-aligned, and the outermost pixel of each of their
// edges: a hidden dock fixed to that edge shows when the pointer is pushed there, on the inner edges
// between the two as well as at the far rows and columns.
TEST_F(ProgramOnX, AHiddenFixedDockShowsFromTheOutermostPixelOfEveryEdgeOfEveryScreen) {
    const TwoMonitors monitors;
    using Edge = dock_data_v5::DockPosition::Edge;
    const struct {
        const char* name;
        const char* monitor;
        Edge edge;
        int x, y;  // the pixel, top-down
    } cases[] = {
        {"Wide top", "WHARF-1", Edge::top, 600, 0},
        {"Wide bottom", "WHARF-1", Edge::bottom, 600, 1079},
        {"Wide left", "WHARF-1", Edge::left, 0, 540},
        {"Wide right", "WHARF-1", Edge::right, 1199, 540},
        {"Small top", "WHARF-2", Edge::top, 1560, 0},
        {"Small bottom", "WHARF-2", Edge::bottom, 1560, 799},
        {"Small left", "WHARF-2", Edge::left, 1200, 400},
        {"Small right", "WHARF-2", Edge::right, 1919, 400},
    };
    DockDataV5 data;
    for (const auto& c : cases) {
        auto dock = floatingDock(c.name, 0, 0);
        dock.behavior.mode = {"fixed"};
        dock.position.pinnedEdge = c.edge;
        dock.position.preferredScreenId = c.monitor;
        if (c.edge == Edge::left || c.edge == Edge::right)
            dock.appearance.orientation = DockDataV5::DockAppearance::Orientation::vertical;
        dock.behavior.autohide = {true, 0.3, 0.16};
        dock.elements = threeItems();
        data.docks.push_back(dock);
    }
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    const auto away = [] { runTool("xdotool", {"mousemove", "600", "540"}); };
    away();
    Program program(home());
    program.start();
    // Past the start-up reveal, which leaves them hidden.
    ASSERT_TRUE(spinUntil(
        [&] { return contains(program.output(), "'Small right' hidden after post-deferred reveal"); }, 60000))
        << program.output();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        away();
        ASSERT_TRUE(waitForWindows(c.name, 0)) << program.output();
        runTool("xdotool", {"mousemove", QString::number(c.x), QString::number(c.y)});
        EXPECT_TRUE(waitForWindows(c.name, 1, 5000)) << "the pointer at " << c.x << ", " << c.y;
    }
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// An auto-hide dock on all screens of two monitors hides on both once the start is over, shows on the
// screen the pointer comes to, and hides there again when it leaves.
TEST_F(ProgramOnX, AnAutoHideDockOnAllScreensHidesOnEveryScreenAndShowsWhereThePointerComes) {
    const TwoMonitors monitors;
    DockDataV5 data;
    auto dock = floatingDock("Everywhere", 300, 600);
    dock.elements = threeItems();
    dock.position.showOnAllScreens = true;
    dock.behavior.autohide = {true, 0.5, 0.16};
    data.docks.push_back(dock);
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    const auto away = [] { runTool("xdotool", {"mousemove", "1100", "1000"}); };
    away();
    Program program(home());
    program.start();
    ASSERT_TRUE(spinUntil(
        [&] { return contains(program.output(), "'Everywhere' hidden after post-deferred reveal"); }, 60000))
        << program.output();
    EXPECT_TRUE(waitForWindows("Everywhere", 0, 5000)) << "the copy on the second monitor hides too";
    // The dock at a quarter across and a little over half up the first monitor, its copy at the same
    // fractions of the second.
    const struct {
        const char* where;
        int x, y;
    } places[] = {{"the copy", 1450, 327}, {"the dock", 330, 451}};
    for (int round = 0; round < 2; ++round)
        for (const auto& place : places) {
            SCOPED_TRACE(place.where);
            runTool("xdotool", {"mousemove", QString::number(place.x), QString::number(place.y)});
            EXPECT_TRUE(waitForWindows("Everywhere", 1, 5000));
            away();
            EXPECT_TRUE(waitForWindows("Everywhere", 0, 5000));
        }
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Whether the window manager has the window of this title mapped, as xwininfo reports it.
std::string mapState(const std::string& title) {
    const QString id = QString::fromStdString(runTool("xdotool", {"search", "--name",
                                                                  QString::fromStdString("^" + title + "$")}))
                           .split('\n', Qt::SkipEmptyParts)
                           .value(0);
    std::smatch match;
    const std::string info = runTool("xwininfo", {"-id", id});
    return std::regex_search(info, match, std::regex(R"(Map State: (\w+))")) ? match[1].str() : "";
}

TEST_F(ProgramOnX, ADocksHotKeyHidesAndShowsItAndItsAutoHideDelayHidesItAgain) {
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200), floatingDock("Beta", 900, 600)};
    data.docks[0].behavior.hotkey = DockDataV5::DockBehavior::HotkeySettings{true, std::nullopt};
    data.docks[1].behavior.hotkey = DockDataV5::DockBehavior::HotkeySettings{true, 3};
    store(encodeDockDataV5(data));
    writeSettings(
        home(),
        {{"dock_" + data.docks[0].id.toString(), {{"keyCode", 40}, {"modifiers", {"control", "option"}}}},
         {"dock_" + data.docks[1].id.toString(), {{"keyCode", 37}, {"modifiers", {"control", "option"}}}}});
    // The hot key's auto-hide waits while the pointer is at the dock.
    runTool("xdotool", {"mousemove", "1800", "100"});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(waitForWindows("Beta", 1)) << program.output();
    // Past the start-up reveal, which shows the docks whatever a key did before it, and the window
    // manager's handling of the windows it mapped.
    QElapsedTimer revealing;
    revealing.start();
    while (program.output().find("'Beta' visible after post-deferred reveal") == std::string::npos &&
           revealing.elapsed() < 15000)
        spinFor(100);
    spinFor(1500);

    runTool("xdotool", {"key", "ctrl+alt+k"});
    ASSERT_TRUE(waitForWindows("Alpha", 0, 5000)) << program.output();
    EXPECT_EQ(mapState("Alpha"), "IsUnMapped");
    EXPECT_EQ(visibleWindows("Beta").size(), 1u);
    runTool("xdotool", {"key", "ctrl+alt+k"});
    ASSERT_TRUE(waitForWindows("Alpha", 1, 5000)) << program.output();
    spinFor(4000);
    EXPECT_EQ(visibleWindows("Alpha").size(), 1u) << "Alpha has no auto-hide delay";

    // Beta, shown by its key, hides itself about 3 s later.
    runTool("xdotool", {"key", "ctrl+alt+l"});
    ASSERT_TRUE(waitForWindows("Beta", 0, 5000)) << program.output();
    runTool("xdotool", {"key", "ctrl+alt+l"});
    ASSERT_TRUE(waitForWindows("Beta", 1, 5000)) << program.output();
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(waitForWindows("Beta", 0, 8000)) << program.output();
    EXPECT_GE(shown.elapsed(), 2500);
    EXPECT_LE(shown.elapsed(), 5000);

    // Hidden by its key before then and shown again: the first delay no longer counts.
    runTool("xdotool", {"key", "ctrl+alt+l"});
    ASSERT_TRUE(waitForWindows("Beta", 1, 5000)) << program.output();
    shown.start();
    spinFor(1500);
    runTool("xdotool", {"key", "ctrl+alt+l"});
    ASSERT_TRUE(waitForWindows("Beta", 0, 5000));
    runTool("xdotool", {"key", "ctrl+alt+l"});
    ASSERT_TRUE(waitForWindows("Beta", 1, 5000));
    QElapsedTimer again;
    again.start();
    spinUntil([&] { return shown.elapsed() > 3800; }, 6000);
    if (again.elapsed() < 2500) {
        EXPECT_EQ(visibleWindows("Beta").size(), 1u) << "the first timer was stopped";
    }
    ASSERT_TRUE(waitForWindows("Beta", 0, 8000));
    EXPECT_GE(again.elapsed(), 2500);
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// A window's _NET_WM_WINDOW_OPACITY as xprop prints its value.
std::string windowOpacity(const QString& id) {
    const std::string text = runTool("xprop", {"-id", id, "_NET_WM_WINDOW_OPACITY"});
    const auto equals = text.find("= ");
    return equals == std::string::npos
               ? text
               : text.substr(equals + 2, text.find_first_of("\n", equals) - equals - 2);
}

QString firstWindowNamed(const std::string& name) {
    return QString::fromStdString(runTool("xdotool", {"search", "--onlyvisible", "--name",
                                                      QString::fromStdString("^" + name + "$")}))
        .split('\n', Qt::SkipEmptyParts)
        .value(0);
}

TEST_F(ProgramOnX, ADockThatHidesOnWindowHoverStepsAsideForAnotherApplicationsWindowAndComesBack) {
    DockDataV5 data;
    data.docks = {floatingDock("Epsilon", 700, 500)};
    data.docks[0].behavior.hideOnWindowHover = true;
    data.docks[0].elements = threeItems();
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    runTool("xdotool", {"mousemove", "100", "1000"});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Epsilon", 1)) << program.output();
    const QString dockWindow = firstWindowNamed("Epsilon");
    const Geometry dock = geometryOf(dockWindow);
    ASSERT_TRUE(spinUntil([&] { return windowOpacity(dockWindow) == "4294967295"; }, 5000))
        << windowOpacity(dockWindow);

    // Another application's window, away from the dock, and a window of ours with the focus.
    QProcess xterm;
    xterm.start("xterm", {"-geometry", "40x10+40+40", "-title", "Covering terminal"});
    ASSERT_TRUE(waitForWindows("Covering terminal", 1, 10000));
    const QString terminal = firstWindowNamed("Covering terminal");
    QWidget ours;
    ours.setWindowTitle("Focus holder");
    ours.setGeometry(40, 700, 200, 100);
    ours.show();
    ASSERT_TRUE(waitForWindows("Focus holder", 1, 10000));
    runTool("xdotool", {"windowactivate", "--sync", QString::number(ours.winId())});
    spinFor(200);
    EXPECT_EQ(windowOpacity(dockWindow), "4294967295") << "a window away from the dock hides nothing";

    // Over the dock: it fades out and clicks on it reach the terminal.
    runTool("xdotool", {"windowmove", terminal, QString::number(dock.x - 20), QString::number(dock.y - 30)});
    ASSERT_TRUE(spinUntil([&] { return windowOpacity(dockWindow) == "0"; }, 5000))
        << windowOpacity(dockWindow) << program.output();
    const QString middleX = QString::number(dock.x + dock.width / 2),
                  middleY = QString::number(dock.y + dock.height / 2);
    runTool("xdotool", {"mousemove", middleX, middleY});
    ASSERT_TRUE(pointerReaches(terminal.toUInt())) << "the pointer over the faded dock is the terminal's";
    runTool("xdotool", {"click", "1"});
    EXPECT_TRUE(spinUntil(
        [&] {
            return contains(runTool("xprop", {"-root", "_NET_ACTIVE_WINDOW"}),
                            "0x" + QString::number(terminal.toUInt(), 16).toStdString());
        },
        3000))
        << "the click focused the terminal";

    // Moved away: fully opaque again within about a second.
    runTool("xdotool", {"windowmove", terminal, "40", "40"});
    QElapsedTimer cleared;
    cleared.start();
    ASSERT_TRUE(spinUntil([&] { return windowOpacity(dockWindow) == "4294967295"; }, 5000))
        << windowOpacity(dockWindow);
    EXPECT_LT(cleared.elapsed(), 2000) << "0.35 s clear, a 0.22 s fade and a scan every 0.2 s";

    xterm.terminate();
    xterm.waitForFinished(5000);
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

}  // namespace
}  // namespace wharfside::testing
