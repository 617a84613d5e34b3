/*
 * Folds and unfolds a dock by flipping its collapsed state at once and leaving the window resize,
 * the icon recapture and the flag resets to scheduled steps. toggleCollapse picks the direction;
 * collapse and expand set the shared animating flag, hide the tooltip and end in finishToggle,
 * which queues the rest. That flag also serves as a lock: while it is set, both return without
 * doing anything.
 */
#include "dock/motion/CollapseExpandController.h"

#include <algorithm>

#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

namespace {

// The first three delays count from the toggle. The last counts from the recapture request, so
// 0.45 + 0.05 gives the 0.5 s at which the state stops animating.
constexpr double kExpandResizeDelay = 0.05;
constexpr double kAnimatingFlagDelay = 0.4;
constexpr double kRecaptureDelay = 0.45;
constexpr double kRecaptureCompletionDelay = 0.05;

}  // namespace

// Both functions share one flag on the heap, so copies of the binding see each other's writes and
// the flag lives as long as one of them does.
BoolBinding BoolBinding::owned(bool initial) {
    auto value = std::make_shared<bool>(initial);
    return {[value] { return *value; }, [value](bool v) { *value = v; }};
}

CollapseExpandController::CollapseExpandController(DockContext& context, std::weak_ptr<CustomWindow> window,
                                                   std::shared_ptr<DockState> dockState,
                                                   DockItemsModel& itemsModel, BoolBinding isAnimating)
    : context_(context),
      window_(std::move(window)),
      dockState_(std::move(dockState)),
      itemsModel_(&itemsModel),
      isAnimating_(std::move(isAnimating)) {}

void CollapseExpandController::toggleCollapse() {
    const auto state = dockState_.lock();
    if (!state) return;
    if (state->isCollapsed()) {
        expand();
        return;
    }
    // The frame's centre is a first value: collapse replaces it with the button's anchor once its
    // own checks pass. A notch dock leaves the position alone in both places.
    if (state->layoutMode() != DockLayoutMode::notch)
        if (const auto window = window_.lock()) {
            const Rect frame = window->frame();
            state->buttonScreenPosition = Point{frame.midX(), frame.midY()};
        }
    collapse();
}

// The pending tooltip is cancelled as well as the shown one, or it could still appear over a dock
// that is already moving.
void CollapseExpandController::hideTooltip() {
    if (auto* tooltips = context_.environment.tooltips) {
        tooltips->cancelPendingShow();
        tooltips->hideTooltip();
    }
}

void CollapseExpandController::collapse() {
    const auto held = dockState_.lock();
    if (!held) return;
    auto& state = *held;
    const bool notch = state.layoutMode() == DockLayoutMode::notch;
    const bool empty = !itemsModel_ || itemsModel_->elements().empty();
    // An empty dock collapses in notch layout only. A destroyed items model counts as empty,
    // because the QPointer then reads null.
    if ((empty && !notch) || state.collapseMode() == CollapseMode::none || isAnimating_.get()) return;
    isAnimating_.set(true);
    hideTooltip();
    state.setIsAnimatingCollapse(true);
    // Taken before the flip, while the window still has its expanded frame, from which the anchor
    // is worked out.
    if (!notch)
        if (const auto window = window_.lock())
            state.buttonScreenPosition = collapseButtonScreenAnchor(*window);
    state.setIsCollapsed(true);
    finishToggle(DockLifecycleService::collapseAnimationDuration(state));
}

// Unlike collapse, this looks at neither the items nor the collapse mode, so a collapsed dock can
// be opened again after either has changed.
void CollapseExpandController::expand() {
    const auto state = dockState_.lock();
    if (!state || isAnimating_.get()) return;
    isAnimating_.set(true);
    hideTooltip();
    state->setIsAnimatingCollapse(true);
    state->setIsCollapsed(false);
    finishToggle(kExpandResizeDelay);
}

void CollapseExpandController::finishToggle(double resizeAfter) {
    auto& scheduler = context_.scheduler();
    std::weak_ptr<CollapseExpandController> weak = weak_from_this();
    const auto window = window_;
    // Holds neither the controller nor the window, so the resize lapses if one of them is gone by
    // then.
    scheduler.schedule(resizeAfter, [weak, window] {
        const auto controller = weak.lock();
        const auto w = window.lock();
        if (controller && w) controller->context_.lifecycle().resizeCollapsedWindow(*w);
    });
    // The later steps keep the controller alive until they ran.
    auto self = shared_from_this();
    scheduler.schedule(kRecaptureDelay, [self] {
        self->requestIconFrameRecapture([self] {
            if (const auto state = self->dockState_.lock()) state->setIsAnimatingCollapse(false);
        });
    });
    // Posted in the same call as the flip: observers find the new collapsed state while both
    // animating flags are still set.
    platform::NotificationCenter::shared().post(DockNotifications::dockCollapsedStateChanged);
    scheduler.schedule(kAnimatingFlagDelay, [self] { self->isAnimating_.set(false); });
}

void CollapseExpandController::requestIconFrameRecapture(std::function<void()> completion) {
    const auto state = dockState_.lock();
    // Without a state the completion is dropped, not called. The one passed by finishToggle would
    // have nothing left to reset.
    if (!state) return;
    DockNotifications::postForDock(platform::NotificationCenter::shared(),
                                   DockNotifications::forceIconFrameRecapture, nullptr, state->id());
    context_.scheduler().schedule(kRecaptureCompletionDelay, std::move(completion));
}

Point CollapseExpandController::collapseButtonScreenAnchor(const CustomWindow& window) {
    const auto& state = window.dockState();
    const Rect frame = window.frame();
    const Point offset = DockLifecycleService::collapseButtonOffset(state, frame.size);
    Point anchor{frame.minX() + offset.x, frame.minY() + offset.y};
    // With 48-point icons the side is 58, or 60 in mode none, so the centre stays at least 29 or
    // 30 points inside the visible area.
    const double side = state.iconSize() + (state.collapseMode() == CollapseMode::none ? 12 : 10);
    const double half = side / 2;
    auto screen = window.screen();
    if (!screen) screen = window.context().screens().mainScreen();
    // With neither a window screen nor a main screen, the anchor is returned as computed, without
    // limits.
    if (!screen) return anchor;
    const Rect& visible = screen->visibleFrame;
    // The lower bound is applied last, so it wins when the visible area is smaller than the
    // button.
    anchor.x = std::max(visible.minX() + half, std::min(visible.maxX() - half, anchor.x));
    anchor.y = std::max(visible.minY() + half, std::min(visible.maxY() - half, anchor.y));
    return anchor;
}

}  // namespace wharfside
