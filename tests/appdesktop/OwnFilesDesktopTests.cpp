// What the real program opens for itself, when it is hostile: a pipe in a custom icon's place, files
// far too large, a disk that stops answering under its icons and items, and a log folder it cannot
// write. None holds the start, a click, the other docks or the quit.
#include <sys/stat.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../desktop/DesktopTestSupport.h"
#include "../support/FixturePaths.h"
#include "../support/StalledDisk.h"
#include "ProgramOnX.h"
#include "TestPaths.h"
#include "WindowsOnX.h"
#include "model/DockDataV5.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

TEST_F(ProgramOnX, APipeForACustomIconAndFilesFarTooLargeHoldNoStartAndNoQuit) {
    DockDataV5 stored = twoDocks();
    const Uuid icon = Uuid::generate();
    auto& item = std::get<DockDataV5::DockItem>(stored.docks[1].elements.front().value);
    item.customIconId = icon.toString();
    store(encodeDockDataV5(stored));
    const fs::path icons = home() / "data" / "Wharfside" / "icons";
    fs::create_directories(icons);
    writeText(icons / "library.json",
              nlohmann::json{{"version", 1},
                             {"items",
                              {{{"id", icon.toString()},
                                {"filename", icon.toString() + ".png"},
                                {"originalSource", {{"type", "file"}, {"value", "/x.png"}}},
                                {"addedDate", "2025-01-02T03:04:05Z"},
                                {"width", 64},
                                {"height", 64}}}}}
                  .dump());
    ASSERT_EQ(::mkfifo((icons / (icon.toString() + ".png")).c_str(), 0600), 0);

    Program program(home());
    QElapsedTimer clock;
    clock.start();
    program.start();
    // A start reveals its docks about 2.5 s in; a pipe that was opened would hold it for good.
    ASSERT_TRUE(waitForWindows("Beta", 1, 15000)) << program.output();
    EXPECT_LT(clock.elapsed(), 10000) << "the docks waited on the pipe";
    clock.restart();
    program.quit(5000);
    EXPECT_LT(clock.elapsed(), 2000) << "quitting waited on the pipe";
    EXPECT_TRUE(program.endedCleanly()) << program.output();

    // A gigabyte of dock file and of settings: refused unread, kept, said so, and the day's backup
    // of the first run shows.
    const auto huge = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        { std::ofstream(file.string()); }
        fs::resize_file(file, std::uintmax_t{1} << 30);
    };
    huge(primary());
    huge(home() / "config" / "Wharfside" / "defaults.json");
    Program again(home());
    clock.restart();
    again.start();
    ASSERT_TRUE(waitForWindows("Beta", 1, 15000)) << again.output();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(contains(again.output(), "Cannot read dockState.json: it is too large.")) << again.output();
    again.quit(5000);
    const auto keptAside = [](const fs::path& folder, const std::string& prefix) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(prefix) &&
                fs::file_size(entry.path()) == std::uintmax_t{1} << 30)
                return true;
        return false;
    };
    EXPECT_TRUE(keptAside(primary().parent_path(), "dockState.json.corrupt-"))
        << "moved aside whole, never overwritten";
    EXPECT_TRUE(keptAside(home() / "config" / "Wharfside", "defaults.json.unreadable-"))
        << "kept aside whole";
}

// A disk that stopped answering before the start, under the custom icons' folder and a file item:
// the docks show, a click on the item says the disk does not answer without holding the other dock,
// whose menu opens meanwhile and with the alert up, and once the disk answers again the program
// quits cleanly with that alert still up.
TEST_F(ProgramOnX, ADiskThatStopsAnsweringHoldsNoStartNoClickAndNoOtherDock) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    DockDataV5 stored;
    // Beta far from the middle of the screen, where the alert shows.
    stored.docks = {floatingDock("Alpha", 300, 200), floatingDock("Beta", 1500, 900)};
    stored.docks[0].elements = {
        dockItem("Doc", (disk.root() / "doc.txt").string(), DockDataV5::DockItem::ItemType::file)};
    stored.docks[1].elements = {
        dockItem("Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder)};
    store(encodeDockDataV5(stored));
    writeSettings(home(), nlohmann::json::object());
    fs::create_symlink(disk.root() / "icons", primary().parent_path() / "icons");
    disk.stopAnswering();

    Program program(home());
    program.start();
    OwnWindow alpha, beta;
    ASSERT_TRUE(windowShown("Alpha", alpha)) << program.output();
    ASSERT_TRUE(windowShown("Beta", beta)) << program.output();
    // Beta's item menu opens within the time, and Escape closes it.
    const auto menuShown = [&] { return menuOfProgramShown(program.pid()); };
    // A click on the dock's one item, once the item takes the pointer.
    const auto click = [&](const Geometry& dock, const std::string& name, const char* button) {
        runTool("xdotool", QStringList{"mousemove"} + centre(dock));
        EXPECT_TRUE(pointerReachesElement(name)) << name;
        runTool("xdotool", {"click", button});
    };
    const auto betaMenuOpens = [&] {
        click(beta, "Beta", "3");
        const bool opened = spinUntil(menuShown, 1500);
        runTool("xdotool", {"key", "Escape"});
        spinUntil([&] { return !menuShown(); }, 2000);
        return opened;
    };

    click(alpha, "Alpha", "1");
    EXPECT_TRUE(betaMenuOpens()) << "while the click waits on the disk";
    ASSERT_TRUE(waitForWindows("Item Not Responding", 1, 15000)) << program.output();
    const auto logged = [&] {
        std::ifstream in((home() / "state" / "Wharfside" / "wharfside.log").string());
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(contains(logged(), "'Doc' does not answer: " + (disk.root() / "doc.txt").string()));
    EXPECT_TRUE(betaMenuOpens()) << "while the alert is up";
    EXPECT_GT(disk.questionsOf(program.pid()), 0u);
    EXPECT_EQ(disk.mainThreadQuestions(program.pid()), std::vector<std::string>{});

    disk.answer();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Items on a disk that stopped answering before the start, whose pictures, links and running states
// the program's threads then wait for: a session's end, with the layout just changed, ends the
// program at once and saves the layout.
TEST_F(ProgramOnX, QuittingWithItemsOnADiskThatStoppedAnsweringEndsAtOnceWithTheLayoutSaved) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    DockDataV5 stored = twoDocks();
    stored.docks[0].elements = {
        dockItem("Doc", (disk.root() / "doc.txt").string(), DockDataV5::DockItem::ItemType::file),
        dockItem("Folder", (disk.root() / "folder").string(), DockDataV5::DockItem::ItemType::folder)};
    store(encodeDockDataV5(stored));
    writeSettings(home(), nlohmann::json::object());
    disk.stopAnswering();

    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    OwnWindow beta;
    ASSERT_TRUE(windowShown("Beta", beta)) << program.output();
    dragDock(beta, 200, -100);
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto shown = visibleWindows("Beta");
            return !shown.empty() && shown.front().x == beta.x + 200 && shown.front().y == beta.y - 100;
        },
        10000))
        << program.output();
    // A request that reached the disk's daemon is waited out by the kernel, also for a killed
    // process: the process goes once the disk answers, but everything of the program ends with its
    // main thread.
    const auto mainThreadEnded = [&] {
        std::ifstream in("/proc/" + std::to_string(program.pid()) + "/stat");
        const std::string stat(std::istreambuf_iterator<char>(in), {});
        const auto state = stat.find(") ");
        return !program.isRunning() || (state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0);
    };
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(program.pid()), SIGTERM);
    // The docks leave the screen as soon as the layout is written, though threads of the program still
    // wait on the disk.
    EXPECT_TRUE(spinUntil([&] { return !windowOfProgramShown(program.pid()); }, 20000)) << program.output();
    EXPECT_LT(clock.elapsed(), 1000) << "the docks stayed on the screen";
    EXPECT_TRUE(spinUntil(mainThreadEnded, 20000)) << program.output();
    // Under two seconds on the desktop; the sanitizers' build on a loaded machine gets a little room.
    EXPECT_LT(clock.elapsed(), 3000) << "quitting waited on the disk";
    const auto saved = decodeDockDataV5(readText(primary()));
    disk.answer();
    EXPECT_TRUE(program.waitForExit(10000));
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(saved.docks[1].position.coordinates.x, 1100) << program.output();
    EXPECT_EQ(saved.docks[1].position.coordinates.y, 700);
    EXPECT_EQ(saved.docks[0].elements, stored.docks[0].elements);
}

// The chooser of an empty dock's button, opened on a folder of a disk that stopped answering: the
// chooser's file browser then waits in that folder on a thread of its own, and a session's end ends
// the program all the same, with the layout saved.
TEST_F(ProgramOnX, QuittingWhileTheChooserShowsAFolderOnADiskThatStoppedAnsweringEndsAtOnce) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    DockDataV5 stored;
    stored.docks = {floatingDock("Alpha", 300, 200)};
    store(encodeDockDataV5(stored));
    writeSettings(home(), nlohmann::json::object());
    // The first folder of the home, where the browser begins.
    fs::create_symlink(disk.root(), home() / "0-share");
    disk.stopAnswering();

    Program program(home());
    program.start();
    OwnWindow alpha;
    ASSERT_TRUE(windowShown("Alpha", alpha)) << program.output();
    runTool("xdotool", {"mousemove", QString::number(alpha.x + alpha.width / 2),
                        QString::number(alpha.y + alpha.height * 64 / 100)});
    EXPECT_TRUE(pointerReachesElement("Alpha"));
    runTool("xdotool", {"click", "1"});
    const std::string chooser = "Select applications, folders, or files to add to the dock";
    ASSERT_TRUE(waitForWindows(chooser, 1, 20000)) << program.output();
    // From the filter to the applications, on to the files; the first folder opens.
    for (const char* key : {"Tab", "Tab", "Home", "Right"}) {
        runTool("xdotool", {"key", key});
        spinFor(150);
    }
    // The browser's own thread is in the folder by now, and waits there.
    spinFor(1000);
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(program.pid()), SIGTERM);
    const auto mainThreadEnded = [&] {
        std::ifstream in("/proc/" + std::to_string(program.pid()) + "/stat");
        const std::string stat(std::istreambuf_iterator<char>(in), {});
        const auto state = stat.find(") ");
        return !program.isRunning() || (state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0);
    };
    EXPECT_TRUE(spinUntil(mainThreadEnded, 20000)) << program.output();
    EXPECT_LT(clock.elapsed(), 3000) << "quitting waited on the disk";
    disk.answer();
    EXPECT_TRUE(program.waitForExit(10000));
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    EXPECT_EQ(decodeDockDataV5(readText(primary())).docks.size(), 1u);
}

// "Wharfside" in the state folder is a file: no log file can be made there, and the program runs all
// the same, saying so on one line.
TEST_F(ProgramOnX, ALogFolderItCannotWriteLeavesTheProgramRunningAndIsSaidOnce) {
    store(encodeDockDataV5(twoDocks()));
    writeSettings(home(), nlohmann::json::object());
    fs::create_directories(home() / "state");
    writeText(home() / "state" / "Wharfside", "not a folder");
    Program program(home());
    program.start();
    ASSERT_TRUE(waitForWindows("Alpha", 1)) << program.output();
    ASSERT_TRUE(waitForWindows("Beta", 1)) << program.output();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    const std::string output = program.output();
    std::size_t said = 0;
    for (auto at = output.find("No log file: "); at != std::string::npos;
         at = output.find("No log file: ", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << output;
    EXPECT_TRUE(fs::is_regular_file(home() / "state" / "Wharfside"));
}

// A folder and a file on a disk that stopped answering before the start, behind each widget that
// shows one: a folder stack of the folder, an app stack holding the file and a file manager widget
// on the folder. The docks show at once; a click on each says the folder does not answer (the app
// stack opens its panel) without holding the other dock, whose menu opens meanwhile.
TEST_F(ProgramOnX, WidgetsOnADiskThatStopsAnsweringHoldNoStartNoClickAndNoOtherDock) {
    const StalledDisk disk(STALLED_FS_SCRIPT);
    if (!disk.mounted()) GTEST_SKIP() << "no FUSE here (fusepy or /dev/fuse)";
    const std::string folder = (disk.root() / "folder").string(), file = (disk.root() / "doc.txt").string();
    struct Entrance {
        std::string dock;
        DockDataV5::DockElementData widget;
        // The alert a click shows; none where the click opens a panel.
        std::string says;
    };
    const std::vector<Entrance> entrances = {
        {"Stack", widgetElement("folderstack", nlohmann::json{{"sourceFolderPaths", {folder}}}.dump()),
         "Folder Not Responding"},
        {"Apps",
         widgetElement("dockfolder", nlohmann::json{{"name", "Apps"},
                                                    {"colorHex", "#4F8EF7"},
                                                    {"items",
                                                     {{{"id", Uuid::generate().toString()},
                                                       {"name", "doc.txt"},
                                                       {"path", file},
                                                       {"kind", "file"},
                                                       {"addedAt", 700000000.0}}}}}
                                         .dump()),
         ""},
        {"Files",
         widgetElement("finder", nlohmann::json{{"locationPreset", "Custom"},
                                                {"customPath", folder},
                                                {"behavior", "Open New Window"},
                                                {"showRunningIndicator", true}}
                                     .dump()),
         "Folder Not Responding"},
    };
    DockDataV5 stored;
    stored.docks = {floatingDock("Beta", 1500, 900)};
    stored.docks[0].elements = {
        dockItem("Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder)};
    for (std::size_t i = 0; i < entrances.size(); ++i) {
        stored.docks.push_back(floatingDock(entrances[i].dock, 200 + 300 * double(i), 200));
        stored.docks.back().elements = {entrances[i].widget};
    }
    store(encodeDockDataV5(stored));
    writeSettings(home(), nlohmann::json::object());
    disk.stopAnswering();

    Program program(home());
    QElapsedTimer clock;
    clock.start();
    program.start();
    std::map<std::string, OwnWindow> docks;
    ASSERT_TRUE(windowShown("Beta", docks["Beta"])) << program.output();
    for (const Entrance& entrance : entrances)
        ASSERT_TRUE(windowShown(entrance.dock, docks[entrance.dock])) << program.output();
    EXPECT_LT(clock.elapsed(), 10000) << "no dock waits on the disk";
    const auto menuShown = [&] { return menuOfProgramShown(program.pid()); };
    const auto click = [&](const std::string& name, const char* button) {
        runTool("xdotool", QStringList{"mousemove"} + centre(docks.at(name).now()));
        EXPECT_TRUE(pointerReachesElement(name)) << name;
        runTool("xdotool", {"click", button});
    };
    const auto betaMenuOpens = [&] {
        click("Beta", "3");
        const bool opened = spinUntil(menuShown, 1500);
        runTool("xdotool", {"key", "Escape"});
        spinUntil([&] { return !menuShown(); }, 2000);
        return opened;
    };
    EXPECT_TRUE(betaMenuOpens()) << "while the widgets' looks wait on the disk";
    for (const Entrance& entrance : entrances) {
        click(entrance.dock, "1");
        EXPECT_TRUE(betaMenuOpens()) << "after a click on " << entrance.dock;
        if (entrance.says.empty()) continue;
        // A stack not known yet opens its panel: once its disk is known not to answer, a click says so.
        const bool said = spinUntil(
            [&] {
                if (waitForWindows(entrance.says, 1, 1000)) return true;
                runTool("xdotool", {"key", "Escape"});
                click(entrance.dock, "1");
                return false;
            },
            12000);
        EXPECT_TRUE(said) << entrance.dock << "\n" << program.output();
        EXPECT_TRUE(betaMenuOpens()) << "with the alert of " << entrance.dock << " up";
        runTool("wmctrl", {"-c", QString::fromStdString(entrance.says)});
        spinUntil([&] { return visibleWindows(entrance.says).empty(); }, 3000);
    }
    EXPECT_EQ(disk.mainThreadQuestions(program.pid()), std::vector<std::string>{});

    disk.answer();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

}  // namespace
}  // namespace wharfside::testing
