// The whole program under the window managers users run, and under one that starts after it: a
// right-press opens the dock's menu on its plate and an element's on the element, a click reaches the
// element under it, a resting pointer magnifies a magnifying dock, an auto-hidden bottom dock shows
// from the screen's edge (over a taskbar where there is one), and a dock window raised by another
// program stays drawn with its canvas right above it.
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "../desktop/DesktopTestSupport.h"
#include "DrawnPictures.h"
#include "ProgramOnX.h"
#include "WindowsOnX.h"

namespace wharfside::testing {
namespace {

using Edge = DockDataV5::DockPosition::Edge;

struct ManagerRow {
    const char* manager;
    // Started once the program shows its docks, as a session that starts both at once may.
    bool startedAfter;
};

void PrintTo(const ManagerRow& row, std::ostream* out) {
    *out << row.manager << (row.startedAfter ? " started after the program" : "");
}

// Elements are 45 points long and 2 apart, after 5 of padding.
int middleOfElement(int element) {
    return 5 + element * 47 + 22;
}

// Shelf: an application, a folder stack and the trash, at rest. Lens: magnifying twice. Low: fixed
// to the bottom edge and hidden while the pointer is away, shown after the pointer rested 0.3 s at
// the edge.
DockDataV5 docksOfTheRun() {
    const auto items = threeItems();
    auto shelf = floatingDock("Shelf", 500, 560);
    shelf.elements = {items[0], widgetElement("folderstack"), widgetElement("trash")};
    auto lens = floatingDock("Lens", 1200, 560);
    lens.elements = {items[0], items[1], items[2]};
    lens.appearance.magnification = DockMagnificationSettings{true, 2, 96, true};
    auto low = floatingDock("Low", 0, 0);
    low.behavior.mode = {"fixed"};
    low.position.pinnedEdge = Edge::bottom;
    low.behavior.autohide = {true, 1, 0.3};
    low.elements = threeItems();
    DockDataV5 data;
    data.docks = {shelf, lens, low};
    return data;
}

// The windows shown now over the ones shown before, larger than a tooltip, with room for a menu.
std::optional<Geometry> menuOpenedSince(const std::vector<ShownWindow>& before) {
    for (const auto& w : newTopLevels(before))
        if (w.where.height > 60) return w.where;
    return std::nullopt;
}

// Whether the window manager lists `upper` right above `lower`.
bool listedRightAbove(std::uint32_t upper, std::uint32_t lower) {
    const auto list = stackingOrder();
    const auto l = std::find(list.begin(), list.end(), lower);
    return l != list.end() && l + 1 != list.end() && *(l + 1) == upper;
}

// The share of near-black pixels in the window's rectangle beyond its plate: a window that shows
// where its canvas should be shows black there without a compositing manager.
double nearBlackBeyondPlate(const Geometry& window, const Geometry& plate) {
    const Picture shown = grab(window);
    int black = 0, all = 0;
    for (int y = shown.part.y; y < shown.part.y + shown.part.height; ++y)
        for (int x = shown.part.x; x < shown.part.x + shown.part.width; ++x) {
            if (x >= plate.x && x < plate.x + plate.width && y >= plate.y && y < plate.y + plate.height)
                continue;
            ++all;
            if (brightness(shown.at(x, y)) < 60) ++black;
        }
    return double(black) / std::max(1, all);
}

// How far the drawn dock reaches along its rows, in pixels: wider once an icon is magnified.
int drawnWidthInRows(const Geometry& rows, const Picture& desktop) {
    const Picture now = grab({rows.x - 150, rows.y, rows.width + 300, rows.height});
    const Geometry drawn = drawnBounds(now, desktop);
    return drawn.width;
}

class ProgramUnderWindowManagers : public ProgramOnX, public ::testing::WithParamInterface<ManagerRow> {
  protected:
    void TearDown() override {
        // The session's own window manager for the next test of the process.
        if (XSession::shared().isRunning() && XSession::shared().windowManager() != "openbox") {
            EXPECT_TRUE(XSession::shared().useWindowManager("openbox"));
        }
    }
};

TEST_P(ProgramUnderWindowManagers, PressesHoverAndTheEdgeReachTheDocksAndARaisedDockStaysDrawn) {
    const ManagerRow row = GetParam();
    ASSERT_TRUE(XSession::shared().useWindowManager(row.startedAfter ? "" : row.manager));
    const DesktopBehind desktop;
    ASSERT_TRUE(desktop.shown());
    pointAt(1000, 300);
    const Picture empty = grab({0, 0, 1920, 1080});
    store(encodeDockDataV5(docksOfTheRun()));
    writeSettings(home(), nlohmann::json::object());
    Program program(home());
    program.start();
    for (const char* name : {"Shelf", "Lens"}) ASSERT_TRUE(waitForWindows(name, 1)) << program.output();
    if (row.startedAfter) {
        ASSERT_TRUE(XSession::shared().useWindowManager(row.manager));
    }
    // Managed, and drawn whole.
    ASSERT_TRUE(spinUntil([] {
        return windowTitled("Shelf — Dock") != 0 && windowTitled("Lens — Dock") != 0;
    })) << program.output();
    OwnWindow shelf, lens;
    ASSERT_TRUE(windowShown("Shelf", shelf)) << program.output();
    ASSERT_TRUE(windowShown("Lens", lens)) << program.output();
    ASSERT_TRUE(spinUntil([&] { return drawnBounds(shelf, empty).width > 3 * 45; }, 15000));
    const Geometry plate = drawnBounds(shelf, empty);
    const int middle = plate.y + plate.height / 2;
    const auto alongShelf = [&](int along) { return QPoint(shelf.x + along, middle); };

    // A right-press on the bar's end opens the dock's menu, on the application the application's.
    std::optional<Geometry> dockMenu, elementMenu;
    const struct {
        const char* what;
        QPoint at;
        std::optional<Geometry>* menu;
    } rightPresses[] = {
        {"the dock's menu", QPoint(plate.x + plate.width - 3, middle), &dockMenu},
        {"the application's menu", alongShelf(middleOfElement(0)), &elementMenu},
    };
    for (const auto& press : rightPresses) {
        SCOPED_TRACE(press.what);
        pointAt(press.at.x(), press.at.y());
        const auto before = shownTopLevels();
        runTool("xdotool", {"click", "3"});
        ASSERT_TRUE(spinUntil([&] { return (*press.menu = menuOpenedSince(before)).has_value(); }, 5000))
            << "no menu opened";
        runTool("xdotool", {"key", "Escape"});
        EXPECT_TRUE(spinUntil([&] { return !menuOpenedSince(before); }, 3000)) << "the menu closed";
    }
    EXPECT_NE(dockMenu->height, elementMenu->height)
        << "the same menu for the plate and the application: " << describe(*dockMenu) << " at "
        << rightPresses[0].at.x() << "," << rightPresses[0].at.y() << " and " << describe(*elementMenu)
        << " at " << rightPresses[1].at.x() << "," << rightPresses[1].at.y() << "; the plate "
        << describe(plate) << " then " << describe(drawnBounds(shelf, empty)) << ", the window "
        << describe(shelf) << " then " << describe(shelf.now());

    // A click on the folder stack opens its panel.
    {
        const QPoint at = alongShelf(middleOfElement(1));
        pointAt(at.x(), at.y());
        ASSERT_TRUE(pointerReachesElement("Shelf"));
        const auto before = shownTopLevels();
        runTool("xdotool", {"click", "1"});
        std::optional<ShownWindow> panel;
        EXPECT_TRUE(spinUntil(
            [&] {
                for (const auto& w : newTopLevels(before))
                    if (w.where.width > 200) panel = w;
                return panel.has_value();
            },
            5000))
            << "the stack's panel";
        runTool("xdotool", {"key", "Escape"});
        if (panel && !spinUntil([&] { return newTopLevels(before).empty(); }, 1000))
            runTool("xdotool", {"click", "1"});
        EXPECT_TRUE(spinUntil([&] { return newTopLevels(before).empty(); }, 5000)) << "the panel closed";
    }

    // Resting on the magnifying dock's middle icon widens what it draws along its rows.
    {
        const Geometry rows{lens.x, drawnBounds(lens, empty).y, lens.width, drawnBounds(lens, empty).height};
        const int resting = drawnWidthInRows(rows, empty);
        pointAt(lens.x + middleOfElement(1), rows.y + rows.height / 2);
        int magnified = resting;
        EXPECT_TRUE(
            spinUntil([&] { return (magnified = drawnWidthInRows(rows, empty)) >= resting + 20; }, 5000))
            << "resting " << resting << " px wide, hovered " << magnified;
        pointAt(1000, 300);
    }

    // The hidden bottom dock shows once the pointer rests at the screen's bottom edge below it.
    {
        EXPECT_TRUE(waitForWindows("Low", 0, 5000)) << "hidden while the pointer is away";
        pointAt(960, 1079);
        EXPECT_TRUE(waitForWindows("Low", 1, 5000)) << "shown from the screen's edge";
        pointAt(1000, 300);
    }

    // Raised by another program, the dock window goes back under its canvas, and is drawn.
    {
        const std::uint32_t dockId = windowTitled("Shelf"), canvasId = windowTitled("Shelf — Dock");
        ASSERT_NE(dockId, 0u);
        ASSERT_TRUE(spinUntil([&] { return listedRightAbove(canvasId, dockId); }))
            << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        runTool("xdotool", {"windowraise", QString::number(dockId)});
        spinFor(200);
        EXPECT_TRUE(spinUntil([&] { return listedRightAbove(canvasId, dockId); }, 3000))
            << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        double black = 1;
        EXPECT_TRUE(spinUntil([&] { return (black = nearBlackBeyondPlate(shelf, plate)) < 0.02; }, 3000))
            << black << " of the window beyond its plate is near black";
    }
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramUnderWindowManagers,
                         ::testing::Values(ManagerRow{"openbox", false}, ManagerRow{"icewm", false},
                                           ManagerRow{"fluxbox", false}, ManagerRow{"openbox", true}),
                         [](const auto& info) {
                             return std::string(info.param.manager) +
                                    (info.param.startedAfter ? "StartedAfter" : "");
                         });

}  // namespace
}  // namespace wharfside::testing
