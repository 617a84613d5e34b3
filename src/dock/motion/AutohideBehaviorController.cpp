/*
 * Decides whether the dock window should be on screen and fades it in or out, with a slide toward
 * its pinned edge where one applies. The wish to show and the dock state's hiding flags combine
 * into one target, which is recorded in a transition gate together with a generation number. Show
 * and hide requests must pass that gate before they touch the window, and a finished hide checks
 * it again before taking the window away. Both directions share one animation slot, so a new fade
 * interrupts the running one and goes on from the window's values at that moment.
 */
#include "dock/motion/AutohideBehaviorController.h"

#include <fmt/format.h>

#include <cmath>

#include "dock/context/DockAppDelegate.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/motion/DockAnimation.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const char* text(bool value) {
    return value ? "true" : "false";
}

const platform::Log behaviorLog{"AutohideBehavior"}, visibilityLog{"Visibility"};

// Mixes position and size alike: 0 gives the first rectangle and 1 the second, so x going from 100
// to 120 is 105 at 0.25.
Rect lerp(const Rect& from, const Rect& to, double t) {
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect(mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y),
                mix(from.size.width, to.size.width), mix(from.size.height, to.size.height));
}

}  // namespace

AutohideBehaviorController::AutohideBehaviorController(std::weak_ptr<CustomWindow> window,
                                                       std::weak_ptr<DockState> dockState,
                                                       DockContext& context)
    : window_(std::move(window)), dockState_(std::move(dockState)), context_(context) {}

AutohideBehaviorController::~AutohideBehaviorController() {
    *alive_ = false;
    // A running animation stops where it is; its completion finds the controller gone.
    if (animation_) animation_->interrupt();
}

// The wish is stored even when the dock state is gone. A show also lifts the two hiding flags
// first, since the update below keeps the dock hidden for as long as the state counts as hidden,
// whatever the wish. The update runs for an unchanged value too.
void AutohideBehaviorController::setIsDockVisible(bool visible) {
    const bool old = std::exchange(isDockVisible_, visible);
    const auto state = dockState_.lock();
    if (!state) return;
    behaviorLog.info(fmt::format("isDockVisible changed: {} -> {}", text(old), text(visible)));
    if (visible) {
        if (state->isHiddenForFullscreen()) {
            behaviorLog.info("Manual show - clearing isHiddenForFullscreen");
            state->setIsHiddenForFullscreen(false);
        }
        if (state->isAutoHidden()) {
            behaviorLog.info("Manual show - clearing isAutoHidden");
            state->setIsAutoHidden(false);
        }
    }
    updateVisibilityForHidingStates();
}

// The move from the shown place to the hidden one, toward the pinned edge; y grows upward here, so
// a top dock leaves with a positive y. It is zero for a dock that is not fixed or has no pinned
// edge, and such a dock only fades.
Point AutohideBehaviorController::slideOffset() const {
    const auto state = dockState_.lock();
    if (!state || state->mode() != DockMode::fixed || !state->pinnedEdge()) return {};
    switch (*state->pinnedEdge()) {
        case DockEdge::left:
            return {-slideDistance, 0};
        case DockEdge::right:
            return {slideDistance, 0};
        case DockEdge::top:
            return {0, slideDistance};
        case DockEdge::bottom:
            return {0, -slideDistance};
    }
    return {};
}

// A window on all workspaces fades in place even when its dock has an edge to slide to.
bool AutohideBehaviorController::slides(const CustomWindow& window) const {
    const Point offset = slideOffset();
    return (offset.x != 0 || offset.y != 0) && !window.isOnAllWorkspaces();
}

void AutohideBehaviorController::updateVisibilityForHidingStates() {
    const auto window = window_.lock();
    const auto state = dockState_.lock();
    if (!window || !state) return;
    const bool hidden = state->isEffectivelyHidden();
    const bool target = isDockVisible_ && !hidden;
    const bool changed = transitionGate.requestedVisibility != target;
    // The generation rises only when the target flips. Repeated updates with the same target keep
    // the number, so the completion of a hide already under way still matches it.
    if (changed) {
        transitionGate.requestedVisibility = target;
        ++transitionGate.generation;
    }
    const std::int64_t generation = transitionGate.generation;
    const std::string dock = state->id().toString();
    if (PerformanceDiagnostics::isEnabled())
        PerformanceDiagnostics::logCount("visibility.update", "Autohide", 10, [&] {
            return "dock=" + dock + " isDockVisible=" + text(isDockVisible_) +
                   " shouldBeHidden=" + text(hidden) + " windowVisible=" + text(window->isVisible()) +
                   " targetVisible=" + text(target) + " targetChanged=" + text(changed);
        });
    visibilityLog.info(
        fmt::format("updateVisibilityForHidingStates: isDockVisible={}, shouldBeHidden={}, isVisible={}, "
                    "shouldBeVisible={}",
                    text(isDockVisible_), text(hidden), text(window->isVisible()), text(target)));
    bool act = false;
    if (!target) {
        // An unchanged target still needs work while the window is on screen or has some opacity
        // left.
        act = changed || window->isVisible() || window->alphaValue() > 0;
    } else {
        auto* delegate = context_.delegate;
        if (delegate && delegate->isDeferringInitialDockVisibility()) {
            visibilityLog.info(fmt::format("Deferring show until the initial reveal: dock {}", dock));
            // The gate already holds the new target when this returns, so a later update finds
            // nothing changed. It still shows the dock then, because a window that is not visible
            // or not fully opaque is reason enough to act.
            return;
        }
        // A fade in under way already shows the dock: started again, it would start from nothing.
        const bool fadingIn = animation_ && animation_->isRunning() && animationAlphaTarget_ >= 1.0;
        act = changed || !window->isVisible() || (window->alphaValue() < 1.0 && !fadingIn);
    }
    if (!act) {
        visibilityLog.info("No action needed - dock is already in correct state");
        return;
    }
    if (target) {
        PerformanceDiagnostics::logAutohideVisibilityRequest("visibility.showRequested", *state, generation);
        visibilityLog.info("Calling showDockWithAnimation()");
        showDockWithAnimation(generation);
    } else {
        PerformanceDiagnostics::logAutohideVisibilityRequest("visibility.hideRequested", *state, generation);
        visibilityLog.info("Calling hideDockWithAnimation()");
        hideDockWithAnimation(generation);
    }
}

// Without a frame target only the opacity changes. If the window is gone, nothing starts and the
// completion is never called.
void AutohideBehaviorController::animate(double seconds, bool easeOut, double alphaTarget,
                                         std::optional<Rect> frameTarget, std::function<void()> completion) {
    const auto window = window_.lock();
    if (!window) return;
    // A new group takes over from a running one, whose completion still runs.
    if (auto running = std::exchange(animation_, nullptr)) running->interrupt();
    // Read after the running animation was interrupted, so the new one starts from where that one
    // left the window and does not jump.
    const double alphaStart = window->alphaValue();
    const Rect frameStart = window->frame();
    // The steps hold the window weakly and do not use the controller, so a running animation
    // neither keeps the window alive nor depends on this object.
    std::weak_ptr<CustomWindow> weak = window;
    animationAlphaTarget_ = alphaTarget;
    animation_ = DockAnimation::start(
        context_.scheduler(), seconds,
        easeOut ? DockAnimation::Timing::easeOut : DockAnimation::Timing::easeIn,
        [weak, alphaStart, alphaTarget, frameStart, frameTarget](double t) {
            const auto w = weak.lock();
            if (!w) return;
            w->setAlphaValue(alphaStart + (alphaTarget - alphaStart) * t);
            if (frameTarget) w->setFrame(lerp(frameStart, *frameTarget, t), true);
        },
        std::move(completion));
}

// Without an expected generation the call claims the gate itself; with one it does nothing once a
// newer request has taken over.
void AutohideBehaviorController::showDockWithAnimation(std::optional<std::int64_t> expectedGeneration) {
    const auto window = window_.lock();
    const auto state = dockState_.lock();
    if (!window || !state) return;
    const auto admitted = admit(true, expectedGeneration);
    if (!admitted) return;
    const std::int64_t generation = *admitted;
    // Gives back the role saved by the hide and empties the slot, so that the next hide saves the
    // role afresh.
    if (state->originalWindowRole) {
        window->setRole(*state->originalWindowRole);
        state->originalWindowRole.reset();
    }
    // Must come before the window is moved below, because the result depends on the window's
    // present frame.
    const Rect target = visibleFrameForShowing();
    const Point offset = slideOffset();
    const bool slide = slides(*window);
    const double started = context_.scheduler().uptime();
    // The start frame and zero opacity are set before the window is shown, so it does not flash at
    // full strength in its final place. The animation then reads both as its starting values.
    if (slide) window->setFrame(offsetRect(target, offset.x, offset.y), true);
    window->setAlphaValue(0);
    window->showRespectingDesktopWidget();
    animate(showDuration, true, 1.0, slide ? std::optional<Rect>(target) : std::nullopt,
            [&scheduler = context_.scheduler(), started, weak = std::weak_ptr(state), generation, offset] {
                if (const auto shown = weak.lock())
                    PerformanceDiagnostics::logAutohideAnimation("show.animation", *shown, generation, offset,
                                                                 scheduler.uptime() - started);
            });
}

void AutohideBehaviorController::hideDockWithAnimation(std::optional<std::int64_t> expectedGeneration) {
    const auto window = window_.lock();
    const auto state = dockState_.lock();
    if (!window || !state) return;
    const auto admitted = admit(false, expectedGeneration);
    if (!admitted) return;
    const std::int64_t generation = *admitted;
    // Saved only when the slot is empty: a second hide before the next show would otherwise store
    // the normal role set below as the original one.
    if (!state->originalWindowRole) state->originalWindowRole = window->role();
    if (state->isHiddenForFullscreen()) window->setRole(platform::DockWindowRole::normal);
    const Rect visible = window->frame();
    // The slide leaves the window at its shifted frame and hiding does not move it back, so the
    // next show needs this record to find its way.
    lastVisibleFrame = visible;
    const Point offset = slideOffset();
    const bool slide = slides(*window);
    const double started = context_.scheduler().uptime();
    std::weak_ptr<bool> alive = alive_;
    animate(
        hideDuration, false, 0.0,
        slide ? std::optional<Rect>(offsetRect(visible, offset.x, offset.y)) : std::nullopt,
        [this, alive, generation, started, offset] {
            context_.scheduler().schedule(0, [this, alive, generation, started, offset] {
                // The step may run after the controller is destroyed, so this test has to come
                // before any member is used.
                if (alive.expired()) return;
                const auto window = window_.lock();
                // An interrupted hide still completes. If it began as generation 5 and a show has
                // since made it 6, the numbers differ and the window stays on screen.
                if (transitionGate.generation != generation || transitionGate.requestedVisibility != false) {
                    PerformanceDiagnostics::logAutohideCompletion("hide.staleCompletionIgnored", generation);
                    return;
                }
                const auto state = dockState_.lock();
                // The wish and the hiding flags are read anew, since they can change without an
                // update having passed through the gate.
                if (!state || (isDockVisible_ && !state->isEffectivelyHidden())) {
                    PerformanceDiagnostics::logAutohideCompletion("hide.completionSkipped", generation);
                    return;
                }
                PerformanceDiagnostics::logAutohideAnimation("hide.animation", *state, generation, offset,
                                                             context_.scheduler().uptime() - started);
                if (window) window->hide();
            });
        });
}

// Returns the generation the caller may act under, or nothing when its request is outdated. A
// direct request raises the number only if it changes the direction: a show at generation 3 after
// a hide becomes 4, and a second show stays at 4.
std::optional<std::int64_t> AutohideBehaviorController::admit(
    bool visible, std::optional<std::int64_t> expectedGeneration) {
    if (!expectedGeneration) {
        // A request of its own claims the gate.
        if (transitionGate.requestedVisibility != visible) {
            transitionGate.requestedVisibility = visible;
            ++transitionGate.generation;
        }
        return transitionGate.generation;
    }
    if (transitionGate.generation != *expectedGeneration || transitionGate.requestedVisibility != visible)
        return std::nullopt;
    return expectedGeneration;
}

Rect AutohideBehaviorController::visibleFrameForShowing() const {
    const auto window = window_.lock();
    if (!window) return lastVisibleFrame.value_or(Rect{});
    const Rect current = window->frame();
    if (!lastVisibleFrame) return current;
    const Point offset = slideOffset();
    // A window still shifted by a slide must count as unmoved, with one unit to spare. For a slide
    // of 20 the limit is 21: a window 20 away returns to the recorded frame, while one 30 away or
    // of another size has been placed anew, and its present frame is used.
    const double tolerance = std::max(std::fabs(offset.x), std::fabs(offset.y)) + 1.0;
    if (std::fabs(current.origin.x - lastVisibleFrame->origin.x) > tolerance ||
        std::fabs(current.origin.y - lastVisibleFrame->origin.y) > tolerance ||
        current.size != lastVisibleFrame->size)
        return current;
    return *lastVisibleFrame;
}

}  // namespace wharfside
