// The real program on Xvfb: its default dock on a first run, the same docks after a restart, the
// latest layout written at quit, and recovery mode for a configuration it cannot read.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <regex>

#include "../desktop/DesktopTestSupport.h"
#include "model/DockDataV5.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
};

// The windows of a name that are on screen, as the X server has them (top-down).
std::vector<Geometry> visibleWindows(const std::string& name) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", QString::fromStdString("^" + name + "$")});
    search.waitForFinished(5000);
    std::vector<Geometry> found;
    for (const auto& id : QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        QProcess info;
        info.start("xwininfo", {"-id", id});
        info.waitForFinished(5000);
        const std::string text = info.readAllStandardOutput().toStdString();
        const auto number = [&](const char* label) {
            std::smatch match;
            return std::regex_search(text, match, std::regex(std::string(label) + R"(\s+(-?\d+))"))
                       ? std::stoi(match[1])
                       : -1;
        };
        found.push_back({number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                         number("Height:")});
    }
    return found;
}

// One run of the program with a private home folder that outlives the run.
class Program {
  public:
    explicit Program(const fs::path& home) : home_(home) {}
    ~Program() { quit(); }

    void start() {
        auto environment = QProcessEnvironment::systemEnvironment();
        const QString root = QString::fromStdString(home_.string());
        environment.insert("HOME", root);
        environment.insert("XDG_CONFIG_HOME", root + "/config");
        environment.insert("XDG_DATA_HOME", root + "/data");
        environment.insert("XDG_STATE_HOME", root + "/state");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(WHARFSIDE_PROGRAM, {});
        ASSERT_TRUE(process_.waitForStarted(10000));
    }
    // Quits as a session's end would; the program saves on the way out.
    void quit(int milliseconds = 15000) {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(milliseconds)) {
            process_.kill();
            process_.waitForFinished();
        }
        output_ += process_.readAll().toStdString();
    }
    std::string output() {
        output_ += process_.readAll().toStdString();
        return output_;
    }
    fs::path support() const { return home_ / "data" / "Wharfside"; }

  private:
    fs::path home_;
    QProcess process_;
    std::string output_;
};

bool waitForWindows(const std::string& name, std::size_t count, int milliseconds = 15000) {
    return spinUntil([&] { return visibleWindows(name).size() == count; }, milliseconds);
}

DockDataV5 twoDocks() {
    DockDataV5 data;
    for (const auto& [name, x, y] :
         std::vector<std::tuple<std::string, double, double>>{{"Alpha", 300, 200}, {"Beta", 900, 600}}) {
        DockDataV5::DockConfiguration dock;
        dock.id = Uuid::generate();
        dock.metadata = {name, *Date::parseIso8601("2024-01-01T00:00:00Z"),
                         *Date::parseIso8601("2024-01-01T00:00:00Z")};
        dock.appearance.color = {DockDataV5::DockAppearance::Color::Type::hex, "#00000000"};
        dock.appearance.iconSize = 45;
        dock.behavior.mode = {"floating"};
        dock.behavior.autohide = {false, 1, 0.16};
        dock.behavior.collapse.mode = "none";
        dock.position.coordinates = {x, y};
        if (name == "Beta") {
            // An application, a folder and a file: what the program restores and writes back.
            const std::tuple<const char*, const char*, DockDataV5::DockItem::ItemType> items[] = {
                {"XTerm", "/usr/share/applications/debian-xterm.desktop",
                 DockDataV5::DockItem::ItemType::application},
                {"Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder},
                {"Cache", "/usr/share/applications/mimeinfo.cache", DockDataV5::DockItem::ItemType::file},
            };
            for (const auto& [itemName, path, type] : items) {
                DockDataV5::DockItem item;
                item.id = Uuid::generate();
                item.name = itemName;
                item.path = path;
                item.type = type;
                item.metadata = {*Date::parseIso8601("2024-02-03T04:05:06Z"), std::nullopt, 2};
                dock.elements.push_back({item});
            }
        }
        data.docks.push_back(dock);
    }
    return data;
}

class ProgramOnX : public XServerTest {
  protected:
    fs::path home() const { return fs::path(home_.path().toStdString()); }
    fs::path primary() const { return home() / "data" / "Wharfside" / "dockState.json"; }
    void store(const std::string& text) const {
        fs::create_directories(primary().parent_path());
        writeText(primary(), text);
    }
    QTemporaryDir home_;
};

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
    // Drag Alpha 200 to the right and 100 up, then quit before the debounced save would run.
    const QString x = QString::number(alpha.x + 10), y = QString::number(alpha.y + alpha.height / 2);
    runTool("xdotool", {"mousemove", x, y, "mousedown", "1"});
    for (int step = 1; step <= 10; ++step) {
        runTool("xdotool", {"mousemove", QString::number(alpha.x + 10 + 20 * step),
                            QString::number(alpha.y + alpha.height / 2 - 10 * step)});
        spinFor(20);
    }
    runTool("xdotool", {"mouseup", "1"});
    spinFor(50);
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

}  // namespace
}  // namespace wharfside::testing
