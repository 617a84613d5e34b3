#pragma once

#include "model/DockState.h"
#include "platform/Geometry.h"

namespace wharfside {

// Which edge of a dock's frame stays put when its size changes: a vertical dock keeps the edge its
// collapse starts from, a horizontal dock keeps its bottom and, when it collapses to the right, its
// right edge; a notch dock stays against its edge and keeps its alignment along it. Pure geometry,
// measured from the frame before the change (the reference).
class FrameAnchoring {
  public:
    // Which change of the frame asks: a frame set at once or animated, or a new content size.
    enum class Change { frame, animatedFrame, contentSize };

    // Sizes that differ by no more than this count as unchanged.
    static constexpr double kChangeTolerance = 0.1;
    // A new content size keeps a right edge that moved by more than this.
    static constexpr double kRightEdgeTolerance = 0.5;

    // The origin for `proposed`, anchored to `reference`. A frame change keeps the right edge of a
    // dock collapsing to the right on any width change; a content size change first asks for a height
    // change, as the window keeps its top edge on its own otherwise. Writes the console trace of the
    // edge it kept.
    static Point anchoredOrigin(const DockState& state, const Rect& reference, const Rect& proposed,
                                Change change);

    // Where a notch dock's frame goes when its size changes: against its edge and along it by its
    // alignment.
    static Point notchOrigin(const DockState& state, const Rect& reference, const Rect& proposed);
};

}  // namespace wharfside
