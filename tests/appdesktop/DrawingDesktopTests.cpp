// Docks of every kind as a user meets them, on a plain X session and under a compositing manager: on
// every start each dock's plate lies inside its window, whole, with every element on it and centred
// across it; presses that come with the pointer (a menu opened and closed, the trash's settings saved
// both ways) leave each dock drawn as it was.
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "../desktop/DesktopTestSupport.h"
#include "ProgramOnX.h"
#include "WindowsOnX.h"
#include "platform/Bytes.h"
#include "platform/linux/XConnection.h"

namespace wharfside::testing {
namespace {

using Edge = DockDataV5::DockPosition::Edge;

// Every element of these docks but the clock is one icon long: 45 points, 2 apart, 5 of padding at
// each end of a bar 57 thick. A 12-hour clock on a vertical dock stacks hours, minutes and period.
constexpr int kIcon = 45, kSpacing = 2, kThickness = 57;
constexpr double kStackedClock = 65.4;

struct DockKind {
    DockDataV5::DockConfiguration dock;
    bool vertical = false;
    int elements = 0;
    // Which element holds the trash can, whose picture is the theme's magenta square; none: no can.
    std::optional<int> can;
    // The widgets whose menus are opened: the can, a clock, a gauge.
    std::vector<int> menus;
    std::vector<double> lengths;
    std::string name() const { return dock.metadata.name; }
    // Where an element begins along the plate, from its start.
    double start(int element) const {
        double at = 5;
        for (int i = 0; i < element; ++i) at += lengths[i] + kSpacing;
        return at;
    }
    int length() const { return int(std::lround(start(elements) - kSpacing + 5)); }
};

DockKind kind(const std::string& name, std::vector<DockDataV5::DockElementData> elements,
              std::optional<Edge> edge, double x, double y, bool vertical) {
    DockKind k;
    k.dock = floatingDock(name, x, y);
    k.dock.elements = std::move(elements);
    if (edge) {
        k.dock.behavior.mode = {"fixed"};
        k.dock.position.pinnedEdge = *edge;
    }
    if (vertical) k.dock.appearance.orientation = DockDataV5::DockAppearance::Orientation::vertical;
    k.vertical = vertical;
    k.elements = static_cast<int>(k.dock.elements.size());
    for (int i = 0; i < k.elements; ++i) {
        const auto* widget = std::get_if<DockDataV5::WidgetData>(&k.dock.elements[i].value);
        const std::string type = widget ? widget->widgetIdentifier : "";
        if (type == "com.wharfside.widget.trash") k.can = i;
        if (type == "com.wharfside.widget.trash" || type == "com.wharfside.widget.clock" ||
            type == "com.wharfside.widget.cpu")
            k.menus.push_back(i);
        k.lengths.push_back(vertical && type == "com.wharfside.widget.clock" ? kStackedClock : kIcon);
    }
    return k;
}

// Fixed and floating, horizontal and vertical, of items, widgets and both, on screen together.
std::vector<DockKind> dockKinds() {
    const auto items = threeItems();
    return {
        kind("Stacks",
             {widgetElement("dockfolder", R"({"name":"Apps"})"), widgetElement("folderstack"),
              widgetElement("trash")},
             Edge::bottom, 0, 0, false),
        kind("Gauges",
             {items[0], widgetElement("memory"), widgetElement("gpu"), widgetElement("battery"),
              widgetElement("timer"), widgetElement("trash")},
             Edge::top, 0, 0, false),
        kind("Side", {items[0], items[1], widgetElement("trash"), widgetElement("cpu")}, Edge::left, 0, 0,
             true),
        // Its last item is gone: a click on it brings up an alert.
        kind("Float", {items[0], items[1], items[2], dockItem("Gone", "/nonexistent/gone.desktop")},
             std::nullopt, 700, 500, false),
        kind("Column", {widgetElement("trash"), widgetElement("battery")}, std::nullopt, 1700, 400, true),
        kind("Clock", {widgetElement("trash"), widgetElement("clock")}, Edge::right, 0, 0, true),
    };
}

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The part of the screen grabbed once, in screen pixels.
struct Picture {
    QImage image;
    Geometry part;
    QColor at(int x, int y) const { return image.pixelColor(x - part.x, y - part.y); }
    bool holds(int x, int y) const {
        return x >= part.x && y >= part.y && x < part.x + part.width && y < part.y + part.height;
    }
};

Picture grab(Geometry part) {
    part.x = std::max(part.x, 0);
    part.y = std::max(part.y, 0);
    part.width = std::min(part.width, 1920 - part.x);
    part.height = std::min(part.height, 1080 - part.y);
    return {screenPart(part), part};
}

// The share of the part's pixels that differ between two pictures of it.
double changedShare(const Picture& a, const Picture& b) {
    if (a.image.size() != b.image.size() || a.image.isNull()) return 1;
    int changed = 0;
    for (int y = 0; y < a.image.height(); ++y)
        for (int x = 0; x < a.image.width(); ++x)
            if (distance(a.image.pixelColor(x, y), b.image.pixelColor(x, y)) > 30) ++changed;
    return double(changed) / (a.image.width() * a.image.height());
}

// The share of the part's pixels that show the desktop.
double blankShare(const Picture& now, const Picture& desktop) {
    int blank = 0;
    for (int y = now.part.y; y < now.part.y + now.part.height; ++y)
        for (int x = now.part.x; x < now.part.x + now.part.width; ++x)
            if (distance(now.at(x, y), desktop.at(x, y)) <= 30) ++blank;
    return double(blank) / std::max(1, now.part.width * now.part.height);
}

Geometry intersected(const Geometry& a, const Geometry& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width),
              bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// What one dock shows on screen, found against the empty desktop.
struct DrawnDock {
    Geometry window;
    Geometry plate;        // what differs from the desktop around the window: the plate and what it holds
    std::vector<int> ink;  // pixels unlike the plate in each element's square
    std::optional<double> canOffCentre;  // the can's middle across the dock less the plate's
    int blackAtEdges = 0;                // near-black pixels along the plate's sides, corners left out
};

DrawnDock drawnDock(const DockKind& kind, const Picture& desktop) {
    DrawnDock d;
    const auto shown = visibleWindows(kind.name());
    if (shown.size() != 1) return d;
    d.window = shown.front();
    const Picture now = grab({d.window.x - 30, d.window.y - 30, d.window.width + 60, d.window.height + 60});
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    for (int y = now.part.y; y < now.part.y + now.part.height; ++y)
        for (int x = now.part.x; x < now.part.x + now.part.width; ++x)
            // Far enough from the desktop that the soft shadows around the plate do not count.
            if (distance(now.at(x, y), desktop.at(x, y)) > 90) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return d;
    for (int y = top + 12; y <= bottom - 12; ++y)
        for (const int x : {left, left + 1, right - 1, right})
            if (const QColor c = now.at(x, y); c.red() + c.green() + c.blue() < 90) ++d.blackAtEdges;
    for (int x = left + 12; x <= right - 12; ++x)
        for (const int y : {top, top + 1, bottom - 1, bottom})
            if (const QColor c = now.at(x, y); c.red() + c.green() + c.blue() < 90) ++d.blackAtEdges;
    d.plate = {left, top, right - left + 1, bottom - top + 1};
    const double across = kind.vertical ? left + d.plate.width / 2.0 : top + d.plate.height / 2.0;
    const int along = kind.vertical ? top : left;
    const QColor plate = kind.vertical ? now.at(int(across), top + 2) : now.at(left + 2, int(across));
    for (int i = 0; i < kind.elements; ++i) {
        const int start = along + int(std::lround(kind.start(i))),
                  side = int(std::lround(across - kIcon / 2.0));
        int ink = 0;
        for (int a = start; a < start + int(kind.lengths[i]); ++a)
            for (int c = side; c < side + kIcon; ++c) {
                const int x = kind.vertical ? c : a, y = kind.vertical ? a : c;
                if (now.holds(x, y) && distance(now.at(x, y), plate) > 60) ++ink;
            }
        d.ink.push_back(ink);
    }
    if (kind.can) {
        int low = 1 << 20, high = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (distance(now.at(x, y), QColor(255, 0, 255)) < 60) {
                    low = std::min(low, kind.vertical ? x : y);
                    high = std::max(high, kind.vertical ? x : y);
                }
        if (high >= 0) d.canOffCentre = (low + high + 1) / 2.0 - across;
    }
    return d;
}

// The dock is drawn as it should be: its plate whole and inside its window, each element on it.
void expectDrawnRight(const DockKind& kind, const DrawnDock& d) {
    SCOPED_TRACE(kind.name());
    ASSERT_GT(d.window.width, 0) << "the window";
    ASSERT_GT(d.plate.width, 0) << "nothing drawn";
    EXPECT_GE(d.plate.x, d.window.x);
    EXPECT_GE(d.plate.y, d.window.y);
    EXPECT_LE(d.plate.x + d.plate.width, d.window.x + d.window.width);
    EXPECT_LE(d.plate.y + d.plate.height, d.window.y + d.window.height);
    EXPECT_NEAR(kind.vertical ? d.plate.height : d.plate.width, kind.length(), 1) << "the whole plate";
    EXPECT_NEAR(kind.vertical ? d.plate.width : d.plate.height, kThickness, 1);
    for (std::size_t i = 0; i < d.ink.size(); ++i) EXPECT_GT(d.ink[i], 60) << "element " << i;
    EXPECT_EQ(d.blackAtEdges, 0) << "a black line along the plate's sides";
    if (kind.can) {
        ASSERT_TRUE(d.canOffCentre) << "the can";
        EXPECT_LE(std::abs(*d.canOffCentre), 1) << "the can centred across the dock";
    }
}

// The middle of an element on screen.
QPoint elementMiddle(const DockKind& kind, const DrawnDock& d, int element) {
    const int along = (kind.vertical ? d.plate.y : d.plate.x) +
                      int(std::lround(kind.start(element) + kind.lengths[element] / 2));
    return kind.vertical ? QPoint(d.plate.x + d.plate.width / 2, along)
                         : QPoint(along, d.plate.y + d.plate.height / 2);
}

// A press and release that come with the pointer, as a touch screen's tap or an input tool sends them.
void tapAt(QPoint at, const char* button) {
    runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", button});
}

// A menu opened at the point: it lies beside it on whichever side the screen has room, off the dock.
struct MenuWatch {
    std::vector<Geometry> sides;
    std::vector<Picture> before;
    MenuWatch(QPoint at, const Geometry& dock) {
        for (const int dx : {4, 64, -64, -124})
            for (const int dy : {4, 64, -34, -94}) {
                const Geometry side{at.x() + dx, at.y() + dy, 60, 30};
                const bool onDock = side.x < dock.x + dock.width && side.x + side.width > dock.x &&
                                    side.y < dock.y + dock.height && side.y + side.height > dock.y;
                if (!onDock && side.x >= 0 && side.y >= 0 && side.x + 60 <= 1920 && side.y + 30 <= 1080)
                    sides.push_back(side);
            }
        for (const auto& side : sides) before.push_back(grab(side));
    }
    bool opened() const { return openedSide().has_value(); }
    std::optional<Geometry> openedSide() const {
        for (std::size_t i = 0; i < sides.size(); ++i)
            if (changedShare(before[i], grab(sides[i])) > 0.3) return sides[i];
        return std::nullopt;
    }
    // The part of the picture the open menu leaves bare: what lies above the point when the menu lies
    // below it, or below it when above (the menu is moved sideways as far as the screen asks).
    std::optional<Geometry> bare(QPoint at, const Geometry& part) const {
        const auto side = openedSide();
        if (!side) return std::nullopt;
        Geometry rest = part;
        if (side->y > at.y())
            rest.height = at.y() - 2 - part.y;
        else
            rest.y = at.y() + 2, rest.height = part.y + part.height - rest.y;
        if (rest.height <= 0) return std::nullopt;
        return rest;
    }
};

// The middle of the first check box of a window, from the top: a square outline of one grey (its
// corners rounded off) around a lighter inside.
std::optional<QPoint> firstCheckBox(const Geometry& window) {
    const QImage image = grab(window).image;
    const auto grey = [&](int x, int y, QColor like) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               distance(image.pixelColor(x, y), like) < 12;
    };
    for (int y = 60; y + 20 < image.height(); ++y)
        for (int x = 1; x + 20 < image.width() / 3; ++x) {
            const QColor edge = image.pixelColor(x, y);
            if (edge.red() < 120 || edge.red() > 215 ||
                distance(edge, QColor(edge.red(), edge.red(), edge.red())) > 12)
                continue;
            int run = 1;
            while (run < 20 && grey(x + run, y, edge)) ++run;
            if (run < 10 || run > 16) continue;
            // The sides one pixel further out than the top's ends, down to the bottom.
            bool sides = true;
            for (int down = 1; down < run; ++down)
                sides = sides && grey(x - 1, y + down, edge) && grey(x + run, y + down, edge);
            if (!sides || !grey(x + run / 2, y + run + 1, edge)) continue;
            if (image.pixelColor(x + run / 2, y + run / 2).red() < edge.red() + 20) continue;
            return QPoint(window.x + x + run / 2, window.y + y + run / 2 + 1);
        }
    return std::nullopt;
}

// The trash mode the stored file gives the can of a dock.
std::string storedTrashMode(const fs::path& file, const DockKind& kind) {
    try {
        for (const auto& dock : decodeDockDataV5(readText(file)).docks)
            if (dock.id == kind.dock.id)
                if (const auto* can = std::get_if<DockDataV5::WidgetData>(&dock.elements.at(*kind.can).value))
                    return nlohmann::json::parse(stringFromBytes(can->configurationData))
                        .value("trashMode", "");
    } catch (const std::exception&) {
    }
    return {};
}

class DrawingOnX : public ProgramOnX {
  protected:
    void TearDown() override {
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.kill();
            compositor_.waitForFinished();
            spinUntil([] { return !compositing(); }, 5000);
        }
    }

    static bool compositing() {
        auto* x = platform::XConnection::qt();
        const auto reply = xcb_get_selection_owner_reply(
            x->raw(), xcb_get_selection_owner(x->raw(), x->atom("_NET_WM_CM_S0")), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        free(reply);
        return owned;
    }

    void run(bool composited) {
        const std::string mode = composited ? "xcompmgr" : "plain";
        if (composited) {
            if (QStandardPaths::findExecutable("xcompmgr").isEmpty())
                GTEST_SKIP() << "xcompmgr is not installed";
            compositor_.start("xcompmgr", {});
            ASSERT_TRUE(compositor_.waitForStarted(3000));
            ASSERT_TRUE(spinUntil([] { return compositing(); }, 5000));
        }
        // A desktop of one colour the plates stand out from, whoever draws it.
        QWidget desktop;
        desktop.setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
        desktop.setWindowTitle("Desktop behind");
        QPalette green = desktop.palette();
        green.setColor(QPalette::Window, QColor(0, 176, 0));
        desktop.setPalette(green);
        desktop.setAutoFillBackground(true);
        desktop.setGeometry(0, 0, 1920, 1080);
        desktop.show();
        ASSERT_TRUE(waitForWindows("Desktop behind", 1));
        // The theme's can is a magenta square: its middle is the middle of its slot.
        const auto places = home() / "data" / "icons" / "hicolor" / "48x48" / "places";
        fs::create_directories(places);
        QImage magenta(48, 48, QImage::Format_ARGB32);
        magenta.fill(QColor(255, 0, 255));
        ASSERT_TRUE(magenta.save(QString::fromStdString((places / "user-trash.png").string())));

        const auto kinds = dockKinds();
        DockDataV5 data;
        for (const auto& kind : kinds) data.docks.push_back(kind.dock);
        store(encodeDockDataV5(data));
        writeSettings(home(), nlohmann::json::object());
        pointAt(1000, 700);
        ASSERT_TRUE(spinUntil([] { return grab({0, 0, 1920, 1080}).at(960, 540) == QColor(0, 176, 0); }));
        const Picture empty = grab({0, 0, 1920, 1080});
        const auto drawnRight = [&](const DockKind& kind) {
            const DrawnDock d = drawnDock(kind, empty);
            bool right = d.plate.width > 0 && d.plate.x >= d.window.x &&
                         d.plate.x + d.plate.width <= d.window.x + d.window.width &&
                         std::abs((kind.vertical ? d.plate.height : d.plate.width) - kind.length()) <= 1;
            for (const int ink : d.ink) right = right && ink > 60;
            return right;
        };
        const auto allDrawnRight = [&] {
            return std::all_of(kinds.begin(), kinds.end(), [&](const DockKind& k) { return drawnRight(k); });
        };

        Program program(home());
        for (const int start : {1, 2}) {
            SCOPED_TRACE("start " + std::to_string(start));
            program.start();
            for (const auto& kind : kinds) ASSERT_TRUE(waitForWindows(kind.name(), 1)) << program.output();
            // Icons and gauges arrive in their own time; a dock drawn wrong stays wrong.
            spinUntil(allDrawnRight, 15000);
            for (const auto& kind : kinds) expectDrawnRight(kind, drawnDock(kind, empty));
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(
                (fs::current_path() / ("dock-kinds-" + mode + "-start" + std::to_string(start) + ".png"))
                    .string()));
            if (start == 1) {
                program.quit();
                EXPECT_TRUE(program.endedCleanly()) << program.output();
            }
        }

        // A right-click that comes with the pointer opens the element's menu; Escape closes it; the
        // pointer comes back over the dock and leaves it.
        for (const auto& kind : kinds)
            for (const int element : kind.menus.empty() ? std::vector<int>{0} : kind.menus) {
                SCOPED_TRACE(kind.name() + ": a right-click and Escape on element " +
                             std::to_string(element));
                const DrawnDock d = drawnDock(kind, empty);
                const Geometry part{d.window.x - 10, d.window.y - 10, d.window.width + 20,
                                    d.window.height + 20};
                const Picture before = grab(part);
                const QPoint at = elementMiddle(kind, d, element);
                const MenuWatch menu(at, d.window);
                tapAt(at, "3");
                ASSERT_TRUE(spinUntil([&] { return menu.opened(); }, 5000)) << "the menu";
                const auto bare = menu.bare(at, before.part);
                ASSERT_TRUE(bare) << "the menu's side";
                const Geometry plate = intersected(d.plate, *bare);
                EXPECT_LT(blankShare(grab(plate), empty), 0.2) << "while the menu is open";
                runTool("xdotool", {"key", "Escape"});
                pointAt(at.x(), at.y());
                // Hovered, an item shows its name over the plate's edge.
                EXPECT_TRUE(spinUntil([&] { return blankShare(grab(d.plate), empty) < 0.2; }, 5000))
                    << "hovered: " << blankShare(grab(d.plate), empty) << " of the plate is blank";
                pointAt(1000, 700);
                EXPECT_TRUE(spinUntil([&] { return changedShare(before, grab(part)) <= 0.02; }, 5000))
                    << "drawn as before: " << changedShare(before, grab(part)) << " of its pixels differ";
                expectDrawnRight(kind, drawnDock(kind, empty));
            }

        // An alert over the dock, answered with Escape.
        {
            SCOPED_TRACE("an alert");
            const DockKind& floating = kinds[3];
            const DrawnDock d = drawnDock(floating, empty);
            const Geometry part{d.window.x - 10, d.window.y - 10, d.window.width + 20, d.window.height + 20};
            const Picture before = grab(part);
            tapAt(elementMiddle(floating, d, 3), "1");
            ASSERT_TRUE(waitForWindows("Application Not Found", 1)) << program.output();
            runTool("xdotool", {"key", "Escape"});
            ASSERT_TRUE(waitForWindows("Application Not Found", 0));
            pointAt(1000, 700);
            EXPECT_TRUE(spinUntil([&] { return changedShare(before, grab(part)) <= 0.02; }, 5000))
                << "drawn as before: " << changedShare(before, grab(part)) << " of its pixels differ";
            expectDrawnRight(floating, drawnDock(floating, empty));
        }

        // The trash's settings, reached and saved with presses that come with the pointer, both ways.
        const DockKind& side = kinds[2];
        const std::string initial = storedTrashMode(primary(), side);
        ASSERT_FALSE(initial.empty()) << readText(primary());
        std::optional<QPoint> box;
        for (const bool desktopTrash : {true, false}) {
            SCOPED_TRACE(desktopTrash ? "the desktop's trash saved" : "the own trash saved");
            const DrawnDock d = drawnDock(side, empty);
            const QPoint can = elementMiddle(side, d, *side.can);
            const MenuWatch menu(can, d.window);
            tapAt(can, "3");
            // The menu opens below and right of the pointer here; its first entry opens the settings.
            ASSERT_TRUE(spinUntil([&] { return menu.opened(); }, 5000)) << "the menu";
            tapAt(can + QPoint(40, 11), "1");
            ASSERT_TRUE(waitForWindows("Configure Trash", 1)) << program.output();
            const Geometry settings = visibleWindows("Configure Trash").front();
            // Found while clear; ticked, it stays where it was in the window.
            if (!box) {
                std::optional<QPoint> found;
                ASSERT_TRUE(spinUntil([&] { return (found = firstCheckBox(settings)).has_value(); }, 5000));
                box = *found - QPoint(settings.x, settings.y);
            }
            tapAt(*box + QPoint(settings.x, settings.y), "1");
            // Save sits at the right of the header.
            tapAt(QPoint(settings.x + settings.width - 58, settings.y + 26), "1");
            ASSERT_TRUE(waitForWindows("Configure Trash", 0)) << "saved and closed";
            pointAt(1000, 700);
            EXPECT_TRUE(spinUntil(
                [&] { return (storedTrashMode(primary(), side) == initial) != desktopTrash; }, 10000))
                << "the mode saved";
            EXPECT_TRUE(spinUntil(allDrawnRight, 5000));
            for (const auto& kind : kinds) expectDrawnRight(kind, drawnDock(kind, empty));
        }
        program.quit();
        EXPECT_TRUE(program.endedCleanly()) << program.output();
    }

    QProcess compositor_;
};

TEST_F(DrawingOnX, DocksOfEveryKindAreDrawnInsideTheirWindowsAndStayDrawnAfterPressesWithoutACompositor) {
    run(false);
}

TEST_F(DrawingOnX, DocksOfEveryKindAreDrawnInsideTheirWindowsAndStayDrawnAfterPressesUnderXcompmgr) {
    run(true);
}

}  // namespace
}  // namespace wharfside::testing
