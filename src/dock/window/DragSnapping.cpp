/*
 * Brings a dock window to its resting place after a drag. A floating dock is pulled to nearby
 * screen edges and then clamped to the screen, while a fixed dock is handed to the position
 * calculator with a forced request. `applySnapResult` puts a calculated result on the window in a
 * later scheduler task and ends its state of being moved.
 */
#include "dock/window/DragSnapping.h"

#include <algorithm>

#include "dock/context/DockEnvironment.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log& windowLog() {
    static const platform::Log log("com.wharfSide", "CustomWindow");
    return log;
}

}  // namespace

// The distances are signed, so a frame hanging over an edge snaps back too. With threshold 20 and
// margin 8 on a screen from 0 to 1440, a 400 wide frame at 12 goes to 8 and one at 1030 goes to
// 1032. The far sides are checked second and win when both are in reach.
Point DragSnapping::magneticOrigin(const Rect& frame, const Rect& screen, double threshold, double margin) {
    const Rect& f = frame;
    const Rect& s = screen;
    Point origin = f.origin;
    if (f.minX() - s.minX() < threshold) origin.x = s.minX() + margin;
    if (s.maxX() - f.maxX() < threshold) origin.x = s.maxX() - f.width() - margin;
    if (f.minY() - s.minY() < threshold) origin.y = s.minY() + margin;
    if (s.maxY() - f.maxY() < threshold) origin.y = s.maxY() - f.height() - margin;
    return origin;
}

// The near side wins when the window does not fit: for a width of 1200 in bounds from 0 to 1000
// without inset, the inner minimum gives at most -200 and the outer maximum brings it to 0.
Point DragSnapping::clampedOrigin(Point origin, Size size, const Rect& bounds, double inset) {
    return {std::max(bounds.minX() + inset, std::min(bounds.maxX() - size.width - inset, origin.x)),
            std::max(bounds.minY() + inset, std::min(bounds.maxY() - size.height - inset, origin.y))};
}

void DragSnapping::snapAfterDrag(CustomWindow& window, double threshold) {
    const auto& state = window.dockState();
    if (state.mode() == DockMode::fixed) {
        snapToFixedEdge(window);
        return;
    }
    const Rect f = window.frame();
    // During a drag, a window lying across several screens is left alone; snapping would pull it
    // back onto one of them while it is being carried over.
    if (window.isDragging || state.isDraggingWindow()) {
        const auto screens = window.context().screens().connected();
        const auto spanned = std::count_if(screens.begin(), screens.end(),
                                           [&](const auto& s) { return intersects(s.frame, f); });
        if (spanned > 1) return;
    }
    auto target = window.context().screens().bestMatching(f);
    if (!target) target = window.screen();
    if (!target) target = window.context().screens().mainScreen();
    if (!target) return;
    const Rect s = target->frame;
    const Point origin =
        AppSettings::shared().disableMagneticSnapping()
            ? f.origin
            : magneticOrigin(f, s, threshold, state.spaceFromEdges() ? DockState::kEdgeSpacing : 0);
    // Applies with magnetic snapping turned off as well, so that setting stops the pull to the
    // edges but not the clamping.
    const Point snapped = window.clampedOrigin(origin, s);
    if (snapped.x != f.origin.x || snapped.y != f.origin.y) window.setFrameOrigin(snapped);
}

void DragSnapping::snapToFixedEdge(CustomWindow& window) {
    const auto& state = window.dockState();
    if (!state.pinnedEdge()) {
        windowLog().notice("snapToFixedEdge: No pinned edge set");
        return;
    }
    const Rect f = window.frame();
    windowLog().notice("snapToFixedEdge: edge=" + std::string(toRaw(*state.pinnedEdge())) +
                       ", currentFrame=(" + shortestDoubleText(f.origin.x) + ", " +
                       shortestDoubleText(f.origin.y) + ", " + shortestDoubleText(f.size.width) + ", " +
                       shortestDoubleText(f.size.height) + ")");
    auto target = window.context().lifecycle().resolvedFixedDockScreen(window);
    if (!target) target = window.context().screens().mainScreen();
    auto request = DockPositionRequest::fixed(state, target);
    request.forceRecalculation = true;
    DockPositionCalculator::calculateSnapPositionAcrossOrientationChange(request, window);
}

void DragSnapping::applySnapResult(CustomWindow& window, const std::optional<DockPositionResult>& result) {
    // The task holds the window weakly and has its own copy of the result, so neither has to
    // outlive this call.
    std::weak_ptr<CustomWindow> weak = window.shared_from_this();
    window.context().scheduler().schedule(0, [weak, result] {
        const auto w = weak.lock();
        if (!w) return;
        auto& state = w->dockState();
        if (!result) {
            // Nothing to place the dock on: it stays where it is, and no longer counts as moving.
            state.setIsUpdatingPosition(false);
            return;
        }
        windowLog().notice("snapToFixedEdge: Applying calculated position: (" +
                           shortestDoubleText(result->origin.x) + ", " +
                           shortestDoubleText(result->origin.y) + ")");
        w->setFrame(Rect(result->origin, result->size), true);
        state.setIsUpdatingPosition(false);
        if (const auto screen = w->screen())
            state.positionOnScreen =
                Point{result->origin.x - screen->frame.origin.x, result->origin.y - screen->frame.origin.y};
        // Posted last, so listeners find the frame set, the flag down and, if the window is on a
        // screen, the stored position up to date.
        DockNotifications::postForDock(platform::NotificationCenter::shared(),
                                       DockNotifications::dockConfigurationChanged, w.get(), state.id());
    });
}

}  // namespace wharfside
