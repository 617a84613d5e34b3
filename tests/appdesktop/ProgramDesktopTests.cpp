// The real program on Xvfb: its default dock on a first run, the same docks after a restart, the
// latest layout written at quit, recovery mode for a configuration it cannot read, one running copy
// per profile, an assistant's settings change that waits for the user's answer in its prompt, and a
// quit that does not wait for a slow account service.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <regex>

#include "../desktop/DesktopTestSupport.h"
#include "../kit/KitServer.h"
#include "ProgramOnX.h"
#include "StoredSignIn.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "bridge/ShimIPCClient.h"
#include "model/DockDataV5.h"
#include "model/DockPersistenceManager.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

// How a test's own client reaches the run's bridge.
bridge::ShimIPCClient::Configuration bridgeClient(const Program& program) {
    bridge::ShimIPCClient::Configuration configuration;
    configuration.socketPath = (program.bridge() / "mcp.sock").string();
    configuration.tokenFilePath = (program.bridge() / "mcp.token").string();
    return configuration;
}

// Drags a dock by a point near its leading end, in steps as a hand would.
void dragDock(const Geometry& dock, int dx, int dy) {
    // On the empty plate, above its button: without a compositing manager the dock takes the pointer
    // only where it paints, and its window is wider than the plate.
    const int x = dock.x + 30, y = dock.y + 20;
    runTool("xdotool", {"mousemove", QString::number(x), QString::number(y), "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        runTool("xdotool",
                {"mousemove", QString::number(x + dx * step / 10), QString::number(y + dy * step / 10)});
        spinFor(20);
    }
    runTool("xdotool", {"mouseup", "1"});
    spinFor(50);
}

// How many windows of the title the window manager lists.
std::size_t listedWindows(const std::string& title) {
    std::size_t count = 0;
    std::istringstream lines(runTool("wmctrl", {"-l"}));
    // "<id> <desktop> <host> <title>"
    const std::regex entry(R"(^\S+\s+\S+\s+\S+\s(.*)$)");
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, match, entry) && match[1] == title) ++count;
    return count;
}

DockDataV5 twoDocks() {
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200), floatingDock("Beta", 900, 600)};
    data.docks[1].elements = threeItems();
    return data;
}

// Gamma at (900, 600): a collapse button that folds the dock to the left, then the three items.
// Its window is 202 x 57; the button's middle is 30 px in, the folder's 127 px.
DockDataV5 collapsibleDock() {
    DockDataV5 data;
    data.docks = {floatingDock("Gamma", 900, 600)};
    data.docks[0].behavior.collapse.mode = "leftToRight";
    data.docks[0].elements = threeItems();
    return data;
}

TEST_F(ProgramOnX, AFirstRunShowsADefaultDock) {
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Dock 1", 1)) << program.output();
    const auto dock = visibleWindows("Dock 1").front();
    // (100, 100) from the bottom-left corner of the 1920 x 1080 screen.
    EXPECT_EQ(dock.x, 100);
    EXPECT_EQ(dock.y + dock.height, 980);
    spinFor(1500);  // the windows of the first run settle
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_FALSE(screen.isNull());
    screen.save(QString::fromStdString((fs::current_path() / "first-run.png").string()));
    program.quit();
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), 1u);
    EXPECT_EQ(saved.docks[0].metadata.name, "Dock 1");
}

// A settings file written before the first start, as a user restoring a backup of ~/.config does:
// every one of its values is still there after the start and the quit, whatever the start wrote.
TEST_F(ProgramOnX, ASettingsFileWrittenBeforeTheFirstStartKeepsEveryValue) {
    const nlohmann::json prepared = {{"WharfsideMCPEnabled", true},
                                     {"faviconServiceBaseURL", "https://icons.example.org"},
                                     {"showManagementWindowOnLaunch", false},
                                     {"hasSeenV4Onboarding", true},
                                     {"enableDockHoverWindowPreviews", true},
                                     {"previewHoverDelay", 0.5},
                                     {"respectDockSpace", true},
                                     {"leftClickBehavior", "toggleMinimize"},
                                     {"previewWidth", 320},
                                     {"excludedAppNames", {"Foo"}}};
    fs::create_directories(home() / "config" / "Wharfside");
    writeText(home() / "config" / "Wharfside" / "defaults.json", prepared.dump(2) + "\n");
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Dock 1", 1)) << program.output();
    // Read too: the welcome window, which opens half a second in, stays away.
    spinFor(1500);
    EXPECT_TRUE(visibleWindows("Welcome to Wharfside.*").empty());
    program.quit();
    ASSERT_TRUE(program.endedCleanly()) << program.output();
    const auto stored = nlohmann::json::parse(readText(home() / "config" / "Wharfside" / "defaults.json"));
    for (const auto& [key, value] : prepared.items())
        EXPECT_EQ(stored.value(key, nlohmann::json()), value) << key;
}

TEST_F(ProgramOnX, ARestartShowsTheSavedDocksWhereTheyWere) {
    store(encodeDockDataV5(twoDocks()));
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1) && waitForWindows("Beta", 1)) << program.output();
    const auto alpha = visibleWindows("Alpha").front();
    const auto beta = visibleWindows("Beta").front();
    EXPECT_EQ(alpha.x, 300);
    EXPECT_EQ(alpha.y + alpha.height, 880);
    EXPECT_EQ(beta.x, 900);
    EXPECT_EQ(beta.y + beta.height, 480);
    EXPECT_TRUE(visibleWindows("Dock 1").empty());
}

TEST_F(ProgramOnX, QuittingWritesTheLatestLayout) {
    const DockDataV5 stored = twoDocks();
    store(encodeDockDataV5(stored));
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    const auto alpha = visibleWindows("Alpha").front();
    spinFor(300);
    // Drag Alpha 200 to the right and 100 up, then quit as soon as it shows there: the quit comes
    // with the half-second debounced save still waiting, unless a loaded machine held the drag back.
    // The server has the drag's input before the signal, but the program may not have read it.
    dragDock(alpha, 200, -100);
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto shown = visibleWindows("Alpha");
            return !shown.empty() && shown.front().x == alpha.x + 200 && shown.front().y == alpha.y - 100;
        },
        10000))
        << program.output();
    program.quit();
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(saved.docks[0].metadata.name, "Alpha");
    EXPECT_EQ(saved.docks[0].position.coordinates.x, 500) << program.output();
    EXPECT_EQ(saved.docks[0].position.coordinates.y, 300);
    EXPECT_EQ(saved.docks[1].position.coordinates.x, 900);
    EXPECT_EQ(saved.docks[1].elements, stored.docks[1].elements) << "the items come back as they were stored";
    EXPECT_EQ(saved.docks[1].metadata.createdAt, stored.docks[1].metadata.createdAt);
}

// A session may end while the program is still starting: it quits as from any other moment.
TEST_F(ProgramOnX, ASessionEndWhileStartingQuitsCleanly) {
    store(encodeDockDataV5(twoDocks()));
    Program program(home());
    program.start();
    // Its first log line comes long before its docks show.
    ASSERT_TRUE(spinUntil([&] { return program.output().find(" info [") != std::string::npos; }, 30000));
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// A drag that begins on the collapse button goes to the dock, whatever view has the press, and
// always ends: on a release the button must not take for a click, on Escape, when the window with
// the pointer goes away, and when the program quits with the button still down. The last save then
// holds the dock where it shows, and as it shows.
TEST_F(ProgramOnX, EveryWayADragEndsLeavesTheDockSavedWhereItShows) {
    enum class Ending { release, escape, lostWindow, quitWhileHeld };
    const struct {
        const char* name;
        int pressX;  // from the dock's left edge
        Ending ending;
    } cases[] = {
        {"on the collapse button, let go", 30, Ending::release},
        {"on the left padding, let go", 10, Ending::release},
        {"on the collapse button, Escape", 30, Ending::escape},
        {"on the collapse button, its window gone", 30, Ending::lostWindow},
        {"on the collapse button, quit while held", 30, Ending::quitWhileHeld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseHome;
        const fs::path home = caseHome.path().toStdString();
        storeIn(home, encodeDockDataV5(collapsibleDock()));
        Program program(home);
        program.start();
        ASSERT_TRUE(waitForWindows("Gamma", 1)) << program.output();
        const auto start = visibleWindows("Gamma").front();
        const QString canvas =
            QString::fromStdString(runTool("xdotool", {"search", "--name", "^Gamma — Dock$"}))
                .split('\n', Qt::SkipEmptyParts)
                .value(0);
        ASSERT_FALSE(canvas.isEmpty());
        // The dock's content takes the pointer once the pointer rests over it.
        const int x = start.x + c.pressX, y = start.y + start.height / 2;
        runTool("xdotool", {"mousemove", QString::number(x), QString::number(y)});
        ASSERT_TRUE(pointerReaches(canvas.toUInt()));
        const auto moveTo = [&](int step) {
            runTool("xdotool", {"mousemove", QString::number(x + 5 * step), QString::number(y - 2 * step)});
            spinFor(30);
        };
        runTool("xdotool", {"mousedown", "1"});
        for (int step = 1; step <= 9; ++step) moveTo(step);
        spinFor(200);
        const auto dragged = visibleWindows("Gamma").front();
        EXPECT_NE(dragged.x, start.x) << "the dock follows the pointer";
        switch (c.ending) {
            case Ending::release:
                runTool("xdotool", {"mouseup", "1"});
                break;
            case Ending::escape:
                runTool("xdotool", {"key", "Escape"});
                spinFor(200);
                // The rest of the press moves nothing.
                for (int step = 10; step <= 15; ++step) moveTo(step);
                runTool("xdotool", {"mouseup", "1"});
                break;
            case Ending::lostWindow:
                runTool("xdotool", {"windowunmap", "--sync", canvas});
                runTool("xdotool", {"mouseup", "1"});
                spinFor(500);
                runTool("xdotool", {"windowmap", canvas});
                break;
            case Ending::quitWhileHeld:
                program.quit();
                runTool("xdotool", {"mouseup", "1"});
                break;
        }
        spinFor(500);
        if (c.ending != Ending::quitWhileHeld) {
            const auto shown = visibleWindows("Gamma").front();
            EXPECT_EQ(shown.x, dragged.x);
            EXPECT_EQ(shown.y, dragged.y);
            EXPECT_EQ(shown.width, start.width) << "a drag is no click on the collapse button";
            program.quit();
        }
        const auto saved = decodeDockDataV5(readText(primaryIn(home)));
        ASSERT_EQ(saved.docks.size(), 1u);
        EXPECT_EQ(saved.docks[0].position.coordinates.x, dragged.x) << program.output();
        EXPECT_EQ(saved.docks[0].position.coordinates.y, 1080 - (dragged.y + dragged.height));
        EXPECT_FALSE(saved.docks[0].behavior.collapse.isCollapsed);
        EXPECT_FALSE(contains(program.output(), "skipped during drag")) << program.output();
    }
}

// The folder browser is a window of its own; the program's end takes it down in order.
TEST_F(ProgramOnX, QuittingWhileAFolderIsShownEndsCleanly) {
    store(encodeDockDataV5(collapsibleDock()));
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Gamma", 1)) << program.output();
    const auto dock = visibleWindows("Gamma").front();
    runTool("xdotool",
            {"mousemove", QString::number(dock.x + 127), QString::number(dock.y + dock.height / 2)});
    spinFor(500);
    runTool("xdotool", {"click", "1"});
    ASSERT_TRUE(waitForWindows("Applications", 1)) << program.output();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

TEST_F(ProgramOnX, ElementsItCannotReadSurviveAChangeAndQuitAsTheyWereStored) {
    // What a newer version might write: an element type and an item type this one does not know.
    Json document = encodeJson(twoDocks());
    Json& beta = document["docks"][1]["elements"];
    const Json stack = Json::parse(R"({"type": "stack", "data": {"id": "3C4D5E6F-7081-4920-A3B4-C5D6E7F80912",
        "source": "/home/me/Stack", "ratio": 0.1, "order": [2, 0.5, null, {"z": "/", "a": true}]}})");
    Json smartFolder = beta[1];
    smartFolder["data"]["id"] = "5E6F7081-9A2B-4C3D-8E4F-A5B6C7D8E9F0";
    smartFolder["data"]["type"] = "smartFolder";
    smartFolder["data"]["query"] = "kind:pdf";
    beta.insert(beta.begin() + 1, stack);
    beta.push_back(smartFolder);
    const std::string stored = writeJson(document, {.pretty = true, .escapeSlashes = true});
    store(stored);
    // Today's dated backup was made by an earlier run today: no other copy is written this run.
    const auto today = home() / "data" / "Wharfside" / "Backups" /
                       ("dockState-" + backupDayStamp(platform::Clock::system().now()) + ".json");
    fs::create_directories(today.parent_path());
    writeText(today, stored);

    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1) && waitForWindows("Beta", 1)) << program.output();
    spinFor(300);
    dragDock(visibleWindows("Alpha").front(), 200, -100);
    spinFor(1500);  // the debounced save of the move
    program.quit();

    const std::string saved = readText(primary());
    EXPECT_EQ(decodeDockDataV5(saved).docks[0].position.coordinates.x, 500) << program.output();
    const Json elements = parseJson(saved)["docks"][1]["elements"];
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[1], stack);
    EXPECT_EQ(elements[4], smartFolder);
    for (const Json& record : {stack, smartFolder}) {
        // An element's text as the store writes it inside a dock's list.
        std::string text = writeJson(record, {.pretty = true, .escapeSlashes = true});
        for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 9))
            text.replace(at, 1, "\n        ");
        EXPECT_TRUE(contains(stored, text)) << text;
        EXPECT_TRUE(contains(saved, text)) << "byte for byte: " << text;
    }
    EXPECT_EQ(readText(today), stored);
}

TEST_F(ProgramOnX, AnUnreadableConfigurationIsLeftAloneAndSessionWorkGoesToTheSideFile) {
    store("{\"version\": 5, \"docks\": [");
    const std::string before = readText(primary());
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Dock 1", 1)) << program.output();
    // The alert of the failed load; the session ends while it is open.
    ASSERT_TRUE(waitForWindows("Failed to Load Dock Configuration", 1)) << program.output();
    program.quit();
    EXPECT_EQ(readText(primary()), before);
    const auto side = decodeDockDataV5(readText(home() / "data" / "Wharfside" / "dockState.recovery.json"));
    ASSERT_EQ(side.docks.size(), 1u);
    EXPECT_NE(program.output().find("Failed to restore docks: "), std::string::npos);
}

TEST_F(ProgramOnX, StoredSizesNoWindowCanHaveStartNormallyAndStayInTheFile) {
    DockDataV5 stored = twoDocks();
    stored.docks[1].appearance.iconSize = 100000;  // Beta, with three items
    const std::string longName(20 << 20, 'n');
    stored.docks[0].metadata.name = longName;  // Alpha
    const std::string text = encodeDockDataV5(stored);
    store(text);
    Program program(home());
    program.start();
    const auto lastWords = [&] {
        const std::string output = program.output();
        return output.substr(output.size() - std::min<std::size_t>(output.size(), 3000));
    };
    // Reading and writing 20 MiB takes the sanitised program a while.
    ASSERT_TRUE(waitForWindows("Beta", 1, 60000)) << lastWords();
    // The long name reaches the window system cut short.
    EXPECT_TRUE(waitForWindows(std::string(256, 'n') + "\u2026", 1)) << lastWords();

    // Drawn at the largest icon size, and neither window is larger than the screen.
    const auto beta = visibleWindows("Beta").front();
    EXPECT_EQ(beta.height, 256 + 12);
    EXPECT_LE(beta.width, 1920);
    const auto canvas = visibleWindows("Beta \u2014 Dock");
    ASSERT_EQ(canvas.size(), 1u);
    EXPECT_LE(canvas[0].width, 1920);
    EXPECT_LE(canvas[0].height, 1080);

    program.quit(60000);
    const std::string written = readText(primary());
    ASSERT_NE(written, text) << "the program saved at quit";
    const auto saved = decodeDockDataV5(written);
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(saved.docks[1].appearance.iconSize, 100000) << "stored as it was";
    EXPECT_TRUE(saved.docks[0].metadata.name == longName) << "the name is kept whole";
}

TEST_F(ProgramOnX, TwoStartsOnOneProfileRunOneCopyThatShowsItsWindow) {
    store(encodeDockDataV5(twoDocks()));
    // Without the hand-over the management window would not open: it is not shown at launch.
    fs::create_directories(home() / "config" / "Wharfside");
    writeText(home() / "config" / "Wharfside" / "defaults.json",
              R"({"showManagementWindowOnLaunch": false, "hasSeenV4Onboarding": true})");
    Program first(home()), second(home());
    first.start();
    spinFor(300);
    second.start();
    // Either may win the profile; the other hands over and ends at once.
    ASSERT_TRUE(spinUntil([&] { return !first.isRunning() || !second.isRunning(); }, 30000))
        << first.output() << second.output();
    Program& running = first.isRunning() ? first : second;
    Program& ended = first.isRunning() ? second : first;
    EXPECT_EQ(ended.exitCode(), 0) << ended.output();
    EXPECT_TRUE(contains(ended.output(), "Wharfside already runs on this profile (process " +
                                             std::to_string(running.pid()) + ")"))
        << ended.output();
    ASSERT_TRUE(waitForWindows("Wharfside Manager", 1)) << running.output();
    EXPECT_TRUE(contains(running.output(), "Another start on this profile handed over its arguments: "))
        << running.output();
    ASSERT_TRUE(waitForWindows("Alpha", 1) && waitForWindows("Beta", 1)) << running.output();
    spinFor(1000);  // a second copy's docks would be up by now
    for (const char* title : {"Alpha", "Beta", "Wharfside Manager"})
        EXPECT_EQ(listedWindows(title), 1u) << title;
    EXPECT_TRUE(running.isRunning());

    // A start after the first has long been up is handed over too, and shows the same window.
    Program third(home());
    third.start();
    ASSERT_TRUE(third.waitForExit(30000)) << third.output();
    EXPECT_EQ(third.exitCode(), 0) << third.output();
    spinFor(500);
    for (const char* title : {"Alpha", "Beta", "Wharfside Manager"})
        EXPECT_EQ(listedWindows(title), 1u) << title;
}

TEST_F(ProgramOnX, ALockLeftByAKilledCopyIsTakenOver) {
    Program killed(home());
    killed.start();
    ASSERT_TRUE(waitForWindows("Dock 1", 1)) << killed.output();
    killed.kill();
    ASSERT_TRUE(waitForWindows("Dock 1", 0));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(killed.rendezvous() / "Wharfside"))
        left.push_back(entry.path().extension().string());
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left, (std::vector<std::string>{".lock", ".socket"})) << "the killed copy left its lock";

    Program next(home());
    next.start();
    ASSERT_TRUE(waitForWindows("Dock 1", 1)) << next.output();
    EXPECT_TRUE(next.isRunning()) << next.output();
    EXPECT_FALSE(contains(next.output(), "already runs")) << next.output();
    // And it holds the profile now: a later start hands over to it.
    Program later(home());
    later.start();
    ASSERT_TRUE(later.waitForExit(30000)) << later.output();
    EXPECT_EQ(later.exitCode(), 0) << later.output();
    EXPECT_TRUE(contains(later.output(), "(process " + std::to_string(next.pid()) + ")")) << later.output();
}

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
    ASSERT_TRUE(waitForWindows("Delta", 1, 5000)) << program.output();
    const auto dock = visibleWindows("Delta").front();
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
    ASSERT_TRUE(waitForWindows("Alpha", 1) && waitForWindows("Beta", 1)) << program.output();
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

// An XEmbed tray of its own at the top right of the screen, as a desktop without a status-notifier
// host has.
class Tray {
  public:
    Tray() {
        process_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                  "24", "--transparent", "false"});
    }
    ~Tray() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished();
    }
    bool started() { return process_.waitForStarted(5000); }
    // The tray's window once an icon sits in it (empty, it is 2 pixels wide).
    std::optional<Geometry> withIcon() {
        std::optional<Geometry> found;
        spinUntil(
            [&] {
                const QString ids = QString::fromStdString(
                    runTool("xdotool", {"search", "--onlyvisible", "--class", "trayer"}));
                for (const auto& id : ids.split('\n', Qt::SkipEmptyParts)) {
                    const Geometry g = geometryOf(id);
                    if (g.width >= 16) found = g;
                }
                return found.has_value();
            },
            15000);
        return found;
    }

  private:
    QProcess process_;
};

// The windows of a process on screen, menus included.
std::size_t shownWindowsOf(qint64 pid) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
    search.waitForFinished(5000);
    return QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size();
}

TEST_F(ProgramOnX, TheStatusIconOpensTheMenuWhoseQuitEndsTheProgramAndSavesTheLayout) {
    store(encodeDockDataV5(twoDocks()));
    writeSettings(home(), nlohmann::json::object());
    Tray tray;
    ASSERT_TRUE(tray.started());
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1) && waitForWindows("Beta", 1)) << program.output();
    const auto icon = tray.withIcon();
    ASSERT_TRUE(icon) << program.output();
    const auto before = shownWindowsOf(program.pid());
    runTool("xdotool", {"mousemove", QString::number(icon->x + icon->width / 2),
                        QString::number(icon->y + icon->height / 2), "click", "1"});
    ASSERT_TRUE(spinUntil([&] { return shownWindowsOf(program.pid()) > before; }, 5000)) << program.output();
    spinFor(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::current_path() / "status-menu.png").string()));
    // "Quit Wharfside" is the last entry: Up from no chosen entry picks it.
    runTool("xdotool", {"key", "Up", "Return"});
    ASSERT_TRUE(program.waitForExit(20000)) << program.output();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    EXPECT_TRUE(contains(program.output(), "Status item clicked"));
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(saved.docks[0].metadata.name, "Alpha");
    EXPECT_EQ(saved.docks[1].metadata.name, "Beta");
}

// An assistant's change of the system dock switch waits for the user's answer in the prompt window;
// the approved call runs once and is stored, the next identical one asks again.
TEST_F(ProgramOnX, AnAssistantsSystemDockChangeRunsOnceTheUserAllowedIt) {
    store(encodeDockDataV5(twoDocks()));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();

    const auto configuration = bridgeClient(program);
    bridge::ShimIPCClient client(configuration);
    const auto change = [&] {
        auto call = client.callTool(
            "wharfside_change_tool",
            bridge::JSONValue::parse(R"({"name":"wharfside_update_settings",)"
                                     R"("arguments":{"settings":{"disableNativeMacOSDock":true}}})"));
        if (call.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            throw std::runtime_error("the call did not end");
        return call.get();
    };
    const auto pending = [&] {
        try {
            change();
        } catch (const bridge::ShimIPCError& error) {
            return error.code == bridge::MCPErrorCode::pendingUserConfirmation;
        }
        return false;
    };
    ASSERT_TRUE(pending());
    ASSERT_TRUE(waitForWindows("Wharfside AI Request", 1)) << program.output();
    // The focus starts on "Cancel"; the next button is "Allow Once".
    const QString prompt = QString::fromStdString(runTool("xdotool", {"search", "--onlyvisible", "--name",
                                                                      "^Wharfside AI Request$"}))
                               .trimmed();
    runTool("xdotool", {"windowactivate", "--sync", prompt, "key", "Tab", "space"});
    ASSERT_TRUE(waitForWindows("Wharfside AI Request", 0)) << program.output();

    const auto snapshot = change();
    EXPECT_EQ(*snapshot["disableNativeMacOSDock"], bridge::JSONValue::boolean(true));
    EXPECT_EQ(snapshot.objectValue()->size(), 56u);
    EXPECT_TRUE(pending());
    EXPECT_TRUE(waitForWindows("Wharfside AI Request", 1)) << program.output();
    program.quit();
    const auto stored = nlohmann::json::parse(readText(home() / "config" / "Wharfside" / "defaults.json"));
    EXPECT_EQ(stored.value("disableNativeMacOSDock", false), true);
}

// How many pixels of the colour a window shows on screen.
int pixelsOf(const QImage& screen, const Geometry& window, QRgb colour) {
    int count = 0;
    for (int y = std::max(0, window.y); y < std::min(screen.height(), window.y + window.height); ++y)
        for (int x = std::max(0, window.x); x < std::min(screen.width(), window.x + window.width); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return count;
}

// An assistant adds an installed application to a dock through the SDK's client: its icon shows in
// the dock and the item is stored; the dock's blueprint then opens a second dock holding the same.
TEST_F(ProgramOnX, AnAssistantsItemShowsInTheDockAndItsBlueprintOpensASecondDockWithIt) {
    if (!fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules"))
        GTEST_SKIP() << "the MCP test clients are not installed";
    const fs::path applications = home() / "data" / "applications";
    fs::create_directories(applications);
    const fs::path marker = home() / "marker.png";
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(marker.string())));
    const fs::path entry = applications / "org.example.Marker.desktop";
    writeText(entry,
              "[Desktop Entry]\nType=Application\nName=Marker\nExec=true\nIcon=" + marker.string() + "\n");
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();
    EXPECT_EQ(pixelsOf(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                       visibleWindows("Alpha").front(), qRgb(255, 0, 255)),
              0);

    const std::string dock = data.docks[0].id.toString();
    const auto added = assistantCalls(
        program,
        {{"wharfside_change_tool",
          {{"name", "wharfside_add_item"},
           {"arguments",
            {{"dock_id", dock}, {"item", {{"kind", "application"}, {"path", entry.string()}}}}}}},
         {"wharfside_read_tool", {{"name", "wharfside_export_dock"}, {"arguments", {{"dock_id", dock}}}}}});
    ASSERT_EQ(added.size(), 2u) << program.output();
    ASSERT_EQ(added[0]["items"].size(), 1u) << added[0].dump();
    EXPECT_EQ(added[0]["items"][0]["name"], "Marker");
    EXPECT_EQ(added[0]["items"][0]["kind"], "application");
    const nlohmann::json blueprint = added[1];
    EXPECT_EQ(blueprint["items"][0]["path"], entry.string());

    // The dock shows the entry's picture.
    const auto shownIn = [](const Geometry& window) {
        return pixelsOf(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), window, qRgb(255, 0, 255));
    };
    EXPECT_TRUE(spinUntil([&] { return shownIn(visibleWindows("Alpha").front()) > 400; }, 10000));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::current_path() / "assistant-item.png").string()));
    // The change was written at once.
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), 1u);
    ASSERT_EQ(saved.docks[0].elements.size(), 1u);
    const auto* stored = saved.docks[0].elements[0].item();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->path, entry.string());
    EXPECT_EQ(stored->bundleID, "org.example.Marker");

    const auto imported = assistantCalls(
        program, {{"wharfside_change_tool",
                   {{"name", "wharfside_import_dock"}, {"arguments", {{"blueprint", blueprint}}}}}});
    ASSERT_EQ(imported.size(), 1u) << program.output();
    EXPECT_NE(imported[0]["id"], dock);
    EXPECT_EQ(imported[0]["settings"]["customName"], "Alpha");
    // A window keeps the title it was opened with, the new dock's default name.
    ASSERT_TRUE(waitForWindows("Dock 2", 1)) << program.output();
    EXPECT_TRUE(spinUntil([&] { return shownIn(visibleWindows("Dock 2").front()) > 400; }, 10000));
    EXPECT_GT(shownIn(visibleWindows("Alpha").front()), 400);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::current_path() / "assistant-import.png").string()));
    program.quit();
    const auto after = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(after.docks.size(), 2u);
    for (const auto& saved : after.docks) {
        ASSERT_EQ(saved.elements.size(), 1u);
        ASSERT_TRUE(saved.elements[0].item());
        EXPECT_EQ(saved.elements[0].item()->path, entry.string());
    }
    EXPECT_NE(after.docks[0].elements[0].id(), after.docks[1].elements[0].id());
}

// An assistant asks a spacer for its runtime controls through the SDK's client: it has one, its
// settings window, which the call opens.
TEST_F(ProgramOnX, AnAssistantFindsASpacersOneControlAndOpensItsSettingsWindow) {
    if (!fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules"))
        GTEST_SKIP() << "the MCP test clients are not installed";
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    const Uuid spacer = Uuid::generate();
    const std::string configuration =
        R"({"id":")" + spacer.toString() + R"(","sizePreset":"Half","customSize":160})";
    data.docks[0].elements.push_back(
        {DockDataV5::WidgetData{spacer, "com.wharfside.widget.spacer", bytesFromString(configuration)}});
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"showManagementWindowOnLaunch", false}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();
    const nlohmann::json target = {{"dockID", data.docks[0].id.toString()}, {"itemID", spacer.toString()}};
    nlohmann::json perform = target;
    perform["actionID"] = "configure";
    const auto results = assistantCalls(
        program,
        {{"wharfside_read_tool", {{"name", "wharfside_list_widget_actions"}, {"arguments", target}}},
         {"wharfside_change_tool", {{"name", "wharfside_perform_widget_action"}, {"arguments", perform}}}});
    ASSERT_EQ(results.size(), 2u) << program.output();
    // A list comes wrapped, as structured content is an object.
    EXPECT_EQ(results[0]["result"],
              nlohmann::json::parse(R"([{"id":"configure","title":"Configure","parameters":
        {"type":"object","properties":{},"required":[],"additionalProperties":false},
        "requires_confirmation":false}])"))
        << results[0].dump();
    EXPECT_EQ(results[1], nlohmann::json::parse(R"({"completed":"configure_widget"})"));
    EXPECT_TRUE(waitForWindows("Configure Spacer", 1)) << program.output();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::current_path() / "assistant-widget-configure.png").string()));
    program.quit();
}

// The processes of the program (this build's) whose home is the given one.
std::vector<pid_t> programsOnHome(const fs::path& home) {
    std::vector<pid_t> found;
    std::error_code error;
    const fs::path program = fs::canonical(WHARFSIDE_PROGRAM, error);
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        if (fs::read_symlink(entry.path() / "exe", gone) != program) continue;
        std::string environment;
        try {
            environment = readText(entry.path() / "environ");
        } catch (const std::exception&) {
            continue;  // it ended meanwhile
        }
        const std::string wanted = "HOME=" + home.string();
        for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
            if (environment.compare(at, wanted.size() + 1, wanted + '\0') == 0)
                found.push_back(std::stoi(name));
            if (environment.find('\0', at) == std::string::npos) break;
        }
    }
    return found;
}

// MCP clients of the protocol's SDK, each running its [tool, arguments] calls through the tool in
// an environment of its own, all at once; each one's report.
std::vector<nlohmann::json> concurrentAssistants(const std::vector<QProcessEnvironment>& environments,
                                                 const std::vector<nlohmann::json>& calls) {
    std::vector<std::unique_ptr<QProcess>> clients;
    for (std::size_t i = 0; i < environments.size(); ++i) {
        auto environment = environments[i];
        environment.insert("MCP_CALLS", QString::fromStdString(calls[i].dump()));
        auto& client = clients.emplace_back(std::make_unique<QProcess>());
        client->setProcessEnvironment(environment);
        client->start("node", {MCP_CLIENT_SCRIPT, MCP_PEERS_DIR, "call", WHARFSIDE_MCP_TOOL, "--app", "v4"});
    }
    spinUntil(
        [&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto& client) { return client->state() == QProcess::NotRunning; });
        },
        120000);
    std::vector<nlohmann::json> reports;
    for (auto& client : clients) {
        const std::string out = client->readAllStandardOutput().toStdString();
        reports.push_back(nlohmann::json::parse(out, nullptr, false));
        if (!reports.back().is_object())
            ADD_FAILURE() << "a client printed no report: " << out
                          << client->readAllStandardError().toStdString();
    }
    return reports;
}

// Assistants' tools start the program while it is not running, under environments that differ in
// all but the home: one copy runs, both assistants' renames reach it and stay in its file after
// quitting, and a tool started with nothing of the session's environment finds it too.
TEST_F(ProgramOnX, AssistantsStartingTheProgramUnderVariedEnvironmentsMeetOneCopyThatKeepsBothRenames) {
    if (!fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules"))
        GTEST_SKIP() << "the MCP test clients are not installed";
    const DockDataV5 docks = twoDocks();
    store(encodeDockDataV5(docks));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}, {"showManagementWindowOnLaunch", false}});
    const Program program(home());
    QProcessEnvironment session = program.environment();
    session.insert("QT_QPA_PLATFORM", "xcb");
    fs::create_directories(program.runtime());
    fs::permissions(program.runtime(), fs::perms::owner_all);
    std::vector<QProcessEnvironment> environments(4, session);
    environments[0].remove("XDG_RUNTIME_DIR");
    environments[1].insert("XDG_RUNTIME_DIR", QString::fromStdString((home() / "another-runtime").string()));
    fs::create_directories(home() / "another-runtime");
    environments[2].remove("XDG_RUNTIME_DIR");
    environments[2].insert("TMPDIR", QString::fromStdString((home() / "tmp").string()));
    environments[2].insert("XDG_STATE_HOME", QString::fromStdString((home() / "another-state").string()));
    fs::create_directories(home() / "tmp");
    const auto rename = [](const DockDataV5::DockConfiguration& dock, const std::string& name) {
        return nlohmann::json::array(
            {"wharfside_change_tool",
             {{"name", "wharfside_update_dock"},
              {"arguments", {{"dock_id", dock.id.toString()}, {"settings", {{"customName", name}}}}}}});
    };
    const auto status = nlohmann::json::array(
        {"wharfside_read_tool", {{"name", "wharfside_get_status"}, {"arguments", nlohmann::json::object()}}});
    const auto reports = concurrentAssistants(
        environments, {nlohmann::json::array({rename(docks.docks[0], "Renamed by one")}),
                       nlohmann::json::array({rename(docks.docks[1], "Renamed by two")}),
                       nlohmann::json::array({status}), nlohmann::json::array({status})});
    // A copy a tool started that found another running ends by itself, under load after the tools
    // have answered; what stays is the one copy.
    spinUntil([this] { return programsOnHome(home()).size() <= 1; }, 30000);
    std::vector<pid_t> copies = programsOnHome(home());
    // Whatever happens below, no copy outlives the test.
    struct Ending {
        std::function<void()> run;
        ~Ending() { run(); }
    } ending{[this] {
        for (const pid_t pid : programsOnHome(home())) ::kill(pid, SIGKILL);
    }};
    for (const auto& report : reports) {
        ASSERT_TRUE(report.is_object());
        ASSERT_EQ(report["calls"].size(), 1u) << report.dump();
        EXPECT_FALSE(report["calls"][0]["result"].value("isError", true)) << report.dump();
    }
    EXPECT_EQ(copies.size(), 1u);
    ASSERT_FALSE(copies.empty());

    // Only the SDK's own few variables: the home leads the tool to the same copy.
    QProcessEnvironment bare = session;
    bare.insert("MCP_CLIENT_DEFAULT_ENV", "1");
    const auto reached = concurrentAssistants({bare}, {nlohmann::json::array({status})});
    ASSERT_TRUE(reached[0].is_object());
    EXPECT_FALSE(reached[0]["calls"][0]["result"].value("isError", true)) << reached[0].dump();
    RecordProperty("bareEnvironmentFirstAnswerMs", std::to_string(reached[0].value("firstAnswerMs", -1.0)));
    EXPECT_EQ(programsOnHome(home()), copies);

    ::kill(copies.front(), SIGTERM);
    ASSERT_TRUE(spinUntil([&] { return programsOnHome(home()).empty(); }, 30000));
    const auto saved = decodeDockDataV5(readText(primary()));
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(saved.docks[0].metadata.name, "Renamed by one");
    EXPECT_EQ(saved.docks[1].metadata.name, "Renamed by two");
}

// A hundred changes of four assistants wait for the user: one prompt at a time, above every window
// and without a way to minimise it; an assistant that goes away takes its prompts with it, and
// another is served meanwhile.
TEST_F(ProgramOnX, AssistantsPromptsComeOneAtATimeAboveTheRestAndLeaveWithTheirAssistant) {
    DockDataV5 data;
    data.docks = {floatingDock("Alpha", 300, 200)};
    store(encodeDockDataV5(data));
    writeSettings(home(), {{"WharfsideMCPEnabled", true}});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(program.bridgeListens()) << program.output();

    const auto configuration = bridgeClient(program);
    std::vector<std::unique_ptr<bridge::ShimIPCClient>> assistants;
    for (int i = 0; i < 4; ++i) assistants.push_back(std::make_unique<bridge::ShimIPCClient>(configuration));
    // The code a call is refused with, or "ran".
    const auto outcome = [&](bridge::ShimIPCClient& client, const std::string& tool,
                             const std::string& arguments) {
        auto call = client.callTool(tool, bridge::JSONValue::parse(arguments));
        if (!spinUntil([&] { return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       30000))
            return std::string("no answer");
        try {
            call.get();
        } catch (const bridge::ShimIPCError& error) {
            const bridge::JSONValue* host = error.details ? (*error.details)["hostCode"] : nullptr;
            return host && host->stringValue() ? *host->stringValue() : std::string(toRaw(error.code));
        }
        return std::string("ran");
    };
    const std::string removal = R"({"name":"wharfside_remove_item","arguments":{"dock_id":")" +
                                data.docks[0].id.toString() + R"(","item_id":")";
    for (auto& assistant : assistants)
        for (int i = 0; i < 25; ++i)
            ASSERT_EQ(
                outcome(*assistant, "wharfside_change_tool", removal + Uuid::generate().toString() + "\"}}"),
                "pending_user_confirmation");
    // One assistant has as many waiting as one may; the others are served meanwhile.
    EXPECT_EQ(
        outcome(*assistants[0], "wharfside_change_tool", removal + Uuid::generate().toString() + "\"}}"),
        "capacity_exceeded");
    EXPECT_EQ(
        outcome(*assistants[1], "wharfside_read_tool", R"({"name":"wharfside_get_status","arguments":{}})"),
        "ran");

    ASSERT_TRUE(waitForWindows("Wharfside AI Request", 1)) << program.output();
    spinFor(500);
    EXPECT_EQ(visibleWindows("Wharfside AI Request").size(), 1u);
    // The prompt on screen; none is no failure here.
    const auto prompt = [] {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^Wharfside AI Request$"});
        search.waitForFinished(10000);
        return QString::fromUtf8(search.readAllStandardOutput()).trimmed();
    };
    const QString first = prompt();
    const std::string actions = runTool("xprop", {"-id", first, "_NET_WM_ALLOWED_ACTIONS"});
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
    EXPECT_NE(runTool("xprop", {"-id", first, "_NET_WM_STATE"}).find("_NET_WM_STATE_ABOVE"),
              std::string::npos);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::current_path() / "assistant-prompts.png").string()));

    // Two assistants leave: their fifty prompts go, the shown one included.
    assistants[0].reset();
    assistants[1].reset();
    // The user answers what is left, one prompt after the other: Return chooses "Cancel".
    int answered = 0;
    for (QString shown; answered <= 100; ++answered) {
        if (!spinUntil([&] { return !(shown = prompt()).isEmpty(); }, 3000)) break;
        runTool("xdotool", {"windowactivate", "--sync", shown, "key", "Return"});
        ASSERT_TRUE(spinUntil([&] { return prompt() != shown; }, 10000)) << "the prompt stayed after Return";
    }
    EXPECT_EQ(answered, 50);
    EXPECT_EQ(
        outcome(*assistants[2], "wharfside_change_tool", removal + Uuid::generate().toString() + "\"}}"),
        "pending_user_confirmation")
        << "room again for the assistant's next change";
    program.quit();
}

TEST_F(ProgramOnX, WithHoverPreviewsOnTheCacheDescribesTheWindowOfARunningTerminal) {
    QProcess terminal;
    terminal.start("xterm", {"-bg", "red", "-geometry", "60x20+500+300", "-e", "sleep", "120"});
    ASSERT_TRUE(terminal.waitForStarted());
    const std::string pid = std::to_string(terminal.processId());
    // Its window is up before the program starts, so that it is among the running applications.
    ASSERT_TRUE(spinUntil([&] { return contains(runTool("wmctrl", {"-lp"}), " " + pid + " "); }, 10000));
    store(encodeDockDataV5(twoDocks()));
    writeSettings(home(), {{"enableDockHoverWindowPreviews", true}});
    Program program(home());
    program.extraEnvironment = {{"WHARFSIDE_PERF_DIAGNOSTICS", "1"}};
    program.start();
    // "[PreviewCache] previewDescriptors.refresh count=1 latestMs=... pid=<xterm> app=... resolved=1"
    const std::regex described("previewDescriptors\\.refresh count=\\d+ .*pid=" + pid + " app=.+ resolved=1");
    EXPECT_TRUE(spinUntil([&] { return std::regex_search(program.output(), described); }, 15000))
        << program.output();
    const std::string output = program.output();
    std::size_t starts = 0;
    for (auto at = output.find("[PreviewCache] service.start"); at != std::string::npos;
         at = output.find("[PreviewCache] service.start", at + 1))
        ++starts;
    EXPECT_EQ(starts, 1u) << output;
    // Its observer made at the first sync is reused by the warm-up that follows, both on the
    // observers' own queue, which may write after the refresh.
    for (const std::string& line : {"[PreviewCache] axObserver.created pid=" + pid + " ",
                                    "[PreviewCache] axObserver.reused count=1 pid=" + pid + " "})
        EXPECT_TRUE(spinUntil([&] { return contains(program.output(), line); })) << line << program.output();
    program.quit();
    EXPECT_TRUE(contains(program.output(), "[PreviewCache] service.stop"));
    terminal.kill();
    terminal.waitForFinished();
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

// The program's tooltip window when it is mapped: a top-level window of its class, named after it.
std::optional<Geometry> shownLabel() {
    return viewableTopLevel(std::regex(R"(^\s+(0x[0-9a-f]+) "Wharfside": \("wharfside" "Wharfside"\))"));
}

TEST_F(ProgramOnX, RestingOnAFolderItemShowsItsNameBesideIt) {
    store(encodeDockDataV5(collapsibleDock()));
    writeSettings(home(), nlohmann::json::object());
    runTool("xdotool", {"mousemove", "100", "1000"});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Gamma", 1)) << program.output();
    const auto dock = visibleWindows("Gamma").front();
    const std::string focused = runTool("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    EXPECT_FALSE(shownLabel()) << "no label before the pointer rests on an item";

    // The folder's middle is 127 px into the dock.
    const int folderX = dock.x + 127;
    runTool("xdotool", {"mousemove", QString::number(folderX), QString::number(dock.y + dock.height / 2)});
    std::optional<Geometry> label;
    ASSERT_TRUE(spinUntil([&] { return (label = shownLabel()).has_value(); }, 5000)) << program.output();
    EXPECT_NEAR(label->x + label->width / 2.0, folderX, 8) << "centred on the folder";
    // Gamma's middle is above the screen's: the label hangs below the icon, 8 points off it.
    EXPECT_GT(label->y, dock.y + dock.height / 2);
    EXPECT_LE(label->y, dock.y + dock.height + 8);
    EXPECT_GT(label->width, label->height);
    EXPECT_EQ(runTool("xprop", {"-root", "_NET_ACTIVE_WINDOW"}), focused) << "showing it moved the focus";

    // Away from the dock it goes.
    runTool("xdotool", {"mousemove", "100", "1000"});
    EXPECT_TRUE(spinUntil([&] { return !shownLabel(); }, 5000));
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// What the screen shows inside a window, now.
QImage shownIn(const Geometry& window) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, window.x, window.y, window.width, window.height)
        .toImage();
}

TEST_F(ProgramOnX, ASnowingDockChangesItsBarFromFrameToFrameAndAPlainOneStaysStill) {
    DockDataV5 data;
    data.docks = {floatingDock("Snowy", 300, 300), floatingDock("Plain", 900, 300)};
    data.docks[0].appearance.snowEffectEnabled = true;
    for (auto& dock : data.docks) dock.elements = threeItems();
    store(encodeDockDataV5(data));
    runTool("xdotool", {"mousemove", "100", "1000"});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Snowy", 1) && waitForWindows("Plain", 1)) << program.output();
    spinFor(3000);  // the docks are revealed after their position checks
    const auto snowy = visibleWindows("Snowy").front(), plain = visibleWindows("Plain").front();
    const QImage snowBefore = shownIn(snowy), plainBefore = shownIn(plain);
    spinFor(500);
    const QImage snowAfter = shownIn(snowy), plainAfter = shownIn(plain);
    snowAfter.save(QString::fromStdString((fs::current_path() / "snowy-dock.png").string()));
    EXPECT_NE(snowBefore, snowAfter) << "the flakes move";
    EXPECT_EQ(plainBefore, plainAfter) << "a dock without effects draws nothing new";
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

TEST_F(ProgramOnX, TheClockApplicationsItemShowsAClockWhoseSecondHandMoves) {
    const fs::path entry = home() / "data" / "applications" / "org.gnome.clocks.desktop";
    fs::create_directories(entry.parent_path());
    writeText(entry, "[Desktop Entry]\nType=Application\nName=Clocks\nExec=true\nIcon=utilities-terminal\n");
    DockDataV5 data;
    data.docks = {floatingDock("Hours", 300, 300)};
    DockDataV5::DockItem item;
    item.id = Uuid::generate();
    item.name = "Clocks";
    item.path = entry.string();
    item.bundleID = "org.gnome.clocks";
    item.type = DockDataV5::DockItem::ItemType::application;
    item.metadata = {*Date::parseIso8601("2024-02-03T04:05:06Z"), std::nullopt, 2};
    data.docks[0].elements = {{item}};
    store(encodeDockDataV5(data));
    runTool("xdotool", {"mousemove", "100", "1000"});
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Hours", 1)) << program.output();
    spinFor(3000);
    const auto dock = visibleWindows("Hours").front();
    const QImage before = shownIn(dock);
    spinFor(1000);
    const QImage after = shownIn(dock);
    after.save(QString::fromStdString((fs::current_path() / "clock-dock.png").string()));
    EXPECT_NE(before, after) << "the second hand moved";
    // A white dial: hundreds of white pixels in a dock that holds nothing else.
    int white = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixelColor(x, y).lightness() > 235) ++white;
    EXPECT_GT(white, 400) << "the face's dial";
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// The account service answers late, a byte at a time or never while the stored sign-in is
// restored: quitting does not wait for it.
TEST_F(ProgramOnX, QuittingNeverWaitsForTheAccountService) {
    kit::kittest::KitServer server(kit::kittest::KitServer::Security::plain);
    if (!server.isRunning()) GTEST_SKIP() << "python3 is missing";
    const struct {
        const char* name;
        kit::kittest::Answer me;
    } cases[] = {
        {"an answer 30 s late",
         {200, R"({"data":{"id":"u1","email":"a@example.org"}})", {}, "delay", std::nullopt, 30}},
        {"a byte every 20 s", {200, std::string(50, 'x'), {}, "drip", std::nullopt, 20}},
        {"no answer", {200, "", {}, "silent", std::nullopt, 120}},
    };
    if (QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty() ||
        QStandardPaths::findExecutable("secret-tool").isEmpty())
        GTEST_SKIP() << "gnome-keyring or secret-tool is missing";
    const QUrl base = server.url("/api/v1");
    StoredSignIn signIn("http://127.0.0.1:" + std::to_string(base.port()));
    ASSERT_TRUE(signIn.stored()) << "the keyring took no sign-in: " << signIn.failure();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET /api/v1/me", c.me);
        server.clearRequests();
        QTemporaryDir caseHome;
        Program program(caseHome.path().toStdString());
        program.extraEnvironment = {{"BRINDLE_SERVICES_APP_KEY", "key"},
                                    {"BRINDLE_SERVICES_ENVIRONMENT", "test"},
                                    {"BRINDLE_SERVICES_TEST_BASE_URL", base.toString()},
                                    {"DBUS_SESSION_BUS_ADDRESS", signIn.busAddress()}};
        program.start();
        ASSERT_TRUE(spinUntil(
            [&] {
                const auto requests = server.requests();
                return std::any_of(requests.begin(), requests.end(),
                                   [](const auto& r) { return r.target == "/api/v1/me"; });
            },
            60000))
            << program.output();
        ASSERT_TRUE(
            spinUntil([&] { return program.output().find("restore.start") != std::string::npos; }, 10000));
        QElapsedTimer clock;
        clock.start();
        program.quit(30000);
        // Two seconds on the desktop; the sanitizers on a loaded machine get room.
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_TRUE(program.endedCleanly()) << program.output();
        EXPECT_EQ(program.output().find("Sanitizer"), std::string::npos) << program.output();
    }
}

}  // namespace
}  // namespace wharfside::testing
