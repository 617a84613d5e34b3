// Widgets in the real program's docks: the icon theme's pictures on every start, a dock of widgets
// only drawn inside its window, a gauge's tooltip drawn by the dock beside it, and a repeating chime
// heard until the quit, which ends cleanly with sound playing and the pointer on a widget; files
// dragged in from another program onto a shelf and its panel.
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../desktop/DesktopTestSupport.h"
#include "../desktop/DragFromAnotherApplication.h"
#include "../support/PrivateSoundServer.h"
#include "DrawnPictures.h"
#include "ProgramOnX.h"
#include "TestPaths.h"
#include "WindowsOnX.h"

namespace wharfside::testing {
namespace {

// Pixels of the part that are nearly this colour.
int pixelsLike(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                    std::abs(p.blue() - colour.blue()) <
                40)
                ++count;
        }
    return count;
}

// The smallest rectangle around what is drawn (not the black of the empty screen) in the part.
Geometry drawnBounds(const Geometry& part) {
    const QImage image = screenPart(part);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() + p.green() + p.blue() < 45) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return {};
    return {part.x + left, part.y + top, right - left + 1, bottom - top + 1};
}

class WidgetsOnX : public ProgramOnX {
  protected:
    void start(Program& program, std::vector<DockDataV5::DockConfiguration> docks) {
        DockDataV5 data;
        data.docks = std::move(docks);
        store(encodeDockDataV5(data));
        writeSettings(home(), nlohmann::json::object());
        program.start();
        for (const auto& dock : data.docks)
            ASSERT_TRUE(waitForWindows(dock.metadata.name, 1)) << program.output();
    }
    static Geometry windowOf(const std::string& name) {
        const auto shown = visibleWindows(name);
        return shown.empty() ? Geometry{} : shown.front();
    }
};

TEST_F(WidgetsOnX, TheThemesTrashAndADockOfWidgetsOnlyShowRightOnEveryStart) {
    // A magenta can where applications put their icons, the user's own folder of the theme every
    // theme inherits, tells the theme's picture from the painted stand-in and from the installed
    // themes' cans. (A theme of the desktop theme's name there would not do: the toolkit prefers
    // the installed theme's pictures to it.)
    const auto places = home() / "data" / "icons" / "hicolor" / "48x48" / "places";
    fs::create_directories(places);
    QImage magenta(48, 48, QImage::Format_ARGB32);
    magenta.fill(QColor(255, 0, 255));
    ASSERT_TRUE(magenta.save(QString::fromStdString((places / "user-trash.png").string())));

    auto trash = floatingDock("Trash", 300, 600);
    trash.elements = {widgetElement("trash")};
    auto stacks = floatingDock("Stacks", 900, 600);
    stacks.elements = {widgetElement("dockfolder", R"({"name":"Apps"})"), widgetElement("folderstack")};
    Program program(home());
    for (const int run : {1, 2}) {
        SCOPED_TRACE("start " + std::to_string(run));
        pointAt(1500, 50);
        ASSERT_NO_FATAL_FAILURE(start(program, {trash, stacks}));
        const Geometry can = windowOf("Trash");
        EXPECT_TRUE(spinUntil([&] { return pixelsLike(screenPart(can), QColor(255, 0, 255)) > 400; }, 15000))
            << "the theme's can, not the painted stand-in";

        // The plate and its widgets are drawn inside the window that takes their clicks.
        const Geometry window = windowOf("Stacks");
        ASSERT_GT(window.width, 0);
        Geometry drawn;
        ASSERT_TRUE(spinUntil(
            [&] {
                drawn = drawnBounds({window.x - 40, window.y - 40, window.width + 80, window.height + 80});
                return drawn.width > 0;
            },
            10000));
        EXPECT_GE(drawn.x, window.x);
        EXPECT_GE(drawn.y, window.y);
        EXPECT_LE(drawn.x + drawn.width, window.x + window.width);
        EXPECT_LE(drawn.y + drawn.height, window.y + window.height);
        program.quit();
        EXPECT_TRUE(program.endedCleanly()) << program.output();
    }
}

TEST_F(WidgetsOnX, AGaugesTooltipIsDrawnByTheDockBesideIt) {
    auto gauges = floatingDock("Gauges", 300, 100);
    gauges.elements = {widgetElement("memory")};
    Program program(home());
    pointAt(1500, 50);
    ASSERT_NO_FATAL_FAILURE(start(program, {gauges}));
    const Geometry window = windowOf("Gauges");
    ASSERT_GT(window.width, 0);
    // The gauge in the middle of its plate; the tooltip above it, as the dock is low on its screen.
    // The pointer comes as soon as the dock is listed, before it may take the pointer's moves, and
    // then rests: as a dock shown under a still pointer.
    const int x = window.x + window.width / 2, y = window.y + window.height / 2;
    pointAt(x - 3, y - 3);
    pointAt(x, y);
    const Geometry above{window.x - 120, window.y - 45, window.width + 240, 40};
    EXPECT_TRUE(spinUntil([&] { return pixelsLike(screenPart(above), Qt::white) > 30; }, 10000))
        << "the tooltip's white text over the dock";
    pointAt(1500, 50);
    EXPECT_TRUE(spinUntil([&] { return pixelsLike(screenPart(above), Qt::white) == 0; }, 5000))
        << "gone with the pointer";
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Where sounds begin in a recording: the first sample above 0.02 after at least 0.15 s below it; in
// seconds from its start.
std::vector<double> soundsIn(const std::vector<float>& samples) {
    std::vector<double> onsets;
    const std::size_t gap = std::size_t(0.15 * SinkRecording::kRate);
    std::size_t quiet = gap;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < 0.02f) {
            ++quiet;
            continue;
        }
        if (quiet >= gap) onsets.push_back(double(i) / SinkRecording::kRate);
        quiet = 0;
    }
    return onsets;
}

// A one-second timer that chimes until it is stopped goes on chiming, long past the handful of chimes
// after which one reused sound fell silent; then, with the metronome playing and the pointer resting
// on a Space Awareness item, the quit ends with status 0 and, in the sanitizer build, no report.
TEST_F(WidgetsOnX, AChimeRepeatsUntilTheQuitWhichEndsCleanlyWithSoundPlayingAndThePointerOnAWidget) {
    PrivateSoundServer sound;
    if (!sound.isReady()) GTEST_SKIP() << "no PulseAudio server to play into";
    QProcess terminal;
    terminal.start("xterm", {"-T", "Neighbour", "-geometry", "40x10+1300+100", "-e", "sleep", "300"});
    ASSERT_TRUE(terminal.waitForStarted());
    auto tools = floatingDock("Tools", 300, 300);
    tools.elements = {widgetElement("timer", R"({"durationSeconds":1,"repeatUntilStopped":true})"),
                      widgetElement("metronome", R"({"bpm":60,"volume":1})"),
                      widgetElement("spaceawareness")};
    Program program(home());
    program.lendMachineApplications({"debian-xterm.desktop"});
    program.extraEnvironment.emplace_back("PULSE_SERVER", sound.address());
    pointAt(1500, 50);
    ASSERT_NO_FATAL_FAILURE(start(program, {tools}));
    const Geometry window = windowOf("Tools");
    ASSERT_GT(window.width, 0);
    const int middle = window.y + window.height / 2;
    // The timer is the first of the plate's widgets, the terminal's icon the last.
    const QPoint timer(window.x + 29, middle), metronome(window.x + 80, middle),
        item(window.x + window.width - 32, middle);

    SinkRecording recording(sound);
    ASSERT_TRUE(recording.isRecording());
    // Once the timer takes the pointer's events (the dock is drawn whole a moment after the launch).
    pointAt(timer.x(), timer.y());
    ASSERT_TRUE(pointerReachesElement("Tools"));
    runTool("xdotool", {"click", "1"});
    pointAt(1500, 50);
    // The chimes come every two seconds from the first, a second after the click, each of them: a
    // reused sound missed the sixth and, later, all.
    ASSERT_TRUE(spinUntil([&] { return !soundsIn(recording.samples()).empty(); }, 30000))
        << "no chime: the timer did not start\n"
        << program.output();
    const double first = soundsIn(recording.samples()).front();
    ASSERT_TRUE(spinUntil(
        [&] { return double(recording.samples().size()) / SinkRecording::kRate > first + 12.5; }, 30000));
    const std::vector<double> chimes = soundsIn(recording.samples());
    EXPECT_GE(chimes.size(), 7u) << program.output();
    for (std::size_t i = 1; i < chimes.size(); ++i)
        EXPECT_NEAR(chimes[i] - chimes[i - 1], 2.0, 0.5) << "chime " << i + 1 << " at " << chimes[i] << " s";

    // A chime is 0.8 s in every 2 s; with the metronome's click every second no quiet lasts a second.
    pointAt(metronome.x(), metronome.y());
    ASSERT_TRUE(pointerReachesElement("Tools"));
    runTool("xdotool", {"click", "1"});
    pointAt(item.x() - 3, item.y());
    pointAt(item.x(), item.y());
    const auto longestQuiet = [&recording](std::size_t from) {
        const std::vector<float>& samples = recording.samples();
        std::size_t quiet = 0, longest = 0;
        for (std::size_t i = from; i < samples.size(); ++i) {
            quiet = std::abs(samples[i]) < 0.02f ? quiet + 1 : 0;
            longest = std::max(longest, quiet);
        }
        return double(longest) / SinkRecording::kRate;
    };
    // From the first click on, whenever it is heard.
    const std::size_t clicked = recording.samples().size();
    std::size_t from = clicked;
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::vector<float>& samples = recording.samples();
            if (samples.size() < from + 3 * SinkRecording::kRate) return false;
            if (longestQuiet(from) < 1.0) return true;
            from += SinkRecording::kRate / 2;
            return false;
        },
        30000))
        << "the metronome does not play beside the chime, the longest quiet since the click "
        << longestQuiet(clicked) << " s";
    // A sanitizer build's quit on a machine as busy as a test run makes it takes its time.
    program.quit(60000);
    EXPECT_TRUE(program.endedCleanly()) << program.output();
    const std::string output = program.output();
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    terminal.kill();
    terminal.waitForFinished();
}

// Whether a file of the shelves' store, kept under the home folder, names `name`.
bool shelfStoreNames(const fs::path& home, const std::string& name) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(home, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        if (path.find("shelves") == std::string::npos) continue;
        if (path.find(name) != std::string::npos) return true;
        if (!it->is_regular_file(error) || it->file_size(error) > (1 << 20)) continue;
        // The program writes its store beside and renames over: a file listed may be gone when read.
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) continue;
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (text.find(name) != std::string::npos) return true;
    }
    return false;
}

// A file dragged from another program onto a shelf on a dock, plain or magnified, and one carried over
// the shelf into the panel that opens there, are taken as copies and kept by the shelf.
TEST_F(WidgetsOnX, FilesDraggedFromAnotherProgramOntoAShelfAndItsPanelAreKept) {
    TempFolder files;
    QProcess compositor;
    for (const auto& [magnified, composited, edge] : {std::tuple{false, false, false}, {true, true, true}}) {
        SCOPED_TRACE(std::string(magnified ? "magnified dock" : "plain dock") +
                     (composited ? ", composited" : "") + (edge ? ", on the bottom edge" : ""));
        if (composited) {
            ASSERT_NO_FATAL_FAILURE(startCompositor(compositor));
        }
        const std::string kind = std::string(magnified ? "lens" : "plain") + (composited ? "-blended" : "") +
                                 (edge ? "-edge" : "");
        const std::string onWidget = kind + "-widget.txt", onPanel = kind + "-panel.txt";
        writeText(files / onWidget, "widget");
        writeText(files / onPanel, "panel");
        auto drops = floatingDock("Drops", 700, 760);
        if (edge) {
            drops.behavior.mode = {"fixed"};
            drops.position.pinnedEdge = dock_data_v5::DockPosition::Edge::bottom;
        }
        if (magnified) drops.appearance.magnification = DockMagnificationSettings{true, 2, 96, true};
        // Between two items: the magnified pose moves the shelf under the pointer as the drag comes.
        drops.elements = {
            dockItem("Applications", "/usr/share/applications", DockDataV5::DockItem::ItemType::folder),
            widgetElement("shelf"),
            dockItem("Icons", "/usr/share/icons", DockDataV5::DockItem::ItemType::folder)};
        Program program(home());
        pointAt(1500, 50);
        ASSERT_NO_FATAL_FAILURE(start(program, {drops}));
        const Geometry window = windowOf("Drops");
        ASSERT_GT(window.width, 0);
        const QPoint shelf(window.x + window.width / 2, window.y + window.height / 2);
        pointAt(shelf.x(), shelf.y());
        ASSERT_TRUE(pointerReachesElement("Drops"));
        pointAt(1500, 50);

        Geometry panel;
        const auto first =
            dragFileFromAnotherApplication(WHARFSIDE_DRAG_SOURCE, (files / onWidget).string(), shelf, [&] {
                // The panel opened as the drag came over the shelf, and stays while the pointer does.
                if (const auto shown = visibleWindows("Shelf"); !shown.empty()) panel = shown.front();
                return shelfStoreNames(home(), onWidget) && panel.width > 0;
            });
        ASSERT_TRUE(first) << program.output();
        // The source proposed a move: the shelf copies the file or keeps its place, so the source keeps it.
        EXPECT_EQ(*first, Qt::CopyAction) << program.output();
        EXPECT_TRUE(spinUntil([&] { return shelfStoreNames(home(), onWidget); }, 10000)) << program.output();
        EXPECT_TRUE(fs::exists(files / onWidget));
        ASSERT_GT(panel.width, 0) << "no shelf panel opened by the drag";

        const QPoint inPanel(panel.x + panel.width / 2, panel.y + panel.height / 2);
        const auto second =
            dragFileFromAnotherApplication(WHARFSIDE_DRAG_SOURCE, (files / onPanel).string(), inPanel,
                                           [&] { return shelfStoreNames(home(), onPanel); }, {shelf});
        ASSERT_TRUE(second) << program.output();
        EXPECT_EQ(*second, Qt::CopyAction) << program.output();
        EXPECT_TRUE(spinUntil([&] { return shelfStoreNames(home(), onPanel); }, 10000)) << program.output();
        EXPECT_TRUE(fs::exists(files / onPanel));
        program.quit(60000);
        EXPECT_TRUE(program.endedCleanly()) << program.output();
    }
    compositor.kill();
    compositor.waitForFinished(2000);
}

}  // namespace
}  // namespace wharfside::testing
