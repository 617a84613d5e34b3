#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>

#include "DockWorld.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/window/DockCanvasController.h"
#include "platform/sim/SimDockWindow.h"
#include "platform/sim/SimPointer.h"

namespace wharfside {
namespace {

using testing::DockWorld;
using testing::ManualScheduler;

struct CanvasFixture {
    explicit CanvasFixture(const std::function<void(DockState&)>& configure = {},
                           Rect frame = Rect(400, 25, 300, 60)) {
        dock = &world.addDock(
            {testing::appItem("a"), testing::appItem("b")},
            [&](DockState& s) {
                s.setMagnification({true, 1.5, 96, true});
                s.setIconSize(48);
                if (configure) configure(s);
            },
            frame);
        dock->window->show();
        canvas = DockCanvasController::create(dock->window, *dock->model, world.factory, pointer);
        dock->window->setCanvasController(canvas);
        canvasWindow = world.factory.windows().back();
        ManualScheduler::pump();
    }
    DockState& state() { return *dock->state; }

    DockWorld world;
    testing::TestDock* dock;
    platform::SimPointer pointer;
    std::shared_ptr<DockCanvasController> canvas;
    platform::SimDockWindow* canvasWindow;
};

// Both of a dock's windows are listed by its name, and a rename (an empty name among them) renames
// them.
TEST(DockCanvasController, BothWindowsOfADockFollowItsName) {
    CanvasFixture f;
    auto& dockWindow = dynamic_cast<platform::SimDockWindow&>(f.dock->window->platformWindow());
    for (const auto& [name, title] :
         {std::pair{"Harbour", "Harbour"}, std::pair{"Pier", "Pier"}, std::pair{"", "Dock"}}) {
        SCOPED_TRACE(title);
        f.state().setCustomName(name);
        ManualScheduler::pump();
        EXPECT_EQ(dockWindow.title(), title);
        EXPECT_EQ(f.canvasWindow->widget()->windowTitle().toStdString(), std::string(name) + " — Dock");
    }
}

DockCanvasController::Overflow overflow{128, 67.2};

TEST(DockCanvasGrowth, HorizontalDocksGrowAwayFromTheNearerScreenEdge) {
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    const Rect visible{0, 25, 1440, 875};
    // Near the bottom with room above: anchored at the bottom, room above only.
    auto g = DockCanvasController::growthFor(state, 700, overflow, visible, Rect{400, 30, 300, 60});
    EXPECT_EQ(g.anchor, UnitPoint::bottom());
    EXPECT_EQ(DockCanvasController::marginsFor(g, DockOrientation::horizontal, overflow),
              (CanvasPadding{67.2, 128, 0, 128}));
    // Its middle above the screen's middle: anchored at the top, room below.
    g = DockCanvasController::growthFor(state, 300, overflow, visible, Rect{400, 600, 300, 60});
    EXPECT_EQ(g.anchor, UnitPoint::top());
    EXPECT_EQ(DockCanvasController::marginsFor(g, DockOrientation::horizontal, overflow),
              (CanvasPadding{0, 128, 67.2, 128}));
    // Too little room above, even low on the screen.
    EXPECT_EQ(DockCanvasController::growthFor(state, 60, overflow, visible, Rect{400, 30, 300, 60}).anchor,
              UnitPoint::top());
    // No screen at all: unbounded headroom, the bottom anchor.
    EXPECT_EQ(
        DockCanvasController::growthFor(state, 1e300, overflow, std::nullopt, Rect{400, 600, 300, 60}).anchor,
        UnitPoint::bottom());
}

TEST(DockCanvasGrowth, APinnedVerticalDockGrowsInwardAndTowardItsEndNearTheTop) {
    DockState state(Uuid::generate(), DockOrientation::vertical, Color{}, "Dock");
    state.setMode(DockMode::fixed);
    state.setPinnedEdge(DockEdge::left);
    auto g =
        DockCanvasController::growthFor(state, 400, overflow, Rect{0, 25, 1440, 875}, Rect{0, 200, 60, 300});
    EXPECT_EQ(g.anchor, UnitPoint::leading());
    EXPECT_FALSE(g.mainTowardEnd);
    EXPECT_EQ(DockCanvasController::marginsFor(g, DockOrientation::vertical, overflow),
              (CanvasPadding{128, 0, 128, 67.2}));
    g = DockCanvasController::growthFor(state, 100, overflow, Rect{0, 25, 1440, 875}, Rect{0, 500, 60, 300});
    EXPECT_TRUE(g.mainTowardEnd);
    EXPECT_EQ(DockCanvasController::marginsFor(g, DockOrientation::vertical, overflow).top, 0);
}

TEST(DockCanvasController, OverflowFollowsTheSettingsAndTheLongestNode) {
    CanvasFixture f(
        [](DockState& s) {
            s.setIconSize(64);
            s.setIconSpacing(8);
        },
        Rect(400, 25, 600, 80));
    f.canvas->magnification().setNodes({{"a", DockMagnificationRole::icon, {0, 0, 64, 64}}});
    const auto o = f.canvas->magnificationOverflow();
    EXPECT_DOUBLE_EQ(o.main, 192 * 0.5 + 32);
    EXPECT_NEAR(o.cross, 64 * 0.5 * 1.1 + 32, 1e-9);
}

TEST(DockCanvasController, TheCanvasCoversTheDockAndItsMargins) {
    CanvasFixture f;
    const Rect dock = f.dock->window->frame();
    const auto p = f.canvas->geometry().padding();
    EXPECT_GT(p.top, 0);  // low on the screen: room above
    EXPECT_EQ(p.bottom, 0);
    EXPECT_EQ(f.canvasWindow->frame(), (Rect{dock.minX() - p.leading, dock.minY() - p.bottom,
                                             dock.width() + p.leading + p.trailing, dock.height() + p.top}));
    EXPECT_EQ(f.canvas->geometry().size(), dock.size);
    EXPECT_EQ(f.canvas->alignmentDescription().substr(f.canvas->alignmentDescription().size() - 7),
              "aligned");

    // Moving the dock window moves the canvas with it.
    f.dock->window->setFrameOrigin({500, 25});
    EXPECT_EQ(f.canvasWindow->frame().origin.x, f.dock->window->frame().minX() - p.leading);
    // So does the window system, which may move or resize it itself or answer a request late.
    auto& platformWindow = dynamic_cast<platform::SimDockWindow&>(f.dock->window->platformWindow());
    platformWindow.placeByWindowSystem(Rect(520, 25, 200, 60));
    EXPECT_EQ(f.canvasWindow->frame().origin.x, 520 - f.canvas->geometry().padding().leading);
    EXPECT_EQ(f.canvasWindow->frame().width(),
              200 + f.canvas->geometry().padding().leading + f.canvas->geometry().padding().trailing);
    EXPECT_EQ(f.canvas->geometry().size(), (Size{200, 60}));
    platformWindow.placeByWindowSystem(Rect(500, 25, 300, 60));
    EXPECT_EQ(f.canvas->geometry().size(), (Size{300, 60}));

    // Off, the canvas keeps room all round for an icon's highest bounce grown by the largest hover
    // scale, 35 % and 7.5 % of the icon size, and the growth stays.
    const auto growth = f.canvas->magnification().growth;
    f.state().setMagnification({false, 1.5, 96, false});
    f.canvas->syncCanvasFrame();
    const double reach = 48 * 0.35 + 48 * 0.075;
    const auto p2 = f.canvas->geometry().padding();
    for (const double margin : {p2.top, p2.leading, p2.bottom, p2.trailing}) EXPECT_NEAR(margin, reach, 1e-9);
    const Rect moved = f.dock->window->frame(), canvas = f.canvasWindow->frame();
    EXPECT_NEAR(canvas.minX(), moved.minX() - reach, 1e-9);
    EXPECT_NEAR(canvas.minY(), moved.minY() - reach, 1e-9);
    EXPECT_NEAR(canvas.maxX(), moved.maxX() + reach, 1e-9);
    EXPECT_NEAR(canvas.maxY(), moved.maxY() + reach, 1e-9);
    EXPECT_EQ(f.canvas->magnification().growth, growth);
}

TEST(DockCanvasController, ChangesInOneTurnGiveOneSync) {
    CanvasFixture f;
    const int before = f.canvas->performedSyncs();
    f.state().setIconSpacing(6);
    f.state().setBorderEnabled(false);
    f.state().setBackgroundOpacity(0.5);
    f.dock->model->setElements({testing::appItem("c")});
    ManualScheduler::pump();
    EXPECT_EQ(f.canvas->performedSyncs(), before + 1);
}

TEST(DockCanvasController, BarSizeReportsAreRoundedUpAndDeduplicated) {
    CanvasFixture f;
    f.canvas->restingBarSizeDidChange({120.2, 60.7});
    EXPECT_EQ(f.canvas->measuredBarSize(), (Size{121, 61}));
    ManualScheduler::pump();
    const int syncs = f.canvas->performedSyncs();
    f.canvas->restingBarSizeDidChange({120.2, 60.7});
    f.canvas->restingBarSizeDidChange({0, 60});
    f.canvas->restingBarSizeDidChange({std::nan(""), 60});
    ManualScheduler::pump();
    EXPECT_EQ(f.canvas->performedSyncs(), syncs);
    EXPECT_EQ(f.canvas->measuredBarSize(), (Size{121, 61}));
}

TEST(DockCanvasController, PollsOnlyChangesAndLetsThePointerThroughOutsideTheDock) {
    CanvasFixture f;
    const Rect dock = f.dock->window->frame();
    f.pointer.moveTo({dock.minX() + 20, dock.maxY() - 20});
    f.canvas->pollPointer();
    const int polls = f.canvas->changedPolls();
    f.canvas->pollPointer();
    EXPECT_EQ(f.canvas->changedPolls(), polls);  // nothing moved
    EXPECT_FALSE(f.canvas->canvas().ignoresMouseEvents());
    EXPECT_EQ(f.canvasWindow->inputRegion(), std::nullopt);

    f.pointer.moveTo({dock.minX() - 300, dock.maxY() + 300});
    f.canvas->pollPointer();
    EXPECT_TRUE(f.canvas->canvas().ignoresMouseEvents());
    EXPECT_EQ(f.canvasWindow->inputRegion(), std::vector<Rect>{});

    // With a button held the state stays as it was when the pointer leaves the dock; coming over the
    // dock (files dragged in from another window) the canvas takes the pointer, so it can take the drop.
    f.pointer.setPressedButtons(platform::kLeftMouseButton);
    f.pointer.moveTo({dock.minX() - 250, dock.maxY() + 250});
    f.canvas->pollPointer();
    EXPECT_TRUE(f.canvas->canvas().ignoresMouseEvents());
    f.pointer.moveTo({dock.minX() + 20, dock.maxY() - 20});
    f.canvas->pollPointer();
    EXPECT_FALSE(f.canvas->canvas().ignoresMouseEvents());
    f.pointer.moveTo({dock.minX() - 300, dock.maxY() + 300});
    f.canvas->pollPointer();
    EXPECT_FALSE(f.canvas->canvas().ignoresMouseEvents()) << "a drag that began over the dock keeps it";
    f.pointer.setPressedButtons(0);
    f.canvas->pollPointer();
    EXPECT_TRUE(f.canvas->canvas().ignoresMouseEvents());
    f.pointer.moveTo({dock.minX() + 20, dock.maxY() - 20});
    f.canvas->pollPointer();
    EXPECT_FALSE(f.canvas->canvas().ignoresMouseEvents());

    // A faded dock never takes the pointer.
    f.dock->window->setAlphaValue(0.98);
    EXPECT_TRUE(f.canvas->canvas().ignoresMouseEvents());
}

TEST(DockCanvasController, OrderingTheDockOutHidesTheCanvasAndStopsPolling) {
    CanvasFixture f;
    EXPECT_TRUE(f.canvasWindow->isVisible());
    EXPECT_TRUE(f.canvas->isPolling());
    f.dock->window->hide();
    EXPECT_FALSE(f.canvasWindow->isVisible());
    EXPECT_FALSE(f.canvas->isPolling());
    EXPECT_FALSE(f.canvas->magnification().pose().isEngaged());
    f.dock->window->show();
    EXPECT_TRUE(f.canvasWindow->isVisible());
    EXPECT_TRUE(f.canvas->isPolling());
    EXPECT_EQ(f.canvasWindow->lastOrdering(), platform::SimDockWindow::Ordering::front);
}

// Two docks on one pointer, which is away from both to begin with.
struct TwoDocksOnOnePointer {
    // The pointer outlives the docks, which the world closes.
    platform::SimPointer pointer;
    TwoDocksOnOnePointer() {
        pointer.moveTo({700, 800});
        for (const Rect& frame : {Rect(100, 25, 300, 60), Rect(900, 25, 300, 60)}) {
            auto& dock = world.addDock(
                {testing::appItem("a"), testing::appItem("b")},
                [](DockState& s) {
                    s.setMagnification({true, 1.5, 96, true});
                    s.setIconSize(48);
                },
                frame);
            dock.window->show();
            auto canvas = DockCanvasController::create(dock.window, *dock.model, world.factory, pointer);
            dock.window->setCanvasController(canvas);
            docks.push_back(&dock);
            canvases.push_back(canvas);
        }
        ManualScheduler::pump();
    }
    QWidget& dockWindow(int i) { return *docks[i]->window->platformWindow().widget(); }
    QWidget& canvasWindow(int i) { return *canvases[i]->canvas().window().widget(); }
    void pointAtDock(int i) {
        const Rect frame = docks[i]->window->frame();
        pointer.moveTo({frame.minX() + 30, frame.midY()});
    }

    DockWorld world;
    platform::SimPointerEvents& events = pointer.simEvents();
    platform::sim::ManualScheduler& ticks = events.scheduler();
    std::vector<testing::TestDock*> docks;
    std::vector<std::shared_ptr<DockCanvasController>> canvases;
};

using Crossing = platform::PointerEvents::Crossing;

TEST(DockCanvasPointerPoll, NoTimerRunsWhileThePointerIsAwayFromEveryDock) {
    TwoDocksOnOnePointer f;
    EXPECT_EQ(f.events.watchCount(f.dockWindow(0)), 1u);
    EXPECT_EQ(f.events.watchCount(f.canvasWindow(1)), 1u);
    // Shown, each dock looks once whether the pointer is over it already: one tick, one question.
    EXPECT_EQ(f.ticks.pendingCount(), 1u);
    f.ticks.advance(0.1);
    EXPECT_EQ(f.events.reads(), 1);
    EXPECT_FALSE(f.events.isPolling());
    EXPECT_EQ(f.ticks.pendingCount(), 0u);
    EXPECT_FALSE(f.canvases[0]->isPolling());
    EXPECT_FALSE(f.canvases[1]->isPolling());
    f.ticks.advance(60);
    EXPECT_EQ(f.events.reads(), 1) << "nothing asks the window system while the pointer is away";

    // Moving the dock or changing its settings queues no polling either.
    f.docks[0]->window->setFrameOrigin({150, 25});
    f.docks[0]->state->setIconSpacing(6);
    ManualScheduler::pump();
    EXPECT_FALSE(f.events.isPolling());
}

TEST(DockCanvasPointerPoll, APointerOverADockIsFollowedByEventsAndMovingDocksShareOneTimer) {
    TwoDocksOnOnePointer f;
    f.ticks.advance(0.1);
    const int startReads = f.events.reads();

    // The pointer comes over the first dock's window: the canvas takes it and magnifies, and while
    // the pointer rests there nothing runs: its motion and crossings tell what comes next.
    f.pointAtDock(0);
    f.events.cross(f.dockWindow(0), Crossing::entered);
    EXPECT_FALSE(f.canvases[0]->canvas().ignoresMouseEvents());
    EXPECT_TRUE(f.canvases[0]->magnification().cursor().has_value());
    EXPECT_FALSE(f.canvases[0]->isPolling());
    EXPECT_EQ(f.ticks.pendingCount(), 0u);
    f.ticks.advance(60);
    EXPECT_LE(f.events.reads() - startReads, 1) << "a resting pointer asks the window system nothing";

    // Both docks dragged: they poll on the same timer and the same questions, 60 a second.
    f.docks[0]->state->setIsDraggingWindow(true);
    f.docks[1]->state->setIsDraggingWindow(true);
    ManualScheduler::pump();
    EXPECT_TRUE(f.canvases[0]->isPolling());
    EXPECT_TRUE(f.canvases[1]->isPolling());
    EXPECT_EQ(f.ticks.pendingCount(), 1u);
    const int before = f.events.reads();
    f.ticks.advance(0.5);
    EXPECT_NEAR(f.events.reads() - before, 30, 1);
    f.docks[0]->state->setIsDraggingWindow(false);
    f.docks[1]->state->setIsDraggingWindow(false);
    ManualScheduler::pump();
    f.ticks.advance(0.1);
    EXPECT_FALSE(f.events.isPolling()) << "the drags ended; the pointer rests over the first dock";

    // The pointer leaves the magnified dock, over the canvas that had taken it: back to rest, the
    // canvas lets the pointer through, and no timer is left.
    f.pointer.moveTo({700, 800});
    f.events.cross(f.canvasWindow(0), Crossing::left);
    EXPECT_FALSE(f.canvases[0]->magnification().cursor().has_value());
    EXPECT_TRUE(f.canvases[0]->canvas().ignoresMouseEvents());
    EXPECT_FALSE(f.events.isPolling());
    EXPECT_EQ(f.ticks.pendingCount(), 0u);
}

TEST(DockCanvasPointerPoll, APressOrAnotherProgramsDragPollsUntilTheButtonIsUpAndHiddenDocksNeverPoll) {
    TwoDocksOnOnePointer f;
    f.ticks.advance(0.1);
    f.pointAtDock(0);
    f.pointer.setPressedButtons(platform::kLeftMouseButton);
    f.events.cross(f.dockWindow(0), Crossing::entered);
    // Pressed and carried away from the dock: no crossing reaches us while the press holds the
    // pointer, so the poll goes on until the button is up.
    f.pointer.moveTo({700, 800});
    f.ticks.advance(0.1);
    EXPECT_TRUE(f.events.isPolling());
    f.pointer.setPressedButtons(0);
    f.ticks.advance(0.1);
    EXPECT_FALSE(f.events.isPolling());

    // Another program begins a drag and holds the pointer: no crossing comes, so every dock looks at
    // the pointer until the button is up, and the canvas under it takes the drop.
    f.pointer.setPressedButtons(platform::kLeftMouseButton);
    f.events.beginDrag();
    EXPECT_TRUE(f.canvases[0]->isPolling());
    EXPECT_TRUE(f.canvases[1]->isPolling());
    f.ticks.advance(0.1);
    EXPECT_TRUE(f.events.isPolling());
    f.pointAtDock(1);
    f.ticks.advance(0.05);
    EXPECT_FALSE(f.canvases[1]->canvas().ignoresMouseEvents());
    f.pointer.setPressedButtons(0);
    f.pointer.moveTo({700, 800});
    f.ticks.advance(0.1);
    EXPECT_FALSE(f.events.isPolling());

    f.docks[0]->window->hide();
    f.pointAtDock(0);
    f.events.cross(f.dockWindow(0), Crossing::entered);
    EXPECT_FALSE(f.events.isPolling());
    EXPECT_FALSE(f.canvases[0]->magnification().cursor().has_value());
}

// Paints an opaque plate over the whole of the dock window's box.
class PlateContent final : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(26, 153, 230));
        p.drawRoundedRect(QRectF(rect()), 15, 15);
    }
};

TEST(DockCanvasController, WithoutACompositingManagerBothWindowsAreShapedToWhatTheCanvasPaints) {
    platform::SimPointer pointer;
    DockWorld world;
    auto& dock = world.addDock(
        {testing::appItem("a")},
        [](DockState& s) {
            s.setMagnification({true, 1.5, 96, true});
        },
        Rect(400, 25, 300, 60));
    dock.window->show();
    auto canvas = DockCanvasController::create(dock.window, *dock.model, world.factory, pointer,
                                               [](DockItemsModel&, DockState&, CustomWindow&) {
                                                   auto* plate = new PlateContent;
                                                   plate->show();
                                                   return plate;
                                               });
    dock.window->setCanvasController(canvas);
    auto* canvasWindow = world.factory.windows().back();
    canvasWindow->widget()->show();
    ManualScheduler::pump();
    EXPECT_FALSE(canvas->isShaped());
    EXPECT_EQ(canvasWindow->visibleRegion(), std::nullopt);

    canvasWindow->setComposited(false);
    ManualScheduler::pump();
    ASSERT_TRUE(canvas->isShaped());
    EXPECT_TRUE(canvas->root()->surfacesClipped()) << "no shadows around the bar";
    EXPECT_GE(canvas->shapeUpdates(), 1);
    const auto canvasRegion = canvasWindow->visibleRegion();
    const auto dockRegion = dock.simWindow->visibleRegion();
    ASSERT_TRUE(canvasRegion);
    ASSERT_TRUE(dockRegion);
    const auto covers = [](const std::vector<Rect>& region, Point p) {
        return std::any_of(region.begin(), region.end(), [&](const Rect& r) {
            return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
        });
    };
    // Window-local, origin bottom-left. The dock window shows where the plate is painted over it, the
    // canvas there too and nowhere in its margins, nor just outside the plate's rounded corner.
    const Rect dockFrame = dock.window->frame();
    const Rect canvasFrame = canvasWindow->frame();
    EXPECT_TRUE(covers(*dockRegion, {dockFrame.width() / 2, dockFrame.height() / 2}));
    EXPECT_TRUE(covers(*canvasRegion, {dockFrame.minX() - canvasFrame.minX() + dockFrame.width() / 2,
                                       dockFrame.minY() - canvasFrame.minY() + dockFrame.height() / 2}));
    EXPECT_FALSE(covers(*canvasRegion, {2, 2}));
    EXPECT_FALSE(covers(*canvasRegion, {canvasFrame.width() - 2, canvasFrame.height() - 2}));
    EXPECT_FALSE(covers(*dockRegion, {1, dockFrame.height() - 1}));
    EXPECT_TRUE(covers(*dockRegion, {1, dockFrame.height() / 2}));
    for (const Rect& r : *dockRegion)
        EXPECT_TRUE(r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= dockFrame.width() &&
                    r.maxY() <= dockFrame.height())
            << "the dock window's region stays within it";

    // Faded out under another application's window: nothing of the dock is drawn; it shows again as
    // soon as it fades back in.
    const auto fade = [&](double to) {
        const double from = std::exchange(dock.window->overlapOpacity, to);
        canvas->overlapOpacityDidChange(from, to);
        ManualScheduler::pump();
    };
    fade(0.4);
    fade(0);
    EXPECT_EQ(canvasWindow->visibleRegion(), std::optional<std::vector<Rect>>(std::vector<Rect>{}));
    EXPECT_EQ(dock.simWindow->visibleRegion(), std::optional<std::vector<Rect>>(std::vector<Rect>{}));
    fade(0.05);
    EXPECT_EQ(canvasWindow->visibleRegion(), canvasRegion);
    EXPECT_EQ(dock.simWindow->visibleRegion(), dockRegion);
    fade(1);

    // A compositing manager starts: the windows show whole again, drawn translucent with shadows.
    canvasWindow->setComposited(true);
    ManualScheduler::pump();
    EXPECT_FALSE(canvas->isShaped());
    EXPECT_FALSE(canvas->root()->surfacesClipped());
    EXPECT_EQ(canvasWindow->visibleRegion(), std::nullopt);
    EXPECT_EQ(dock.simWindow->visibleRegion(), std::nullopt);
}

// A bar 12 points shorter than the dock window, in the middle of it, as the stack layouts draw it.
QWidget* barContent(DockItemsModel&, DockState&, CustomWindow& window) {
    auto* content = new QWidget;
    auto* bar = new MagnificationSurface([](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::gray); },
                                         {window.frame().width() - 12, window.frame().height()}, content);
    bar->setGeometry(6, 0, int(window.frame().width()) - 12, int(window.frame().height()));
    content->show();
    return content;
}

TEST(DockCanvasController,
     BothWindowsTakeThePointerOnlyOverWhatTheDockDrawsWithACompositingManagerOrWithout) {
    platform::SimPointer pointer;
    DockWorld world;
    auto& dock = world.addDock(
        {}, [](DockState& s) { s.setBackgroundOpacity(0.9); }, Rect(400, 25, 300, 60));
    dock.window->show();
    auto canvas = DockCanvasController::create(dock.window, *dock.model, world.factory, pointer, barContent);
    dock.window->setCanvasController(canvas);
    auto* canvasWindow = world.factory.windows().back();
    canvasWindow->widget()->show();
    const auto covers = [](const std::optional<std::vector<Rect>>& region, Point p) {
        return region && std::any_of(region->begin(), region->end(), [&](const Rect& r) {
                   return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
               });
    };
    for (const bool composited : {true, false}) {
        SCOPED_TRACE(composited ? "composited" : "shaped");
        canvasWindow->setComposited(composited);
        ManualScheduler::pump();
        canvas->root()->syncNow();
        ManualScheduler::pump();
        // Window-local, from the bottom-left corner: the bar, not the window's ends beside it, nor
        // just outside the bar's rounded corner.
        const auto takes = dock.window->inputShape();
        ASSERT_TRUE(takes);
        EXPECT_TRUE(covers(takes, {150, 30}));
        EXPECT_TRUE(covers(takes, {7, 30}));
        EXPECT_FALSE(covers(takes, {3, 30})) << "the window's end";
        EXPECT_FALSE(covers(takes, {296, 30})) << "the other end";
        EXPECT_FALSE(covers(takes, {6.5, 0.5})) << "outside the rounded corner";
        // The canvas over the dock takes the pointer there too, in its own coordinates.
        pointer.moveTo({550, 55});
        canvas->updateMousePassThrough();
        ASSERT_FALSE(canvas->canvas().ignoresMouseEvents());
        const Rect frame = dock.window->frame(), over = canvasWindow->frame();
        const Point offset{frame.minX() - over.minX(), frame.minY() - over.minY()};
        EXPECT_TRUE(covers(canvasWindow->inputRegion(), {offset.x + 150, offset.y + 30}));
        EXPECT_FALSE(covers(canvasWindow->inputRegion(), {offset.x + 3, offset.y + 30}));
    }
}

TEST(DockCanvasController, TheAlignmentDescriptionNamesAnOffset) {
    CanvasFixture f;
    const Rect canvas = f.canvasWindow->frame();
    f.canvasWindow->setFrame(Rect{canvas.minX() + 3, canvas.minY() - 2, canvas.width(), canvas.height()});
    const std::string text = f.canvas->alignmentDescription();
    EXPECT_TRUE(text.ends_with(", offset dx 3, dy -2")) << text;
    EXPECT_TRUE(text.starts_with("x " + std::to_string(int(canvas.minX() + 3)))) << text;
}

TEST(DockCanvasController, TheDockWindowHoldsItsFootprintInTheMiddle) {
    CanvasFixture f;
    auto* footprint = f.canvas->footprint();
    ASSERT_NE(footprint, nullptr);
    EXPECT_EQ(footprint->footprint().height, 48 + 12);
    EXPECT_TRUE(footprint->testAttribute(Qt::WA_TransparentForMouseEvents));
    f.dock->model->setElements({});
    EXPECT_EQ(footprint->footprint(), (Size{200, 100}));
}

TEST(DockWindowFootprint, EmptyDocksTakeTheDefaultAndBarsTheirThickness) {
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    state.setIconSize(48);
    DockItemsModel empty(std::vector<DockItem>{});
    EXPECT_EQ(dockWindowFootprint(state, empty, std::nullopt), (Size{200, 100}));
    DockItemsModel one(std::vector<DockItem>{testing::appItem("a")});
    EXPECT_EQ(dockWindowFootprint(state, one, std::nullopt).height, 60);
    state.setIsCollapsed(true);
    EXPECT_GE(dockWindowFootprint(state, one, std::nullopt).width, 58);
}

}  // namespace
}  // namespace wharfside
