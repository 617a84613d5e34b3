/*
 * Decides what a resting pointer brings up for a dock item: window previews at once, or a tooltip
 * after a wait. Starting a hover first clears the tooltip left from the previous item, then either
 * calls the previews or schedules a task that the tooltips keep as their pending show. Ending a
 * hover undoes both kinds without asking which was started.
 */
#include "dock/views/ItemHover.h"

#include "dock/window/CustomWindow.h"
#include "platform/VisibleName.h"

namespace wharfside {

void beginItemHover(const ItemHoverRequest& request, const DockEnvironment& environment,
                    platform::Scheduler& scheduler) {
    TooltipHiding* tooltips = environment.tooltips;
    HoverPreviewPresenting* previews = environment.hoverPreviews;
    const bool isApplication = request.item.type == DockItemType::application;
    // The previews are warmed whatever follows.
    if (isApplication && request.runningPid && previews) previews->warmUpOnDemand(*request.runningPid);
    const bool hasFrame = request.frame.width() > 0 && request.frame.height() > 0;
    if (request.isAnimatingCollapse || !hasFrame) return;

    // Each path in this branch returns, so a running application with previews on gets no tooltip
    // in their place, even when the dock is collapsed or there is no window or presenter.
    if (isApplication && request.previewsEnabled && request.runningPid) {
        if (tooltips) {
            tooltips->cancelPendingShow();
            tooltips->hideTooltip();
        }
        if (request.isCollapsed || !request.window || !previews) return;
        previews->beginHover(
            {request.item.id, *request.runningPid, request.window, request.frame, request.orientation});
        return;
    }

    if (request.window && request.window->isOverlapSuppressed()) return;
    if (request.isCollapsed || !tooltips) return;
    tooltips->cancelPendingShow();
    tooltips->hideTooltip();
    // The dock may be gone when the delay ends, so the task holds it weakly and shows nothing if
    // the lock fails. Without a window the pointer stays empty, with the same result.
    std::weak_ptr<CustomWindow> window;
    if (request.window) window = request.window->weak_from_this();
    // The task runs after this call has returned, so it copies what it needs and keeps no
    // reference to `request`.
    auto show = scheduler.schedule(
        kItemTooltipDelay,
        [tooltips, window, text = visibleName(request.item.displayLabel()), frame = request.frame,
         drawnFrame = request.drawnFrame, orientation = request.orientation] {
            // The pointer has rested for the delay already: the tooltip shows now.
            TooltipRequest tooltip;
            tooltip.text = text;
            tooltip.iconFrame = frame;
            tooltip.drawnFrame = drawnFrame;
            tooltip.orientation = orientation;
            tooltip.delay = 0;
            if (const auto dock = window.lock()) tooltips->showTooltip(tooltip, *dock);
        });
    tooltips->setPendingShow(request.window, std::move(show));
}

void endItemHover(const Uuid& itemID, const DockEnvironment& environment) {
    if (auto* tooltips = environment.tooltips) {
        tooltips->cancelPendingShow();
        tooltips->hideTooltip();
    }
    if (auto* previews = environment.hoverPreviews) previews->hoverEnded(itemID);
}

}  // namespace wharfside
