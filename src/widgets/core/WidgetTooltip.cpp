/*
 * Shows and hides the dock's shared tooltip for widgets. A hover goes through
 * `followWidgetTooltipHover`, which builds the request and hands it to `showWidgetTooltip`, or
 * hides the tooltip on leaving. Both paths reach the tooltip service through the dock window, so
 * without that window nothing happens.
 */
#include "widgets/core/WidgetTooltip.h"

#include "dock/context/DockContext.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"

namespace wharfside {

std::shared_ptr<CustomWindow> customWindowOf(const DockState& state) {
    return std::dynamic_pointer_cast<CustomWindow>(state.window.lock());
}

void showWidgetTooltip(DockState& state, const Rect& frame, TooltipRequest request) {
    if (frame.width() <= 0 || frame.height() <= 0) return;
    if (state.isCollapsed() || state.isAnimatingCollapse()) return;
    const auto window = customWindowOf(state);
    if (!window || window->isOverlapSuppressed()) return;
    TooltipHiding* tooltips = window->context().environment.tooltips;
    if (!tooltips) return;
    // The pending tooltip is cancelled as well as the shown one, so that an earlier request still
    // in its delay cannot appear over this one.
    tooltips->cancelPendingShow();
    tooltips->hideTooltip();
    const Rect windowFrame = window->frame();
    // The frame moves by the window's origin: a frame at (12, 5) in a window at (100, 20) becomes
    // (112, 25), its size unchanged.
    request.iconFrame = Rect(windowFrame.minX() + frame.minX(), windowFrame.minY() + frame.minY(),
                             frame.width(), frame.height());
    request.orientation = state.orientation();
    tooltips->showTooltip(request, *window);
}

void hideWidgetTooltip(const DockState& state) {
    const auto window = customWindowOf(state);
    TooltipHiding* tooltips = window ? window->context().environment.tooltips : nullptr;
    if (!tooltips) return;
    tooltips->cancelPendingShow();
    tooltips->hideTooltip();
}

void followWidgetTooltipHover(DockState& state, const Rect& frame, bool hovered, const std::string& text) {
    if (!hovered) {
        hideWidgetTooltip(state);
        return;
    }
    TooltipRequest request;
    request.text = text;
    request.iconColor = Color::white();
    request.delay = 0.3;
    showWidgetTooltip(state, frame, request);
}

}  // namespace wharfside
