// The delegate's docks on their screens: placing them after a change of displays or a drag, and
// revealing them after launch. After a change of displays each dock goes back to the display it
// belongs to, waits on the main screen for a display that went away, or hides until its assigned
// display returns. Models and windows change in memory only; the callers arm the save.
#include <fmt/format.h>

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/AppDelegateLog.h"
#include "displays/IdentityText.h"
#include "displays/ScreenIdentityKeys.h"
#include "dock/layout/DockEdgeSharing.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/NativeDockManager.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log repositionLog{"REPOSITION"}, startupVisibilityLog{"StartupVisibility"};
// The reconciliation's trace lines.
const platform::Log trace{"DEBUG"};

// An id that is present but empty counts as missing, so a dock storing an empty id gets its screen
// recorded just like a dock that has none.
bool isBlank(const std::optional<std::string>& text) {
    return !text || text->empty();
}

// Must hold before placeDockOnEdge or any other use of *pinnedEdge(). A fixed dock that has no
// pinned edge fails it and is placed by its fraction, like a floating one.
bool usesEdgePlacement(const DockState& state) {
    return state.mode() == DockMode::fixed && state.pinnedEdge().has_value();
}

std::string describeFraction(const std::optional<Point>& fraction) {
    return fraction ? describe(*fraction) : "nil";
}

// Null for every outcome other than a resolved one, and also for a resolved one that carries no
// screen. The pointer leads into the result passed in, so that result has to outlive it.
const ScreenResolved* resolvedTo(const ScreenResolutionResult& result) {
    const auto* resolved = std::get_if<ScreenResolved>(&result);
    return resolved && resolved->screen ? resolved : nullptr;
}

std::string decimal(double value) {
    return shortestDoubleText(value);
}

std::string edgeName(DockEdge edge) {
    return std::string(toRaw(edge));
}

using platform::runtimeIdOf;

}  // namespace

// MARK: shared by the reconciliation and the start-up reveal

void AppDelegate::placeDockOnEdge(CustomWindow& window, const platform::ScreenInfo& screen) {
    // The caller has checked usesEdgePlacement, since the pinned edge is dereferenced here without
    // a test.
    auto& state = window.dockState();
    const DockEdge edge = *state.pinnedEdge();
    // A dock of full width is centred whatever alignment is stored for it.
    const DockEdgeAlignment alignment =
        state.fullWidthEnabled() ? DockEdgeAlignment::center : state.edgeAlignment();
    const Rect bounds = notchAdjustedFrame(state, screen);
    const DockEdgePadding padding = state.resolvedEdgeInsets(edge);
    Point origin = fixedDockOrigin(edge, alignment, window.frame().size, padding, 0, bounds);
    // A dock in the notch layout keeps the origin calculated above. The others go through
    // DockEdgeSharing, which takes the docks already on this edge into account and may return
    // another origin.
    if (state.layoutMode() != DockLayoutMode::notch) {
        const Rect aligned(origin, window.frame().size);
        const auto beside =
            DockEdgeSharing::placeOnEdge(c_.dock, window, edge, screen, aligned, bounds, padding);
        // Without a place on the edge the dock is handed over to the lifecycle service to float.
        // The origin calculated here is then dropped, and neither the window nor positionOnScreen
        // is written by this method.
        if (!beside) {
            c_.dock.lifecycle().floatOffEdge(
                window, DockEdgeSharing::floatingPlace(c_.dock, window, edge, aligned), screen);
            return;
        }
        origin = *beside;
    }
    window.applyDockOrigin(origin, screen);
    // Stored relative to the corner of the whole screen, not of the notch-adjusted bounds. On a
    // screen that starts at x 1920, an origin of 2000 is kept as 80.
    state.positionOnScreen = Point{origin.x - screen.frame.minX(), origin.y - screen.frame.minY()};
}

Point AppDelegate::placeDockByFraction(CustomWindow& window, const platform::ScreenInfo& screen,
                                       const Rect& base) {
    auto& state = window.dockState();
    const Point fraction = state.positionPercentage.value_or(Point{0.5, 0.5});
    const Point offset{fraction.x * screen.frame.width(), fraction.y * screen.frame.height()};
    window.applyDockOrigin(Point{base.minX() + offset.x, base.minY() + offset.y}, screen);
    state.positionOnScreen = offset;
    return offset;
}

// MARK: the reconciliation

std::optional<platform::ScreenInfo> AppDelegate::resolvedPreferredScreen(CustomWindow& window) {
    auto& state = window.dockState();
    // The outcome is committed to the state whatever it is, but only a resolved one can yield a
    // screen. Ambiguous and unsettled outcomes come back empty, which makes the returning pass
    // leave the dock where it is.
    const auto result = state.resolveScreen(DockScreens::forResolvingHome(state, screens().current(window)),
                                            ScreenResolutionContext::displayReconfiguration);
    state.commitResolvedScreen(result);
    if (const auto* resolved = std::get_if<ScreenResolved>(&result)) return resolved->screen;
    return std::nullopt;
}

// Works in two passes. The first moves docks home, the second looks at each dock again in its new
// place and decides whether it shows, hides or waits on the main screen. Floated docks and the
// replicas follow once the docks have their places. While the first showing is still deferred,
// showing stays off even if the caller asks for it.
void AppDelegate::reconcileDocksWithScreens(bool showing) {
    const bool showingAllowed = showing && !isDeferringInitialDockVisibility_;
    // A copy: showing a dock may run code that changes the list.
    const auto windows = docks_;
    returnDocksToPreferredScreens(showingAllowed);
    for (const auto& window : windows) reconcileDockWithScreen(*window, showingAllowed);
    c_.dock.lifecycle().returnFloatedDocks();
    reconcileAllScreenReplicas(std::nullopt);
}

// Only moves docks whose home display resolves and differs from the one they are on. Docks whose
// display is gone are left to reconcileDockWithScreen.
void AppDelegate::returnDocksToPreferredScreens(bool showingAllowed) {
    const auto windows = docks_;
    for (const auto& w : windows) {
        auto& window = *w;
        auto& state = window.dockState();
        if (state.showOnAllScreens()) continue;
        const auto current = screens().current(window);
        const bool assigned = !state.screenAssignments().empty();
        // A dock with neither a home nor assignments adopts the screen it is on. If it is on no
        // screen either, there is nothing to return to and the next line skips it.
        if (isBlank(state.preferredScreenID) && !assigned && current) state.recordPreferredScreen(*current);
        if (isBlank(state.preferredScreenID) && !assigned) continue;
        const auto target = resolvedPreferredScreen(window);
        // A dock already on its target is not placed again, so its position stays exactly as it
        // is.
        if (!target || (current && screens().isSameScreen(*current, *target))) continue;
        const std::string id = state.id().toString();
        trace.info(fmt::format("Dock {} returning to preferred screen {}", id,
                               c_.screens.enhancedStableID(*target)));
        // The fraction has to be measured on the old screen before the move, or
        // placeDockByFraction would put the dock in the middle. It carries the place over between
        // sizes: 0.25 is 480 on a screen 1920 wide and 640 on one 2560 wide.
        if (current && !state.positionPercentage) {
            state.positionPercentage = state.positionFraction(*current);
            trace.info("Calculated percentage before auto-return: " +
                       describeFraction(state.positionPercentage));
        }
        if (usesEdgePlacement(state)) {
            placeDockOnEdge(window, *target);
        } else {
            const Point offset = placeDockByFraction(window, *target, target->frame);
            trace.info(
                fmt::format("Restored floating dock {} at percentage position {}", id, describe(offset)));
        }
        state.screenId = runtimeIdOf(*target);
        // A dock without assignments takes the target as its home. With assignments, they decide:
        // the state resolves once more with the target as current screen and commits that outcome.
        if (!assigned)
            state.recordPreferredScreen(*target);
        else
            state.commitResolvedScreen(
                state.resolveScreen(*target, ScreenResolutionContext::displayReconfiguration));
        if (showingAllowed && window.isDockVisible && !state.isEffectivelyHidden())
            window.autohideBehaviorController().updateVisibilityForHidingStates();
    }
}

// Settles one dock by the outcome of resolving its home. Ambiguous and unsettled leave it alone, a
// found screen places it and may show it, and no screen hides an attached dock or sends a free one
// to the main screen.
void AppDelegate::reconcileDockWithScreen(CustomWindow& window, bool showingAllowed) {
    auto& state = window.dockState();
    if (state.showOnAllScreens()) return;
    const std::string id = state.id().toString();
    const auto current = screens().current(window);
    const bool assigned = !state.screenAssignments().empty();
    if (isBlank(state.preferredScreenID) && !assigned && current) state.recordPreferredScreen(*current);
    // Copied before the outcome is committed, so the trace lines below keep naming the id the dock
    // came in with.
    const std::optional<std::string> preferred = state.preferredScreenID;
    const std::string preferredText = preferred.value_or("nil");
    // An assignment makes a dock attached even when its own flag is off.
    const bool attached = assigned || state._attachedToScreen;
    trace.info("=== Dock " + id + " ===");
    trace.info("  preferredScreenID: " + preferredText);
    trace.info("  currentScreenId: " + state.screenId.value_or("nil"));
    trace.info("  positionPercentage: " + describeFraction(state.positionPercentage));
    trace.info(std::string("  attachedToScreen: ") + (attached ? "true" : "false"));
    trace.info("  mode: " + std::string(toRaw(state.mode())));
    if (isBlank(preferred) && !assigned) return;

    const auto result = state.resolveScreen(DockScreens::forResolvingHome(state, current),
                                            ScreenResolutionContext::displayReconfiguration);
    state.commitResolvedScreen(result);
    const auto hiddenStates = [&] {
        return fmt::format("autohide={}, fullscreen={}", state.isAutoHidden() ? "true" : "false",
                           state.isHiddenForFullscreen() ? "true" : "false");
    };
    // Evaluated at each call and not once here, so it sees the hidden states as they are after the
    // dock has been moved.
    const auto mayShow = [&] {
        return showingAllowed && window.isDockVisible && !state.isEffectivelyHidden();
    };

    // The display may well be there, it just cannot be told which one it is. Without this return,
    // and the one for unsettled below, the dock would fall through to the end of the method and be
    // hidden or moved to the main screen on a mere doubt.
    if (const auto* ambiguous = std::get_if<ScreenAmbiguous>(&result)) {
        trace.info(
            fmt::format("Dock {} screen assignment ambiguous ({}, candidates={}); preserving current "
                        "visibility and metadata",
                        id, toRaw(ambiguous->reason), ambiguous->candidates.size()));
        return;
    }
    if (const auto* unsettled = std::get_if<ScreenUnsettled>(&result)) {
        trace.info(fmt::format(
            "Dock {} screen assignment unsettled ({}); preserving current visibility and metadata", id,
            toRaw(unsettled->reason)));
        return;
    }

    if (const auto* resolved = resolvedTo(result)) {
        const platform::ScreenInfo target = *resolved->screen;
        const std::string targetID = c_.screens.enhancedStableID(target);
        if ((!state.preferredScreenID || *state.preferredScreenID != targetID) &&
            state.preferredScreenFingerprint && state.preferredScreenFingerprint->starts_with("edid-v1:"))
            appDelegateLog().notice(
                "[wharfSide] EDID fingerprint resolved to different screen than legacy ID for dock " + id +
                ". Syncing legacy ID.");
        // Also false when the dock is on no screen at all, so such a dock is placed anew.
        const bool onTarget = current && screens().isSameScreen(*current, target);
        if (!attached) {
            trace.info("Dock " + id + " not attached, showing on current screen");
            if (!onTarget) {
                state.screenId = runtimeIdOf(target);
                if (usesEdgePlacement(state)) {
                    placeDockOnEdge(window, target);
                } else {
                    if (!state.positionPercentage) {
                        std::optional<platform::ScreenInfo> recorded;
                        for (const auto& screen : c_.screens.connectedScreens())
                            if (state.screenId && screen.runtimeId == *state.screenId) recorded = screen;
                        if (recorded) {
                            state.positionPercentage = state.positionFraction(*recorded);
                            trace.info(fmt::format("Calculated position percentage for dock {}: {}", id,
                                                   describeFraction(state.positionPercentage)));
                        }
                    }
                    const Point offset = placeDockByFraction(window, target, target.frame);
                    trace.info(fmt::format("Restored floating dock {} at percentage position {}", id,
                                           describe(offset)));
                }
            }
            // A window that is already visible is left alone here. Showing goes through the
            // autohide controller, as everywhere in these methods, and not through a direct call
            // on the window.
            if (showingAllowed && window.isDockVisible && !window.isVisible() &&
                !state.isEffectivelyHidden()) {
                trace.info("Showing dock " + id + " on reconnected screen");
                window.autohideBehaviorController().updateVisibilityForHidingStates();
            } else if (state.isEffectivelyHidden()) {
                trace.info("Dock " + id + " should be hidden (" + hiddenStates() +
                           "), not showing on screen change");
            }
            return;
        }
        // This is also where a dock arrives that the returning pass has just moved home. Its place
        // is right by now, so all that remains is to show it if it was hidden while its display
        // was away.
        if (onTarget) {
            trace.info("Dock " + id + " attached and on preferred screen " + preferredText + ", showing");
            if (showingAllowed && window.isDockVisible && !window.isVisible() && !state.isEffectivelyHidden())
                window.autohideBehaviorController().updateVisibilityForHidingStates();
            return;
        }
        trace.info("Dock " + id + " attached but on wrong screen, moving to preferred screen " +
                   preferredText);
        // Hidden first, so that it is not seen jumping between screens. After the placement
        // mayShow() decides whether it comes back; in a pass that does not allow showing it stays
        // hidden until a later call shows it.
        if (window.isVisible()) window.hide();
        state.screenId = runtimeIdOf(target);
        if (usesEdgePlacement(state)) {
            placeDockOnEdge(window, target);
        } else {
            if (current && !state.positionPercentage)
                state.positionPercentage = state.positionFraction(*current);
            placeDockByFraction(window, target, target.frame);
        }
        if (mayShow()) {
            window.autohideBehaviorController().updateVisibilityForHidingStates();
            trace.info("Moved dock to preferred screen and showed it");
        }
        return;
    }

    // Reached only when the outcome names no usable screen. An attached dock is hidden but keeps
    // its screen, place and home, which is what a later pass needs to bring it back.
    if (attached) {
        trace.info("Dock " + id + " attached to screen " + preferredText + ", hiding until reconnection");
        if (window.isVisible()) window.hide();
        return;
    }
    // A dock that is not attached waits on the main screen instead. This branch does not write its
    // home, so returnDocksToPreferredScreens can take it back when the display resolves again.
    trace.info("Preferred screen " + preferredText + " not found for dock " + id + ", moving to main screen");
    const auto main = c_.dock.screens().mainScreen();
    if (!main) return;
    if (usesEdgePlacement(state)) {
        placeDockOnEdge(window, *main);
        state.screenId = runtimeIdOf(*main);
        trace.info("Moved fixed dock " + id + " to main screen edge " + edgeName(*state.pinnedEdge()));
    } else {
        // Measured on the screen being left, while it is still known. The same fraction serves for
        // the place on the main screen and later for the place on the returned display.
        if (current && !state.positionPercentage) {
            state.positionPercentage = state.positionFraction(*current);
            trace.info("Calculated percentage before move: " + describeFraction(state.positionPercentage));
        }
        state.screenId = runtimeIdOf(*main);
        // A floating dock counts from the corner of the whole screen, the other modes from the
        // corner of its visible part.
        const Rect base = state.mode() == DockMode::floating ? main->frame : main->visibleFrame;
        const Point offset = placeDockByFraction(window, *main, base);
        trace.info(
            fmt::format("Moved dock {} to main screen at percentage position {}", id, describe(offset)));
        trace.info("Preserved preferredScreenID: " + preferredText + " for auto-return");
    }
    if (mayShow())
        window.autohideBehaviorController().updateVisibilityForHidingStates();
    else if (window.isDockVisible && state.isEffectivelyHidden())
        trace.info("Dock " + id + " should be hidden (" + hiddenStates() + "), not showing on screen move");
}

// MARK: placing docks on their screens

void AppDelegate::repositionDock(CustomWindow& window, std::optional<std::string> runtimeID,
                                 std::optional<std::string> stableID, Point savedPosition) {
    // Places a dock at savedPosition, which is relative to the corner of the screen that gets
    // found. If none is found, an attached dock is left as it is and a free one goes to the main
    // screen.
    auto& state = window.dockState();
    repositionLog.info(
        fmt::format("Runtime ID: {}, Stable ID: {}", runtimeID.value_or("nil"), stableID.value_or("nil")));
    // Ids passed in win over the ones kept in the state, which only fill in for a missing
    // argument.
    const std::optional<std::string> stable = stableID ? stableID : state.preferredScreenID;
    const std::optional<std::string> runtime = runtimeID ? runtimeID : state.screenId;
    // Asked anew at each use, because the second resolution below runs after the window has moved.
    // A window that reports no screen is matched by its frame.
    const auto currentOf = [&] {
        auto screen = window.screen();
        return screen ? screen : c_.screens.screenBestMatching(window.frame());
    };
    const auto resolve = [&](const std::optional<platform::ScreenInfo>& current,
                             const std::optional<std::string>& id,
                             const std::optional<std::string>& runtimeHint) -> ScreenResolutionResult {
        // With assignments the state resolves by itself, and the id and the runtime hint are not
        // used. Without them the hints are put together from the stored home, with the id and
        // runtime hint taken from the arguments.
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
    const bool fixedOnEdge = usesEdgePlacement(state);
    const auto result = resolve(currentOf(), stable, runtime);
    if (const auto* resolved = std::get_if<ScreenResolved>(&result); resolved && resolved->screen) {
        const auto& target = *resolved->screen;
        repositionLog.info(fmt::format("Target screen found: {}", c_.screens.uniqueName(target)));
        // A saved (100, 50) on a screen whose corner is at (1920, 0) becomes (2020, 50).
        Point origin{target.frame.minX() + savedPosition.x, target.frame.minY() + savedPosition.y};
        Point relative = savedPosition;
        // The edge decides for a fixed dock, so its saved position counts only if the calculator
        // returns nothing. The relative position is then derived again from the origin, to keep
        // what is stored in step with where the window goes.
        if (fixedOnEdge) {
            repositionLog.info(fmt::format("Fixed mode dock - recalculating from pinnedEdge: {}",
                                           edgeName(*state.pinnedEdge())));
            if (const auto position = DockPositionCalculator::calculatePosition(
                    c_.dock, DockPositionRequest::fixed(state, target), window.frame())) {
                origin = position->origin;
                if (position->noRoomOnEdge) c_.dock.lifecycle().floatOffEdge(window, origin, target);
            }
            relative = {origin.x - target.frame.minX(), origin.y - target.frame.minY()};
            repositionLog.info(fmt::format("Calculated fixed position: {}", describe(relative)));
        } else {
            repositionLog.info(fmt::format("Floating mode - using saved position: {}", describe(origin)));
        }
        // A screen without a runtime id leaves the stored one in place.
        if (!target.runtimeId.empty()) state.screenId = target.runtimeId;
        window.applyDockOrigin(origin, target);
        // With no stable id given, the screen just used becomes the home, unless assignments rule.
        // With one given, the ids passed in are resolved again after the move, and the home is
        // written only if that outcome may be committed and names the same screen. A looser match
        // can thus place the dock without replacing its home.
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
        // A dock stored by its coordinates alone takes its fraction from the screen it shows on now:
        // taken later, after its screen went, the fraction would be of the screen it waits on.
        if (!state.positionPercentage) {
            state.positionPercentage = state.positionFraction(target);
            if (state.positionPercentage)
                repositionLog.info("Calculated position percentage: " + describe(*state.positionPercentage));
        }
        return;
    }
    repositionLog.info("No screen found");
    // Returns before anything is written, so the stored ids and position are still there for the
    // next attempt.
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
        if (const auto position = DockPositionCalculator::calculatePosition(
                c_.dock, DockPositionRequest::fixed(state, main), frame)) {
            origin = position->origin;
            if (position->noRoomOnEdge) c_.dock.lifecycle().floatOffEdge(window, origin, *main);
        }
        repositionLog.info(fmt::format("Calculated fixed position on main: {}", describe(origin)));
    } else if (!state.positionPercentage) {
        // Centres the dock itself: on a base 1920 wide that starts at 0, a dock 400 wide gets x
        // 960 - 200 = 760.
        const Rect base = state.mode() == DockMode::floating ? main->frame : main->visibleFrame;
        origin = {base.midX() - frame.width() * 0.5, base.midY() - frame.height() * 0.5};
        repositionLog.info("Centering on main screen");
    } else {
        // Here the fraction gives the corner of the dock and not its middle: 0.5 on a screen 1920
        // wide puts its left side at 960.
        const Point fraction = *state.positionPercentage;
        origin = {main->frame.minX() + fraction.x * main->frame.width(),
                  main->frame.minY() + fraction.y * main->frame.height()};
        repositionLog.info(fmt::format("Using percentage position: {}, {} -> {}", decimal(fraction.x),
                                       decimal(fraction.y), describe(origin)));
    }
    // Keeps the whole dock on the screen. With a screen from 0 to 1920 and a dock 400 wide, an x
    // of 1700 becomes 1520. For a dock larger than the screen the outer max wins, so it starts at
    // the screen's minimum edge and runs over the other one.
    origin.x = std::max(main->frame.minX(), std::min(origin.x, main->frame.maxX() - frame.width()));
    origin.y = std::max(main->frame.minY(), std::min(origin.y, main->frame.maxY() - frame.height()));
    window.applyDockOrigin(origin, *main);
    state.screenId = runtimeIdOf(*main);
    // The main screen becomes the home only of a dock that has none. One that is merely waiting
    // here keeps its id.
    if (!state.preferredScreenID && state.screenAssignments().empty()) state.recordPreferredScreen(*main);
    state.positionOnScreen = Point{origin.x - main->frame.minX(), origin.y - main->frame.minY()};
    // Taken from the origin after clamping, so it describes where the dock really is: 1520 of 1920
    // is stored as about 0.79.
    state.positionPercentage = Point{(origin.x - main->frame.minX()) / main->frame.width(),
                                     (origin.y - main->frame.minY()) / main->frame.height()};
    repositionLog.info(fmt::format("Moved non-attached dock to main screen at {}", describe(origin)));
}

// MARK: the start-up reveal

void AppDelegate::revealDocks(const std::string& reason, bool force) {
    // Only moves docks back to their screens; this pass decides what is shown.
    reconcileDocksWithScreens(false);
    // By now the docks are on their screens and still unshown by this call, so each can be judged
    // by its final screen.
    const auto windows = docks_;
    for (const auto& window : windows) applyStartupVisibility(*window, reason, force);
}

void AppDelegate::applyStartupVisibility(CustomWindow& window, const std::string& reason, bool force) {
    auto& state = window.dockState();
    const std::string name = state.customName().empty() ? "Unnamed Dock" : state.customName();
    const std::string prefix = "Dock " + state.id().toString() + " '" + name + "' ";
    // Positioning comes before the verdict, for two reasons: it may record a home that the verdict
    // then reads, and a dock that stays hidden is already in its place when something shows it
    // later.
    if (const auto target = startupVisibilityTargetScreen(window))
        positionForStartupVisibility(window, *target, reason);
    if (const auto hidden = startupVisibilityState(window, force).hiddenReason()) {
        startupVisibilityLog.info(prefix + "hidden after " + reason + ": " + *hidden);
        return;
    }
    window.autohideBehaviorController().updateVisibilityForHidingStates();
    // The result is read back from the window, because asking the controller does not guarantee
    // that the dock appears.
    if (window.isVisible())
        startupVisibilityLog.info(prefix + "visible after " + reason);
    else
        startupVisibilityLog.info(prefix + "remained hidden after " + reason +
                                  ": window did not become visible after refreshVisibility()");
}

StartupDockVisibilityState AppDelegate::startupVisibilityState(CustomWindow& window, bool force) {
    const auto& state = window.dockState();
    StartupDockVisibilityState s;
    // force goes in as a permission of its own. The deferring flag is passed on as it stands and
    // is not overruled here.
    s.allowShowing = force;
    s.isDeferringInitialDockVisibility = isDeferringInitialDockVisibility_;
    s.isDockVisible = window.isDockVisible;
    s.isAutoHidden = state.isAutoHidden();
    s.isHiddenForFullscreen = state.isHiddenForFullscreen();
    s.screenAssignments = state.screenAssignments();
    s.showOnAllScreens = state.showOnAllScreens();
    s.hasAnyConnectedAssignedScreen = !state.assignedConnectedScreens().empty();
    // Same rule as in reconcileDockWithScreen: any assignment counts as being attached.
    s.attachedToScreen = !s.screenAssignments.empty() || state._attachedToScreen;
    s.hasStartupVisibilityTargetScreen = startupVisibilityTargetScreen(window).has_value();
    s.preferredScreenID = state.preferredScreenID;
    s.preferredScreenName = state.preferredScreenName;
    s.screenID = state.screenId;
    return s;
}

std::optional<platform::ScreenInfo> AppDelegate::startupVisibilityTargetScreen(CustomWindow& window) {
    // Does not commit the outcome, unlike resolvedPreferredScreen. One reveal asks it twice for a
    // dock, once to position it and once through startupVisibilityState.
    const auto result =
        window.dockState().resolveScreen(screens().current(window), ScreenResolutionContext::startup);
    if (const auto* resolved = std::get_if<ScreenResolved>(&result)) return resolved->screen;
    return std::nullopt;
}

void AppDelegate::positionForStartupVisibility(CustomWindow& window, const platform::ScreenInfo& target,
                                               const std::string& reason) {
    auto& state = window.dockState();
    // The stable id stands in only for a screen that has no runtime id.
    const auto identifier = [this](const platform::ScreenInfo& screen) {
        return screen.runtimeId.empty() ? c_.screens.enhancedStableID(screen) : screen.runtimeId;
    };
    const auto current = screens().current(window);
    // A dock already on its target is not moved; only its home is brought up to date. With
    // assignments that happens only when a second resolution, starting from the target, says that
    // its outcome may be committed.
    if (current && identifier(*current) == identifier(target)) {
        if (state.screenAssignments().empty()) {
            state.recordPreferredScreen(target);
            return;
        }
        const auto again = state.resolveScreen(target, ScreenResolutionContext::startup);
        if (const auto* resolved = std::get_if<ScreenResolved>(&again);
            resolved && resolved->shouldCommitMetadata && resolved->screen)
            state.recordPreferredScreen(*resolved->screen);
        return;
    }
    const Size size = target.frame.size;
    // The first case that applies wins, and the middle of the screen is left for a dock with
    // nothing stored. A fraction goes before coordinates because it fits any size: (0.5, 0.1) on
    // 1600 by 1000 gives (800, 100). For a fixed dock the value is only a fallback, since
    // repositionDock works its place out from the edge.
    Point position{size.width * 0.5, size.height * 0.5};
    if (state.mode() == DockMode::fixed && state.pinnedEdge())
        position = state.positionOnScreen.value_or(Point{0, 0});
    else if (state.positionPercentage)
        position = {state.positionPercentage->x * size.width, state.positionPercentage->y * size.height};
    else if (state.positionOnScreen)
        position = *state.positionOnScreen;
    // The dock's own home id goes along if it has one, so that repositionDock checks the target
    // against it before recording a new home.
    const auto stable =
        state.preferredScreenID ? state.preferredScreenID : c_.screens.enhancedStableID(target);
    repositionDock(window, runtimeIdOf(target), stable, position);
    startupVisibilityLog.info("Positioned dock " + state.id().toString() + " on " +
                              c_.screens.uniqueName(target) + " before " + reason);
}

// The flag lets the reveal through once; further calls return at once while it is off. It has to
// be cleared before revealDocks, which copies it into the state that each dock is judged by.
void AppDelegate::performPostDeferredReveal() {
    if (!isDeferringInitialDockVisibility_) return;
    isDeferringInitialDockVisibility_ = false;
    revealDocks("post-deferred reveal", true);
    // Both delayed tasks hold the delegate weakly and do nothing once it is gone.
    const auto weak = std::weak_ptr(self_);
    c_.scheduler.after(0.1, [weak] {
        if (auto self = weak.lock())
            if (auto* mirror = (*self)->c_.services.dockManager) mirror->updateDocksList();
    });
    // The longer delay puts this after the update of the docks list. The reservation is started
    // only if it is not running yet, and refreshed either way.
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
