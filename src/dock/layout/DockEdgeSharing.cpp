#include "dock/layout/DockEdgeSharing.h"

#include <cmath>
#include <utility>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/screens/DockScreens.h"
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

namespace {

struct Along {
    bool x;
    double start(const Rect& r) const { return x ? r.minX() : r.minY(); }
    double end(const Rect& r) const { return x ? r.maxX() : r.maxY(); }
    double length(const Rect& r) const { return x ? r.width() : r.height(); }
    bool across(const Rect& a, const Rect& b) const {
        return x ? a.minY() < b.maxY() && b.minY() < a.maxY() : a.minX() < b.maxX() && b.minX() < a.maxX();
    }
};

// The place nearest to `near` along the edge (its own first, when free) at which a dock of the size
// of `aligned` covers none of the `taken` frames and stays within the bounds less the padding along
// the edge; `aligned`'s own place when that is free.
std::optional<Point> placeAlong(DockEdge edge, const Rect& aligned, double near,
                                const std::vector<Rect>& taken, const Rect& bounds,
                                const DockEdgePadding& padding) {
    const Along along{alongX(edge)};
    const bool x = along.x;
    const double length = along.length(aligned);
    const double start = along.start(aligned);
    const double lowest = x ? bounds.minX() + padding.left : bounds.minY() + padding.bottom;
    const double highest = (x ? bounds.maxX() - padding.right : bounds.maxY() - padding.top) - length;
    // The stretches along the edge that other docks on it take, with the gap on both sides.
    std::vector<std::pair<double, double>> blocked;
    for (const Rect& other : taken)
        if (along.across(other, aligned))
            blocked.emplace_back(along.start(other) - kGap, along.end(other) + kGap);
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
            const double distance = std::abs(candidate - near);
            // Equally near: the place after the others, where a new dock goes.
            if (!best || distance < std::abs(*best - near) - kTolerance ||
                (std::abs(distance - std::abs(*best - near)) <= kTolerance && candidate > *best))
                best = candidate;
        }
    if (!best) return std::nullopt;
    return originAt(*best);
}

// A fixed dock on the edge as the layout sees it: its frame now and its aligned place for that size.
struct Member {
    const CustomWindow* window;
    Rect frame;
    Rect aligned;
    Rect bounds;
    DockEdgePadding padding;
};

Member memberOf(const DockContext& context, const CustomWindow& window, DockEdge edge,
                const platform::ScreenInfo& screen, std::optional<Size> size = std::nullopt) {
    const auto request = DockPositionRequest::fixed(window.dockState(), screen);
    const Rect bounds = DockPositionCalculator::positioningBounds(context, request, screen);
    const Size placed = size.value_or(window.frame().size);
    return {&window, window.frame(),
            Rect(fixedDockOrigin(edge, request.alignment, placed, request.edgePadding, 0, bounds), placed),
            bounds, request.edgePadding};
}

std::vector<Member> membersOf(const DockContext& context, DockEdge edge, const platform::ScreenInfo& screen) {
    std::vector<Member> members;
    if (const DockAppDelegate* delegate = context.delegate)
        for (const auto& window : delegate->docks())
            if (window && sharesEdge(*window, edge, screen))
                members.push_back(memberOf(context, *window, edge, screen));
    return members;
}

// Where one dock goes, the docks before it placed (`earlier`) and those after it where they are
// now (`later`). A dock resting on its aligned place claims it before the docks after it, which then
// move along; one beside others keeps clear of all of them, so that it stays in the stretch it was
// put in whatever the dock order; where that leaves no room, the earlier docks alone count.
std::optional<Point> placeMember(DockEdge edge, const Member& member, const std::vector<Rect>& earlier,
                                 const std::vector<Rect>& later) {
    const double near = Along{alongX(edge)}.start(member.aligned);
    const DockEdgeAlignment alignment = member.window->dockState().fullWidthEnabled()
                                            ? DockEdgeAlignment::center
                                            : member.window->dockState().edgeAlignment();
    const Point rest = fixedDockOrigin(edge, alignment, member.frame.size, member.padding, 0, member.bounds);
    if (std::abs(rest.x - member.frame.minX()) <= kTolerance &&
        std::abs(rest.y - member.frame.minY()) <= kTolerance) {
        const auto claimed = placeAlong(edge, member.aligned, near, earlier, member.bounds, member.padding);
        if (claimed && *claimed == member.aligned.origin) return claimed;
    }
    std::vector<Rect> all = earlier;
    all.insert(all.end(), later.begin(), later.end());
    if (const auto clear = placeAlong(edge, member.aligned, near, all, member.bounds, member.padding))
        return clear;
    return placeAlong(edge, member.aligned, near, earlier, member.bounds, member.padding);
}

// The places of the members in the dock order, without `skip`; a member that fits nowhere has none.
// `skip` is an obstacle where it is now unless `skipIsAway`.
std::vector<std::optional<Rect>> layOut(DockEdge edge, const std::vector<Member>& members,
                                        const CustomWindow* skip, bool skipIsAway, std::size_t count) {
    std::vector<std::optional<Rect>> placed;
    std::vector<Rect> earlier;
    for (std::size_t i = 0; i < count && i < members.size(); ++i) {
        if (members[i].window == skip) {
            placed.emplace_back();
            continue;
        }
        std::vector<Rect> later;
        for (std::size_t j = i + 1; j < members.size(); ++j)
            if (members[j].window != skip || !skipIsAway) later.push_back(members[j].frame);
        const auto origin = placeMember(edge, members[i], earlier, later);
        if (origin) {
            placed.emplace_back(Rect(*origin, members[i].frame.size));
            earlier.push_back(*placed.back());
        } else {
            placed.emplace_back();
        }
    }
    return placed;
}

}  // namespace

std::optional<Point> clearOf(DockEdge edge, const Rect& aligned, const std::vector<Rect>& taken,
                             const Rect& bounds, const DockEdgePadding& padding) {
    return placeAlong(edge, aligned, alongX(edge) ? aligned.minX() : aligned.minY(), taken, bounds, padding);
}

std::vector<Rect> takenFrames(const DockContext& context, const Uuid& dock, DockEdge edge,
                              const platform::ScreenInfo& screen, bool allOthers) {
    const auto members = membersOf(context, edge, screen);
    const CustomWindow* skip = nullptr;
    std::size_t count = members.size();
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].window->dockState().id() == dock) {
            skip = members[i].window;
            if (!allOthers) count = i;
        }
    std::vector<Rect> taken;
    for (const auto& place : layOut(edge, members, skip, allOthers, count))
        if (place) taken.push_back(*place);
    return taken;
}

std::optional<Point> placeOnEdge(const DockContext& context, const CustomWindow& window, DockEdge edge,
                                 const platform::ScreenInfo& screen, const Rect& aligned, const Rect& bounds,
                                 const DockEdgePadding& padding) {
    const auto members = membersOf(context, edge, screen);
    std::vector<Rect> earlier, later;
    bool reached = false;
    std::size_t index = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].window == &window) {
            reached = true;
            index = i;
        } else if (reached) {
            later.push_back(members[i].frame);
        }
    }
    if (reached)
        for (const auto& place : layOut(edge, members, &window, false, index))
            if (place) earlier.push_back(*place);
    Member self = memberOf(context, window, edge, screen);
    self.aligned = aligned;
    self.bounds = bounds;
    self.padding = padding;
    if (!reached) {
        // Not on the edge yet: clear of every dock there.
        for (const auto& member : members) later.push_back(member.frame);
        return placeAlong(edge, aligned, alongX(edge) ? aligned.minX() : aligned.minY(), later, bounds,
                          padding);
    }
    return placeMember(edge, self, earlier, later);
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

std::optional<Point> placeInFreeStretch(const DockContext& context, const CustomWindow& window, DockEdge edge,
                                        const platform::ScreenInfo& screen, Size size) {
    const auto& state = window.dockState();
    const DockEdgePadding padding = state.resolvedEdgeInsets(edge);
    const DockEdgeAlignment alignment =
        state.fullWidthEnabled() ? DockEdgeAlignment::center : state.edgeAlignment();
    const Rect aligned(fixedDockOrigin(edge, alignment, size, padding, 0, screen.visibleFrame), size);
    return clearOf(edge, aligned, takenFrames(context, state.id(), edge, screen, true), screen.visibleFrame,
                   padding);
}

Point floatingPlace(const DockContext& context, const CustomWindow& window, DockEdge edge,
                    const Rect& aligned) {
    Rect place = aligned;
    const DockAppDelegate* delegate = context.delegate;
    if (!delegate) return place.origin;
    const auto windows = delegate->docks();
    // Off the edge, past every dock in the way: at most once past each.
    for (std::size_t round = 0; round <= windows.size(); ++round) {
        const CustomWindow* inTheWay = nullptr;
        for (const auto& other : windows)
            if (other && other.get() != &window && intersects(other->frame(), place)) {
                inTheWay = other.get();
                break;
            }
        if (!inTheWay) break;
        const Rect other = inTheWay->frame();
        switch (edge) {
            case DockEdge::bottom:
                place.origin.y = other.maxY() + kGap;
                break;
            case DockEdge::top:
                place.origin.y = other.minY() - kGap - place.height();
                break;
            case DockEdge::left:
                place.origin.x = other.maxX() + kGap;
                break;
            case DockEdge::right:
                place.origin.x = other.minX() - kGap - place.width();
                break;
        }
    }
    return place.origin;
}

}  // namespace wharfside::DockEdgeSharing
