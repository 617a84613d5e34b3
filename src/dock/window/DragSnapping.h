#pragma once

#include <optional>

#include "platform/Geometry.h"

namespace wharfside {

class CustomWindow;
struct DockPositionResult;

// Where a dock goes when a drag of it ends: a floating dock's edges near its screen's edges snap to
// them and the dock stays on that screen; a fixed dock goes back onto its pinned edge, on the next
// turn. The geometry is pure; the window steps read the screens and move the window.
class DragSnapping {
  public:
    // Each edge of `frame` less than `threshold` from the same edge of `screen` moves onto it,
    // `margin` inside; where both edges of an axis are near, the right and the top win.
    static Point magneticOrigin(const Rect& frame, const Rect& screen, double threshold, double margin);
    // The origin moved so that a frame of `size` lies inside `bounds`, `inset` from its edges; where
    // it cannot fit, the left and the bottom edge win.
    static Point clampedOrigin(Point origin, Size size, const Rect& bounds, double inset);

    // After a drag: a fixed dock snaps to its edge; a floating one (unless it still spans screens
    // while being dragged) snaps magnetically, unless that is switched off, and is kept on its screen.
    static void snapAfterDrag(CustomWindow& window, double threshold);
    static void snapToFixedEdge(CustomWindow& window);
    // The fixed-edge snap's apply step for a calculated result (none: nothing could be calculated).
    static void applySnapResult(CustomWindow& window, const std::optional<DockPositionResult>& result);
};

}  // namespace wharfside
