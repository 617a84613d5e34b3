// Widgets in the real program's docks: the icon theme's pictures on every start, a dock of widgets
// only drawn inside its window, and a gauge's tooltip drawn by the dock beside it.
#include <QImage>
#include <algorithm>
#include <filesystem>

#include "../desktop/DesktopTestSupport.h"
#include "ProgramOnX.h"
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

}  // namespace
}  // namespace wharfside::testing
