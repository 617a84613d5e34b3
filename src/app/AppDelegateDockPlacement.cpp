// The delegate's docks on their screens: placing them after a change of displays or a drag, and
// revealing them after launch.
#include <fmt/format.h>

#include <algorithm>

#include "app/AppDelegate.h"
#include "displays/IdentityText.h"
#include "displays/ScreenIdentityKeys.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log repositionLog{"REPOSITION"}, startupVisibilityLog{"StartupVisibility"};

std::string decimal(double value) {
    return shortestDoubleText(value);
}

std::string edgeName(DockEdge edge) {
    return std::string(toRaw(edge));
}

}  // namespace

// MARK: placing docks on their screens

void AppDelegate::repositionDock(CustomWindow& window, std::optional<std::string> runtimeID,
                                 std::optional<std::string> stableID, Point savedPosition) {
    auto& state = window.dockState();
    repositionLog.info(
        fmt::format("Runtime ID: {}, Stable ID: {}", runtimeID.value_or("nil"), stableID.value_or("nil")));
    const std::optional<std::string> stable = stableID ? stableID : state.preferredScreenID;
    const std::optional<std::string> runtime = runtimeID ? runtimeID : state.screenId;
    const auto currentOf = [&] {
        auto screen = window.screen();
        return screen ? screen : c_.screens.screenBestMatching(window.frame());
    };
    const auto resolve = [&](const std::optional<platform::ScreenInfo>& current,
                             const std::optional<std::string>& id,
                             const std::optional<std::string>& runtimeHint) -> ScreenResolutionResult {
        if (!state.screenAssignments().empty())
            return state.resolveScreen(current, ScreenResolutionContext::positionValidation);
        LegacyScreenHints hints;
        hints.preferredInstanceKey = state.preferredScreenInstanceKey;
        hints.preferredID = id;
        hints.preferredName = state.preferredScreenName;
        hints.runtimeID = runtimeHint;
        if (current && !current->runtimeId.empty()) hints.currentRuntimeID = current->runtimeId;
        const auto fingerprint = trimmedIdentityText(state.preferredScreenFingerprint).value_or("");
        return c_.screens.resolveScreen(
            fingerprint, c_.screens.makeDisplayIdentitySnapshots(c_.screens.connectedScreens()), hints,
            ScreenResolutionContext::statusQuery);
    };
    const bool fixedOnEdge = state.mode() == DockMode::fixed && state.pinnedEdge().has_value();
    const auto result = resolve(currentOf(), stable, runtime);
    if (const auto* resolved = std::get_if<ScreenResolved>(&result); resolved && resolved->screen) {
        const auto& target = *resolved->screen;
        repositionLog.info(fmt::format("Target screen found: {}", c_.screens.uniqueName(target)));
        Point origin{target.frame.minX() + savedPosition.x, target.frame.minY() + savedPosition.y};
        Point relative = savedPosition;
        if (fixedOnEdge) {
            repositionLog.info(fmt::format("Fixed mode dock - recalculating from pinnedEdge: {}",
                                           edgeName(*state.pinnedEdge())));
            if (const auto position = DockPositionCalculator::calculatePosition(
                    c_.dock, DockPositionRequest::fixed(state, target), window.frame()))
                origin = position->origin;
            relative = {origin.x - target.frame.minX(), origin.y - target.frame.minY()};
            repositionLog.info(fmt::format("Calculated fixed position: {}", describe(relative)));
        } else {
            repositionLog.info(fmt::format("Floating mode - using saved position: {}", describe(origin)));
        }
        if (!target.runtimeId.empty()) state.screenId = target.runtimeId;
        window.applyDockOrigin(origin, target);
        if (!stableID || stableID->empty()) {
            if (state.screenAssignments().empty()) state.recordPreferredScreen(target);
        } else {
            const auto confirmed = resolve(currentOf(), stableID, runtimeID);
            if (const auto* again = std::get_if<ScreenResolved>(&confirmed);
                again && again->shouldCommitMetadata && again->screen &&
                again->screen->runtimeId == target.runtimeId)
                state.recordPreferredScreen(*again->screen);
        }
        state.positionOnScreen = relative;
        return;
    }
    repositionLog.info("No screen found");
    if (!state.screenAssignments().empty() || state._attachedToScreen) {
        repositionLog.info(
            "Dock is attached to screen - NOT moving to main screen, keeping it hidden until preferred "
            "screen reconnects");
        repositionLog.info(fmt::format("Preserving preferredScreenID: {}", stableID.value_or("nil")));
        return;
    }
    repositionLog.info("Dock NOT attached, falling back to main screen");
    const auto main = c_.dock.screens().mainScreen();
    if (!main) return;
    const Rect frame = window.frame();
    Point origin;
    if (fixedOnEdge) {
        repositionLog.info(fmt::format("Fixed mode dock - recalculating from pinnedEdge: {}",
                                       edgeName(*state.pinnedEdge())));
        if (const auto position =
                DockPositionCalculator::calculatePosition(c_.dock, DockPositionRequest::fixed(state, main), frame))
            origin = position->origin;
        repositionLog.info(fmt::format("Calculated fixed position on main: {}", describe(origin)));
    } else if (!state.positionPercentage) {
        const Rect base = state.mode() == DockMode::floating ? main->frame : main->visibleFrame;
        origin = {base.midX() - frame.width() * 0.5, base.midY() - frame.height() * 0.5};
        repositionLog.info("Centering on main screen");
    } else {
        const Point fraction = *state.positionPercentage;
        origin = {main->frame.minX() + fraction.x * main->frame.width(),
                  main->frame.minY() + fraction.y * main->frame.height()};
        repositionLog.info(fmt::format("Using percentage position: {}, {} -> {}", decimal(fraction.x),
                                       decimal(fraction.y), describe(origin)));
    }
    origin.x = std::max(main->frame.minX(), std::min(origin.x, main->frame.maxX() - frame.width()));
    origin.y = std::max(main->frame.minY(), std::min(origin.y, main->frame.maxY() - frame.height()));
    window.applyDockOrigin(origin, *main);
    state.screenId = main->runtimeId.empty() ? std::nullopt : std::optional(main->runtimeId);
    if (!state.preferredScreenID && state.screenAssignments().empty()) state.recordPreferredScreen(*main);
    state.positionOnScreen = Point{origin.x - main->frame.minX(), origin.y - main->frame.minY()};
    state.positionPercentage = Point{(origin.x - main->frame.minX()) / main->frame.width(),
                                     (origin.y - main->frame.minY()) / main->frame.height()};
    repositionLog.info(fmt::format("Moved non-attached dock to main screen at {}", describe(origin)));
}

void AppDelegate::updateScreenAssignmentAfterDrag(CustomWindow& window, bool snap) {
    if (auto* reactions = c_.services.reactions) {
        reactions->updateScreenAssignmentAfterDrag(window, snap);
        return;
    }
    // Until the post-drag placement is there: keep where the dock was dropped, so it is saved.
    auto& state = window.dockState();
    const auto screen = window.screen() ? window.screen() : c_.screens.screenBestMatching(window.frame());
    if (!screen) return;
    if (!screen->runtimeId.empty()) state.screenId = screen->runtimeId;
    state.positionOnScreen =
        Point{window.frame().origin.x - screen->frame.minX(), window.frame().origin.y - screen->frame.minY()};
    state.positionPercentage.reset();
}

// MARK: the start-up reveal

void AppDelegate::revealDocks(const std::string& reason, bool force) {
    reconcileDocksWithScreens(false);
    for (const auto& window : docks_) {
        auto& state = window->dockState();
        const std::string name = state.customName().empty() ? "Unnamed Dock" : state.customName();
        const std::string prefix = "Dock " + state.id().toString() + " '" + name + "' ";
        std::optional<std::string> reason_;
        if (!force)
            reason_ = isDeferringInitialDockVisibility_ ? "startup visibility is deferred"
                                                        : "showing disabled for this reconciliation pass";
        else if (!window->isDockVisible)
            reason_ = "manual visibility is off (isDockVisible=false)";
        else if (state.isAutoHidden())
            reason_ = "autohide is active";
        else if (state.isHiddenForFullscreen())
            reason_ = "fullscreen hiding is active";
        else if (!state.showOnAllScreens() && state.isAssignedScreenMissing())
            reason_ = "no connected assigned screen";
        if (reason_) {
            startupVisibilityLog.info(prefix + "hidden after " + reason + ": " + *reason_);
            continue;
        }
        window->autohideBehaviorController().updateVisibilityForHidingStates();
        if (window->isVisible())
            startupVisibilityLog.info(prefix + "visible after " + reason);
        else
            startupVisibilityLog.info(prefix + "remained hidden after " + reason +
                                      ": window did not become visible after refreshVisibility()");
    }
}

void AppDelegate::performPostDeferredReveal() {
    if (!isDeferringInitialDockVisibility_) return;
    isDeferringInitialDockVisibility_ = false;
    revealDocks("post-deferred reveal", true);
    const auto weak = std::weak_ptr(self_);
    c_.scheduler.after(0.1, [weak] {
        if (auto self = weak.lock())
            if (auto* mirror = (*self)->c_.services.dockManager) mirror->updateDocksList();
    });
    c_.scheduler.after(0.2, [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto* reservation = (*self)->c_.services.spaceReservation;
        if (!reservation) return;
        if (!reservation->isStarted()) reservation->start();
        reservation->refresh(0.05);
    });
}

}  // namespace wharfside
