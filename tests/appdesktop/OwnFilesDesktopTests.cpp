// What the real program opens for itself, when it is hostile: a pipe in a custom icon's place, files
// far too large, a disk that stops answering under its icons and items, and a log folder it cannot
// write. None holds the start, a click, the other docks or the quit.
#include <sys/stat.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../desktop/DesktopTestSupport.h"
#include "../support/FixturePaths.h"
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

// A FUSE file system that answers until told to stop, and then waits on every look past its root
// until told to go on (peers/stalled_fs.py): "doc.txt", "folder" and "icons" in it. Needs fusepy
// and a usable /dev/fuse; `mounted()` says whether it came up.
class StalledDisk {
  public:
    StalledDisk() {
        const QString interpreter = fusePython();
        if (interpreter.isEmpty()) return;
        daemon_.setProcessChannelMode(QProcess::ForwardedChannels);
        daemon_.start(interpreter, {STALLED_FS_SCRIPT, QString::fromStdString(root().string()),
                                    QString::fromStdString(hold().string())});
        // The mount table writes a blank of the path (a TMPDIR may hold one) as an octal escape.
        const std::string entry = " " + testing::mountTableField(root().string()) + " fuse";
        mounted_ =
            daemon_.waitForStarted(5000) && spinUntil([&] { return contains(readMounts(), entry); }, 10000);
    }
    ~StalledDisk() {
        answer();
        if (mounted_) QProcess::execute("fusermount3", {"-u", "-z", QString::fromStdString(root().string())});
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) daemon_.kill();
        daemon_.waitForFinished();
    }
    StalledDisk(const StalledDisk&) = delete;
    StalledDisk& operator=(const StalledDisk&) = delete;

    bool mounted() const { return mounted_; }
    fs::path root() const { return fs::path(folder_.path().toStdString()) / "disk"; }
    void stopAnswering() const { std::ofstream(hold().string()).put('x'); }
    void answer() const {
        std::error_code error;
        fs::remove(hold(), error);
    }

  private:
    // The first Python that has fusepy.
    static QString fusePython() {
        for (const QString& name : {QString("/usr/bin/python3"), QString("python3")}) {
            const QString program = QStandardPaths::findExecutable(name);
            if (!program.isEmpty() && QProcess::execute(program, {"-c", "import fusepy"}) == 0)
                return program;
        }
        return {};
    }
    static std::string readMounts() {
        std::ifstream in("/proc/self/mounts");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path hold() const { return fs::path(folder_.path().toStdString()) / "hold"; }

    QTemporaryDir folder_;
    bool made_ = fs::create_directories(root());
    QProcess daemon_;
    bool mounted_ = false;
};

// A disk that stopped answering before the start, under the custom icons' folder and a file item:
// the docks show, a click on the item says the disk does not answer without holding the other dock,
// whose menu opens meanwhile and with the alert up, and once the disk answers again the program
// quits cleanly with that alert still up.
TEST_F(ProgramOnX, ADiskThatStopsAnsweringHoldsNoStartNoClickAndNoOtherDock) {
    const StalledDisk disk;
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
    ASSERT_TRUE(waitForWindows("Alpha", 1) && waitForWindows("Beta", 1)) << program.output();
    const Geometry alpha = visibleWindows("Alpha").front(), beta = visibleWindows("Beta").front();
    const auto centre = [](const Geometry& g) {
        return QStringList{QString::number(g.x + g.width / 2), QString::number(g.y + g.height / 2)};
    };
    // Beta's item menu opens within the time, and Escape closes it. A menu is the program's window
    // named after it that is not a label of an item the pointer rests on (a tooltip).
    const auto menuShown = [&] {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program.pid())});
        search.waitForFinished(5000);
        for (const auto& id : QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            if (runTool("xdotool", {"getwindowname", id}) == "Wharfside\n" &&
                !contains(runTool("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}), "TOOLTIP"))
                return true;
        return false;
    };
    // A click where the pointer's events reach the dock.
    const auto click = [&](const Geometry& dock, const std::string& name, const char* button) {
        runTool("xdotool", QStringList{"mousemove"} + centre(dock));
        EXPECT_TRUE(pointerReachesDock(name)) << name;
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

    disk.answer();
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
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
    ASSERT_TRUE(waitForWindows("Alpha", 1) && waitForWindows("Beta", 1)) << program.output();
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

}  // namespace
}  // namespace wharfside::testing
