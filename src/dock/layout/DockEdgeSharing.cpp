#include "dock/layout/DockEdgeSharing.h"

#include <cmath>
#include <utility>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"

namespace wharfside::DockEdgeSharing {

namespace {

// Frames that meet within half a point do not cover each other: placements are computed in doubles.
constexpr double kTolerance = 0.5;

bool alongX(DockEdge edge) {
    return edge == DockEdge::top || edge == DockEdge::bottom;
}

// A fixed dock of the edge on the screen that these rules place (a notch dock has its own place).
bool sharesEdge(const CustomWindow& window, DockEdge edge, const platform::ScreenInfo& screen) {
    const auto& state = window.dockState();
    if (state.mode() != DockMode::fixed || state.pinnedEdge() != edge ||
        state.layoutMode() == DockLayoutMode::notch)
        return false;
    const auto on = window.screen();
    return on && runtimeID(*on) == runtimeID(screen);
}

}  // namespace

std::optional<Point> clearOf(DockEdge edge, const Rect& aligned, const std::vector<Rect>& taken,
                             const Rect& bounds, const DockEdgePadding& padding) {
    const bool x = alongX(edge);
    const double length = x ? aligned.width() : aligned.height();
    const double start = x ? aligned.minX() : aligned.minY();
    const double lowest = x ? bounds.minX() + padding.left : bounds.minY() + padding.bottom;
    const double highest = (x ? bounds.maxX() - padding.right : bounds.maxY() - padding.top) - length;
    // The stretches along the edge that other docks on it take, with the gap on both sides.
    std::vector<std::pair<double, double>> blocked;
    for (const Rect& other : taken) {
        const bool across = x ? other.minY() < aligned.maxY() && aligned.minY() < other.maxY()
                              : other.minX() < aligned.maxX() && aligned.minX() < other.maxX();
        if (!across) continue;
        blocked.emplace_back((x ? other.minX() : other.minY()) - kGap,
                             (x ? other.maxX() : other.maxY()) + kGap);
    }
    const auto isFree = [&](double at) {
        for (const auto& [from, to] : blocked)
            if (at < to - kTolerance && at + length > from + kTolerance) return false;
        return true;
    };
    const auto originAt = [&](double at) {
        return x ? Point{at, aligned.minY()} : Point{aligned.minX(), at};
    };
    if (isFree(start)) return aligned.origin;
    std::optional<double> best;
    for (const auto& [from, to] : blocked)
        for (const double candidate : {to, from - length}) {
            if (candidate < lowest - kTolerance || candidate > highest + kTolerance || !isFree(candidate))
                continue;
            const double distance = std::abs(candidate - start);
            // Equally near: the place after the others, where a new dock goes.
            if (!best || distance < std::abs(*best - start) - kTolerance ||
                (std::abs(distance - std::abs(*best - start)) <= kTolerance && candidate > *best))
                best = candidate;
        }
    if (!best) return std::nullopt;
    return originAt(*best);
}

std::vector<Rect> takenFrames(const DockContext& context, const Uuid& dock, DockEdge edge,
                              const platform::ScreenInfo& screen, bool allOthers) {
    std::vector<Rect> placed;
    const DockAppDelegate* delegate = context.delegate;
    if (!delegate) return placed;
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        if (window->dockState().id() == dock) {
            if (!allOthers) break;
            continue;
        }
        if (!sharesEdge(*window, edge, screen)) continue;
        const auto request = DockPositionRequest::fixed(window->dockState(), screen);
        const Rect bounds = DockPositionCalculator::positioningBounds(context, request, screen);
        const Size size = window->frame().size;
        const Rect aligned(fixedDockOrigin(edge, request.alignment, size, request.edgePadding, 0, bounds),
                           size);
        const auto beside = clearOf(edge, aligned, placed, bounds, request.edgePadding);
        placed.emplace_back(beside.value_or(aligned.origin), size);
    }
    return placed;
}

std::optional<Point> placeBesideEarlierDocks(const DockContext& context, const Uuid& dock, DockEdge edge,
                                             const platform::ScreenInfo& screen, const Rect& aligned,
                                             const Rect& bounds, const DockEdgePadding& padding) {
    return clearOf(edge, aligned, takenFrames(context, dock, edge, screen, false), bounds, padding);
}

std::optional<DockEdgeAlignment> freeAlignment(const DockContext& context, const CustomWindow& window,
                                               DockEdge edge, const platform::ScreenInfo& screen, Size size,
                                               const std::vector<DockEdgeAlignment>& preferred) {
    const auto& state = window.dockState();
    const auto taken = takenFrames(context, state.id(), edge, screen, true);
    const DockEdgePadding padding = state.resolvedEdgeInsets(edge);
    for (const DockEdgeAlignment alignment : preferred) {
        // A dock across the whole edge has only the middle.
        if (state.fullWidthEnabled() && alignment != DockEdgeAlignment::center) continue;
        const Rect aligned(fixedDockOrigin(edge, alignment, size, padding, 0, screen.visibleFrame), size);
        const auto clear = clearOf(edge, aligned, taken, screen.visibleFrame, padding);
        if (clear && *clear == aligned.origin) return alignment;
    }
    return std::nullopt;
}

std::optional<Point> placeBesideAll(const DockContext& context, const CustomWindow& window, DockEdge edge,
                                    const platform::ScreenInfo& screen, Size size) {
    const auto& state = window.dockState();
    const auto before = takenFrames(context, state.id(), edge, screen, false);
    if (before.size() != takenFrames(context, state.id(), edge, screen, true).size()) return std::nullopt;
    const DockEdgePadding padding = state.resolvedEdgeInsets(edge);
    const DockEdgeAlignment alignment =
        state.fullWidthEnabled() ? DockEdgeAlignment::center : state.edgeAlignment();
    const Rect aligned(fixedDockOrigin(edge, alignment, size, padding, 0, screen.visibleFrame), size);
    return clearOf(edge, aligned, before, screen.visibleFrame, padding);
}

}  // namespace wharfside::DockEdgeSharing
