/*
 * Works out where a dock window goes on a screen and how much of the screen a full-width dock may
 * use. A request is first given its bounds; a dock fixed to an edge then gets its aligned origin,
 * is moved beside or off the other docks there if need be, and the result is clamped to the bounds
 * and brought into screen coordinates. When the dock turns between horizontal and vertical, its
 * size is estimated first, because the window still has the old shape. Full-width docks share a
 * screen by their order in the dock list: the earlier ones take their strip first. Coordinates
 * have y growing upwards, with a frame's origin at its lower left corner.
 */
#include "dock/layout/DockPositionCalculator.h"

#include <algorithm>
#include <cmath>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockEdgeSharing.h"
#include "dock/layout/DockLayoutCalculator.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log& calculatorLog() {
    static const platform::Log log("com.wharfSide", "DockPositionCalculator");
    return log;
}

void log(const std::string& message) {
    calculatorLog().notice(message);
}

}  // namespace

std::string describePair(double first, double second) {
    return "(" + shortestDoubleText(first) + ", " + shortestDoubleText(second) + ")";
}

// With full width on, the request is centred and the stored alignment is left untouched. The
// spacing is 0, so the padding alone sets the distance from the edge.
DockPositionRequest DockPositionRequest::fixed(const DockState& state,
                                               std::optional<platform::ScreenInfo> targetScreen) {
    DockPositionRequest request;
    request.dockId = state.id();
    request.mode = DockMode::fixed;
    request.edge = state.pinnedEdge();
    request.targetScreen = std::move(targetScreen);
    request.edgeSpacing = 0;
    request.edgePadding = state.resolvedEdgeInsets(state.pinnedEdge());
    request.alignment = state.fullWidthEnabled() ? DockEdgeAlignment::center : state.edgeAlignment();
    return request;
}

// Only the origin moves, never the size. In bounds from 0 to 1000, a frame 100 wide at 950 goes to
// 900. Each axis is corrected on one side only, so a frame larger than the bounds still reaches
// beyond them.
Rect constrainFrame(const Rect& frame, const Rect& bounds) {
    Rect result = frame;
    if (frame.minX() < bounds.minX())
        result.origin.x = bounds.minX();
    else if (frame.maxX() > bounds.maxX())
        result.origin.x = bounds.maxX() - frame.width();
    if (frame.minY() < bounds.minY())
        result.origin.y = bounds.minY();
    else if (frame.maxY() > bounds.maxY())
        result.origin.y = bounds.maxY() - frame.height();
    return result;
}

// Rejects NaN and infinite values as well as empty or negative sizes. A negative origin is
// allowed, since a screen can lie left of or below the main one.
bool isUsableFrame(const Rect& frame) {
    return std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) &&
           std::isfinite(frame.size.width) && std::isfinite(frame.size.height) && frame.size.width > 0 &&
           frame.size.height > 0;
}

Point fixedDockOrigin(DockEdge edge, DockEdgeAlignment alignment, Size size, const DockEdgePadding& padding,
                      double spacing, const Rect& bounds) {
    // Spacing pushes the dock away from its edge and has no effect along it.
    const double s = sanitizedLength(spacing);
    const double w = size.width, h = size.height;
    const auto& p = padding;
    // On a side edge leading means the top, so its origin is the upper bound less the dock's
    // height.
    const auto alongVertical = [&] {
        switch (alignment) {
            case DockEdgeAlignment::leading:
                return bounds.maxY() - p.top - h;
            case DockEdgeAlignment::center:
                return bounds.minY() + p.bottom + (std::max(bounds.height() - p.top - p.bottom, 0.0) - h) / 2;
            case DockEdgeAlignment::trailing:
                return bounds.minY() + p.bottom;
        }
        return bounds.minY();
    };
    // In bounds 1440 wide without padding, a dock 400 wide starts at 0 when leading, at 520 when
    // centred and at 1040 when trailing. A centred dock wider than the room sticks out equally on
    // both sides: 400 in 300 starts at -50.
    const auto alongHorizontal = [&] {
        switch (alignment) {
            case DockEdgeAlignment::leading:
                return bounds.minX() + p.left;
            case DockEdgeAlignment::center:
                return bounds.minX() + p.left + (std::max(bounds.width() - p.left - p.right, 0.0) - w) / 2;
            case DockEdgeAlignment::trailing:
                return bounds.maxX() - p.right - w;
        }
        return bounds.minX();
    };
    // The origin is the lower left corner, so the right and top edges also subtract the dock's own
    // width or height, while left and bottom do not.
    switch (edge) {
        case DockEdge::left:
            return {bounds.minX() + p.left + s, alongVertical()};
        case DockEdge::right:
            return {bounds.maxX() - p.right - w - s, alongVertical()};
        case DockEdge::top:
            return {alongHorizontal(), bounds.maxY() - p.top - h - s};
        case DockEdge::bottom:
            return {alongHorizontal(), bounds.minY() + p.bottom + s};
    }
    return bounds.origin;
}

// Null without a delegate or when no dock has the id. The shared pointer keeps the window alive
// while the caller uses it.
std::shared_ptr<CustomWindow> dockWindowWithId(const DockContext& context, const Uuid& dockId) {
    auto* delegate = context.delegate;
    if (!delegate) return nullptr;
    for (auto& window : delegate->docks())
        if (window && window->dockState().id() == dockId) return window;
    return nullptr;
}

// The request names the dock only by id, and an id with no window gets the plain visible frame.
// The full-width frame needs both the request and the dock's state to be fixed, so a floating
// request is not confined to what other full-width docks leave over.
Rect DockPositionCalculator::positioningBounds(const DockContext& context, const DockPositionRequest& request,
                                               const platform::ScreenInfo& screen) {
    if (const auto window = dockWindowWithId(context, request.dockId)) {
        const auto& state = window->dockState();
        if (state.layoutMode() == DockLayoutMode::notch) return notchAdjustedFrame(state, screen);
        if (request.mode == DockMode::fixed && state.fullWidthEnabled() && state.mode() == DockMode::fixed)
            return DockFullWidthResolver::availableFrame(window.get(), screen);
    }
    return screen.visibleFrame;
}

// A frame that misses the screen may be relative to the screen's own origin. On a screen starting
// at x 1440, a frame at 100 and 300 wide is retried at 1540.
Rect DockPositionCalculator::normalizedFrame(const DockContext& context, const Rect& frame,
                                             const platform::ScreenInfo& screen,
                                             const DockPositionRequest* request) {
    if (intersects(frame, screen.frame)) return frame;
    const Rect shifted = offsetRect(frame, screen.frame.origin.x, screen.frame.origin.y);
    // Shifting did not help either, so the frame goes back as it came.
    if (!intersects(shifted, screen.frame)) return frame;
    if (request)
        if (const auto window = dockWindowWithId(context, request->dockId);
            window && window->dockState().layoutMode() == DockLayoutMode::notch)
            return constrainFrame(shifted, notchAdjustedFrame(window->dockState(), screen));
    return constrainFrame(shifted, screen.visibleFrame);
}

std::optional<DockPositionResult> DockPositionCalculator::calculatePosition(
    const DockContext& context, const DockPositionRequest& request, const Rect& currentFrame) {
    // A request without a target uses the main screen; with no screen at all there is no position.
    auto screen = request.targetScreen ? request.targetScreen : context.screens().mainScreen();
    if (!screen) return std::nullopt;
    const Rect bounds = positioningBounds(context, request, *screen);
    const Size size = currentFrame.size;
    Point origin = currentFrame.origin;
    DockOrientation orientation = DockOrientation::horizontal;
    bool noRoom = false;
    // A fixed request without an edge is handled like a floating one: it keeps the current origin,
    // and the result says horizontal.
    if (request.mode == DockMode::fixed && request.edge) {
        const bool vertical = *request.edge == DockEdge::left || *request.edge == DockEdge::right;
        orientation = vertical ? DockOrientation::vertical : DockOrientation::horizontal;
        origin = fixedDockOrigin(*request.edge, request.alignment, size, request.edgePadding,
                                 request.edgeSpacing, bounds);
        // Its aligned place taken by another dock on the edge, it goes beside the docks there.
        if (const auto window = dockWindowWithId(context, request.dockId);
            window && window->dockState().layoutMode() != DockLayoutMode::notch) {
            // The aligned origin comes back unchanged when it is free. When the dock's window is
            // not found, this step is passed over and the aligned origin stands.
            if (const auto beside =
                    DockEdgeSharing::placeOnEdge(context, *window, *request.edge, *screen, Rect(origin, size),
                                                 bounds, request.edgePadding)) {
                origin = *beside;
            } else {
                origin = DockEdgeSharing::floatingPlace(context, *window, *request.edge, Rect(origin, size));
                noRoom = true;
                log("No room on the " + std::string(toRaw(*request.edge)) +
                    " edge beside the docks fixed there: off the edge at " + describe(origin));
            }
        }
        log("Fixed mode positioning: edge=" + std::string(toRaw(*request.edge)) + ", orientation=" +
            std::string(toRaw(orientation)) + ", size=" + describe(size) + ", origin=" + describe(origin));
    } else {
        log("Floating mode positioning: keeping current position");
    }
    // Clamping comes after the sharing rules, so a dock pushed off the edge past others is still
    // brought back within the bounds.
    const Rect constrained = constrainFrame(Rect(origin, size), bounds);
    // Tells only whether clamping or normalizing changed the origin; a move beside another dock
    // does not count.
    bool moved = false;
    if (constrained.origin != origin) {
        log("Position constrained: original=" + describe(origin) +
            " -> constrained=" + describe(constrained.origin));
        moved = true;
    }
    const Rect normalized = normalizedFrame(context, constrained, *screen, &request);
    if (normalized.origin != constrained.origin) {
        log("Normalized origin to screen coordinates: " + describe(constrained.origin) + " -> " +
            describe(normalized.origin));
        moved = true;
    }
    // The size is the one passed in: only the origin is computed. The screen can be moved out
    // because nothing reads it after this.
    return DockPositionResult{normalized.origin, size, orientation, moved, std::move(*screen), noRoom};
}

// The window's frame still has the shape of the old orientation, and aligning that would put the
// dock in the wrong place. A bar of 400 by 60 going to the left edge of a screen 900 high belongs
// at y 250 when centred; its old height of 60 would give 420.
std::optional<DockPositionResult> DockPositionCalculator::positionAcrossOrientationChange(
    const DockPositionRequest& request, CustomWindow& window) {
    auto& state = window.dockState();
    const Rect current = window.frame();
    const auto immediately = [&] {
        log("No orientation change needed, calculating immediately");
        return calculatePosition(window.context(), request, current);
    };
    if (request.mode != DockMode::fixed || !request.edge) return immediately();
    const bool vertical = *request.edge == DockEdge::left || *request.edge == DockEdge::right;
    const DockOrientation next = vertical ? DockOrientation::vertical : DockOrientation::horizontal;
    // An orientation carried by the request wins over the state's own, so the comparison does not
    // depend on whether the state has already changed.
    const DockOrientation previous = request.previousOrientation.value_or(state.orientation());
    if (next == previous) return immediately();
    log("Orientation change detected: " + std::string(toRaw(previous)) + " -> " + std::string(toRaw(next)));
    state.setIsUpdatingPosition(true);
    auto* delegate = window.context().delegate;
    auto* model = delegate ? delegate->itemsModel(state.id()) : nullptr;
    // Without the elements there is nothing to estimate from, so the current size is used.
    if (!model) {
        log("ERROR: Could not get items model for dimension estimation");
        return calculatePosition(window.context(), request, current);
    }
    const auto screen = request.targetScreen ? request.targetScreen : window.screen();
    // The new orientation is passed explicitly, as the state may still hold the old one. The
    // collapsed flag is left out, so the state's own applies.
    const Size estimate = DockLayoutCalculator::contentSize(*model, state, next, screen);
    log("Estimated dimensions for " + std::string(toRaw(next)) + ": " + describe(estimate));
    log("Current dimensions: " + describe(current.size));
    log(std::string("Dock collapsed state: ") + (state.isCollapsed() ? "true" : "false"));
    log("Element count: " + std::to_string(model->elements().size()) +
        ", Icon size: " + shortestDoubleText(state.iconSize()));
    auto result = calculatePosition(window.context(), request, Rect(current.origin, estimate));
    if (result) log("Position calculated with estimated dimensions: " + describe(result->origin));
    return result;
}

void DockPositionCalculator::calculateSnapPositionAcrossOrientationChange(const DockPositionRequest& request,
                                                                          CustomWindow& window) {
    window.applySnapResult(positionAcrossOrientationChange(request, window));
}

// Starts from the visible frame and cuts off a strip for each fixed full-width dock listed before
// the window on the same screen. A given `among` replaces the delegate's list, and its order then
// decides.
Rect DockFullWidthResolver::availableFrame(
    const CustomWindow* window, const platform::ScreenInfo& screen,
    const std::optional<std::vector<std::shared_ptr<CustomWindow>>>& among) {
    Rect available = screen.visibleFrame;
    if (!window) return available;
    std::vector<std::shared_ptr<CustomWindow>> list;
    if (among)
        list = *among;
    else if (auto* delegate = window->context().delegate)
        list = delegate->docks();
    const auto position =
        std::find_if(list.begin(), list.end(), [&](const auto& other) { return other.get() == window; });
    // A window that is not in the list has no rank among the docks and gets the whole visible
    // frame.
    if (position == list.end()) return available;
    const auto targetId = runtimeID(screen);
    // Only docks ahead of the window count, so two full-width docks never both give way to each
    // other.
    for (auto it = list.begin(); it != position; ++it) {
        const auto& other = **it;
        const auto& state = other.dockState();
        if (!state.fullWidthEnabled() || state.mode() != DockMode::fixed) continue;
        const auto otherScreen = other.screen();
        // A dock without a screen has no id, so it is passed over unless the target has none
        // either.
        if ((otherScreen ? runtimeID(*otherScreen) : std::nullopt) != targetId) continue;
        const Size size = other.frame().size;
        // The orientation decides which dimension is lost, the edge which side. Left and bottom
        // strips also move the origin; right and top ones only shrink the frame. A bottom dock 60
        // high turns 1440 by 900 at y 0 into 1440 by 840 at y 60. Without an edge, a vertical dock
        // counts as left and a horizontal one as top.
        if (state.orientation() == DockOrientation::vertical) {
            if (!state.pinnedEdge() || state.pinnedEdge() == DockEdge::left) available.origin.x += size.width;
            available.size.width -= size.width;
        } else {
            if (state.pinnedEdge() && state.pinnedEdge() != DockEdge::top) available.origin.y += size.height;
            available.size.height -= size.height;
        }
    }
    // Earlier docks can together claim more than the screen has; callers then get a zero length
    // instead of a negative one.
    available.size.width = std::max(available.size.width, 0.0);
    available.size.height = std::max(available.size.height, 0.0);
    return available;
}

}  // namespace wharfside
