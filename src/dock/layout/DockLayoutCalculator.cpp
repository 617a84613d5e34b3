/*
 * Estimates how large a dock's bar is and where its elements lie in it by adding up icon sizes,
 * widget lengths and spacing. Both calculations measure elements with the same length helper and
 * think in a main axis along the bar and a cross axis, which the orientation maps to x and y.
 * Notch docks take their size and content origin from the notch geometry instead, and full-width
 * docks swap the summed length for the room left on the screen. Nothing is cached, so a result
 * holds only for the model and state it was computed from.
 */
#include "dock/layout/DockLayoutCalculator.h"

#include <fmt/format.h>

#include <algorithm>

#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

// Only a widget can differ in length from an icon; its length may depend on the orientation, so
// callers pass the one they lay out for.
double elementLength(const DockElement& element, double iconSize, DockOrientation orientation) {
    if (const auto* widget = element.widget()) return widget->renderSize(iconSize, orientation);
    return iconSize;
}

// The state does not keep its window alive: the result is null once the window is gone or when it
// is of another type, and callers have to allow for that.
std::shared_ptr<CustomWindow> windowOf(const DockState& state) {
    return std::dynamic_pointer_cast<CustomWindow>(state.window.lock());
}

const platform::Log framesLog{"ApproxElementFrames"};

}  // namespace

// Three items of 48 with a spacing of 8, no drag handle and no collapse mode, give 3 * 48 + 2 * 8
// + 10 = 170 along the bar and 60 across.
Size DockLayoutCalculator::contentSize(const DockItemsModel& itemsModel, const DockState& state,
                                       DockOrientation orientation,
                                       const std::optional<platform::ScreenInfo>& screen,
                                       std::optional<bool> collapsed) {
    const bool isCollapsed = collapsed.value_or(state.isCollapsed());
    if (state.layoutMode() == DockLayoutMode::notch) {
        const double length = notchContentSize(state, itemsModel);
        return notchLayoutGeometry(state, screen, length).surfaceSize(isCollapsed);
    }
    const double s = state.iconSize(), g = state.iconSpacing();
    const bool hasCollapseMode = state.collapseMode() != CollapseMode::none;
    if (isCollapsed) {
        // A collapsed bar is a square, so neither the orientation nor the elements matter.
        const double side = hasCollapseMode ? s + 10 : s + 12;
        return {side, side};
    }
    const auto& elements = itemsModel.elements();
    double main = 0;
    for (const auto& element : elements) main += elementLength(element, s, orientation);
    // Gaps lie only between elements. The check also keeps the unsigned `size() - 1` from wrapping
    // to a huge number when the dock is empty.
    if (elements.size() >= 2) main += g * static_cast<double>(elements.size() - 1);
    int extraSlots = 0;
    if (state.mode() == DockMode::floating && state.showDragIcon()) ++extraSlots;
    if (hasCollapseMode) ++extraSlots;
    // Each extra slot brings its own gap: a drag handle and a collapse button add 2 * (48 + 8) =
    // 112 to the 170 above, which makes 282.
    main += extraSlots * (s + g) + 10;
    const bool horizontal = orientation == DockOrientation::horizontal;
    Size size = horizontal ? Size{main, s + 12} : Size{hasCollapseMode ? s + 10 : s + 12, main};
    // A full-width bar ignores the summed length, but keeps the thickness. With 1440 available and
    // 10 of padding on each side it is 1420 wide; padding larger than the room still leaves a
    // length of 1, never zero or less. Without a screen the summed length stays.
    if (state.fullWidthEnabled() && state.mode() == DockMode::fixed && screen) {
        const auto window = windowOf(state);
        const Rect frame = DockFullWidthResolver::availableFrame(window.get(), *screen);
        const DockEdgePadding padding = state.resolvedEdgeInsets(state.pinnedEdge());
        if (horizontal)
            size.width = std::max(std::max(frame.width() - padding.left - padding.right, 0.0), 1.0);
        else
            size.height = std::max(std::max(frame.height() - padding.top - padding.bottom, 0.0), 1.0);
    }
    return size;
}

std::vector<Rect> DockLayoutCalculator::approximateElementFrames(const DockItemsModel& itemsModel,
                                                                 const DockState& state, bool showsDragHandle,
                                                                 bool dragHandleFirst,
                                                                 bool collapseButtonFirst) {
    if (state.isCollapsed()) {
        framesLog.info("Collapsed - no frames");
        return {};
    }
    const double s = state.iconSize(), g = state.iconSpacing();
    const bool horizontal = state.orientation() == DockOrientation::horizontal;
    // The first element starts here when nothing is drawn before it.
    double main = 8, cross = 6;
    if (const auto origin = notchContentOrigin(state, itemsModel)) {
        // The notch places its content itself; handle and button offsets do not apply.
        main = horizontal ? origin->x : origin->y;
        cross = horizontal ? origin->y : origin->x;
    } else {
        // Only a handle or button drawn before the elements shifts them. With icons of 48 and a
        // spacing of 8, the start moves from 8 to 64 for the handle and to 120 with the button as
        // well.
        if (state.mode() == DockMode::floating && showsDragHandle && dragHandleFirst) {
            main = s + g + 8;
            framesLog.info(
                (horizontal ? "Added drag handle at start, x now: " : "Added drag handle at top, y now: ") +
                shortestDoubleText(main));
        }
        if (state.collapseMode() != CollapseMode::none && collapseButtonFirst) {
            main += s + g;
            framesLog.info((horizontal ? "Added collapse button at start, x now: "
                                       : "Added collapse button at top, y now: ") +
                           shortestDoubleText(main));
        }
    }
    const auto& elements = itemsModel.elements();
    framesLog.info(
        fmt::format("Processing {}{}", elements.size(), horizontal ? " elements" : " elements (vertical)"));
    std::vector<Rect> frames;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& element = elements[i];
        const double length = elementLength(element, s, state.orientation());
        if (const auto* widget = element.widget())
            framesLog.info(fmt::format("Element {}: widget '{}' size={}", i, widget->metadata().displayName,
                                       shortestDoubleText(length)));
        else
            framesLog.info(
                fmt::format("Element {}: item '{}' size={}", i, element.item()->name, shortestDoubleText(s)));
        // The running position goes to x or y by orientation. Across the bar a frame is one icon
        // thick, even for a long widget.
        const Rect frame = horizontal ? Rect(main, cross, length, s) : Rect(cross, main, s, length);
        frames.push_back(frame);
        framesLog.info(fmt::format("Element {} frame: ({}, {}, {}, {})", i,
                                   shortestDoubleText(frame.origin.x), shortestDoubleText(frame.origin.y),
                                   shortestDoubleText(frame.size.width),
                                   shortestDoubleText(frame.size.height)));
        main += length;
        if (i + 1 < elements.size()) main += g;
    }
    framesLog.info(fmt::format("Total frames created: {}", frames.size()));
    return frames;
}

std::optional<Point> DockLayoutCalculator::notchContentOrigin(const DockState& state,
                                                              const DockItemsModel& itemsModel) {
    if (state.layoutMode() != DockLayoutMode::notch) return std::nullopt;
    const auto window = windowOf(state);
    const auto screen = window ? window->screen() : std::nullopt;
    // Without a window the screen is empty, and the geometry is still computed from the state and
    // the content length.
    const auto geometry = notchLayoutGeometry(state, screen, notchContentSize(state, itemsModel));
    const double main = geometry.contentInset + 5;
    // Only on the top edge does the content also have to start below the top inset.
    const double cross = 6 + (geometry.edge == DockEdge::top ? geometry.topInset : 0);
    if (geometry.isHorizontal()) return Point{main, cross};
    return Point{cross, main};
}

}  // namespace wharfside
