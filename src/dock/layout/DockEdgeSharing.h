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
// takes an alignment whose place is free when it is pinned; and wherever two docks on one edge would
// still meet (a layout stored so, docks that grew), the later one in the dock order goes beside the
// earlier ones, the same at every start.
namespace DockEdgeSharing {

// Space kept between two docks side by side on an edge.
inline constexpr double kGap = 8;

// The origin nearest to `aligned`'s along the edge at which a dock of its size covers none of the
// `taken` frames and stays within the bounds (less the padding along the edge); `aligned`'s own when
// it covers none. None when no such place exists.
std::optional<Point> clearOf(DockEdge edge, const Rect& aligned, const std::vector<Rect>& taken,
                             const Rect& bounds, const DockEdgePadding& padding);

// The frames the fixed docks on the edge of the screen take, each placed by these rules, for the docks
// before `dock` in the delegate's order (every other dock when `allOthers`).
std::vector<Rect> takenFrames(const DockContext& context, const Uuid& dock, DockEdge edge,
                              const platform::ScreenInfo& screen, bool allOthers);

// Where the dock goes on the edge: its aligned place, or beside the docks before it there when that
// is taken. None when it fits nowhere along the edge (it then keeps its aligned place).
std::optional<Point> placeBesideEarlierDocks(const DockContext& context, const Uuid& dock, DockEdge edge,
                                             const platform::ScreenInfo& screen, const Rect& aligned,
                                             const Rect& bounds, const DockEdgePadding& padding);

// The first of the alignments at which a dock of this size on the edge covers no other fixed dock
// there; none when every one does.
std::optional<DockEdgeAlignment> freeAlignment(const DockContext& context, const CustomWindow& window,
                                               DockEdge edge, const platform::ScreenInfo& screen, Size size,
                                               const std::vector<DockEdgeAlignment>& preferred);

// Where the dock would go beside the docks fixed on the edge with none of its alignments free: only
// when every other dock on the edge comes before it in the dock order, as the layout places it at
// every start; none otherwise, or when no place along the edge fits.
std::optional<Point> placeBesideAll(const DockContext& context, const CustomWindow& window, DockEdge edge,
                                    const platform::ScreenInfo& screen, Size size);

}  // namespace DockEdgeSharing

}  // namespace wharfside
