#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/DockElement.h"
#include "platform/Geometry.h"

namespace wharfside {

struct DockContext;
class DockItemsModel;
class DockMagnification;
class DockState;

// One change of a drag gesture on the dock content, in the content's coordinates (top-left, y down).
struct DockDragGestureValue {
    Point location;
    Point startLocation;
    Point translation;  // location minus start
};

// The drag state the content view owns and draws from: the picked-up item at its offset, the
// removal indicator and the pending removal.
struct IconReorderState {
    std::optional<DockItem> draggedItem;
    Point dragOffset;
    std::optional<std::size_t> lastDestinationIndex;
    std::optional<DockItem> initialHitItem;
    bool isReorderMode = false;
    bool showRemovalIndicator = false;
    std::optional<DockItem> pendingRemovalItem;
    bool isMovingDock = false;
    Point dockStart;
    Point pointerStart;
};

// Decides what one drag on a dock's content does, and does it: started on an item it reorders the
// dock's elements live and offers removal when dropped outside; started on the drag handle, on a
// collapsed dock, or on empty space or a widget of a floating dock, it moves the dock window.
// Main thread only.
class IconReorderController {
  public:
    // The dock window as the controller uses it.
    class Window {
      public:
        virtual ~Window() = default;
        virtual Rect frame() const = 0;  // global, y up
        virtual void setFrameOrigin(Point origin) = 0;
        virtual void setMovable(bool movable) = 0;
        virtual void snapAfterDrag(double threshold) = 0;
        // The canvas's magnification; none without a canvas.
        virtual DockMagnification* magnification() const = 0;
        virtual bool hasContentView() const = 0;
        // Records the dock's screen after a move (the application delegate's part).
        virtual void updateScreenAssignmentAfterDrag(bool snap) = 0;
    };

    // The frames of the elements when nothing is magnified, in the bar's coordinates.
    using ElementFrames = std::function<std::vector<Rect>(bool showsDragHandle, bool dragHandleFirst,
                                                          bool collapseButtonFirst)>;

    // Saves through the context's application delegate.
    IconReorderController(std::weak_ptr<Window> window, const DockContext& context, DockState& state,
                          DockItemsModel& items, IconReorderState& drag, ElementFrames elementFrames,
                          bool shouldShowDragHandle, std::function<bool()> shouldShowDragHandleFirst,
                          std::function<bool()> shouldShowButtonFirst);

    static constexpr double kDragThreshold = 1.0;
    static constexpr double kSnapThreshold = 40.0;
    static constexpr double kDropZoneMargin = 30.0;

    void handleDragChanged(const DockDragGestureValue& value);
    void handleDragEnded(const DockDragGestureValue& value);

    bool isOnDragHandle(Point point) const;
    std::optional<DockElement> element(Point point) const;
    std::optional<DockItem> item(Point point) const;
    void enterReorderMode();
    void exitReorderMode();
    void moveDraggedElement(const Uuid& draggedId, Point point);
    void moveElement(std::size_t from, std::size_t to);
    Rect dockDropZone() const;

    // Called after every change of the drag state, so the view can redraw.
    std::function<void()> stateChanged;
    // Plays the level-change feedback where the desktop has one.
    std::function<void()> levelChangeFeedback;

  private:
    Point screenPosition(const Window& window, Point location) const;
    void startMove(const Window& window, Point pressLocation);
    std::vector<Rect> frames() const;
    void changed();

    std::weak_ptr<Window> window_;
    const DockContext& context_;
    DockState& state_;
    DockItemsModel& items_;
    IconReorderState& drag_;
    ElementFrames elementFrames_;
    bool shouldShowDragHandle_;
    std::function<bool()> shouldShowDragHandleFirst_;
    std::function<bool()> shouldShowButtonFirst_;
};

}  // namespace wharfside
