#pragma once

#include "model/DockOptions.h"
#include "platform/Geometry.h"

namespace wharfside {

// How far the screen pushes a collapsed dock's expanded bar back inside when it unfolds in its
// current direction and in the opposite one, from the same button anchor: the straight-line distance
// of each correction, and whether the opposite direction wins by more than half a point.
struct ExpansionCorrections {
    double current = 0;
    double opposite = 0;
    bool switches = false;
};

ExpansionCorrections expansionCorrections(CollapseMode current, CollapseMode opposite, double iconSize,
                                          Size expanded, Point anchor, const Rect& screen);

}  // namespace wharfside
