// Docks of every kind as a user meets them, on a plain X session and under a compositing manager, at
// the scale of one device pixel a point and of two: on every start each dock's plate lies inside its
// window, whole, with every element on it and centred across it, and no rim darker than the plate;
// presses that come with the pointer (a menu opened and closed, the trash's settings saved both ways)
// and raises by other programs leave each dock drawn as it was; what lies in a dock's window beside
// its plate passes the pointer to the desktop.
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "../desktop/DesktopTestSupport.h"
#include "DrawnPictures.h"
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
    // In the notch layout: a black surface against the top edge, its elements placed by its own rule.
    bool notch = false;
    // Device pixels a point.
    double scale = 1;
    int elements = 0;
    // Which element holds the trash can, whose picture is the theme's magenta square; none: no can.
    std::optional<int> can;
    // The widgets whose menus are opened: the can, a clock, a gauge.
    std::vector<int> menus;
    // The elements whose pictures change by themselves: gauges, clocks, timers.
    std::vector<int> live;
    std::vector<double> lengths;
    std::string name() const { return dock.metadata.name; }
    // Where an element begins along the plate, from its start, in points.
    double start(int element) const {
        double at = 5;
        for (int i = 0; i < element; ++i) at += lengths[i] + kSpacing;
        return at;
    }
    int length() const { return int(std::lround(start(elements) - kSpacing + 5)); }
    int pixels(double points) const { return int(std::lround(points * scale)); }
};

// A dock of the elements; a floating one with its bottom-left corner at (x, y) in points of a screen
// of one device pixel a point, placed alike on a screen of `scale`.
DockKind kind(const std::string& name, std::vector<DockDataV5::DockElementData> elements,
              std::optional<Edge> edge, double x, double y, bool vertical, double scale,
              const std::function<void(DockDataV5::DockConfiguration&)>& more = {}) {
    DockKind k;
    k.dock = floatingDock(name, x / scale, y / scale);
    k.dock.elements = std::move(elements);
    k.scale = scale;
    if (edge) {
        k.dock.behavior.mode = {"fixed"};
        k.dock.position.pinnedEdge = *edge;
    }
    if (vertical) k.dock.appearance.orientation = DockDataV5::DockAppearance::Orientation::vertical;
    if (more) more(k.dock);
    k.notch = k.dock.behavior.layout == "notch";
    k.vertical = vertical;
    k.elements = static_cast<int>(k.dock.elements.size());
    for (int i = 0; i < k.elements; ++i) {
        const auto* widget = std::get_if<DockDataV5::WidgetData>(&k.dock.elements[i].value);
        const std::string type = widget ? widget->widgetIdentifier : "";
        if (type == "com.wharfside.widget.trash" && !k.notch) k.can = i;
        if (!type.empty() && type != "com.wharfside.widget.trash" &&
            type != "com.wharfside.widget.folderstack" && type != "com.wharfside.widget.dockfolder")
            k.live.push_back(i);
        if (type == "com.wharfside.widget.trash" || type == "com.wharfside.widget.clock" ||
            type == "com.wharfside.widget.cpu")
            k.menus.push_back(i);
        k.lengths.push_back(vertical && type == "com.wharfside.widget.clock" ? kStackedClock : kIcon);
    }
    return k;
}

// Fixed and floating, horizontal and vertical, of items, widgets and both, in the notch layout, in
// the desktop widget mode (below every window, raised while used) and magnifying, on screen together.
std::vector<DockKind> dockKinds(double scale) {
    const auto items = threeItems();
    return {
        kind("Stacks",
             {widgetElement("dockfolder", R"({"name":"Apps"})"), widgetElement("folderstack"),
              widgetElement("trash")},
             Edge::bottom, 0, 0, false, scale),
        // At the top edge's start, clear of the notch in its middle.
        kind("Gauges",
             {items[0], widgetElement("memory"), widgetElement("gpu"), widgetElement("battery"),
              widgetElement("timer"), widgetElement("trash")},
             Edge::top, 0, 0, false, scale,
             [](DockDataV5::DockConfiguration& d) { d.position.edgeAlignment = "leading"; }),
        kind("Side", {items[0], items[1], widgetElement("trash"), widgetElement("cpu")}, Edge::left, 0, 0,
             true, scale),
        // Its last item is gone: a click on it brings up an alert.
        kind("Float", {items[0], items[1], items[2], dockItem("Gone", "/nonexistent/gone.desktop")},
             std::nullopt, 700, 500, false, scale),
        kind("Column", {widgetElement("trash"), widgetElement("battery")}, std::nullopt, 1600, 400, true,
             scale),
        kind("Clock", {widgetElement("trash"), widgetElement("clock")}, Edge::right, 0, 0, true, scale),
        kind("Notch", {items[0], items[1], widgetElement("trash")}, Edge::top, 0, 0, false, scale,
             [](DockDataV5::DockConfiguration& d) { d.behavior.layout = "notch"; }),
        kind("Widget", {items[0], widgetElement("trash"), widgetElement("memory")}, std::nullopt, 300, 700,
             false, scale,
             [](DockDataV5::DockConfiguration& d) {
                 d.behavior.desktopWidget = DockDataV5::DockBehavior::DesktopWidgetSettings{true};
             }),
        kind("Magnified", {items[0], widgetElement("trash"), widgetElement("cpu"), items[1]}, std::nullopt,
             1100, 250, false, scale,
             [](DockDataV5::DockConfiguration& d) {
                 d.appearance.magnification = DockMagnificationSettings{true, 1.5, 96, true};
             }),
    };
}

// What one dock shows on screen, found against the empty desktop.
struct DrawnDock {
    Geometry window;
    Geometry plate;        // what differs from the desktop around the window: the plate and what it holds
    std::vector<int> ink;  // pixels unlike the plate in each element's square (the notch's: on the whole)
    std::optional<double> canOffCentre;  // the can's middle across the dock less the plate's
    // Pixels darker than the plate and the desktop along the plate's sides and in its corners, where
    // nothing of an element lies.
    int darkAtRim = 0;
};

DrawnDock drawnDock(const DockKind& kind, const Picture& desktop) {
    DrawnDock d;
    const auto shown = visibleWindows(kind.name());
    if (shown.size() != 1) return d;
    d.window = shown.front();
    const Picture now = grab({d.window.x - 30, d.window.y - 30, d.window.width + 60, d.window.height + 60});
    d.plate = drawnBounds(now, desktop);
    if (d.plate.width <= 0) {
        d.plate = {-1, -1, -1, -1};
        return d;
    }
    const int left = d.plate.x, top = d.plate.y, right = left + d.plate.width - 1,
              bottom = top + d.plate.height - 1;
    const double across = kind.vertical ? left + d.plate.width / 2.0 : top + d.plate.height / 2.0;
    const int along = kind.vertical ? top : left;
    const int padding = kind.pixels(2);
    const QColor plate = kind.notch      ? now.at(left + d.plate.width / 2, bottom - padding)
                         : kind.vertical ? now.at(int(across), top + padding)
                                         : now.at(left + padding, int(across));
    // The band of the padding around the elements, corners and all.
    const int band = kind.pixels(4);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if ((y < top + band || y > bottom - band || x < left + band || x > right - band) &&
                darkerThanBoth(now.at(x, y), plate, desktop.at(x, y)))
                ++d.darkAtRim;
    if (kind.notch) {
        int ink = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (colourDistance(now.at(x, y), plate) > 60 &&
                    colourDistance(now.at(x, y), desktop.at(x, y)) > 60)
                    ++ink;
        d.ink.push_back(ink / kind.elements);
        return d;
    }
    for (int i = 0; i < kind.elements; ++i) {
        const int start = along + kind.pixels(kind.start(i)),
                  side = int(std::lround(across - kind.pixels(kIcon) / 2.0));
        int ink = 0;
        for (int a = start; a < start + kind.pixels(kind.lengths[i]); ++a)
            for (int c = side; c < side + kind.pixels(kIcon); ++c) {
                const int x = kind.vertical ? c : a, y = kind.vertical ? a : c;
                if (now.holds(x, y) && colourDistance(now.at(x, y), plate) > 60) ++ink;
            }
        d.ink.push_back(ink);
    }
    if (kind.can) {
        int low = 1 << 20, high = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (colourDistance(now.at(x, y), QColor(255, 0, 255)) < 60) {
                    low = std::min(low, kind.vertical ? x : y);
                    high = std::max(high, kind.vertical ? x : y);
                }
        if (high >= 0) d.canOffCentre = (low + high + 1) / 2.0 - across;
    }
    return d;
}

bool plateInsideWindow(const DrawnDock& d) {
    return d.plate.width > 0 && d.plate.x >= d.window.x && d.plate.y >= d.window.y &&
           d.plate.x + d.plate.width <= d.window.x + d.window.width &&
           d.plate.y + d.plate.height <= d.window.y + d.window.height;
}

// The dock is drawn as it should be: its plate whole and inside its window, each element on it.
void expectDrawnRight(const DockKind& kind, const DrawnDock& d) {
    SCOPED_TRACE(kind.name());
    ASSERT_GT(d.window.width, 0) << "the window";
    ASSERT_GT(d.plate.width, 0) << "nothing drawn";
    EXPECT_TRUE(plateInsideWindow(d)) << "plate " << d.plate.x << "," << d.plate.y << " " << d.plate.width
                                      << "x" << d.plate.height << " in window " << d.window.x << ","
                                      << d.window.y << " " << d.window.width << "x" << d.window.height;
    const int tolerance = std::max(1, kind.pixels(1));
    if (!kind.notch) {
        EXPECT_NEAR(kind.vertical ? d.plate.height : d.plate.width, kind.pixels(kind.length()), tolerance)
            << "the whole plate";
        EXPECT_NEAR(kind.vertical ? d.plate.width : d.plate.height, kind.pixels(kThickness), tolerance);
    }
    for (std::size_t i = 0; i < d.ink.size(); ++i) EXPECT_GT(d.ink[i], 60) << "element " << i;
    EXPECT_EQ(d.darkAtRim, 0) << "a rim darker than the plate along its sides or in its corners";
    if (kind.can) {
        ASSERT_TRUE(d.canOffCentre) << "the can";
        EXPECT_LE(std::abs(*d.canOffCentre), tolerance) << "the can centred across the dock";
    }
}

bool drawnRight(const DockKind& kind, const DrawnDock& d) {
    bool right = plateInsideWindow(d) &&
                 (kind.notch || std::abs((kind.vertical ? d.plate.height : d.plate.width) -
                                         kind.pixels(kind.length())) <= std::max(1, kind.pixels(1)));
    for (const int ink : d.ink) right = right && ink > 60;
    return right && !d.ink.empty();
}

// The middle of an element on screen.
QPoint elementMiddle(const DockKind& kind, const DrawnDock& d, int element) {
    const int along = (kind.vertical ? d.plate.y : d.plate.x) +
                      kind.pixels(kind.start(element) + kind.lengths[element] / 2);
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
            for (const int dy : {4, 34, 64, -34, -94}) {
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
               colourDistance(image.pixelColor(x, y), like) < 12;
    };
    for (int y = 60; y + 20 < image.height(); ++y)
        for (int x = 1; x + 20 < image.width() / 3; ++x) {
            const QColor edge = image.pixelColor(x, y);
            if (edge.red() < 120 || edge.red() > 215 ||
                colourDistance(edge, QColor(edge.red(), edge.red(), edge.red())) > 12)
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

// The middle of a window's default button in its header, from the picture: the rightmost outline of
// the highlight's blue in the top rows.
std::optional<QPoint> defaultButtonInHeader(const Geometry& window) {
    const Picture shown = grab({window.x, window.y, window.width, 80});
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = shown.part.y; y < shown.part.y + shown.part.height; ++y)
        for (int x = shown.part.x + shown.part.width / 2; x < shown.part.x + shown.part.width; ++x) {
            const QColor c = shown.at(x, y);
            if (c.blue() > 150 && c.blue() - c.red() > 60) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    if (right < 0 || right - left < 20 || bottom - top < 10) return std::nullopt;
    return QPoint((left + right) / 2, (top + bottom) / 2);
}

// The menu that a press opened: the window shown since `before` with the picture of a menu.
std::optional<Geometry> openedMenu(const std::vector<ShownWindow>& before) {
    const auto added = newTopLevels(before);
    if (added.empty()) return std::nullopt;
    return added.front().where;
}

// The squares of the elements whose pictures change by themselves, across the whole plate.
std::vector<Geometry> liveSquares(const DockKind& kind, const DrawnDock& d) {
    std::vector<Geometry> squares;
    for (const int element : kind.live) {
        const int start = (kind.vertical ? d.plate.y : d.plate.x) + kind.pixels(kind.start(element) - 1);
        const int length = kind.pixels(kind.lengths[element] + 2);
        squares.push_back(kind.vertical ? Geometry{d.plate.x, start, d.plate.width, length}
                                        : Geometry{start, d.plate.y, length, d.plate.height});
    }
    return squares;
}

// The share of the pixels that differ between two pictures of a part, those in the squares left out.
double changedShareOutside(const Picture& a, const Picture& b, const std::vector<Geometry>& squares) {
    if (a.image.size() != b.image.size() || a.image.isNull()) return 1;
    int changed = 0, counted = 0;
    for (int y = a.part.y; y < a.part.y + a.part.height; ++y)
        for (int x = a.part.x; x < a.part.x + a.part.width; ++x) {
            if (std::any_of(squares.begin(), squares.end(), [&](const Geometry& g) {
                    return x >= g.x && y >= g.y && x < g.x + g.width && y < g.y + g.height;
                }))
                continue;
            ++counted;
            if (colourDistance(a.at(x, y), b.at(x, y)) > 30) ++changed;
        }
    return double(changed) / std::max(1, counted);
}

// The trash mode the stored file gives the can of a dock; a configuration without one has the own trash.
std::string storedTrashMode(const fs::path& file, const DockKind& kind) {
    try {
        for (const auto& dock : decodeDockDataV5(readText(file)).docks)
            if (dock.id == kind.dock.id)
                if (const auto* can = std::get_if<DockDataV5::WidgetData>(&dock.elements.at(*kind.can).value))
                    return nlohmann::json::parse(stringFromBytes(can->configurationData))
                        .value("trashMode", "Wharfside Trash");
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
            spinUntil([] { return !compositingManagerRuns(); }, 5000);
        }
    }

    // Each dock window and each canvas raised by other programs, three ways, every dock at once: each
    // plate is drawn as before, also once a raise to the layer above ordinary windows is taken back.
    void raisedByOthers(const std::vector<DockKind>& kinds, const Picture& empty) {
        std::vector<Picture> before;
        std::vector<std::vector<Geometry>> live;
        for (const auto& kind : kinds) {
            const DrawnDock d = drawnDock(kind, empty);
            before.push_back(grab(d.plate));
            live.push_back(liveSquares(kind, d));
        }
        const auto changed = [&](std::size_t i) {
            return changedShareOutside(before[i], grab(before[i].part), live[i]);
        };
        const auto drawnAsBefore = [&] {
            for (std::size_t i = 0; i < kinds.size(); ++i)
                if (changed(i) > 0.02) return false;
            return true;
        };
        // What the docks show once they rest (a notch unfolds as it first shows).
        spinUntil([&] {
            const bool resting = drawnAsBefore();
            for (auto& picture : before) picture = grab(picture.part);
            return resting;
        });
        const auto report = [&] {
            std::string text;
            for (std::size_t i = 0; i < kinds.size(); ++i)
                text += kinds[i].name() + " " + std::to_string(changed(i)) + "; ";
            return text;
        };
        struct Raise {
            const char* what;
            std::function<void(std::uint32_t)> raise;
            std::function<void(std::uint32_t)> takeBack;
        };
        const auto id = [](std::uint32_t window) { return QString::number(window); };
        const Raise raises[] = {
            {"raised by a tool",
             [&](std::uint32_t w) {
                 runTool("xdotool", {"windowraise", id(w)});
             },
             {}},
            {"put above ordinary windows",
             [&](std::uint32_t w) {
                 runTool("wmctrl", {"-i", "-r", id(w), "-b", "add,above"});
             },
             [&](std::uint32_t w) {
                 runTool("wmctrl", {"-i", "-r", id(w), "-b", "remove,above"});
             }},
            {"raised by a pager", [](std::uint32_t w) { raiseAsAnotherProgram(w); }, {}},
        };
        for (const bool canvas : {false, true})
            for (const Raise& r : raises) {
                SCOPED_TRACE(std::string(canvas ? "each canvas " : "each dock window ") + r.what);
                std::vector<std::uint32_t> windows;
                for (const auto& kind : kinds)
                    windows.push_back(managedWindow(canvas ? kind.name() + " — Dock" : kind.name()));
                ASSERT_TRUE(
                    std::none_of(windows.begin(), windows.end(), [](std::uint32_t w) { return w == 0; }));
                for (const std::uint32_t w : windows) r.raise(w);
                // Settled: the window manager has handled every raise, the program has answered.
                spinFor(300);
                EXPECT_TRUE(spinUntil(drawnAsBefore, 3000)) << report();
                if (r.takeBack) {
                    for (const std::uint32_t w : windows) r.takeBack(w);
                    spinFor(300);
                    EXPECT_TRUE(spinUntil(drawnAsBefore, 3000)) << "taken back: " << report();
                }
            }
    }

    // A window's pixel beside the plate takes no press: the pointer there is over the desktop.
    void passesThePointerBesideThePlate(const std::vector<DockKind>& kinds, const Picture& empty,
                                        std::uint32_t desktop) {
        int looked = 0;
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.name() + ": beside the plate");
            const DrawnDock d = drawnDock(kind, empty);
            std::optional<QPoint> beside;
            if (!kind.vertical && d.plate.x - d.window.x >= 2)
                beside = QPoint(d.window.x, d.plate.y + d.plate.height / 2);
            else if (!kind.vertical && d.window.x + d.window.width - d.plate.x - d.plate.width >= 2)
                beside = QPoint(d.window.x + d.window.width - 1, d.plate.y + d.plate.height / 2);
            else if (kind.vertical && d.plate.y - d.window.y >= 2)
                beside = QPoint(d.plate.x + d.plate.width / 2, d.window.y);
            else if (kind.vertical && d.window.y + d.window.height - d.plate.y - d.plate.height >= 2)
                beside = QPoint(d.plate.x + d.plate.width / 2, d.window.y + d.window.height - 1);
            if (!beside) continue;
            ++looked;
            pointAt(beside->x(), beside->y());
            EXPECT_TRUE(pointerReaches(desktop)) << "at " << beside->x() << "," << beside->y();
            // Over the plate the dock takes it.
            const QPoint middle(d.plate.x + d.plate.width / 2, d.plate.y + d.plate.height / 2);
            pointAt(middle.x(), middle.y());
            EXPECT_TRUE(spinUntil([&] { return topLevelUnderPointer() != topLevelOf(desktop); }));
        }
        EXPECT_GT(looked, 0) << "no dock window reaches past its plate";
        pointAt(1000, 700);
    }

    void run(bool composited, double scale = 1) {
        const std::string mode = std::string(composited ? "xcompmgr" : "plain") +
                                 (scale == 1 ? "" : "-scale" + std::to_string(int(scale * 100)));
        if (composited) {
            startCompositor(compositor_);
            if (HasFatalFailure() || IsSkipped()) return;
        }
        // A desktop of one colour the plates stand out from, whoever draws it.
        const DesktopBehind desktop;
        // The theme's can is a magenta square: its middle is the middle of its slot.
        const auto places = home() / "data" / "icons" / "hicolor" / "48x48" / "places";
        fs::create_directories(places);
        QImage magenta(48, 48, QImage::Format_ARGB32);
        magenta.fill(QColor(255, 0, 255));
        ASSERT_TRUE(magenta.save(QString::fromStdString((places / "user-trash.png").string())));

        const auto kinds = dockKinds(scale);
        DockDataV5 data;
        for (const auto& kind : kinds) data.docks.push_back(kind.dock);
        store(encodeDockDataV5(data));
        writeSettings(home(), nlohmann::json::object());
        pointAt(1000, 700);
        ASSERT_TRUE(desktop.shown());
        const Picture empty = grab({0, 0, 1920, 1080});
        const auto allDrawnRight = [&] {
            return std::all_of(kinds.begin(), kinds.end(),
                               [&](const DockKind& k) { return drawnRight(k, drawnDock(k, empty)); });
        };

        Program program(home());
        if (scale != 1) program.extraEnvironment.emplace_back("QT_SCALE_FACTOR", QString::number(scale));
        const int starts = scale == 1 ? 2 : 1;
        for (int start = 1; start <= starts; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            program.start();
            for (const auto& kind : kinds) ASSERT_TRUE(waitForWindows(kind.name(), 1)) << program.output();
            // Icons and gauges arrive in their own time; a dock drawn wrong stays wrong.
            spinUntil(allDrawnRight, 15000);
            for (const auto& kind : kinds) expectDrawnRight(kind, drawnDock(kind, empty));
            grabScreen().save(QString::fromStdString(
                (fs::current_path() / ("dock-kinds-" + mode + "-start" + std::to_string(start) + ".png"))
                    .string()));
            if (start < starts) {
                program.quit();
                EXPECT_TRUE(program.endedCleanly()) << program.output();
            }
        }

        raisedByOthers(kinds, empty);
        for (const auto& kind : kinds) expectDrawnRight(kind, drawnDock(kind, empty));
        passesThePointerBesideThePlate(kinds, empty, desktop.id());
        if (scale != 1) {
            program.quit();
            EXPECT_TRUE(program.endedCleanly()) << program.output();
            return;
        }

        // A right-click that comes with the pointer opens the element's menu; Escape closes it; the
        // pointer comes back over the dock and leaves it.
        for (const auto& kind : kinds) {
            if (kind.notch) continue;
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
                // Gauges and clocks change by themselves.
                const auto live = liveSquares(kind, d);
                if (!spinUntil([&] { return changedShareOutside(before, grab(part), live) <= 0.02; }, 5000)) {
                    const Picture after = grab(part);
                    const std::string name = kind.name() + "-element" + std::to_string(element);
                    const auto keep = [&](const QImage& image, const std::string& what) {
                        image.save(QString::fromStdString((fs::current_path() / (name + what)).string()));
                    };
                    keep(before.image, "-before.png");
                    keep(after.image, "-after.png");
                    keep(grabScreen(), "-screen.png");
                    ADD_FAILURE() << "drawn as before: " << changedShareOutside(before, after, live)
                                  << " of its pixels differ (" << name
                                  << "-before.png, -after.png, -screen.png)";
                }
                expectDrawnRight(kind, drawnDock(kind, empty));
            }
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

        // The trash's settings, reached and saved with presses that come with the pointer, both ways;
        // the menu's entry and the window's buttons found where they are drawn.
        const DockKind& side = kinds[2];
        const std::string initial = storedTrashMode(primary(), side);
        ASSERT_FALSE(initial.empty()) << readText(primary());
        std::optional<QPoint> box;
        for (const bool desktopTrash : {true, false}) {
            SCOPED_TRACE(desktopTrash ? "the desktop's trash saved" : "the own trash saved");
            const DrawnDock d = drawnDock(side, empty);
            const QPoint can = elementMiddle(side, d, *side.can);
            const auto shown = shownTopLevels();
            tapAt(can, "3");
            std::optional<Geometry> menu;
            ASSERT_TRUE(spinUntil([&] { return (menu = openedMenu(shown)).has_value(); }, 5000))
                << "the menu";
            // Its first entry opens the settings: the middle of its first row.
            tapAt(QPoint(menu->x + menu->width / 3, menu->y + 11), "1");
            OwnWindow settings;
            ASSERT_TRUE(windowShown("Configure Trash", settings)) << program.output();
            // Found while clear; ticked, it stays where it was in the window.
            if (!box) {
                std::optional<QPoint> found;
                ASSERT_TRUE(spinUntil([&] { return (found = firstCheckBox(settings)).has_value(); }, 5000));
                box = *found - QPoint(settings.x, settings.y);
            }
            tapAt(*box + QPoint(settings.x, settings.y), "1");
            // Save is the header's default button.
            std::optional<QPoint> save;
            ASSERT_TRUE(
                spinUntil([&] { return (save = defaultButtonInHeader(settings)).has_value(); }, 5000));
            tapAt(*save, "1");
            const bool closed = static_cast<bool>(waitForWindows("Configure Trash", 0, 10000));
            ASSERT_TRUE(closed) << "saved and closed: Save found at " << save->x() << "," << save->y();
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

// Two device pixels a point: plates, rims and what takes the pointer in whole device pixels. Another
// scale may be checked the same way ("WHARFSIDE_CHECKED_SCALE", 1.25 or 1.5 among them).
TEST_F(DrawingOnX, DocksOfEveryKindAreDrawnInsideTheirWindowsAtTwiceTheScaleWithoutACompositor) {
    bool given = false;
    const double scale = qEnvironmentVariable("WHARFSIDE_CHECKED_SCALE").toDouble(&given);
    run(false, given && scale >= 1 ? scale : 2);
}

}  // namespace
}  // namespace wharfside::testing
