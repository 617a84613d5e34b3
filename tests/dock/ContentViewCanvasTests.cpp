/*
 * Exercises a dock's root view together with what surrounds it: the canvas that magnifies it, the
 * window that shows it, and the settings service that turns it. Some tests put the view on a
 * canvas through showOnCanvas, while others build it directly on a dock's model and state, where
 * no magnification stage takes part. Input is fed in as drag calls, hover changes and Qt events,
 * and the outcome is read from the model's order, the recorded alerts, the log and the window.
 * Simulated clocks and schedulers stand in for real time, and some changes show only once events
 * have been pumped.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <cmath>
#include <functional>

#include "DockViewTestSupport.h"
#include "DockWorld.h"
#include "dock/layout/DockStackLayout.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/ContentView.h"
#include "dock/views/DynamicAppIcon.h"
#include "dock/views/IconView.h"
#include "dock/window/DockCanvasController.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimPointer.h"

namespace wharfside {
namespace {

// Shows a magnifying dock of 48-point icons on its canvas with the dock's own root view, on the
// services of the world's context.
struct DockOnCanvas {
    testing::TestDock* dock;
    std::shared_ptr<DockCanvasController> canvas;
};
// The window is shown first, then the canvas is created for it and handed over, and one pump lets
// the queued work run before the caller looks. The canvas keeps using the pointer passed in, so
// the callers declare that pointer first and let it outlive the canvas. The collapse mode is none,
// so that no button joins the items.
DockOnCanvas showOnCanvas(testing::DockWorld& world, const platform::Pointer& pointer,
                          std::vector<DockElement> elements) {
    auto& dock = world.addDock(std::move(elements), [](DockState& s) {
        s.setMagnification({true, 2.0, 96, true});
        s.setCollapseMode(CollapseMode::none);
        s.setIconSize(48);
    });
    dock.window->show();
    auto canvas = DockCanvasController::create(dock.window, *dock.model, world.factory, pointer,
                                               ContentView::canvasContent());
    dock.window->setCanvasController(canvas);
    testing::ManualScheduler::pump();
    return {&dock, canvas};
}

TEST(ContentViewOnACanvas, ItemsBecomeParticipantsOfTheCanvasMagnification) {
    testing::DockWorld world;
    testing::ServicesFixture f{world.context};
    const DockItem a = testing::appItem("a"), b = testing::appItem("b");
    platform::SimPointer pointer;
    auto canvas = showOnCanvas(world, pointer, {a, b}).canvas;

    auto* view = qobject_cast<ContentView*>(canvas->root()->content());
    ASSERT_TRUE(view) << "the canvas hosts the dock's root view";
    IconView* icon = view->itemView(a.id);
    ASSERT_TRUE(icon);
    EXPECT_EQ(dockMagnification(icon), &canvas->magnification());
    EXPECT_EQ(dockMagnificationID(icon), QString::fromStdString(a.id.toString()));
    icon->handleHoverChange(true);
    EXPECT_DOUBLE_EQ(icon->hoverScale(), 1.0) << "the canvas magnifies; the icon does not grow by itself";

    // Brings the participants up to date now instead of on a later turn, so that the node list
    // read next holds both items.
    canvas->root()->syncNow();
    std::vector<std::string> ids;
    for (const auto& node : canvas->magnification().nodes()) ids.push_back(node.id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), a.id.toString()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), b.id.toString()), ids.end());
    canvas.reset();
}

// What moves in a dock, its background effect and a live clock face, moves only while the dock is
// seen: a dock faded out (by covering windows, or asked to) or hidden runs neither, and shows both
// again at once when it comes back.
TEST(ContentViewOnACanvas, EffectsAndLiveFacesRestWhileTheDockIsFadedOutOrHidden) {
    // The faces' scheduler outlives the docks, whose views leave it as they go.
    platform::sim::ManualScheduler faceTimers;
    platform::sim::ManualClock clock(Date{1000.25});
    DynamicAppIconScheduler faces(faceTimers, clock);
    testing::DockWorld world;
    testing::ServicesFixture f{world.context};
    // Set before the dock is shown, so that the clock face built with the view registers with this
    // scheduler, whose next fire date the test reads.
    f.services.dynamicIcons = &faces;
    platform::SimPointer pointer;
    const auto shown =
        showOnCanvas(world, pointer, {testing::application("org.gnome.clocks", "org.gnome.clocks")});
    CustomWindow& window = *shown.dock->window;
    shown.dock->state->setSnowEffectEnabled(true);
    auto* bar = shown.canvas->root()->findChild<DockStackLayout*>();
    ASSERT_TRUE(bar);
    // Moving asks for both the effect and the face, and resting for neither. They are not
    // opposites: if just one of the two ran, both would be false and either check would fail.
    const auto moving = [&] { return bar->isEffectTimerRunning() && faces.timerFireDate().has_value(); };
    const auto resting = [&] { return !bar->isEffectTimerRunning() && !faces.timerFireDate().has_value(); };
    // Pumps at most 200 times and then returns the condition itself, so that a change that never
    // comes fails the check instead of hanging the test.
    const auto waitFor = [](const std::function<bool()>& condition) {
        for (int i = 0; i < 200 && !condition(); ++i) testing::pumpEvents();
        return condition();
    };
    // The simulated canvas window never shows its widget; here it stands on the offscreen screen.
    bar->window()->show();
    ASSERT_TRUE(waitFor(moving)) << "shown: the snow falls and the clock ticks";

    // No events are pumped between the change of alpha and the checks, so stopping and restarting
    // must happen within the call. Only showing and hiding the window, further down, may take some
    // turns of the event loop.
    window.setAlphaValue(0);
    EXPECT_TRUE(resting()) << "faded out";
    clock.advance(5);
    window.setAlphaValue(1);
    EXPECT_TRUE(moving());
    auto* icon = shown.canvas->root()->findChild<DynamicAppIconView*>();
    ASSERT_TRUE(icon);
    // The clock went from 1000.25 to 1005.25 while the dock was faded out. Taken modulo 60 that is
    // 45.25, cut to 45 whole seconds, at 6 degrees each: the hand must stand at 270, not where it
    // rested.
    EXPECT_DOUBLE_EQ(icon->snapshot().secondDegrees, std::floor(std::fmod(1005.25, 60)) * 6)
        << "the face shows the time at once";

    // A plain field, so setting it changes nothing by itself; applyEffectiveAlpha must follow for
    // the window to take it into account.
    window.overlapOpacity = 0;
    window.applyEffectiveAlpha();
    EXPECT_TRUE(resting()) << "faded by covering windows";
    window.overlapOpacity = 1;
    window.applyEffectiveAlpha();
    EXPECT_TRUE(moving());

    window.hide();
    EXPECT_TRUE(waitFor(resting)) << "hidden";
    window.show();
    EXPECT_TRUE(waitFor(moving));
    shown.dock->state->setSnowEffectEnabled(false);
}

TEST(ContentViewOnACanvas, DraggingAnItemReordersTheDockAndDraggingItOutAsksToRemoveIt) {
    testing::DockWorld world;
    testing::ServicesFixture f{world.context};
    const DockItem a = testing::appItem("a"), b = testing::appItem("b"), c = testing::appItem("c");
    auto& dock = world.addDock({a, b, c}, [](DockState& s) {
        s.setCollapseMode(CollapseMode::none);
        s.setIconSize(48);
    });
    ContentView view(*dock.model, *dock.state, f.context);
    view.resize(view.sizeHint());
    view.show();
    testing::pumpEvents();
    // Reads the icon's place in the view at the time of the call, so a centre asked for after a
    // reorder belongs to the new order.
    const auto center = [&view](const DockItem& item) {
        QWidget* icon = view.itemView(item.id);
        return QPointF(icon->mapTo(&view, icon->rect().center()));
    };
    const QPointF start = center(a), end = center(c) + QPointF(10, 0);
    // A move of 5 points is enough to start reordering and to settle which item is held. The start
    // point is passed again with every later call and must stay the same throughout one drag.
    view.handleDragChanged(start, start + QPointF(5, 0));
    EXPECT_TRUE(view.isReorderMode());
    ASSERT_TRUE(view.draggedItem());
    EXPECT_EQ(view.draggedItem()->id, a.id);
    view.handleDragChanged(start, end);
    view.handleDragEnded(start, end);
    EXPECT_FALSE(view.draggedItem());
    std::vector<Uuid> order;
    for (const auto& element : dock.model->elements()) order.push_back(element.id());
    EXPECT_EQ(order, (std::vector<Uuid>{b.id, c.id, a.id}));

    // The scripted answer to the coming question: 1 stands for cancelling, so the dock must still
    // hold three elements at the end.
    f.alerts.answers = {1};
    const QPointF from = center(b), away = from + QPointF(0, -400);
    // The drag starts with a small move that stays on the dock, then jumps 400 points up, far
    // outside it. Leaving the dock only shows the indicator; the question comes when the item is
    // dropped.
    view.handleDragChanged(from, from + QPointF(0, -2));
    view.handleDragChanged(from, away);
    EXPECT_TRUE(view.showRemovalIndicator());
    view.handleDragEnded(from, away);
    ASSERT_EQ(f.alerts.shown.size(), 1u) << "dropped outside, the item's removal is asked for once";
    EXPECT_EQ(f.alerts.shown[0].message, "Remove from Dock?");
    EXPECT_FALSE(view.pendingRemovalItem());
    EXPECT_EQ(dock.model->elements().size(), 3u) << "cancelled";
}

TEST(ContentViewOnACanvas, DraggingAnItemAlongAMagnifyingDockReordersIt) {
    testing::DockWorld world;
    testing::ServicesFixture f{world.context};
    const DockItem a = testing::appItem("a"), b = testing::appItem("b"), c = testing::appItem("c");
    platform::SimPointer pointer;
    auto [dock, canvas] = showOnCanvas(world, pointer, {a, b, c});
    canvas->root()->syncNow();
    auto* view = qobject_cast<ContentView*>(canvas->root()->content());
    ASSERT_TRUE(view);
    // The stage draws the icons; their resting places are where the participants report them.
    const auto centre = [&](const DockItem& item) {
        for (const auto& node : canvas->magnification().nodes())
            if (node.id == item.id.toString()) return QPointF(node.frame.midX(), node.frame.midY());
        // A lambda that returns a value cannot use the ASSERT macros, which return nothing. The
        // failure is recorded here, and an empty point lets the test run on to its end.
        ADD_FAILURE() << "no participant for " << item.name;
        return QPointF();
    };
    // Both points are taken before the drag begins, because the items' places change as soon as
    // the first one moves.
    const QPointF start = centre(a), end = centre(c) + QPointF(10, 0);
    platform::LogCapture log;
    // The pointer passes each slot on the way: the item moves into each once, as the slots really lie.
    for (QPointF at = start + QPointF(4, 0); at.x() < end.x(); at += QPointF(4, 0))
        view->handleDragChanged(start, at);
    // The loop ends short of the target, so this last step brings the pointer exactly there.
    view->handleDragChanged(start, end);
    EXPECT_FALSE(view->showRemovalIndicator()) << "still over the dock";
    view->handleDragEnded(start, end);
    // The whole list is compared, so an item that flickered back and forth between two slots would
    // fail here even if the final order came out right.
    EXPECT_EQ(log.messages("Reorder"), (std::vector<std::string>{"Moving element from index 0 to 1",
                                                                 "Moving element from index 1 to 2"}));
    std::vector<Uuid> order;
    for (const auto& element : dock->model->elements()) order.push_back(element.id());
    EXPECT_EQ(order, (std::vector<Uuid>{b.id, c.id, a.id}));
    EXPECT_TRUE(f.alerts.shown.empty()) << "no removal is asked for";
    canvas.reset();
}

TEST(ContentViewOnACanvas, ARightClickOnTheDockOpensItsQuickMenu) {
    testing::DockWorld world;
    testing::ServicesFixture f{world.context};
    auto& dock = world.addDock({testing::appItem("a")}, [](DockState& s) { s.setActAsDesktopWidget(true); });
    ContentView view(*dock.model, *dock.state, f.context);
    std::vector<QPoint> requests;
    QObject::connect(&view, &ContentView::quickMenuRequested, [&](QPoint p) { requests.push_back(p); });
    view.resize(view.sizeHint());
    // The two points differ on purpose: (2, 2) lies within the view and (102, 202) is the place on
    // the screen. The request must carry the screen position, as that is where a menu opens.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(102, 202));
    QCoreApplication::sendEvent(&view, &event);
    EXPECT_EQ(requests, std::vector<QPoint>{QPoint(102, 202)});
    EXPECT_TRUE(dock.window->desktopWidgetInteractionElevated()) << "the window took the right click";
    ASSERT_TRUE(dock.window->contextMenu());
    // Opening this menu does not block: sendEvent has already returned with the menu still up, so
    // the test closes it itself.
    dock.window->contextMenu()->hide();
}

TEST(ContentViewOnACanvas, TheDockWindowRebuildsTheViewItShowsWhenTheDockTurns) {
    testing::DockWorld world;
    testing::ServicesFixture f{world.context};
    auto& dock = world.addDock({testing::appItem("a"), testing::appItem("b")});
    platform::LogCapture log;
    {
        ContentView view(*dock.model, *dock.state, f.context);
        ASSERT_TRUE(dock.window->contentHost()) << "the window reaches the view it shows";
        ASSERT_TRUE(view.stackLayout());
        EXPECT_EQ(view.stackLayout()->orientation(), DockOrientation::horizontal);
        // Moving the dock to the left edge turns it; the view is rebuilt within the move, before it
        // hears of the change itself.
        world.context.settings().updatePosition(dock.state->id(), DockMode::fixed, DockEdge::left);
        ASSERT_TRUE(view.stackLayout());
        EXPECT_EQ(view.stackLayout()->orientation(), DockOrientation::vertical);
        EXPECT_TRUE(log.contains("Refreshing ContentView for orientation change", "DockSettingsService"));
        EXPECT_FALSE(
            log.contains("WARNING: Could not refresh ContentView for orientation "
                         "change",
                         "DockSettingsService"));
    }
    EXPECT_FALSE(dock.window->contentHost()) << "a view that is gone is no longer shown";
    // Runs what is due at once, now that the view is gone, so that a step left behind by the turn
    // would still run within this test.
    world.scheduler.advance(0);
}

}  // namespace
}  // namespace wharfside
