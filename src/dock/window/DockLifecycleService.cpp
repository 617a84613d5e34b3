/*
 * Sizes a dock window from its state and elements, finds an origin for that size and sets the two
 * as one frame. `applyLayout` is the main path: a collapsed dock is passed to
 * `resizeCollapsedWindow`, a fixed one goes through the position calculator, and `settleEdge` then
 * moves the docks after it. A dock without room leaves through `floatOffEdge` and carries
 * `edgeWithoutRoom`, the mark `returnToEdge` looks for. `applyLayout`, `settleEdge` and
 * `returnToEdge` raise `isUpdatingPosition` around their frame changes, and a settling pass skips
 * docks that have it.
 */
#include "dock/window/DockLifecycleService.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "displays/IdentityText.h"
#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/screens/DockScreens.h"
#include "dock/views/DockAlerts.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "platform/NotificationCenter.h"
#include "platform/VisibleName.h"

namespace wharfside {

DockLifecycleService::DockLifecycleService(DockContext& context)
    : context_(context), logger_("com.wharfSide", "DockLifecycle") {}

std::optional<platform::ScreenInfo> DockLifecycleService::resolvedScreen(const CustomWindow& window) const {
    if (window.dockState().mode() == DockMode::floating) return window.screen();
    return resolvedFixedDockScreen(window);
}

std::optional<platform::ScreenInfo> DockLifecycleService::resolvedFixedDockScreen(
    const CustomWindow& window) const {
    const auto& state = window.dockState();
    const auto* screens = context_.environment.screens;
    const auto current = window.screen();
    if (!screens) return current;
    LegacyScreenHints hints;
    hints.preferredInstanceKey = state.preferredScreenInstanceKey;
    hints.preferredID = state.preferredScreenID;
    hints.preferredName = state.preferredScreenName;
    hints.runtimeID = state.screenId;
    // A window that is on no screen still gives the resolver a hint, the screen that best matches
    // its frame. The fallback at the end stays `current`, which may be empty.
    const auto reference = current ? current : context_.screens().bestMatching(window.frame());
    if (reference) hints.currentRuntimeID = runtimeID(*reference);
    const std::string fingerprint = trimmedIdentityText(state.preferredScreenFingerprint).value_or("");
    const auto result = screens->resolveScreen(
        fingerprint, screens->makeDisplayIdentitySnapshots(screens->connectedScreens()), hints,
        ScreenResolutionContext::general);
    if (const auto* resolved = std::get_if<ScreenResolved>(&result); resolved && resolved->screen)
        return resolved->screen;
    return current;
}

// Adds up the length along the dock, then lets full width replace it and the canvas's measured
// size raise either side. Three plain elements with icon size 48 and spacing 8 make 3 * 48 + 2 * 8
// + 16 = 176 long and 60 thick; a collapse mode adds another 56 for its button, giving 232.
Size DockLifecycleService::targetWindowSize(const CustomWindow& window, const DockItemsModel& itemsModel,
                                            const std::optional<platform::ScreenInfo>& screen) const {
    const auto& state = window.dockState();
    if (state.layoutMode() == DockLayoutMode::notch) {
        const auto geometry = notchLayoutGeometry(state, screen ? screen : window.screen(),
                                                  notchContentSize(state, itemsModel));
        return geometry.surfaceSize(state.isCollapsed());
    }
    const double s = state.iconSize(), g = state.iconSpacing();
    const auto& elements = itemsModel.elements();
    double length = 0;
    for (const auto& element : elements)
        length += element.widget() ? element.widget()->renderSize(s, state.orientation()) : s;
    if (elements.size() > 1) length += g * static_cast<double>(elements.size() - 1);
    if (state.collapseMode() != CollapseMode::none) length += s + g;
    if (state.mode() == DockMode::floating && state.showDragIcon()) length += s + g;
    length += 16;
    const double thickness = s + 12;
    const bool horizontal = state.orientation() == DockOrientation::horizontal;
    // One plain element at icon size 48 comes to 64 and is raised to 120. An empty dock gets at
    // least 200 when horizontal and 100 when vertical.
    Size size = horizontal ? Size{std::max(length, elements.empty() ? 200.0 : 120.0), thickness}
                           : Size{thickness, std::max(length, elements.empty() ? 100.0 : 120.0)};
    // Needs an expanded fixed dock and a known screen; otherwise the length from the elements
    // stands. The inner maximum catches padding wider than the available space, and the outer one
    // leaves at least 1, so the length cannot become zero or negative.
    if (state.fullWidthEnabled() && state.mode() == DockMode::fixed && !state.isCollapsed() && screen) {
        const Rect available = DockFullWidthResolver::availableFrame(&window, *screen);
        const DockEdgePadding padding = state.resolvedEdgeInsets(state.pinnedEdge());
        if (horizontal)
            size.width = std::max(std::max(available.width() - padding.left - padding.right, 0.0), 1.0);
        else
            size.height = std::max(std::max(available.height() - padding.top - padding.bottom, 0.0), 1.0);
    }
    // Runs after the full width, so measured content can push the window past it but never shrink
    // it. Rounding up gives a bar of 176.2 a window of 177, so no fraction of it is cut off.
    if (const auto* canvas = window.canvasController())
        if (const auto measured = canvas->measuredBarSize()) {
            size.width = std::max(size.width, std::ceil(measured->width));
            size.height = std::max(size.height, std::ceil(measured->height));
        }
    return size;
}

// Makes the same choice between collapsed and laid-out size as `applyLayout`, so the two
// conditions have to change together. A dock marked collapsed whose collapse mode is none gets the
// full size in both.
std::optional<Size> DockLifecycleService::expectedWindowSize(const CustomWindow& window) const {
    const auto& state = window.dockState();
    if (state.layoutMode() == DockLayoutMode::notch) return std::nullopt;
    auto* delegate = context_.delegate;
    auto* model = delegate ? delegate->itemsModel(state.id()) : nullptr;
    if (!model) return std::nullopt;
    if (state.isCollapsed() && state.collapseMode() != CollapseMode::none) return collapsedWindowSize(state);
    return targetWindowSize(window, *model, resolvedScreen(window));
}

// The side across the dock is s + 12, the thickness `targetWindowSize` starts from, so folding
// changes only the length unless a measured bar had made the window thicker.
Size DockLifecycleService::collapsedWindowSize(const DockState& state) {
    const double s = state.iconSize();
    if (state.orientation() == DockOrientation::horizontal) return {s + 10, s + 12};
    return {s + 12, s + 10};
}

Point DockLifecycleService::collapseButtonOffset(const DockState& state, Size windowSize) {
    return collapseButtonOffset(state.collapseMode(), state.iconSize(), windowSize);
}

// `m` is half the collapsed length, which centres the button in a collapsed window in every mode.
// At icon size 48 it is 29 and the collapsed width 58, so left to right gives 29 and right to left
// 58 - 29, also 29. In an expanded window the button keeps that distance from the end that stays
// put when the dock folds.
Point DockLifecycleService::collapseButtonOffset(CollapseMode mode, double iconSize, Size windowSize) {
    const double w = windowSize.width, h = windowSize.height;
    const double m = iconSize / 2 + 5;
    switch (mode) {
        case CollapseMode::none:
            return {w / 2, h / 2};
        case CollapseMode::leftToRight:
            return {m, h / 2};
        case CollapseMode::rightToLeft:
            return {w - m, h / 2};
        case CollapseMode::topToBottom:
            return {w / 2, h - m};
        case CollapseMode::bottomToTop:
            return {w / 2, m};
    }
    return {w / 2, h / 2};
}

double DockLifecycleService::collapseAnimationDuration(const DockState&) {
    return 0.4;
}

void DockLifecycleService::applyLayout(CustomWindow& window, bool animated) {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    auto& state = window.dockState();
    auto* model = delegate->itemsModel(state.id());
    if (!model) return;
    // This branch and the expanded one in `resizeCollapsedWindow` call each other on opposite
    // values of `isCollapsed`, which keeps them from recursing without end. Neither condition can
    // change without a look at the other.
    if (state.layoutMode() != DockLayoutMode::notch && state.isCollapsed() &&
        state.collapseMode() != CollapseMode::none) {
        resizeCollapsedWindow(window);
        return;
    }
    const auto screen = resolvedScreen(window);
    const Size size = targetWindowSize(window, *model, screen);
    // Stays the window's own origin when the dock is not fixed on an edge or the calculator
    // returns nothing; the window then grows or shrinks from that corner.
    Point origin = window.frame().origin;
    const bool fixedOnEdge = state.mode() == DockMode::fixed && state.pinnedEdge();
    std::optional<Rect> placedScreen;
    bool noRoom = false;
    if (fixedOnEdge) {
        auto target = screen ? screen : window.screen();
        if (!target) target = context_.screens().mainScreen();
        if (const auto result = DockPositionCalculator::calculatePosition(
                context_, DockPositionRequest::fixed(state, target), Rect(origin, size))) {
            origin = result->origin;
            placedScreen = result->targetScreen.frame;
            noRoom = result->noRoomOnEdge;
        }
    }
    if (noRoom && placedScreen) {
        // The new size goes in first, at the old origin, because `floatOffEdge` keeps the size it
        // finds and only moves the window. The steps below are for a dock that keeps its edge, so
        // they are skipped.
        window.setFrame(Rect(window.frame().origin, size), true, false);
        if (const auto target = screen ? screen : window.screen()) floatOffEdge(window, origin, *target);
        return;
    }
    // Only the call that raised the flag lowers it, so a caller that had raised it already finds
    // it still up. When raised here, it is down again before the settling below.
    const bool marks = fixedOnEdge && !state.isUpdatingPosition();
    if (marks) state.setIsUpdatingPosition(true);
    const bool animate = animated && !window.isOnAllWorkspaces();
    window.setFrame(Rect(origin, size), true, animate);
    if (marks) state.setIsUpdatingPosition(false);
    // Kept relative to the screen the calculator chose: an origin x of 2400 on a screen that
    // starts at 1920 is stored as 480.
    if (fixedOnEdge && placedScreen)
        state.positionOnScreen = Point{origin.x - placedScreen->origin.x, origin.y - placedScreen->origin.y};
    if (fixedOnEdge)
        if (const auto on = window.screen()) settleEdge(&window, *state.pinnedEdge(), *on);
}

void DockLifecycleService::floatOffEdge(CustomWindow& window, Point origin,
                                        const platform::ScreenInfo& screen) {
    auto& state = window.dockState();
    // Read before the pinned edge is cleared, since the mark and the message below still need it.
    // The check also makes a repeated call for a dock that already floats do nothing, so the user
    // is not told again.
    const auto edge = state.pinnedEdge();
    if (state.mode() != DockMode::fixed || !edge) return;
    state.setMode(DockMode::floating);
    state.setPinnedEdge(std::nullopt);
    // This mark is what ties the floating dock to its former edge; `returnToEdge` and
    // `returnFloatedDocks` pass over docks without it.
    state.edgeWithoutRoom = *edge;
    window.setFrame(Rect(origin, window.frame().size), true, false);
    state.positionOnScreen = Point{origin.x - screen.frame.minX(), origin.y - screen.frame.minY()};
    state.positionPercentage = state.positionFraction(screen);
    const std::string name = state.customName().empty() ? "Dock" : state.customName();
    const std::string text = "The " + std::string(toRaw(*edge)) + " edge has no room for " +
                             quotedName(name) + " beside the docks fixed there, so it floats beside them.";
    logger_.notice(text);
    if (DockAlertPresenter* alerts = context_.services.alerts)
        alerts->present({"No Room on That Edge", text, {"OK"}, DockAlert::Style::informational}, [](int) {});
    if (auto* delegate = context_.delegate) delegate->scheduleSaveDocks(true);
}

void DockLifecycleService::settleEdge(const CustomWindow* after, DockEdge edge,
                                      const platform::ScreenInfo& screen) {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    // With no `after` the pass covers the whole list. Otherwise the docks up to and including
    // `after` keep their places, and if it is not in the list none is settled, though
    // `returnToEdge` still runs at the end.
    bool reached = after == nullptr;
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        if (window.get() == after) {
            reached = true;
            continue;
        }
        if (!reached) continue;
        auto& state = window->dockState();
        // A dock hidden, folded, moved or in the user's hand is placed when it rests again.
        if (state.mode() != DockMode::fixed || state.pinnedEdge() != edge ||
            state.layoutMode() == DockLayoutMode::notch || state.isCollapsed() || state.isAutoHidden() ||
            state.isDraggingWindow() || state.isUpdatingPosition())
            continue;
        const auto on = window->screen();
        if (!on || runtimeID(*on) != runtimeID(screen)) continue;
        const Rect frame = window->frame();
        const auto result = DockPositionCalculator::calculatePosition(
            context_, DockPositionRequest::fixed(state, screen), frame);
        // A difference under half a point on both axes counts as being in place, so rounding alone
        // does not move the window.
        if (!result || (std::abs(result->origin.x - frame.origin.x) < 0.5 &&
                        std::abs(result->origin.y - frame.origin.y) < 0.5))
            continue;
        if (result->noRoomOnEdge) {
            floatOffEdge(*window, result->origin, screen);
            continue;
        }
        // The frame is set directly, since `applyLayout` would start another settling pass from
        // inside this one. The dock order matters: each dock is placed after those before it have
        // moved.
        state.setIsUpdatingPosition(true);
        window->setFrame(Rect(result->origin, frame.size), true, false);
        state.setIsUpdatingPosition(false);
        state.positionOnScreen =
            Point{result->origin.x - screen.frame.origin.x, result->origin.y - screen.frame.origin.y};
    }
    returnToEdge(edge, screen);
}

void DockLifecycleService::returnToEdge(DockEdge edge, const platform::ScreenInfo& screen) {
    auto* delegate = context_.delegate;
    // Not before the start-up reveal: until then the docks on the edge have not all taken their size,
    // and one that came back would float off again with the user told once more.
    if (!delegate || returningToEdge_ || delegate->isDeferringInitialDockVisibility()) return;
    // If moving a dock leads back into this method, the check above turns the nested call away.
    // `nested` is therefore false here, and storing it back at the end opens the method again.
    const bool nested = std::exchange(returningToEdge_, true);
    for (const auto& window : delegate->docks()) {
        if (!window || window->dockState().edgeWithoutRoom != edge) continue;
        auto& state = window->dockState();
        // Fixed again, or taken elsewhere, by the user: it stays where it was put.
        if (state.mode() != DockMode::floating || state.pinnedEdge()) {
            state.edgeWithoutRoom.reset();
            continue;
        }
        const auto on = window->screen();
        // A dock on another screen or in the user's hand keeps its mark, so a later call can still
        // bring it back.
        if (!on || runtimeID(*on) != runtimeID(screen) || window->isDragging || state.isDraggingWindow())
            continue;
        // A floating dock has no pinned edge to build the request from, so the edge and its
        // padding are filled in from the argument.
        auto request = DockPositionRequest::fixed(state, screen);
        request.edge = edge;
        request.edgePadding = state.resolvedEdgeInsets(edge);
        const Rect frame = window->frame();
        const auto result = DockPositionCalculator::calculatePosition(context_, request, frame);
        // Without room the dock goes on floating and keeps its mark. The loop carries on, since a
        // shorter dock further down the list may still fit.
        if (!result || result->noRoomOnEdge) continue;
        state.edgeWithoutRoom.reset();
        state.setMode(DockMode::fixed);
        state.setPinnedEdge(edge);
        state.setIsUpdatingPosition(true);
        window->setFrame(Rect(result->origin, frame.size), true, false);
        state.setIsUpdatingPosition(false);
        state.positionOnScreen =
            Point{result->origin.x - screen.frame.origin.x, result->origin.y - screen.frame.origin.y};
        state.positionPercentage.reset();
        logger_.notice("The " + std::string(toRaw(edge)) + " edge has room for " +
                       quotedName(CustomWindow::titleOf(state)) + " again, so it is fixed there again.");
        delegate->scheduleSaveDocks(true);
    }
    returningToEdge_ = nested;
}

void DockLifecycleService::returnFloatedDocks() {
    auto* delegate = context_.delegate;
    if (!delegate) return;
    // Asked per edge and screen, since returning one dock changes the room left for the next.
    std::vector<std::pair<DockEdge, platform::ScreenInfo>> asked;
    const auto windows = delegate->docks();
    for (const auto& window : windows) {
        if (!window || !window->dockState().edgeWithoutRoom) continue;
        const auto on = window->screen();
        if (!on) continue;
        const DockEdge edge = *window->dockState().edgeWithoutRoom;
        // One `returnToEdge` call tries every dock waiting on that edge and screen, so three docks
        // waiting on the left edge of one screen lead to a single call.
        const bool seen = std::any_of(asked.begin(), asked.end(), [&](const auto& pair) {
            return pair.first == edge && runtimeID(pair.second) == runtimeID(*on);
        });
        if (seen) continue;
        asked.emplace_back(edge, *on);
        returnToEdge(edge, *on);
    }
}

void DockLifecycleService::announceResizeLater(CustomWindow& window, const char* completionLine) {
    // Held weakly so that the delay does not keep a closed window alive; if it is gone by then,
    // nothing is posted. The text is copied because the pointer need not last until the task runs.
    std::weak_ptr<CustomWindow> weak = window.shared_from_this();
    const std::string line = completionLine;
    context_.scheduler().schedule(kResizeSettleSeconds, [this, weak, line] {
        if (weak.expired()) return;
        platform::NotificationCenter::shared().post(DockNotifications::dockCollapsedStateChanged);
        logger_.debug(line);
    });
}

void DockLifecycleService::resizeCollapsedWindow(CustomWindow& window) {
    auto& state = window.dockState();
    if (state.layoutMode() == DockLayoutMode::notch) {
        resizeForNotchFold(window);
        return;
    }
    // The layout comes first because the button's offset depends on the final size. While the
    // animation runs, the window is then shifted to hold the button on its anchor: with anchor x
    // 500, icon size 48, width 232 and right to left, the offset is 203 and the origin 297.
    if (!state.isCollapsed()) {
        applyLayout(window, false);
        if (state.isAnimatingCollapse() && state.collapseMode() != CollapseMode::none &&
            state.buttonScreenPosition) {
            const Rect frame = window.frame();
            const Point anchor = *state.buttonScreenPosition;
            const Point offset = collapseButtonOffset(state, frame.size);
            const Point origin{anchor.x - offset.x, anchor.y - offset.y};
            logger_.debug(
                fmt::format("Repositioning expanded window using button anchor: ({:f}, {:f}) -> origin "
                            "({:f}, {:f})",
                            anchor.x, anchor.y, origin.x, origin.y));
            window.setBaseFrame(Rect(origin, frame.size));
        }
        return;
    }
    const Rect frame = window.frame();
    const Size size = collapsedWindowSize(state);
    Point origin = frame.origin;
    // The same anchor serves the folded size. At x 500 and icon size 48 the offset is 29, so the
    // 58 wide window starts at 471 and the button does not move.
    if (state.collapseMode() != CollapseMode::none && state.buttonScreenPosition) {
        const Point anchor = *state.buttonScreenPosition;
        const Point offset = collapseButtonOffset(state, size);
        origin = {anchor.x - offset.x, anchor.y - offset.y};
        logger_.debug(
            fmt::format("Resizing collapsed window using button anchor: ({:f}, {:f}) -> origin ({:f}, "
                        "{:f}), size: ({:f}, {:f})",
                        anchor.x, anchor.y, origin.x, origin.y, size.width, size.height));
    } else {
        // Without an anchor the window keeps the end its button sits at. Right to left, a frame
        // from 100 to 332 becomes 58 wide at 274 and still ends at 332. Left to right and bottom
        // to top need no change, as their fixed end is the origin.
        if (state.collapseMode() == CollapseMode::rightToLeft) origin.x = frame.maxX() - size.width;
        if (state.collapseMode() == CollapseMode::topToBottom) origin.y = frame.maxY() - size.height;
        logger_.debug(fmt::format("Resizing collapsed window to origin: ({:f}, {:f}), size: ({:f}, {:f})",
                                  origin.x, origin.y, size.width, size.height));
    }
    window.setBaseFrame(Rect(origin, size));
    announceResizeLater(window, "Window resize complete, tracking areas refreshed");
}

void DockLifecycleService::resizeForNotchFold(CustomWindow& window) {
    auto* delegate = context_.delegate;
    auto& state = window.dockState();
    auto* model = delegate ? delegate->itemsModel(state.id()) : nullptr;
    if (!model) return;
    auto screen = window.screen();
    if (!screen) screen = context_.screens().mainScreen();
    const auto geometry = notchLayoutGeometry(state, screen, notchContentSize(state, *model));
    const Size size = geometry.surfaceSize(state.isCollapsed());
    // Filled in by hand: a notch dock is placed as fixed whatever its stored mode, and on the top
    // edge when none is pinned.
    DockPositionRequest request;
    request.dockId = state.id();
    request.mode = DockMode::fixed;
    request.edge = state.pinnedEdge().value_or(DockEdge::top);
    request.targetScreen = screen;
    request.alignment = state.edgeAlignment();
    // Placed with the size it is about to get, so the folded surface keeps to its edge.
    const auto result =
        DockPositionCalculator::calculatePosition(context_, request, Rect(window.frame().origin, size));
    // Without a position the old frame stays, size included, and no notification follows.
    if (!result) return;
    logger_.debug(fmt::format("Fold resize collapsed={} size=({:f}, {:f}) origin=({:f}, {:f})",
                              state.isCollapsed() ? "true" : "false", size.width, size.height,
                              result->origin.x, result->origin.y));
    window.setBaseFrame(Rect(result->origin, size));
    announceResizeLater(window, "Fold resize complete, tracking areas refreshed");
}

}  // namespace wharfside
