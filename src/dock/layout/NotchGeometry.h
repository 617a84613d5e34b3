#pragma once

#include <optional>

#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/JsonFwd.h"
#include "platform/Screens.h"

namespace wharfside {

class DockItemsModel;
class DockState;

// The camera housing at the top of a built-in display.
struct HardwareNotchMetrics {
    double width = 0;
    double height = 0;
    friend bool operator==(const HardwareNotchMetrics&, const HardwareNotchMetrics&) = default;
};

// "width" and "height", both required.
template <>
struct Coder<HardwareNotchMetrics> {
    static HardwareNotchMetrics decode(JsonView v, const CodingPath& path);
    static Json encode(const HardwareNotchMetrics& metrics);
};

// The screen's camera housing: its width between the free areas beside it and the height it takes
// from the top; none unless both are positive numbers. The screens of our desktops report none, so
// notch docks fold into the pill and hang below the top panel.
std::optional<HardwareNotchMetrics> hardwareNotchMetrics(const platform::ScreenInfo& screen);

// The shape of a notch dock's surface on one screen, computed afresh each time.
struct NotchLayoutGeometry {
    DockEdge edge = DockEdge::top;
    DockEdgeAlignment alignment = DockEdgeAlignment::center;
    double thickness = 0;
    double flare = 0;
    double cornerRadius = 0;
    double contentInset = 0;
    double topInset = 0;
    std::optional<HardwareNotchMetrics> joining;
    double contentLength = 0;

    bool isHorizontal() const { return edge == DockEdge::top || edge == DockEdge::bottom; }
    // (main, cross) for the top and bottom edges, (cross, main) for the left and right.
    Size size(double main, double cross) const;
    Size surfaceSize(bool folded) const;
};

// Where a notch dock's content sits in its box.
enum class NotchContentAlignment {
    topLeading,
    top,
    topTrailing,
    leading,
    trailing,
    bottomLeading,
    bottom,
    bottomTrailing,
};

// 150 for an empty dock; else the elements' lengths along the dock plus the spacing between them.
double notchContentSize(const DockState& state, const DockItemsModel& itemsModel);
NotchLayoutGeometry notchLayoutGeometry(const DockState& state,
                                        const std::optional<platform::ScreenInfo>& screen,
                                        double contentLength);
// The area of the screen a dock is placed in: the visible frame of a fixed dock, the whole frame of a
// floating one; for a notch dock the visible frame (up to the top at top-centre) less a corner gap.
Rect notchAdjustedFrame(const DockState& state, const platform::ScreenInfo& screen);
NotchContentAlignment notchContentAlignment(DockEdge edge, DockEdgeAlignment alignment);

}  // namespace wharfside
