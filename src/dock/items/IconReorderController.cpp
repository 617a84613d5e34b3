/*
 * Turns a drag on a dock's content into one of two actions, reordering an item or moving the
 * window, and carries it out while the pointer moves. Until the pointer has gone far enough, the
 * press point is examined; the choice is then kept in the shared IconReorderState, and later
 * changes carry on with it. Reordering edits the model during the drag, so the end of the gesture
 * is left to announce, save or mark a removal. Hit tests ask the magnification first and fall back
 * on the layout at rest.
 */
#include "dock/items/IconReorderController.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/GeometryText.h"
#include "dock/magnification/DockMagnification.h"
#include "model/DockState.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

// A length as the trace lines write it: "8.0", "52.5".
std::string number(double value) {
    // Whole numbers below 1e15 get one decimal, the rest up to 15 significant digits, so 0.1 + 0.2
    // is written "0.3" without a tail of rounding digits.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return fmt::format("{:.1f}", value);
    return fmt::format("{:.15g}", value);
}

// The left and top edges belong to the rect, the right and bottom ones do not, so touching rects
// never share a point: with x from 8 to 56 and from 56 to 104, x = 56 falls in the second.
bool contains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

bool contains(const ContentRect& r, Point p) {
    return r.contains(p);
}

const platform::Log dragLog{"Drag"}, reorderModeLog{"ReorderMode"}, reorderLog{"Reorder"},
    dragHandleLog{"DragHandle"}, hitTestLog{"HitTest"};

std::string describe(const DockElement& element) {
    if (const auto* item = element.item()) return "item(" + item->name + ")";
    return "widget(" + element.widget()->metadata().displayName + ")";
}

}  // namespace

IconReorderController::IconReorderController(std::weak_ptr<Window> window, const DockContext& context,
                                             DockState& state, DockItemsModel& items, IconReorderState& drag,
                                             ElementFrames elementFrames, bool shouldShowDragHandle,
                                             std::function<bool()> shouldShowDragHandleFirst,
                                             std::function<bool()> shouldShowButtonFirst)
    : window_(std::move(window)),
      context_(context),
      state_(state),
      items_(items),
      drag_(drag),
      elementFrames_(std::move(elementFrames)),
      shouldShowDragHandle_(shouldShowDragHandle),
      shouldShowDragHandleFirst_(std::move(shouldShowDragHandleFirst)),
      shouldShowButtonFirst_(std::move(shouldShowButtonFirst)) {}

void IconReorderController::changed() {
    if (stateChanged) stateChanged();
}

// The order callbacks are asked on each call, so a changed layout counts at once. One that was not
// set reads as false, since calling an empty std::function throws.
std::vector<Rect> IconReorderController::frames() const {
    if (!elementFrames_) return {};
    return elementFrames_(shouldShowDragHandle_, shouldShowDragHandleFirst_ && shouldShowDragHandleFirst_(),
                          shouldShowButtonFirst_ && shouldShowButtonFirst_());
}

// Content y runs down, screen y runs up. In a frame with origin (100, 200) and height 80, the
// content point (10, 20) becomes (110, 260), from 280 - 20.
Point IconReorderController::screenPosition(const Window& window, Point location) const {
    const Rect frame = window.frame();
    return {frame.minX() + location.x, frame.maxY() - location.y};
}

void IconReorderController::startMove(const Window& window, Point pressLocation) {
    drag_.isMovingDock = true;
    // From the press, not from where the pointer had got to when the move was recognised: the dock
    // follows the whole way, and the window has not moved since the press.
    drag_.pointerStart = screenPosition(window, pressLocation);
    drag_.dockStart = window.frame().origin;
}

// Works in two stages: the first chooses an action and is skipped once one is under way, the
// second applies the current location. The call that chooses goes on to the second, so the
// movement starts at once.
void IconReorderController::handleDragChanged(const DockDragGestureValue& value) {
    const auto window = window_.lock();
    if (!window || !window->hasContentView()) return;
    const Point screen = screenPosition(*window, value.location);

    if (!drag_.isReorderMode && !drag_.isMovingDock) {
        const bool dragsDock = isOnDragHandle(value.startLocation) || state_.isCollapsed();
        // Kept from the press, so the item first touched is the one dragged, even when the pointer
        // is over its neighbour by the time the threshold is reached.
        if (!dragsDock && !drag_.initialHitItem) drag_.initialHitItem = item(value.startLocation);
        // One axis is enough to start: (0.2, 1.0) is a drag, while (0.6, 0.9) still waits.
        if (std::abs(value.translation.x) < kDragThreshold &&
            std::abs(value.translation.y) < kDragThreshold) {
            changed();
            return;
        }
        if (dragsDock) {
            // A pinned dock moves only while collapsed.
            if (state_.mode() == DockMode::fixed && !state_.isCollapsed()) return;
            if (!state_.isPositionLocked()) {
                if (!state_.isDraggingWindow()) {
                    state_.setIsDraggingWindow(true);
                    if (state_.isCollapsed()) {
                        dragLog.info("Started dragging collapsed dock");
                        if (levelChangeFeedback) levelChangeFeedback();
                    } else {
                        dragLog.info("Started dragging dock via drag handle");
                    }
                }
                startMove(*window, value.startLocation);
            }
        } else if (drag_.initialHitItem) {
            // From here on the pointer is measured against frames(), which describes the bar with
            // nothing magnified, hence the reset before reordering starts.
            if (DockMagnification* magnification = window->magnification()) magnification->reset();
            drag_.draggedItem = drag_.initialHitItem;
            drag_.lastDestinationIndex.reset();
            const auto& elements = items_.elements();
            for (std::size_t i = 0; i < elements.size(); ++i)
                if (elements[i].id() == drag_.initialHitItem->id) drag_.lastDestinationIndex = i;
            drag_.dragOffset = value.location;
            enterReorderMode();
        } else {
            if (state_.mode() != DockMode::floating) return;
            if (!state_.isPositionLocked()) {
                if (!state_.isDraggingWindow()) {
                    state_.setIsDraggingWindow(true);
                    dragLog.info("Started dragging dock via empty space");
                }
                startMove(*window, value.startLocation);
            }
        }
    }

    if (!drag_.isReorderMode) {
        if (drag_.isMovingDock) {
            // Worked out from the starting pair each time, not added to the last position, so a
            // snap in one step does not build up in the next. With the dock from (100, 200) and
            // the pointer from (110, 260) to (140, 250), the origin becomes (130, 190).
            window->setFrameOrigin({drag_.dockStart.x + screen.x - drag_.pointerStart.x,
                                    drag_.dockStart.y + screen.y - drag_.pointerStart.y});
            window->snapAfterDrag(kSnapThreshold);
        }
        changed();
        return;
    }
    if (drag_.draggedItem) {
        drag_.dragOffset = value.location;
        moveDraggedElement(drag_.draggedItem->id, value.location);
        drag_.showRemovalIndicator = !contains(dockDropZone(), value.location);
    }
    changed();
}

void IconReorderController::handleDragEnded(const DockDragGestureValue& value) {
    if (drag_.isReorderMode) {
        if (contains(dockDropZone(), value.location)) {
            reorderModeLog.info("Item reorder completed, final position saved");
        } else if (drag_.draggedItem) {
            reorderModeLog.info("Item dragged outside dock, requesting removal confirmation: " +
                                drag_.draggedItem->name);
            // The item is marked, not removed: it stays in the model at the place the drag last
            // gave it.
            drag_.pendingRemovalItem = drag_.draggedItem;
        }
        exitReorderMode();
        reorderModeLog.info("Triggering sync to Management UI");
        if (items_.itemsDidChange) items_.itemsDidChange();
        if (auto* delegate = context_.delegate) delegate->flushPendingSave();
    }
    if (drag_.isMovingDock) {
        drag_.isMovingDock = false;
        dragLog.info("Ended dragging dock");
        if (const auto window = window_.lock()) window->updateScreenAssignmentAfterDrag(true);
        // Cleared before the save is asked for: a save is skipped while a dock is dragged.
        state_.setIsDraggingWindow(false);
        if (auto* delegate = context_.delegate) delegate->scheduleSaveDocks(true);
    }
    // pendingRemovalItem is not cleared here, as it has to outlast the gesture. initialHitItem
    // must be: handleDragChanged fills it only when empty, so a leftover would be dragged next
    // time in place of the item pressed.
    drag_.draggedItem.reset();
    drag_.dragOffset = {};
    drag_.lastDestinationIndex.reset();
    drag_.initialHitItem.reset();
    changed();
}

// When the magnification has a handle node, that node decides, for a miss as well as a hit.
// Otherwise the handle's place is worked out from the dock's settings.
bool IconReorderController::isOnDragHandle(Point q) const {
    const auto window = window_.lock();
    if (window) {
        if (DockMagnification* magnification = window->magnification()) {
            for (const auto& node : magnification->nodes())
                if (node.id == "dragHandle") return contains(magnification->nodeFrame(node), q);
        }
    }
    if (state_.mode() != DockMode::floating || !shouldShowDragHandle_) return false;
    const double s = state_.iconSize(), g = state_.iconSpacing();
    const bool vertical = state_.orientation() == DockOrientation::vertical;
    const bool handleFirst = shouldShowDragHandleFirst_ && shouldShowDragHandleFirst_();
    const bool buttonFirst = shouldShowButtonFirst_ && shouldShowButtonFirst_();
    const bool hasButton = state_.collapseMode() != CollapseMode::none;
    const char* axis = vertical ? "y" : "x";
    Rect handle;
    std::string prefix;
    bool first = handleFirst;
    if (handleFirst) {
        handle = vertical ? Rect(6, 8, s, s) : Rect(8, 6, s, s);
        prefix = vertical ? "Top position check: " : "First position check: ";
    } else {
        // Adds up the lengths before the handle. With size 48, spacing 8, three items and no
        // button, the items end at 8 + 48 + 8 + 48 + 8 + 48 = 168 and the handle starts at 176. A
        // button adds 56 at either end, giving 232.
        double along = 8;
        if (hasButton && buttonFirst) {
            along = s + g + 8;
            dragHandleLog.info(std::string("Added ") + (vertical ? "top" : "start") + " button, " + axis +
                               ": " + number(along));
        }
        const auto& elements = items_.elements();
        dragHandleLog.info("Calculating position after " + std::to_string(elements.size()) + " elements" +
                           (vertical ? " (vertical)" : ""));
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const auto* widget = elements[i].widget();
            const double length = widget ? widget->renderSize(s, state_.orientation()) : s;
            dragHandleLog.info("Element " + std::to_string(i) + " size: " + number(length));
            along += length;
            if (i + 1 < elements.size()) along += g;
        }
        if (!elements.empty()) {
            along += g;
            dragHandleLog.info(std::string("Added spacing before handle, ") + axis + ": " + number(along));
        }
        if (hasButton && !buttonFirst) {
            along += s + g;
            dragHandleLog.info(std::string("Added ") + (vertical ? "bottom" : "end") + " button, " + axis +
                               ": " + number(along));
        }
        handle = vertical ? Rect(6, along, s, s) : Rect(along, 6, s, s);
        prefix = vertical ? "Bottom position check: " : "Last position check: ";
    }
    const bool hit = contains(handle, q);
    std::string line = prefix + (hit ? "true" : "false") + ", rect: " + rectText(handle);
    if (!first) line += ", point: " + pointText(q);
    dragHandleLog.info(line);
    return hit;
}

std::optional<DockElement> IconReorderController::element(Point q) const {
    const auto& elements = items_.elements();
    if (const auto window = window_.lock()) {
        if (DockMagnification* magnification = window->magnification()) {
            // An id that the model does not hold is passed over, and the search goes on with the
            // frames at rest.
            if (const auto id = magnification->elementID(q)) {
                for (const auto& e : elements)
                    if (e.id() == *id) return e;
            }
        }
    }
    const auto approximate = frames();
    hitTestLog.info("Testing point " + pointText(q) + " against " + std::to_string(approximate.size()) +
                    " frames");
    for (std::size_t i = 0; i < approximate.size(); ++i) {
        if (!contains(approximate[i], q)) continue;
        // A frame past the end of the list has no element to return, so it counts as no hit.
        if (i >= elements.size()) break;
        hitTestLog.info("Hit element " + std::to_string(i) + ": " + describe(elements[i]));
        return elements[i];
    }
    hitTestLog.info("No element hit");
    return std::nullopt;
}

// A widget yields none, which is why a drag begun on one cannot start a reorder.
std::optional<DockItem> IconReorderController::item(Point q) const {
    const auto found = element(q);
    if (!found || !found->item()) return std::nullopt;
    return *found->item();
}

void IconReorderController::enterReorderMode() {
    const auto window = window_.lock();
    if (!window) return;
    window->setMovable(false);
    drag_.isReorderMode = true;
    state_.setIsReordering(true);
    reorderModeLog.info("✅ Window locked for item reordering");
}

void IconReorderController::exitReorderMode() {
    const auto window = window_.lock();
    if (!window) return;
    window->setMovable(true);
    drag_.isReorderMode = false;
    drag_.showRemovalIndicator = false;
    state_.setIsReordering(false);
    reorderModeLog.info("✅ Window unlocked after reordering");
}

// Moves the element to the place whose centre is nearest the pointer. With centres at x = 32, 88
// and 144 and the pointer level with them at 100, the distances are 68, 12 and 44, so an item at
// index 0 goes to index 1.
void IconReorderController::moveDraggedElement(const Uuid& draggedId, Point q) {
    const auto& elements = items_.elements();
    std::optional<std::size_t> from;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].id() == draggedId) from = i;
    if (!from || *from >= elements.size()) return;
    const auto approximate = frames();
    // Frames and elements are matched by index, so with differing counts a nearest frame would say
    // nothing about the list.
    if (approximate.empty() || approximate.size() != elements.size()) return;
    std::size_t to = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < approximate.size(); ++i) {
        const double dx = approximate[i].midX() - q.x, dy = approximate[i].midY() - q.y;
        // The square orders distances as well as the root would. The strict comparison below
        // leaves a tie with the lower index.
        const double distance = dx * dx + dy * dy;
        if (distance < nearest) {
            nearest = distance;
            to = i;
        }
    }
    // The second test stops a repeat of the last move, so a pointer held still does not keep
    // changing the model.
    if (to == *from || (drag_.lastDestinationIndex && *drag_.lastDestinationIndex == to)) return;
    reorderLog.info("Moving element from index " + std::to_string(*from) + " to " + std::to_string(to));
    moveElement(*from, to);
    drag_.lastDestinationIndex = to;
}

// The target index counts with the element already taken out, so it is where the element ends up:
// moving 0 to 2 in A, B, C, D leaves B, C, D and inserts at 2, giving B, C, A, D. An index past
// the end appends.
void IconReorderController::moveElement(std::size_t from, std::size_t to) {
    auto list = items_.elements();
    if (from >= list.size()) return;
    const DockElement moved = list[from];
    list.erase(list.begin() + std::ptrdiff_t(from));
    list.insert(list.begin() + std::ptrdiff_t(std::min(to, list.size())), moved);
    // One change: a list without the dragged element, even for a moment, would take its view, and
    // with it the pointer's grab, out of the dock in the middle of the gesture.
    items_.setElements(std::move(list));
}

Rect IconReorderController::dockDropZone() const {
    const auto approximate = frames();
    if (approximate.empty()) return Rect{};
    double left = approximate[0].minX(), top = approximate[0].minY();
    double right = approximate[0].maxX(), bottom = approximate[0].maxY();
    for (const auto& r : approximate) {
        left = std::min(left, r.minX());
        top = std::min(top, r.minY());
        right = std::max(right, r.maxX());
        bottom = std::max(bottom, r.maxY());
    }
    // The margin is added on both sides, hence twice in the size: elements from x = 8 to 168 give
    // a zone from -22 to 198, which is 160 + 60 = 220 wide.
    return Rect(left - kDropZoneMargin, top - kDropZoneMargin, right - left + 2 * kDropZoneMargin,
                bottom - top + 2 * kDropZoneMargin);
}

}  // namespace wharfside
