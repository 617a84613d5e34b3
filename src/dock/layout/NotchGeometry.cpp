/*
 * Computes the lengths of a notch dock's surface and the screen area the dock is placed in.
 * notchLayoutGeometry takes the edge and alignment from NotchPlacement and derives the other
 * lengths from the icon size, the screen and a content length, which notchContentSize can supply.
 * surfaceSize then turns that geometry into the open or folded size. Screen coordinates grow
 * upwards here, so maxY is the top of a screen.
 */
#include "dock/layout/NotchGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dock/items/DockItemsModel.h"
#include "dock/layout/NotchLayout.h"
#include "model/DockState.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace {

// The pill's lengths; the minimums also stand in for a thickness that is no number.
double longSide(double thickness) {
    // NaN needs its own test, as std::max would hand back a NaN first argument. A thickness of 60
    // gives 67.8; below about 49.6 the minimum of 56 holds.
    return std::isnan(thickness) || thickness < 0 ? 56 : std::max(1.13 * thickness, 56.0);
}

double shortSide(double thickness) {
    return std::isnan(thickness) || thickness < 0 ? 8 : std::max(0.14 * thickness, 8.0);
}

}  // namespace

HardwareNotchMetrics Coder<HardwareNotchMetrics>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<double>("width"), r.required<double>("height")};
}

Json Coder<HardwareNotchMetrics>::encode(const HardwareNotchMetrics& metrics) {
    return JsonObject().set("width", metrics.width).set("height", metrics.height);
}

std::optional<HardwareNotchMetrics> hardwareNotchMetrics(const platform::ScreenInfo& screen) {
    if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return std::nullopt;
    // What the two free areas leave over: a frame 1500 wide with areas of 650 and 650 gives 200.
    const double width =
        screen.frame.width() - screen.auxiliaryTopLeftArea->width() - screen.auxiliaryTopRightArea->width();
    const double height = screen.topSafeAreaInset;
    const auto usable = [](double value) { return std::isfinite(value) && value > 0; };
    if (!usable(width) || !usable(height)) return std::nullopt;
    return HardwareNotchMetrics{width, height};
}

Size NotchLayoutGeometry::size(double main, double cross) const {
    return isHorizontal() ? Size{main, cross} : Size{cross, main};
}

Size NotchLayoutGeometry::surfaceSize(bool folded) const {
    if (!folded) {
        // With thickness 60, inset 33 and content 150 this is max(226, 133.8) = 226. The second
        // term wins only for short content and keeps the open surface, less its insets, at least
        // as long as the pill.
        const double main =
            std::max(contentLength + 2 * contentInset + 10, 2 * contentInset + longSide(thickness));
        return size(main, thickness + topInset);
    }
    // The housing's size needs no swap by edge: notchLayoutGeometry sets joining only at top
    // centre.
    if (joining) return {joining->width, joining->height};
    return isHorizontal() ? Size{longSide(thickness), shortSide(thickness)}
                          : Size{shortSide(thickness), longSide(thickness)};
}

double notchContentSize(const DockState& state, const DockItemsModel& itemsModel) {
    const auto& elements = itemsModel.elements();
    if (elements.empty()) return 150;
    double length = 0;
    for (const auto& element : elements) {
        if (const auto* widget = element.widget())
            length += widget->renderSize(state.iconSize(), state.orientation());
        else
            length += state.iconSize();
    }
    // Three icons of 48 with a spacing of 8 give 144 + 16 = 160. The early return for an empty
    // dock keeps the unsigned size() - 1 from wrapping.
    return length + state.iconSpacing() * static_cast<double>(elements.size() - 1);
}

NotchLayoutGeometry notchLayoutGeometry(const DockState& state,
                                        const std::optional<platform::ScreenInfo>& screen,
                                        double contentLength) {
    NotchLayoutGeometry geometry;
    const NotchPlacement placement = NotchPlacement::of(state);
    geometry.edge = placement.edge;
    geometry.alignment = placement.alignment;
    const double t = state.iconSize() + 12;
    // A negative or NaN thickness counts as 0 for the radius and flare, while geometry.thickness
    // keeps the raw value.
    const double positive = t >= 0 ? t : 0;
    geometry.thickness = t;
    geometry.contentLength = contentLength;
    geometry.cornerRadius = 0.42 * positive;
    double menuBar = 0;
    if (screen) {
        const double band = screen->frame.maxY() - screen->visibleFrame.maxY();
        if (band > 0) menuBar = band;
    }
    const auto housing = screen ? hardwareNotchMetrics(*screen) : std::nullopt;
    if (placement.isTopCenter() && housing) {
        geometry.joining = housing;
        geometry.flare = 0.15 * positive;
        geometry.topInset = housing->height;
        // Widens the inset until the open surface spans at least the housing and two corner radii.
        // For t = 60, a housing 200 wide and content 150, the radius is 25.2 and the flare 9: the
        // shortfall is 250.4 - 178 = 72.4, so the inset is 9 + 36.2 = 45.2 and the surface 250.4
        // long.
        geometry.contentInset = geometry.flare + std::max(0.0, (2 * geometry.cornerRadius + housing->width -
                                                                (contentLength + 2 * geometry.flare + 10)) /
                                                                   2);
    } else {
        geometry.flare = t >= 0 ? 0.55 * t : 0;
        geometry.contentInset = geometry.flare;
        geometry.topInset = placement.isTopCenter() ? menuBar : 0;
    }
    return geometry;
}

Rect notchAdjustedFrame(const DockState& state, const platform::ScreenInfo& screen) {
    if (state.layoutMode() != DockLayoutMode::notch)
        return state.mode() == DockMode::floating ? screen.frame : screen.visibleFrame;
    Rect area = screen.visibleFrame;
    const NotchPlacement placement = NotchPlacement::of(state);
    if (placement.isTopCenter()) area.size.height = screen.frame.maxY() - screen.visibleFrame.minY();
    double inset = std::max(0.15 * (state.iconSize() + 12), 8.0);
    if (std::isnan(inset)) inset = 8;
    const bool horizontal = placement.edge == DockEdge::top || placement.edge == DockEdge::bottom;
    switch (placement.alignment) {
        case DockEdgeAlignment::leading:
            if (horizontal) {
                area.origin.x += inset;
                area.size.width -= inset;
            } else {
                // Leading on a side edge is the top end, so lowering the height alone leaves the
                // gap there; trailing also raises the origin to leave it at the bottom.
                area.size.height -= inset;
            }
            break;
        case DockEdgeAlignment::trailing:
            if (horizontal) {
                area.size.width -= inset;
            } else {
                area.origin.y += inset;
                area.size.height -= inset;
            }
            break;
        case DockEdgeAlignment::center:
            break;
    }
    return area;
}

NotchContentAlignment notchContentAlignment(DockEdge edge, DockEdgeAlignment alignment) {
    using A = NotchContentAlignment;
    // The tables below rely on leading, center and trailing having the values 0, 1 and 2;
    // reordering that enum would pick wrong positions.
    const int index = static_cast<int>(alignment);
    switch (edge) {
        case DockEdge::left:
            return std::array{A::topLeading, A::leading, A::bottomLeading}[index];
        case DockEdge::right:
            return std::array{A::topTrailing, A::trailing, A::bottomTrailing}[index];
        case DockEdge::top:
            return std::array{A::topLeading, A::top, A::topTrailing}[index];
        case DockEdge::bottom:
            return std::array{A::bottomLeading, A::bottom, A::bottomTrailing}[index];
    }
    return A::top;
}

}  // namespace wharfside
