/*
 * Drives the drag controller with scripted pointer paths and checks what a press turns into: a
 * reorder of the items, a move of the whole dock, or nothing. The fixture supplies a dock of four
 * items named a to d, a window that records moves and snaps, and a delegate that records saves. A
 * drag is fed in as a start and a list of points, and a separate end call finishes it, so state
 * can be examined in between. Reordering changes the list while the pointer moves; saving and the
 * removal request come at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MagnificationTestSupport.h"
#include "ReorderTestSupport.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using platform::LogCapture;
using testing::ReorderFixture;

TEST(IconReorderController, APressThatBarelyMovesChangesNothing) {
    ReorderFixture f;
    const Point start = ReorderFixture::slot(1);
    // Half a point in each direction is too little to start a drag. The press still records the
    // item under it, and that record must be gone after the end or the next gesture would begin
    // with a stale item.
    f.dragThrough(start, {{start.x + 0.5, start.y - 0.5}});
    EXPECT_FALSE(f.drag.isReorderMode);
    EXPECT_FALSE(f.drag.isMovingDock);
    EXPECT_EQ(f.drag.initialHitItem->name, "b");
    f.end(start, start);
    EXPECT_FALSE(f.drag.initialHitItem);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(f.delegate.flushedSaves, 0);
    EXPECT_TRUE(f.delegate.scheduledSaves.empty());
}

TEST(IconReorderController, DraggingAnItemReordersLiveOncePerSlot) {
    ReorderFixture f;
    const Point start = ReorderFixture::slot(2);
    LogCapture log;
    // The first point only starts the drag, the second enters the last slot, and the third stays
    // inside that slot. The list must therefore change once, which the single "Moving element"
    // line proves.
    f.dragThrough(start,
                  {{start.x + 5, start.y}, ReorderFixture::slot(3), {ReorderFixture::slot(3).x + 3, 30}});
    EXPECT_TRUE(f.drag.isReorderMode);
    EXPECT_TRUE(f.state.isReordering());
    // The window is locked during a reorder, since a dock that moved along would shift the slots
    // under the pointer. The end of the drag unlocks it.
    EXPECT_FALSE(f.window->movable);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_EQ(log.messages("Reorder"), std::vector<std::string>{"Moving element from index 2 to 3"});  // once
    EXPECT_TRUE(log.contains("✅ Window locked for item reordering", "ReorderMode"));
    EXPECT_EQ(f.drag.dragOffset, (Point{ReorderFixture::slot(3).x + 3, 30}));

    // A second capture starts here, so the messages checked next can only come from the end of the
    // drag.
    LogCapture ended;
    f.end(start, ReorderFixture::slot(3));
    EXPECT_TRUE(ended.contains("Item reorder completed, final position saved", "ReorderMode"));
    EXPECT_TRUE(ended.contains("Triggering sync to Management UI", "ReorderMode"));
    EXPECT_FALSE(f.drag.pendingRemovalItem);
    EXPECT_FALSE(f.state.isReordering());
    EXPECT_TRUE(f.window->movable);
    EXPECT_EQ(f.delegate.flushedSaves, 1);
    EXPECT_EQ(f.itemChanges, 2);  // the move, as one change of the list, and the sync at the end
}

TEST(IconReorderController, DroppingOutsideTheDockAsksToRemoveTheItem) {
    struct Case {
        Point release;
        bool removal;
    };
    // The frames span x 8...204, y 6...54; the drop zone reaches 30 further.
    for (const Case& c : {Case{{100, 54 + 31}, true}, Case{{100, 54 + 29}, false}, Case{{-23, 30}, true}}) {
        ReorderFixture f;
        const Point start = ReorderFixture::slot(0);
        // The short first move turns the press into a reorder of "a" before the pointer goes to
        // the release point.
        f.dragThrough(start, {{start.x, start.y + 3}, c.release});
        EXPECT_EQ(f.drag.showRemovalIndicator, c.removal) << c.release.x << "," << c.release.y;
        LogCapture log;
        f.end(start, c.release);
        EXPECT_EQ(f.drag.pendingRemovalItem.has_value(), c.removal);
        EXPECT_EQ(
            log.contains("Item dragged outside dock, requesting removal confirmation: a", "ReorderMode"),
            c.removal);
        // The order is saved in both cases. Leaving the zone sets only a pending item, since the
        // removal itself waits for a confirmation.
        EXPECT_EQ(f.delegate.flushedSaves, 1);
        EXPECT_FALSE(f.drag.showRemovalIndicator);
    }
}

TEST(IconReorderController, TheRemovalIndicatorFollowsThePointer) {
    ReorderFixture f;
    const Point start = ReorderFixture::slot(0);
    f.dragThrough(start, {{start.x, 200}});
    EXPECT_TRUE(f.drag.showRemovalIndicator);
    // No end was sent, so this continues the same drag with the pointer back inside the zone.
    f.dragThrough(start, {{start.x, 40}});
    EXPECT_FALSE(f.drag.showRemovalIndicator);
}

TEST(IconReorderController, EmptySpaceOfAFloatingDockMovesTheWindowWithSnapping) {
    ReorderFixture f;
    const Point start{300, 30};  // beyond the last element
    LogCapture log;
    // The locations are the content's own, which moves with the window: after the first move of
    // 10 right and 10 up, the pointer 30 further right and 10 further up is at (330, 20).
    f.dragThrough(start, {{310, 20}, {330, 20}});
    EXPECT_TRUE(f.drag.isMovingDock);
    EXPECT_TRUE(f.state.isDraggingWindow());
    // The window follows the pointer exactly from the press, also over the move that started the
    // drag (y up: the pointer rose 20).
    EXPECT_EQ(f.window->windowFrame.origin, (Point{100 + 40, 50 + 20}));
    // Every move of the drag passes through the window's snapping, here two moves and two entries.
    EXPECT_EQ(f.window->snaps, (std::vector<double>{40, 40}));
    EXPECT_TRUE(log.contains("Started dragging dock via empty space", "Drag"));

    // Starts as true so that the check below also fails when no save is scheduled at all.
    bool draggingWhenSaved = true;
    // Reads the state at the moment of the save: the dragging flag has to be cleared before the
    // position is written.
    f.delegate.onScheduleSave = [&] { draggingWhenSaved = f.state.isDraggingWindow(); };
    f.end(start, {330, 20});
    EXPECT_FALSE(draggingWhenSaved);
    EXPECT_EQ(f.delegate.scheduledSaves, (std::vector<bool>{true}));
    EXPECT_EQ(f.window->screenAssignments, (std::vector<bool>{true}));
    EXPECT_FALSE(f.drag.isMovingDock);

    // The same gesture on a fixed dock leaves the window where it was.
    ReorderFixture fixed;
    fixed.state.setMode(DockMode::fixed);
    fixed.dragThrough(start, {{340, 10}});
    EXPECT_FALSE(fixed.drag.isMovingDock);
    EXPECT_EQ(fixed.window->windowFrame.origin, (Point{100, 50}));
}

TEST(IconReorderController, AGestureOnAWidgetMovesAFloatingDock) {
    ReorderFixture f;
    auto elements = f.items.elements();
    // A spacer takes the place of "b". It is an element but not an item, so a press on it has
    // nothing to reorder and falls through to moving the dock.
    elements[1] = AnyDockWidget(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});
    f.items.setElements(elements);
    const Point start = ReorderFixture::slot(1);
    f.dragThrough(start, {{start.x + 10, start.y}});
    EXPECT_FALSE(f.drag.isReorderMode);
    EXPECT_TRUE(f.drag.isMovingDock);
}

TEST(IconReorderController, ACollapsedDockMovesByItsHandleWithFeedbackOnce) {
    ReorderFixture f;
    f.state.setCollapseMode(CollapseMode::leftToRight);
    f.state.setIsCollapsed(true);
    int feedback = 0;
    f.controller->levelChangeFeedback = [&] { ++feedback; };
    LogCapture log;
    f.dragThrough({20, 20}, {{30, 20}});
    f.end({20, 20}, {30, 20});
    // With the flag already set, the second drag takes over without announcing itself: the
    // feedback and the log line stay at one, yet the dock counts as moving.
    f.state.setIsDraggingWindow(true);  // the window's own drag already runs
    f.dragThrough({20, 20}, {{30, 20}});
    EXPECT_EQ(feedback, 1);
    const auto drags = log.messages("Drag");
    EXPECT_EQ(std::count(drags.begin(), drags.end(), "Started dragging collapsed dock"), 1);
    EXPECT_TRUE(f.drag.isMovingDock);
}

TEST(IconReorderController, ALockedPositionKeepsTheDockButItemsStillReorder) {
    ReorderFixture f;
    // The lock is tried on both ways of moving the dock, by empty space and by the collapsed
    // handle, and then on an item, which it must not stop. Each dock gesture is ended first so
    // that no state carries over.
    f.state.setIsPositionLocked(true);
    f.dragThrough({300, 30}, {{340, 10}});
    EXPECT_FALSE(f.drag.isMovingDock);
    EXPECT_EQ(f.window->windowFrame.origin, (Point{100, 50}));
    f.end({300, 30}, {340, 10});
    f.state.setIsCollapsed(true);
    f.dragThrough({20, 20}, {{60, 20}});
    EXPECT_FALSE(f.drag.isMovingDock);
    f.end({20, 20}, {60, 20});
    f.state.setIsCollapsed(false);
    f.dragThrough(ReorderFixture::slot(0), {ReorderFixture::slot(1)});
    EXPECT_EQ(f.names(), (std::vector<std::string>{"b", "a", "c", "d"}));
}

TEST(IconReorderController, TheHandleEstimateWalksTheElements) {
    ReorderFixture f;
    // This collapse direction puts the handle behind the elements, so its place depends on every
    // size and gap before it. The estimate begins at x = 268, which is why 270 hits and 260
    // misses.
    f.state.setCollapseMode(CollapseMode::leftToRight);
    LogCapture log;
    // Handle last: 8 + 4 × 48 + 3 × 4 + 4 (spacing before it) + 52 (the end button) = 268.
    EXPECT_TRUE(f.controller->isOnDragHandle({270, 10}));
    EXPECT_FALSE(f.controller->isOnDragHandle({260, 10}));
    EXPECT_TRUE(log.contains("Calculating position after 4 elements", "DragHandle"));
    EXPECT_TRUE(log.contains("Element 0 size: 48.0", "DragHandle"));
    EXPECT_TRUE(log.contains("Added spacing before handle, x: 216.0", "DragHandle"));
    EXPECT_TRUE(log.contains("Added end button, x: 268.0", "DragHandle"));
    EXPECT_TRUE(log.contains("Last position check: true, rect: {{268, 6}, {48, 48}}, point: {270, 10}",
                             "DragHandle"));

    // A fixed dock has no handle to drag, so the point that hit a moment ago misses.
    f.state.setMode(DockMode::fixed);
    EXPECT_FALSE(f.controller->isOnDragHandle({270, 10}));
}

TEST(IconReorderController, HitTestsAskTheMagnificationFirst) {
    ReorderFixture f;
    testing::MagnificationFixture m;
    f.window->magnificationModel = m.model.get();
    const auto c = f.items.elements()[2];
    // The nodes lie far from the estimated frames, at x = 500 and 600, so a hit there can only
    // come from the magnification. An icon's node carries its element's id as text, and the
    // handle's node a fixed name.
    m.model->setNodes({{c.id().toString(), DockMagnificationRole::icon, {500, 0, 48, 48}},
                       {"dragHandle", DockMagnificationRole::fixed, {600, 0, 48, 48}}});
    EXPECT_EQ(f.controller->item({510, 10})->name, "c");
    EXPECT_TRUE(f.controller->isOnDragHandle({610, 10}));
    EXPECT_FALSE(f.controller->isOnDragHandle({510, 10}));
    // Off the magnified nodes the estimated frames answer.
    LogCapture log;
    EXPECT_EQ(f.controller->item(ReorderFixture::slot(1))->name, "b");
    EXPECT_FALSE(f.controller->item({700, 200}));
    EXPECT_TRUE(log.contains("Testing point {84, 30} against 4 frames", "HitTest"));
    EXPECT_TRUE(log.contains("Hit element 1: item(b)", "HitTest"));
    EXPECT_TRUE(log.contains("No element hit", "HitTest"));
}

TEST(IconReorderController, FramesThatDoNotMatchTheElementsStopTheLiveReorder) {
    ReorderFixture f;
    // This controller is given no frames for four elements. A drop index computed from such a
    // mismatch would point at the wrong element, so the list has to stay as it is.
    f.controller = std::make_unique<IconReorderController>(
        f.window, f.context, f.state, f.items, f.drag, [](bool, bool, bool) { return std::vector<Rect>{}; },
        true, [] { return false; }, [] { return false; });
    const Uuid first = f.items.elements()[0].id();
    f.controller->moveDraggedElement(first, ReorderFixture::slot(3));
    EXPECT_EQ(f.names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // An id that is not in the dock is ignored as well.
    f.controller->moveDraggedElement(Uuid::generate(), ReorderFixture::slot(3));
    // Without frames the zone is empty. Widening an empty rectangle by the usual 30 would make a
    // drop zone around the origin.
    EXPECT_EQ(f.controller->dockDropZone(), Rect{});
}

}  // namespace
}  // namespace wharfside
