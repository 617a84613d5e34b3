// The real program on Xvfb: its default dock on a first run, the same docks after a restart, the
// latest layout written at quit, recovery mode for a configuration it cannot read, the status icon's
// menu, hover previews and labels, drawing that moves only where something moves, and a quit that
// does not wait for a slow account service.
#include <sys/stat.h>
#include <QElapsedTimer>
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
#include <fstream>
#include <optional>
#include <regex>

#include "../desktop/DesktopTestSupport.h"
#include "../kit/KitServer.h"
#include "ProgramOnX.h"
#include "StoredSignIn.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "model/DockDataV5.h"
#include "model/DockPersistenceManager.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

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
    OwnWindow dock;
    ASSERT_TRUE(windowShown("Dock 1", dock)) << program.output();
    // The dock stays above normal windows: it lies below the Manager the first run opens, not over
    // the buttons at its bottom.
    OwnWindow manager;
    ASSERT_TRUE(windowShown("Wharfside Manager", manager)) << program.output();
    EXPECT_GE(dock.y, manager.y + manager.height);
    EXPECT_LE(dock.y + dock.height, 1080);
    spinFor(1500);  // the windows of the first run settle
    const QImage screen = grabScreen();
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
    OwnWindow alpha, beta;
    ASSERT_TRUE(windowShown("Alpha", alpha)) << program.output();
    ASSERT_TRUE(windowShown("Beta", beta)) << program.output();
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
    OwnWindow alpha;
    ASSERT_TRUE(windowShown("Alpha", alpha)) << program.output();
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
        OwnWindow start;
        ASSERT_TRUE(windowShown("Gamma", start)) << program.output();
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
        const Geometry dragged = start.now();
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
            const Geometry shown = start.now();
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
    OwnWindow dock;
    ASSERT_TRUE(windowShown("Gamma", dock)) << program.output();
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
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(waitForWindows("Beta", 1)) << program.output();
    OwnWindow alpha;
    ASSERT_TRUE(windowShown("Alpha", alpha)) << program.output();
    spinFor(300);
    dragDock(alpha, 200, -100);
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

// Stored files read alike: a dock file an editor saved with a byte order mark is read as any other,
// and settings a hand left unreadable are kept aside and told of, as an unreadable dock file is.
TEST_F(ProgramOnX, AByteOrderMarkIsReadAndUnreadableSettingsAreKeptAsideWithAnAlert) {
    store("\xEF\xBB\xBF" + encodeDockDataV5(twoDocks()));
    const fs::path settings = home() / "config" / "Wharfside" / "defaults.json";
    const std::string spoiled = R"({"showManagementWindowOnLaunch": false,, "hasSeenV4Onboarding": true})";
    fs::create_directories(settings.parent_path());
    writeText(settings, spoiled);
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(waitForWindows("Beta", 1)) << program.output();
    ASSERT_TRUE(waitForWindows("Failed to Load Settings", 1)) << program.output();
    program.quit();
    EXPECT_EQ(decodeDockDataV5(readText(primary())).docks.size(), 2u) << "the docks as they were";
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(settings.parent_path()))
        if (entry.path().filename().string().starts_with("defaults.json.corrupt-"))
            kept.push_back(readText(entry.path()));
    EXPECT_EQ(kept, std::vector<std::string>{spoiled});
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
    // Reading and writing 20 MiB takes the sanitised program a while, the longer on two cores beside
    // the other desktop tests.
    ASSERT_TRUE(waitForWindows("Beta", 1, 180000)) << lastWords();
    // The long name reaches the window system cut short.
    EXPECT_TRUE(waitForWindows(std::string(256, 'n') + "\u2026", 1)) << lastWords();

    // Drawn at the largest icon size, and neither window is larger than the screen.
    OwnWindow beta;
    ASSERT_TRUE(windowShown("Beta", beta)) << lastWords();
    EXPECT_EQ(beta.height, 256 + 12);
    EXPECT_LE(beta.width, 1920);
    const auto canvas = visibleWindows("Beta \u2014 Dock");
    ASSERT_EQ(canvas.size(), 1u);
    EXPECT_LE(canvas[0].width, 1920);
    EXPECT_LE(canvas[0].height, 1080);

    program.quit(180000);
    const std::string written = readText(primary());
    ASSERT_NE(written, text) << "the program saved at quit";
    const auto saved = decodeDockDataV5(written);
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(saved.docks[1].appearance.iconSize, 100000) << "stored as it was";
    EXPECT_TRUE(saved.docks[0].metadata.name == longName) << "the name is kept whole";
}

// Files the program opens for itself, as a hostile or broken home holds them: a named pipe in place
// of a stored custom icon, and dock and settings files of a gigabyte (sparse). The docks show at
// once with a stand-in, the files stay as they were, and the program ends on SIGTERM at once.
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

TEST_F(ProgramOnX, TheStatusIconOpensTheMenuWhoseQuitEndsTheProgramAndSavesTheLayout) {
    store(encodeDockDataV5(twoDocks()));
    writeSettings(home(), nlohmann::json::object());
    Tray tray;
    ASSERT_TRUE(tray.started());
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(waitForWindows("Beta", 1)) << program.output();
    const auto icon = tray.withIcon();
    ASSERT_TRUE(icon) << program.output();
    const auto before = shownWindowsOf(program.pid());
    runTool("xdotool", {"mousemove", QString::number(icon->x + icon->width / 2),
                        QString::number(icon->y + icon->height / 2), "click", "1"});
    ASSERT_TRUE(spinUntil([&] { return shownWindowsOf(program.pid()) > before; }, 5000)) << program.output();
    spinFor(300);
    grabScreen().save(QString::fromStdString((fs::current_path() / "status-menu.png").string()));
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
    OwnWindow dock;
    ASSERT_TRUE(windowShown("Gamma", dock)) << program.output();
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

// Five applications whose icons are each of one colour, so that the screen tells which is drawn where.
const std::vector<QRgb> kIconColours = {qRgb(230, 30, 30), qRgb(30, 200, 30), qRgb(30, 60, 230),
                                        qRgb(230, 210, 20), qRgb(200, 30, 210)};

std::vector<DockDataV5::DockElementData> colouredItems(const fs::path& home) {
    const fs::path applications = home / "data" / "applications";
    fs::create_directories(applications);
    std::vector<DockDataV5::DockElementData> items;
    for (std::size_t i = 0; i < kIconColours.size(); ++i) {
        const std::string name = "Colour" + std::to_string(i);
        const fs::path picture = home / (name + ".png");
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(kIconColours[i]);
        image.save(QString::fromStdString(picture.string()));
        const fs::path entry = applications / ("org.example." + name + ".desktop");
        writeText(entry, "[Desktop Entry]\nType=Application\nName=" + name +
                             "\nExec=true\nIcon=" + picture.string() + "\n");
        items.push_back(dockItem(name, entry.string()));
    }
    return items;
}

// The icon whose colour is at a point of the screen; none where no icon is drawn.
std::optional<int> iconColourAt(const QImage& screen, QPoint at) {
    if (!screen.rect().contains(at)) return std::nullopt;
    const QColor seen = screen.pixelColor(at);
    for (std::size_t i = 0; i < kIconColours.size(); ++i) {
        const QColor colour(kIconColours[i]);
        if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                std::abs(seen.blue() - colour.blue()) <
            40)
            return int(i);
    }
    return std::nullopt;
}

// The run of an icon's colour through a point along the dock (x on a horizontal dock, y on a vertical one).
std::pair<int, int> drawnRun(const QImage& screen, QPoint at, int icon, bool vertical) {
    const QPoint step = vertical ? QPoint(0, 1) : QPoint(1, 0);
    QPoint first = at, last = at;
    while (iconColourAt(screen, first - step) == icon) first -= step;
    while (iconColourAt(screen, last + step) == icon) last += step;
    return vertical ? std::pair(first.y(), last.y()) : std::pair(first.x(), last.x());
}

// The pointer glides to a point as a 125 Hz mouse moves it: twelve moves 8 ms apart.
void glide(QPoint from, QPoint to) {
    QStringList moves;
    for (int step = 1; step <= 12; ++step) {
        const QPoint at = from + (to - from) * step / 12;
        if (step > 1)
            moves << "sleep"
                  << "0.008";
        moves << "mousemove" << QString::number(at.x()) << QString::number(at.y());
    }
    runTool("xdotool", moves);
}

// A quick glide that stops on a magnifying dock, on the outer part of a grown icon (above a bottom dock,
// beside a vertical one, where only the grown icon is drawn): the label shown names the icon drawn under
// the pointer, and is centred on it.
TEST_F(ProgramOnX, AQuickGlideThatStopsOnAMagnifiedIconShowsThatIconsName) {
    struct Kind {
        std::string name;
        DockDataV5::DockPosition::Edge edge;
        bool vertical;
        double maxScale;
    };
    const Kind kinds[] = {{"Bottom", DockDataV5::DockPosition::Edge::bottom, false, 2},
                          {"Left", DockDataV5::DockPosition::Edge::left, true, 3}};
    DockDataV5 data;
    for (const auto& kind : kinds) {
        auto dock = floatingDock(kind.name, 0, 0);
        dock.behavior.mode = {"fixed"};
        dock.position.pinnedEdge = kind.edge;
        if (kind.vertical) dock.appearance.orientation = DockDataV5::DockAppearance::Orientation::vertical;
        dock.appearance.magnification = DockMagnificationSettings{true, kind.maxScale, 96, true};
        dock.elements = colouredItems(home());
        data.docks.push_back(dock);
    }
    store(encodeDockDataV5(data));
    writeSettings(home(), nlohmann::json::object());
    runTool("xdotool", {"mousemove", "900", "500"});
    Program program(home());
    program.start();
    std::vector<OwnWindow> docks(std::size(kinds));
    for (std::size_t k = 0; k < std::size(kinds); ++k)
        ASSERT_TRUE(windowShown(kinds[k].name, docks[k])) << program.output();
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        const auto& kind = kinds[k];
        const Geometry dock = docks[k];
        const int across = kind.vertical ? dock.x + dock.width / 2 : dock.y + dock.height / 2;
        // The icons' middles along the dock at rest, once the dock is revealed (after its position
        // checks) and drawn whole.
        std::vector<int> middles;
        const auto middlesAtRest = [&] {
            middles.clear();
            const auto rest = restingPicture({0, 0, 1920, 1080});
            if (!rest) return false;
            for (int i = 0; i < int(kIconColours.size()); ++i) {
                for (int along = kind.vertical ? dock.y : dock.x;
                     along < (kind.vertical ? dock.y + dock.height : dock.x + dock.width); ++along) {
                    const QPoint at = kind.vertical ? QPoint(across, along) : QPoint(along, across);
                    if (iconColourAt(rest->image, at) != i) continue;
                    const auto run = drawnRun(rest->image, at, i, kind.vertical);
                    middles.push_back((run.first + run.second) / 2);
                    break;
                }
            }
            return middles.size() == kIconColours.size();
        };
        ASSERT_TRUE(spinUntil(middlesAtRest, 20000))
            << kind.name << ": " << middles.size() << " icons drawn at rest" << program.output();
        // Past the resting bar, where only a grown icon is drawn, a third of an icon off its middle.
        const int outer = kind.vertical ? dock.x + dock.width + 20 : dock.y - 15;
        for (const auto& [icon, off] : {std::pair(1, 15), std::pair(3, -15)}) {
            const int along = middles[icon] + off;
            const QPoint to = kind.vertical ? QPoint(outer, along) : QPoint(along, outer);
            // From the middle of the neighbouring icon on the bar, once the dock grew around it.
            const int start = middles[icon + (off > 0 ? -1 : 1)];
            const QPoint from = kind.vertical ? QPoint(across, start) : QPoint(start, across);
            const Picture unmoved = grab({0, 0, 1920, 1080});
            runTool("xdotool", {"mousemove", QString::number(from.x()), QString::number(from.y())});
            ASSERT_TRUE(spinUntil(
                [&] {
                    const auto grown = restingPicture({0, 0, 1920, 1080});
                    return grown && grown->image != unmoved.image;
                },
                10000))
                << kind.name << ": the dock grew around the pointer and came to rest";
            glide(from, to);
            const std::string where =
                kind.name + " at " + std::to_string(to.x()) + "," + std::to_string(to.y());
            // The label and the grown icons come to rest: the same label and the same picture twice.
            std::optional<Geometry> label, before;
            std::optional<Picture> rest;
            const auto labelText = [](const std::optional<Geometry>& g) {
                return g ? describe(*g) : std::string("none");
            };
            ASSERT_TRUE(spinUntil(
                [&] {
                    before = shownLabel();
                    rest = restingPicture({0, 0, 1920, 1080}, 3000);
                    label = shownLabel();
                    return before && label && rest && *before == *label;
                },
                20000))
                << where << ": the label and the dock came to rest; last seen: the label at "
                << labelText(before) << " then " << labelText(label) << ", the screen "
                << (rest ? "at rest" : "still changing") << program.output();
            const QImage& screen = rest->image;
            const auto drawn = iconColourAt(screen, to);
            ASSERT_TRUE(drawn.has_value()) << where << ": an icon is drawn under the pointer";
            const auto run = drawnRun(screen, to, *drawn, kind.vertical);
            const double middle =
                kind.vertical ? label->y + label->height / 2.0 : label->x + label->width / 2.0;
            EXPECT_GE(middle, run.first) << where << ": the label stands over the icon drawn there";
            EXPECT_LE(middle, run.second) << where << ": the label stands over the icon drawn there";
            // Away from the dock, to start the next glide with no label.
            runTool("xdotool", {"mousemove", "900", "500"});
            EXPECT_TRUE(spinUntil([&] { return !shownLabel(); }, 3000)) << where;
        }
    }
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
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
    OwnWindow snowy, plain;
    ASSERT_TRUE(windowShown("Snowy", snowy)) << program.output();
    ASSERT_TRUE(windowShown("Plain", plain)) << program.output();
    spinFor(3000);  // the docks are revealed after their position checks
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
    OwnWindow dock;
    ASSERT_TRUE(windowShown("Hours", dock)) << program.output();
    spinFor(3000);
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
