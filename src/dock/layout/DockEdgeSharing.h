#pragma once

#include <optional>
#include <vector>

#include "model/DockEdgePadding.h"
#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
struct DockContext;

// Fixed docks share the edges of a screen without covering each other. A dock pinned to an edge
// takes an alignment whose place is free, else a free stretch of the edge wide enough for it. The
// layout of an edge goes through the docks in the dock order: a dock resting on its aligned place
// keeps it, and the docks after it that it grew over move along beside it; a dock beside others keeps
// clear of all of them, so that it stays in its stretch whatever the dock order, and the same comes out
// at every start. A dock that fits nowhere along the edge floats off it (`floatingPlace`).
namespace DockEdgeSharing {

// Space kept between two docks side by side on an edge.
inline constexpr double kGap = 8;

// The origin nearest to `aligned`'s along the edge at which a dock of its size covers none of the
// `taken` frames and stays within the bounds (less the padding along the edge); `aligned`'s own when
// it covers none. None when no such place exists.
std::optional<Point> clearOf(DockEdge edge, const Rect& aligned, const std::vector<Rect>& taken,
                             const Rect& bounds, const DockEdgePadding& padding);

// The frames the fixed docks on the edge of the screen take, each placed by these rules, for the docks
// before `dock` in the delegate's order (every other dock, `dock` taken off the edge, when
// `allOthers`). A dock that fits nowhere takes none.
std::vector<Rect> takenFrames(const DockContext& context, const Uuid& dock, DockEdge edge,
                              const platform::ScreenInfo& screen, bool allOthers);

// Where the dock goes on the edge, `aligned` its aligned place at the size it is to have: that place,
// or one beside the other docks there. None when it fits nowhere along the edge.
std::optional<Point> placeOnEdge(const DockContext& context, const CustomWindow& window, DockEdge edge,
                                 const platform::ScreenInfo& screen, const Rect& aligned, const Rect& bounds,
                                 const DockEdgePadding& padding);

// The first of the alignments at which a dock of this size on the edge covers no other fixed dock
// there; none when every one does.
std::optional<DockEdgeAlignment> freeAlignment(const DockContext& context, const CustomWindow& window,
                                               DockEdge edge, const platform::ScreenInfo& screen, Size size,
                                               const std::vector<DockEdgeAlignment>& preferred);

// Where a dock pinned to the edge with none of its alignments free goes: the free stretch of the edge
// nearest to its aligned place that is wide enough, clear of every other dock there; none when no
// stretch is.
std::optional<Point> placeInFreeStretch(const DockContext& context, const CustomWindow& window, DockEdge edge,
                                        const platform::ScreenInfo& screen, Size size);

// Where a dock that fits nowhere along the edge floats: at `aligned`, moved off the edge past every
// other dock in the way.
Point floatingPlace(const DockContext& context, const CustomWindow& window, DockEdge edge,
                    const Rect& aligned);

}  // namespace DockEdgeSharing

}  // namespace wharfside
