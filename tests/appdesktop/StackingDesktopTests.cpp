// Docks among other windows, as a user meets them without a compositing manager and under one: a
// desktop widget dock rests below a terminal that covers half of it, drawn from the first look, is
// raised by a right-click and goes back below the terminal when its menu has closed, as after any
// press on it and a raise by another program; the panels of a folder stack and an app stack show their
// card and nub alone, whichever edge their dock is at.
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>

#include "../desktop/DesktopTestSupport.h"
#include "DrawnPictures.h"
#include "ProgramOnX.h"
#include "WindowsOnX.h"
#include "platform/linux/XConnection.h"

namespace wharfside::testing {
namespace {

using Edge = DockDataV5::DockPosition::Edge;

// Elements are 45 points long and 2 apart, after 5 of padding.
double elementMiddleAlong(int element) {
    return 5 + element * 47 + 22.5;
}

class StackingOnX : public ProgramOnX {
  public:
    // The docks of the run, with settings that open no window at launch.
    void storeDocks(const std::string& text) {
        store(text);
        writeSettings(home(), nlohmann::json::object());
    }

  protected:
    void SetUp() override {
        ProgramOnX::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        desktop_ = std::make_unique<DesktopBehind>();
        pointAt(1000, 700);
        ASSERT_TRUE(desktop_->shown());
        empty_ = grab({0, 0, 1920, 1080});
    }

    void TearDown() override {
        for (auto& process : others_) {
            process->kill();
            process->waitForFinished();
        }
        others_.clear();
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.kill();
            compositor_.waitForFinished();
        }
    }

    // A terminal of the title over the part of the screen, an ordinary window.
    std::uint32_t terminalOver(const std::string& title, const Geometry& part) {
        auto process = std::make_unique<QProcess>();
        process->start("xterm", {"-T", QString::fromStdString(title), "-geometry", "20x5+0+0"});
        if (!process->waitForStarted(5000)) return 0;
        others_.push_back(std::move(process));
        OwnWindow terminal;
        EXPECT_TRUE(windowShown(title, terminal));
        if (terminal.id == 0) return 0;
        const std::uint32_t id = terminal.id;
        runTool("wmctrl",
                {"-i", "-r", QString::number(id), "-e",
                 QString("0,%1,%2,%3,%4").arg(part.x).arg(part.y).arg(part.width).arg(part.height)});
        spinUntil([&] {
            const Geometry at = terminal.now();
            return std::abs(at.x - part.x) <= 8 && std::abs(at.width - part.width) <= 12;
        });
        return id;
    }

    std::unique_ptr<DesktopBehind> desktop_;
    Picture empty_;
    QProcess compositor_;
    std::vector<std::unique_ptr<QProcess>> others_;
};

// A desktop widget dock, floating or fixed at the right edge, half under a terminal.
struct WidgetDock {
    DockDataV5::DockConfiguration dock;
    bool vertical = false;
    std::string name() const { return dock.metadata.name; }
};

std::vector<WidgetDock> widgetDocks() {
    const auto items = threeItems();
    auto resting = floatingDock("Resting", 700, 500);
    resting.elements = {items[0], widgetElement("trash"), widgetElement("memory"), widgetElement("clock")};
    auto leaning = floatingDock("Leaning", 0, 0);
    leaning.behavior.mode = {"fixed"};
    leaning.position.pinnedEdge = Edge::right;
    leaning.appearance.orientation = DockDataV5::DockAppearance::Orientation::vertical;
    leaning.elements = {items[0], widgetElement("trash"), widgetElement("memory")};
    std::vector<WidgetDock> docks{{resting, false}, {leaning, true}};
    for (auto& d : docks)
        d.dock.behavior.desktopWidget = DockDataV5::DockBehavior::DesktopWidgetSettings{true};
    return docks;
}

// The half of the dock's window a terminal covers (the start of it along the dock), and the other.
Geometry coveredHalf(const Geometry& window, bool vertical) {
    return vertical ? Geometry{window.x - 150, window.y - 40, window.width + 150, 40 + window.height / 2}
                    : Geometry{window.x - 40, window.y - 60, 40 + window.width / 2, window.height + 120};
}
Geometry openHalf(const Geometry& window, bool vertical) {
    return vertical
               ? Geometry{window.x, window.y + window.height / 2 + 4, window.width, window.height / 2 - 4}
               : Geometry{window.x + window.width / 2 + 4, window.y, window.width / 2 - 4, window.height};
}

void drawnUnderATerminal(
    StackingOnX& test, Program& program, const Picture& empty,
    const std::function<std::uint32_t(const std::string&, const Geometry&)>& terminalOver) {
    const auto docks = widgetDocks();
    DockDataV5 data;
    for (const auto& d : docks) data.docks.push_back(d.dock);
    test.storeDocks(encodeDockDataV5(data));
    program.start();
    std::vector<OwnWindow> windows(docks.size());
    for (std::size_t i = 0; i < docks.size(); ++i)
        ASSERT_TRUE(windowShown(docks[i].name(), windows[i])) << program.output();
    for (std::size_t i = 0; i < docks.size(); ++i) {
        const auto& d = docks[i];
        SCOPED_TRACE(d.name());
        const Geometry window = windows[i];
        const std::uint32_t dockId = managedWindow(d.name()), canvasId = managedWindow(d.name() + " — Dock");
        ASSERT_NE(dockId, 0u);
        ASSERT_NE(canvasId, 0u);
        const Geometry open = openHalf(window, d.vertical);
        // Drawn from the first look on: never a black slab, in any look until it is whole.
        QElapsedTimer waited;
        waited.start();
        double darkest = 0;
        while (waited.elapsed() < 8000 && blankShare(grab(open), empty) > 0.3)
            darkest = std::max(darkest, nearBlackShare(grab(open)));
        EXPECT_LT(blankShare(grab(open), empty), 0.3) << "drawn";
        EXPECT_LT(darkest, 0.2) << "black while it was being drawn";
        const Geometry plate = drawnBounds(window, empty);
        const std::uint32_t terminal = terminalOver(d.name() + " cover", coveredHalf(window, d.vertical));
        ASSERT_NE(terminal, 0u);
        ASSERT_TRUE(spinUntil([&] {
            return listedAbove(terminal, canvasId) && listedAbove(terminal, dockId);
        })) << "the terminal over the resting dock";
        spinFor(300);
        const Picture covered = grab(intersected(coveredHalf(window, d.vertical), window));
        EXPECT_LT(nearBlackShare(grab(open)), 0.2) << "with the terminal over half of it";
        EXPECT_LT(blankShare(grab(open), empty), 0.3);

        // A right-press on the other half, on the bar's end beside the elements, and Escape: raised for
        // the dock's menu, drawn, and back below the terminal once the menu has closed.
        const QPoint at = d.vertical ? QPoint(plate.x + plate.width / 2, plate.y + plate.height - 3)
                                     : QPoint(plate.x + plate.width - 3, plate.y + plate.height / 2);
        const auto before = shownTopLevels();
        runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
        ASSERT_TRUE(spinUntil([&] { return !newTopLevels(before).empty(); }, 5000)) << "the menu";
        EXPECT_TRUE(spinUntil([&] { return listedAbove(dockId, terminal) && listedAbove(canvasId, dockId); }))
            << "raised while its menu shows, its canvas over it";
        spinFor(200);
        EXPECT_LT(nearBlackShare(grab(intersected(plate, coveredHalf(window, d.vertical)))), 0.2)
            << "drawn over the terminal";
        runTool("xdotool", {"key", "Escape"});
        QElapsedTimer closed;
        closed.start();
        pointAt(1000, 700);
        ASSERT_TRUE(spinUntil([&] { return newTopLevels(before).empty(); }, 3000)) << "the menu closed";
        EXPECT_LT(nearBlackShare(grab(open)), 0.2) << "raised";
        // It waits 2.5 s after its menu has closed; a loaded machine answers late.
        const bool below =
            spinUntil([&] { return listedAbove(terminal, canvasId) && listedAbove(terminal, dockId); }, 6000);
        const qint64 after = closed.elapsed();
        EXPECT_TRUE(below) << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        EXPECT_LE(after, 3500) << "back below the terminal " << after << " ms after Escape";
        std::cout << d.name() << ": back below the terminal " << after << " ms after Escape\n";
        EXPECT_TRUE(spinUntil([&] { return changedShare(covered, grab(covered.part)) <= 0.02; }, 1000))
            << "the terminal shown over it again";
        EXPECT_LT(nearBlackShare(grab(open)), 0.2) << "lowered";
        EXPECT_LT(blankShare(grab(open), empty), 0.3);
    }
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

TEST_F(StackingOnX, ADesktopWidgetDockIsDrawnUnderATerminalAndGoesBackBelowItAfterItsMenuWithoutACompositor) {
    Program program(home());
    drawnUnderATerminal(*this, program, empty_, [this](const std::string& title, const Geometry& part) {
        return terminalOver(title, part);
    });
}

TEST_F(StackingOnX, ADesktopWidgetDockIsDrawnUnderATerminalAndGoesBackBelowItAfterItsMenuUnderXcompmgr) {
    startCompositor(compositor_);
    if (IsSkipped() || HasFatalFailure()) return;
    Program program(home());
    drawnUnderATerminal(*this, program, empty_, [this](const std::string& title, const Geometry& part) {
        return terminalOver(title, part);
    });
}

// A press on the uncovered half of a resting desktop widget dock, an element's right-press and its menu
// too, and a raise by another program: each time the terminal over the other half is in front again
// within 3 s, and stays there.
TEST_F(StackingOnX, ADesktopWidgetDockGoesBackBelowATerminalAfterAnyPressOrRaise) {
    auto dock = widgetDocks().front();
    DockDataV5 data;
    data.docks.push_back(dock.dock);
    storeDocks(encodeDockDataV5(data));
    Program program(home());
    program.start();
    OwnWindow window;
    ASSERT_TRUE(windowShown(dock.name(), window)) << program.output();
    const std::uint32_t dockId = managedWindow(dock.name()),
                        canvasId = managedWindow(dock.name() + " — Dock");
    ASSERT_NE(canvasId, 0u);
    const Geometry plate = drawnBounds(window, empty_);
    const std::uint32_t terminal = terminalOver("Cover", coveredHalf(window, false));
    ASSERT_NE(terminal, 0u);
    const auto behind = [&] { return listedAbove(terminal, canvasId) && listedAbove(terminal, dockId); };
    ASSERT_TRUE(spinUntil(behind)) << "the terminal over the resting dock";
    const int middle = plate.y + plate.height / 2;
    const auto alongDock = [&](double along) { return QString::number(window.x + int(std::lround(along))); };
    struct Press {
        const char* what;
        QStringList tool;
    };
    const std::vector<Press> presses{
        {"an element's right-press",
         {"mousemove", alongDock(window.width - 40), QString::number(middle), "click", "3"}},
        {"a tap on the bar's end",
         {"mousemove", QString::number(plate.x + plate.width - 3), QString::number(middle), "click", "1"}},
        {"a tap between elements",
         {"mousemove", alongDock(5 + 2 * 47 + 79), QString::number(middle), "click", "1"}},
        {"a raise by another program", {"windowraise", QString::number(dockId)}},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.what);
        const auto before = shownTopLevels();
        runTool("xdotool", press.tool);
        // Lifted, where the press lifts it, for as long as it is used; a menu that opened is closed as
        // a user would.
        spinUntil([&] { return listedAbove(dockId, terminal); }, 1000);
        const bool menu = spinUntil([&] { return !newTopLevels(before).empty(); }, 300);
        if (menu) runTool("xdotool", {"key", "Escape"});
        QElapsedTimer since;
        since.start();
        pointAt(1000, 700);
        EXPECT_TRUE(spinUntil([&] { return newTopLevels(before).empty(); }, 3000)) << "nothing left open";
        EXPECT_TRUE(spinUntil(behind, 6000)) << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        EXPECT_LE(since.elapsed(), 3500) << "back behind the terminal";
        std::cout << press.what << ": back behind the terminal " << since.elapsed() << " ms after\n";
        // For good: not lifted again by what the window manager or the canvas does next.
        spinFor(800);
        EXPECT_TRUE(behind()) << runTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    }
    // The terminal takes a click on the part of it over the dock's app, which would start another.
    const auto before = shownTopLevels();
    runTool("xdotool",
            {"mousemove", alongDock(elementMiddleAlong(0)), QString::number(middle), "click", "1"});
    spinFor(1500);
    EXPECT_TRUE(newTopLevels(before).empty()) << "the click went to the dock";
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

// Near-black pixels of a panel's window outside its rounded card: in the band of the nub's depth on
// the side facing the dock, and in the card's corners beyond their arcs.
int blackOutsideTheCard(const Geometry& panel, Edge dockEdge, std::string* where = nullptr) {
    constexpr int kNub = 10, kRadius = 12;
    const Picture shown = grab(panel);
    Geometry card{0, 0, panel.width, panel.height};
    if (dockEdge == Edge::bottom) card.height -= kNub;
    if (dockEdge == Edge::left) card.x += kNub, card.width -= kNub;
    if (dockEdge == Edge::right) card.width -= kNub;
    int black = 0;
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x) {
            bool outside = x < card.x || y < card.y || x >= card.x + card.width || y >= card.y + card.height;
            if (!outside) {
                // Beyond a corner's arc: farther than the radius from the middle of the corner's circle.
                const double cx = x + 0.5 < card.x + kRadius                ? card.x + kRadius
                                  : x + 0.5 > card.x + card.width - kRadius ? card.x + card.width - kRadius
                                                                            : x + 0.5;
                const double cy = y + 0.5 < card.y + kRadius                 ? card.y + kRadius
                                  : y + 0.5 > card.y + card.height - kRadius ? card.y + card.height - kRadius
                                                                             : y + 0.5;
                outside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) > kRadius + 0.5;
            }
            if (outside && brightness(shown.image.pixelColor(x, y)) < 60) {
                ++black;
                if (where && black <= 8) *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        }
    return black;
}

void panelsCutToTheirCard(StackingOnX& test, Program& program) {
    const std::vector<std::pair<Edge, std::string>> edges{
        {Edge::bottom, "Low"}, {Edge::left, "West"}, {Edge::right, "East"}};
    DockDataV5 data;
    for (const auto& [edge, name] : edges) {
        auto dock = floatingDock(name, 0, 0);
        dock.behavior.mode = {"fixed"};
        dock.position.pinnedEdge = edge;
        if (edge != Edge::bottom)
            dock.appearance.orientation = DockDataV5::DockAppearance::Orientation::vertical;
        dock.elements = {widgetElement("dockfolder", R"({"name":"Apps"})"), widgetElement("folderstack")};
        data.docks.push_back(dock);
    }
    test.storeDocks(encodeDockDataV5(data));
    program.start();
    std::map<std::string, OwnWindow> windows;
    for (const auto& [edge, name] : edges) ASSERT_TRUE(windowShown(name, windows[name])) << program.output();
    spinFor(500);
    for (const auto& [edge, name] : edges)
        for (const int element : {0, 1})
            for (int opening = 1; opening <= 2; ++opening) {
                SCOPED_TRACE(name + (element == 0 ? ": the app stack" : ": the folder stack") + ", opening " +
                             std::to_string(opening));
                const Geometry window = windows[name].now();
                const int along = int(std::lround(elementMiddleAlong(element)));
                const bool vertical = edge != Edge::bottom;
                const QPoint at = vertical ? QPoint(window.x + window.width / 2, window.y + along)
                                           : QPoint(window.x + along, window.y + window.height / 2);
                const auto before = shownTopLevels();
                runTool("xdotool",
                        {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
                std::vector<ShownWindow> added;
                ASSERT_TRUE(spinUntil(
                    [&] {
                        added = newTopLevels(before);
                        return std::any_of(added.begin(), added.end(),
                                           [](const ShownWindow& w) { return w.where.width > 200; });
                    },
                    5000))
                    << "the panel";
                const auto panel = *std::find_if(added.begin(), added.end(),
                                                 [](const ShownWindow& w) { return w.where.width > 200; });
                // Drawn once it has shown, and every look the same from then on.
                spinFor(400);
                std::string where;
                EXPECT_EQ(blackOutsideTheCard(panel.where, edge, &where), 0)
                    << "at" << where << " of the panel at " << panel.where.x << "," << panel.where.y << " "
                    << panel.where.width << "x" << panel.where.height;
                // Escape closes a panel that has the keyboard, a click on its widget one that has not.
                const auto closed = [&] {
                    const auto now = shownTopLevels();
                    return std::none_of(now.begin(), now.end(),
                                        [&](const ShownWindow& w) { return w.id == panel.id; });
                };
                runTool("xdotool", {"key", "Escape"});
                if (!spinUntil(closed, 1000))
                    runTool("xdotool",
                            {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
                ASSERT_TRUE(spinUntil(closed, 5000)) << "the panel closed";
                pointAt(960, 540);
            }
    program.quit();
    EXPECT_TRUE(program.endedCleanly()) << program.output();
}

TEST_F(StackingOnX, StackPanelsShowTheirCardAndNubAloneFromDocksAtEveryEdgeWithoutACompositor) {
    Program program(home());
    panelsCutToTheirCard(*this, program);
}

}  // namespace
}  // namespace wharfside::testing
