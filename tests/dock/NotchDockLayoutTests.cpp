// The notch dock's view: its black surface and margins, the content kept open and clipped as it
// folds, the click that opens a folded dock, the button of an empty dock, the fold spring, the
// per-element fold, and the outline the windows take the pointer in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "DockViewTestSupport.h"
#include "DockWorld.h"
#include "dock/layout/NotchDockLayout.h"
#include "dock/layout/NotchFoldAnimator.h"
#include "dock/layout/NotchShape.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/ContentView.h"
#include "dock/views/IconView.h"
#include "dock/window/DockCanvasController.h"
#include "model/DockNotifications.h"
#include "platform/sim/SimPointer.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::TestDock;

// Counts the presses it receives: stands for the dock's elements.
class PressCounter final : public QWidget {
  public:
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

// A click as the pointer gives it: to the widget under the point, handed up while ignored.
void clickAt(QWidget& root, QPointF point) {
    QWidget* target = root.childAt(point.toPoint());
    if (!target) target = &root;
    const QPointF local = target->mapFrom(&root, point);
    const QPointF global = root.mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(target, &release);
}

std::function<void(DockState&)> notchAt(DockEdge edge, DockEdgeAlignment alignment) {
    return [=](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(edge);
        s.setEdgeAlignment(alignment);
        s.setOrientation(edge == DockEdge::left || edge == DockEdge::right ? DockOrientation::vertical
                                                                           : DockOrientation::horizontal);
    };
}

// One notch view over a dock of the world, with a stand-in for its element stack.
struct NotchView {
    NotchView(DockWorld& world, TestDock& dock)
        : content(new PressCounter),
          view(
              *dock.state, *dock.model, world.context, content, [this] { ++expands; }, [this] { ++adds; }) {
        content->setFixedSize(45, 45);  // one icon
        const Size expanded = view.geometry().surfaceSize(false);
        view.resize(int(std::ceil(expanded.width)), int(std::ceil(expanded.height)));
        view.show();
        view.refresh();
    }
    PressCounter* content;
    NotchDockLayout view;
    int expands = 0;
    int adds = 0;
};

TEST(NotchDockLayout, AnEmptyDockShowsOnlyItsAddButtonInASurfaceOf150) {
    DockWorld world;
    auto& dock = world.addDock({}, notchAt(DockEdge::top, DockEdgeAlignment::center));
    NotchView v(world, dock);
    ASSERT_TRUE(v.view.addButton());
    EXPECT_EQ(v.view.addButton()->text(), "Add Apps && Folders");
    EXPECT_TRUE(v.content->isHidden());
    EXPECT_EQ(v.view.geometry().contentLength, 150);
    const QRect button(v.view.addButton()->mapTo(&v.view, QPoint()), v.view.addButton()->size());
    EXPECT_TRUE(v.view.surfaceRect().contains(QRectF(button))) << "the button sits on the surface";
    EXPECT_NEAR(button.center().x(), v.view.surfaceRect().center().x(), 1);
    // The text reads light on the black surface.
    EXPECT_EQ(v.view.addButton()->palette().color(QPalette::ButtonText), QColor(Qt::white));
    clickAt(v.view, QRectF(button).center());
    EXPECT_EQ(v.adds, 1);
    EXPECT_EQ(v.expands, 0);

    // With an element the button goes and the content shows.
    dock.model->setElements({appItem("a")});
    EXPECT_FALSE(v.view.addButton());
    EXPECT_FALSE(v.content->isHidden());

    // Standing on a side edge the surface is narrow: the text breaks into lines that fit it.
    auto& side = world.addDock({}, notchAt(DockEdge::left, DockEdgeAlignment::center));
    NotchView s(world, side);
    ASSERT_TRUE(s.view.addButton());
    EXPECT_TRUE(s.view.addButton()->text().contains('\n'));
    EXPECT_EQ(s.view.addButton()->text().remove('\n').remove(' '), "AddApps&&Folders");
    const QRect sideButton(s.view.addButton()->mapTo(&s.view, QPoint()), s.view.addButton()->size());
    EXPECT_TRUE(s.view.surfaceRect().contains(QRectF(sideButton)));
}

TEST(NotchDockLayout, AFoldedDockOpensOnAClickAnywhereOnItsPillAndItsContentGetsNone) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a")}, notchAt(DockEdge::top, DockEdgeAlignment::center));
    dock.state->setIsCollapsed(true);
    NotchView v(world, dock);
    const QRectF pill = v.view.surfaceRect();
    EXPECT_NEAR(pill.width(), 64.41, 1e-9);
    EXPECT_EQ(pill.height(), 8);
    EXPECT_NEAR(pill.center().x(), v.view.width() / 2.0, 0.5) << "at the middle of the top edge";
    EXPECT_EQ(pill.top(), 0);
    // The content keeps its open size: it reaches into the pill, which clips it.
    const QRect content(v.content->mapTo(&v.view, QPoint()), v.content->size());
    ASSERT_TRUE(QRectF(content).intersects(pill));
    EXPECT_EQ(v.content->width(), 45);

    clickAt(v.view, {pill.center().x(), 7});
    EXPECT_EQ(v.expands, 1);
    EXPECT_EQ(v.content->presses, 0);
    clickAt(v.view, {pill.left() + 20, 1});
    EXPECT_EQ(v.expands, 2);
    // Beside the pill, where the surface is not, nothing happens.
    clickAt(v.view, {pill.right() + 10, 4});
    EXPECT_EQ(v.expands, 2);
}

TEST(NotchDockLayout, AnOpenDockPassesClicksToItsContentAndDoesNotAskToOpen) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a")}, notchAt(DockEdge::top, DockEdgeAlignment::center));
    NotchView v(world, dock);
    const QRectF surface = v.view.surfaceRect();
    // One icon is shorter than the pill: the surface is at least the pill between its insets.
    EXPECT_NEAR(surface.width(), 2 * 31.35 + 64.41, 1e-9);
    EXPECT_EQ(surface.height(), 57);
    const QRect content(v.content->mapTo(&v.view, QPoint()), v.content->size());
    // Centred along the edge, 6 points below it.
    EXPECT_NEAR(content.center().x(), surface.center().x(), 1);
    EXPECT_EQ(content.top(), 6);
    clickAt(v.view, QRectF(content).center());
    EXPECT_EQ(v.content->presses, 1);
    clickAt(v.view, {surface.left() + 33, 20});  // the surface beside the content
    EXPECT_EQ(v.expands, 0);
}

TEST(NotchDockLayout, FoldingSpringsTheSurfaceOnTheDocksSchedulerAndThenRests) {
    DockWorld world;
    auto& dock = world.addDock({appItem("a")}, notchAt(DockEdge::top, DockEdgeAlignment::center));
    NotchView v(world, dock);
    const QSizeF open = v.view.displayedSurfaceSize();
    dock.state->setIsCollapsed(true);
    EXPECT_TRUE(v.view.isAnimating());
    EXPECT_EQ(v.view.displayedSurfaceSize(), open) << "it starts where it was";
    world.scheduler.advance(0.1);
    const QSizeF midway = v.view.displayedSurfaceSize();
    EXPECT_LT(midway.width(), open.width());
    EXPECT_GT(midway.width(), 64.41);
    EXPECT_EQ(v.view.surfaceRect().top(), 0) << "it stays against its edge as it shrinks";
    world.scheduler.advance(1);
    EXPECT_FALSE(v.view.isAnimating());
    EXPECT_NEAR(v.view.displayedSurfaceSize().width(), 64.41, 1e-9);
    EXPECT_EQ(world.scheduler.pendingCount(), 0u) << "nothing runs once it rests";

    // Under reduce motion the surface is there at once.
    world.context.environment.reduceMotion = [] { return true; };
    dock.state->setIsCollapsed(false);
    EXPECT_FALSE(v.view.isAnimating());
    EXPECT_EQ(v.view.displayedSurfaceSize(), open);
    EXPECT_EQ(world.scheduler.pendingCount(), 0u);
}

TEST(NotchDockLayout, TheSpringsHaveTheirResponseAndDamping) {
    const DockSpring fold = NotchDockLayout::kFoldSpring;
    EXPECT_NEAR(fold.stiffness(), std::pow(2 * std::numbers::pi / 0.42, 2), 1e-9);
    EXPECT_NEAR(fold.damping(), 4 * std::numbers::pi * 0.86 / 0.42, 1e-9);
    EXPECT_EQ(NotchFoldEffect::kSpring.response, 0.36);
    EXPECT_EQ(NotchFoldEffect::kSpring.dampingFraction, 0.82);
    for (const DockSpring& spring :
         {fold, NotchFoldEffect::kSpring, DockSpring{0.3, 1}, DockSpring{0.3, 1.5}}) {
        EXPECT_EQ(spring.progress(0), 0);
        const double settled = spring.settlingSeconds();
        EXPECT_GT(settled, 0);
        EXPECT_LT(settled, 2);
        for (double t = settled; t < settled + 1; t += 0.01) EXPECT_NEAR(spring.progress(t), 1, 1e-3) << t;
    }
    // An underdamped spring passes its end once on the way.
    double highest = 0;
    for (double t = 0; t < 1; t += 0.001) highest = std::max(highest, fold.progress(t));
    EXPECT_GT(highest, 1);
    EXPECT_LT(highest, 1.01);
}

TEST(NotchDockLayout, AtTheTopCentreOfAScreenWithAHousingItFoldsIntoTheHousing) {
    auto screen =
        testing::screenWithVisibleFrame(1, "Built-in", Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 950), true);
    screen.auxiliaryTopLeftArea = Rect(0, 950, 656, 32);
    screen.auxiliaryTopRightArea = Rect(856, 950, 656, 32);
    screen.topSafeAreaInset = 32;
    DockWorld world({screen});
    auto& dock = world.addDock({appItem("a")}, notchAt(DockEdge::top, DockEdgeAlignment::center),
                               Rect(600, 900, 300, 82));
    dock.state->setIsCollapsed(true);
    NotchView v(world, dock);
    ASSERT_TRUE(v.view.geometry().joining);
    EXPECT_EQ(v.view.surfaceRect().size(), QSizeF(200, 32));
    EXPECT_EQ(v.view.surfaceRect().top(), 0);
    // The content sits below the housing: none of it shows through the folded surface.
    const QRect content(v.content->mapTo(&v.view, QPoint()), v.content->size());
    EXPECT_EQ(content.top(), 32 + 6);
    EXPECT_FALSE(QRectF(content).intersects(v.view.surfaceRect()));
}

TEST(NotchDockLayout, OnTheRightEdgeTheSurfaceStandsAgainstItAndItsOutlineLeavesTheCornersOut) {
    DockWorld world;
    auto& dock =
        world.addDock({appItem("a"), appItem("b")}, notchAt(DockEdge::right, DockEdgeAlignment::center));
    NotchView v(world, dock);
    v.view.resize(v.view.width() + 40, v.view.height() + 40);  // a box larger than the surface
    const QRectF surface = v.view.surfaceRect();
    EXPECT_EQ(surface.width(), 57);
    EXPECT_EQ(surface.right(), v.view.width());
    EXPECT_NEAR(surface.center().y(), v.view.height() / 2.0, 0.5);
    const QPainterPath outline = v.view.outline();
    EXPECT_TRUE(outline.contains(QPointF(surface.right() - 1, surface.center().y())));
    EXPECT_FALSE(outline.contains(surface.topLeft() + QPointF(1, 1))) << "the rounded free side";
    EXPECT_FALSE(outline.contains(QPointF(surface.right() - 29, surface.top() + 1))) << "the flare";
    // The content stands upright in the middle of the bar.
    const QRect content(v.content->mapTo(&v.view, QPoint()), v.content->size());
    EXPECT_NEAR(content.center().y(), surface.center().y(), 1);
}

// A notch dock's root view on its canvas.
struct NotchOnCanvas {
    explicit NotchOnCanvas(std::vector<DockElement> elements,
                           DockEdgeAlignment alignment = DockEdgeAlignment::center)
        : dock(world.addDock(std::move(elements), notchAt(DockEdge::top, alignment))) {
        // Open, at the top of the 1440 x 900 screen.
        const Size open =
            notchLayoutGeometry(*dock.state, std::nullopt, notchContentSize(*dock.state, *dock.model))
                .surfaceSize(false);
        dock.window->setBaseFrame(Rect(600, 900 - open.height, open.width, open.height));
        dock.window->show();
        canvas = DockCanvasController::create(dock.window, *dock.model, world.factory, pointer,
                                              ContentView::canvasContent());
        dock.window->setCanvasController(canvas);
        testing::ManualScheduler::pump();
        view = qobject_cast<ContentView*>(canvas->root()->content());
    }
    ~NotchOnCanvas() {
        canvas.reset();
        testing::ManualScheduler::pump();
    }
    DockWorld world;
    testing::ServicesFixture f{world.context};
    platform::SimPointer pointer;
    TestDock& dock;
    std::shared_ptr<DockCanvasController> canvas;
    ContentView* view = nullptr;
};

TEST(NotchDockLayout, TheRootViewShowsItAndTheWindowsTakeThePointerOnlyWithinItsOutline) {
    const DockItem a = appItem("a"), b = appItem("b");
    NotchOnCanvas c({a, b});
    ASSERT_TRUE(c.view);
    ASSERT_TRUE(c.view->notchLayout());
    EXPECT_FALSE(c.view->stackLayout());
    EXPECT_TRUE(c.view->notchLayout()->isAncestorOf(c.view->itemView(a.id)));
    const auto& shape = c.canvas->contentShape();
    ASSERT_TRUE(shape);
    ASSERT_FALSE(shape->empty());

    // The dock window's region counts from its bottom-left corner; a flare's corner is left out.
    const auto region = c.dock.simWindow->inputRegion();
    ASSERT_TRUE(region);
    const auto covers = [](const std::vector<Rect>& rects, Point p) {
        return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
            return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
        });
    };
    const Rect frame = c.dock.window->frame();
    EXPECT_TRUE(covers(*region, {frame.width() / 2, frame.height() - 2})) << "the middle, along the edge";
    EXPECT_FALSE(covers(*region, {5, frame.height() - 10})) << "under the flare at the top-left corner";
    EXPECT_FALSE(covers(*region, {1, 1})) << "the rounded bottom-left corner";

    // The canvas takes the pointer over the surface, not over the corner the flare leaves free.
    c.pointer.moveTo({frame.minX() + frame.width() / 2, frame.maxY() - 10});
    c.canvas->updateMousePassThrough();
    EXPECT_FALSE(c.canvas->canvas().ignoresMouseEvents());
    c.pointer.moveTo({frame.minX() + 5, frame.maxY() - 10});
    c.canvas->updateMousePassThrough();
    EXPECT_TRUE(c.canvas->canvas().ignoresMouseEvents());

    // Back in the dock layout the windows take the pointer over the dock's plate again, the corner the
    // flare left free included.
    c.dock.state->setLayoutMode(DockLayoutMode::dock);
    testing::ManualScheduler::pump();
    EXPECT_FALSE(c.view->notchLayout());
    EXPECT_FALSE(c.canvas->contentShape());
    const auto plate = c.dock.window->inputShape();
    ASSERT_TRUE(plate);
    const Rect bar = c.dock.window->frame();
    EXPECT_TRUE(covers(*plate, {bar.width() / 2, bar.height() / 2}));
    EXPECT_TRUE(covers(*plate, {bar.width() / 2, bar.height() - 2})) << "along the edge";
}

TEST(NotchDockLayout, ElementsFadeAndSlideIntoTheEdgeOneAfterAnother) {
    std::vector<DockElement> elements;
    std::vector<Uuid> ids;
    for (int i = 0; i < 6; ++i) {
        const DockItem item = appItem("app" + std::to_string(i));
        ids.push_back(item.id);
        elements.emplace_back(item);
    }
    NotchOnCanvas c(elements);
    ContentView& view = *c.view;
    auto* slot = ContentView::participant(view.itemView(ids[0]));
    ASSERT_TRUE(slot);
    const QPoint open = slot->pos();
    auto& scheduler = c.world.scheduler;

    c.dock.state->setIsCollapsed(true);
    scheduler.advance(0.03);
    EXPECT_LT(view.notchFoldOpenness(ids[0]), 1) << "the first element starts at once";
    EXPECT_EQ(view.notchFoldOpenness(ids[5]), 1) << "the sixth waits 0.18 s";
    scheduler.advance(0.2);
    EXPECT_LT(view.notchFoldOpenness(ids[5]), 1);
    scheduler.advance(1);
    for (const auto& id : ids) EXPECT_NEAR(view.notchFoldOpenness(id), 0, 1e-9);
    // Folded: transparent, and 15 % of the thickness up into the edge.
    EXPECT_EQ(slot->opacity(), 0);
    EXPECT_EQ(slot->pos(), open + QPoint(0, -int(std::round(0.15 * 57))));
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    c.dock.state->setIsCollapsed(false);
    scheduler.advance(1.5);
    EXPECT_EQ(slot->opacity(), 1);
    EXPECT_EQ(slot->pos(), open);
    EXPECT_FALSE(slot->graphicsEffect()) << "an opaque element keeps no effect";

    // Trailing docks fold from the far end; under reduce motion everything is there at once.
    c.dock.state->setEdgeAlignment(DockEdgeAlignment::trailing);
    c.dock.state->setIsCollapsed(true);
    scheduler.advance(0.03);
    EXPECT_LT(view.notchFoldOpenness(ids[5]), 1);
    EXPECT_EQ(view.notchFoldOpenness(ids[0]), 1);
    scheduler.advance(1.5);
    c.world.context.environment.reduceMotion = [] { return true; };
    c.dock.state->setIsCollapsed(false);
    for (const auto& id : ids) EXPECT_EQ(view.notchFoldOpenness(id), 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(NotchDockLayout, AClickOnTheFoldedSurfaceOpensTheDockThroughItsRootView) {
    NotchOnCanvas c({appItem("a")});
    c.dock.state->setIsCollapsed(true);
    c.world.scheduler.advance(1);
    testing::NotificationRecorder collapses({DockNotifications::dockCollapsedStateChanged});
    NotchDockLayout& notch = *c.view->notchLayout();
    const QRectF pill = notch.surfaceRect();
    EXPECT_EQ(pill.height(), 8);
    clickAt(notch, pill.center());
    EXPECT_FALSE(c.dock.state->isCollapsed());
    EXPECT_TRUE(c.dock.state->isHoverExpanded);
    EXPECT_EQ(collapses.count(DockNotifications::dockCollapsedStateChanged), 1u);
}

}  // namespace
}  // namespace wharfside
