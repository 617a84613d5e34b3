// Where a dock is after the user dropped it (or the assistant moved it): its screen, its offset and
// fraction of that screen, and which of its screen assignments that screen confirms. A collapsed
// floating dock may turn its expansion around so that it unfolds into the screen; a dropped replica
// of a dock shown on all screens moves the dock itself. The callers save.
#include <fmt/format.h>

#include <cmath>

#include "app/AppDelegate.h"
#include "app/AppDelegateLog.h"
#include "app/CollapsedExpansion.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockLayoutCalculator.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

// Settles a dock where a drag left it, in steps that may each move the window for the next one.
// The screen is looked up, a collapsed floating dock may swap its expansion direction around its
// button, the window may snap, and the button anchor is refreshed. Only then is the screen looked
// up again and the frame measured against it. The free functions convert between a frame and its
// collapse button and weigh the two directions. Results go into DockState objects, and for a
// replica mainly into that of the dock it mirrors.
const platform::Log positionLog{"Position"};

constexpr double kDragSnapDistance = 40.0;
// The other direction must need less correction by more than this to win.
constexpr double kExpansionSwitchMargin = 0.5;

// The other direction along the dock's own axis; none for a mode across it.
std::optional<CollapseMode> oppositeCollapseMode(CollapseMode mode, DockOrientation orientation) {
    if (orientation == DockOrientation::horizontal) {
        if (mode == CollapseMode::leftToRight) return CollapseMode::rightToLeft;
        if (mode == CollapseMode::rightToLeft) return CollapseMode::leftToRight;
        // A mode that does not run along this axis, none included, has no opposite, and the caller
        // then leaves the expansion alone.
        return std::nullopt;
    }
    if (mode == CollapseMode::topToBottom) return CollapseMode::bottomToTop;
    if (mode == CollapseMode::bottomToTop) return CollapseMode::topToBottom;
    return std::nullopt;
}

Point buttonOnScreen(CollapseMode mode, double iconSize, const Rect& frame) {
    const Point offset = DockLifecycleService::collapseButtonOffset(mode, iconSize, frame.size);
    return {frame.minX() + offset.x, frame.minY() + offset.y};
}

// The frame of this size whose button for the mode falls on the anchor.
Rect frameAroundButton(CollapseMode mode, double iconSize, Size size, Point anchor) {
    // Inverse of buttonOnScreen for the same mode, icon size and frame size. With an anchor of
    // (500, 300) and a button offset of (20, 10), the origin becomes (480, 290).
    const Point offset = DockLifecycleService::collapseButtonOffset(mode, iconSize, size);
    return Rect(Point{anchor.x - offset.x, anchor.y - offset.y}, size);
}

std::string number(double value) {
    return fmt::format("{}", value);
}

}  // namespace

ExpansionCorrections expansionCorrections(CollapseMode current, CollapseMode opposite, double iconSize,
                                          Size expanded, Point anchor, const Rect& screen) {
    const auto correction = [&](CollapseMode mode) {
        const Rect placed = frameAroundButton(mode, iconSize, expanded, anchor);
        const Rect kept = constrainFrame(placed, screen);
        // Only the shift of the origin counts, as a straight line: moved by 30 across and 40 down,
        // the correction is 50.
        return std::hypot(kept.minX() - placed.minX(), kept.minY() - placed.minY());
    };
    ExpansionCorrections result{correction(current), correction(opposite), false};
    // Ties and near ties keep the current direction, so a dock does not flip over rounding. With
    // 10 for the current and 9.6 for the opposite, 10.1 is not below 10 and nothing switches; with
    // 180 against 0 it does.
    result.switches = result.opposite + kExpansionSwitchMargin < result.current;
    return result;
}

void AppDelegate::updateScreenAssignmentAfterDrag(CustomWindow& window, bool snap) {
    const auto screenOf = [&]() -> std::optional<platform::ScreenInfo> {
        if (auto screen = screens().current(window)) return screen;
        return screens().mainScreen();
    };
    const auto first = screenOf();
    if (!first) {
        positionLog.info("Warning: Dock has no screen after drag");
        return;
    }
    // Comes before the snap because it can give the window a new base frame, and the snap has to
    // work from that one.
    adaptCollapsedExpansionAfterDrag(window, *first);
    if (snap) window.snapAfterDrag(kDragSnapDistance);
    // The snap may have moved the window since the anchor was stored, so it is taken again from
    // the final frame.
    updateCollapseButtonAnchor(window);
    const auto screen = screenOf();
    if (!screen) {
        positionLog.info("Warning: Dock has no screen after final drag placement");
        return;
    }
    const Rect frame = window.frame();
    const Rect& area = screen->frame;
    const Point offset{frame.minX() - area.minX(), frame.minY() - area.minY()};
    // Fractions of the full screen frame, measured to the window's minimum corner and not its
    // centre: an offset of 480 on a screen 1920 wide gives 0.25.
    const Point fraction{offset.x / area.width(), offset.y / area.height()};
    const auto writeWhere = [&](const std::string& heading) {
        positionLog.info(heading);
        positionLog.info("  Screen: " + c_.screens.uniqueName(*screen) +
                         " (enhanced: " + c_.screens.enhancedStableID(*screen) + ")");
        positionLog.info("  Relative: " + describe(offset));
        positionLog.info("  Percentage: " + describe(fraction));
    };

    // If no dock in docks_ bears the source id, the loop ends without a match and the replica's
    // own state is written below like that of an ordinary dock.
    if (window.isAllScreensReplica && window.sourceDockId) {
        for (const auto& primary : docks_) {
            auto& source = primary->dockState();
            if (source.id() != *window.sourceDockId) continue;
            // Both values must be in place before the reconcile, which is handed nothing but the
            // id.
            source.positionOnScreen = offset;
            source.positionPercentage = fraction;
            reconcileAllScreenReplicas(source.id());
            writeWhere("Updated all-screen dock after replica drag:");
            return;
        }
    }
    auto& state = window.dockState();
    state.positionOnScreen = offset;
    state.positionPercentage = fraction;
    const std::optional<std::string> runtimeId =
        screen->runtimeId.empty() ? std::nullopt : std::optional(screen->runtimeId);
    // A dock without assignments adopts the screen it landed on. One whose assignments do not
    // cover this screen takes neither branch: its position changes, its screenId stays.
    if (state.screenAssignments().empty()) {
        state.screenId = runtimeId;
        state.recordPreferredScreen(*screen);
    } else if (state.hasAssignment(*screen)) {
        // Moving a dock onto a screen it is not assigned to does not reassign it.
        state.screenId = runtimeId;
        // The preferred screen is rewritten only if the result is a ScreenResolved that asks for
        // the commit and carries a screen; otherwise the recorded one stays.
        const auto result = state.resolveScreen(*screen, ScreenResolutionContext::dragEnded);
        if (const auto* resolved = std::get_if<ScreenResolved>(&result);
            resolved && resolved->shouldCommitMetadata && resolved->screen)
            state.recordPreferredScreen(*resolved->screen);
    }
    writeWhere("Updated after drag:");
}

void AppDelegate::adaptCollapsedExpansionAfterDrag(CustomWindow& window, const platform::ScreenInfo& screen) {
    // Two states are in play: own belongs to the dragged window, s to the dock it mirrors. Without
    // a replica they are the same object. Whether the dock is collapsed and the icon size of its
    // button come from own, the settings and items from s.
    DockState& own = window.dockState();
    DockState* source = &own;
    if (window.isAllScreensReplica && window.sourceDockId)
        for (const auto& primary : docks_)
            if (primary->dockState().id() == *window.sourceDockId) source = &primary->dockState();
    DockState& s = *source;
    const auto* items = itemsModel(s.id());
    if (s.mode() != DockMode::floating || !own.isCollapsed() || s.collapseMode() == CollapseMode::none ||
        !items)
        return;
    const Rect frame = window.frame();
    const CollapseMode current = s.collapseMode();
    const Point anchor = buttonOnScreen(current, own.iconSize(), frame);
    const auto opposite = oppositeCollapseMode(current, s.orientation());
    if (!opposite || !std::isfinite(anchor.x) || !std::isfinite(anchor.y)) return;
    const Size expanded = DockLayoutCalculator::contentSize(*items, s, s.orientation(), screen, false);
    const bool expandedUsable = std::isfinite(expanded.width) && std::isfinite(expanded.height) &&
                                expanded.width > 0 && expanded.height > 0;
    if (!expandedUsable || !isUsableFrame(screen.frame)) return;
    const auto corrections =
        expansionCorrections(current, *opposite, s.iconSize(), expanded, anchor, screen.frame);
    // Stored even when the direction stays as it is.
    own.buttonScreenPosition = anchor;
    if (!corrections.switches) return;
    // A replica's own state must follow, since updateCollapseButtonAnchor reads the mode from the
    // window's state right afterwards.
    s.setCollapseMode(*opposite);
    if (&own != &s) own.setCollapseMode(*opposite);
    // The button may sit elsewhere in the frame for the new mode, so the frame moves to keep the
    // button where the user dropped it. At x 100 with an offset of 10 the anchor is 110; if the
    // new offset is 50, the origin becomes 60, before the fit to the screen.
    const Rect collapsed =
        constrainFrame(frameAroundButton(*opposite, own.iconSize(), frame.size, anchor), screen.frame);
    if (collapsed.origin.x != frame.minX() || collapsed.origin.y != frame.minY())
        window.setBaseFrame(collapsed, true);
    appDelegateLog().info(
        fmt::format("[Position] Adapted collapsed dock expansion after drag: dockId={} screen={} mode={}->{} "
                    "correction={}->{} expandedSize={}",
                    s.id().toString(), c_.screens.uniqueName(screen), toRaw(current), toRaw(*opposite),
                    number(corrections.current), number(corrections.opposite), describe(expanded)));
}

void AppDelegate::updateCollapseButtonAnchor(CustomWindow& window) {
    auto& state = window.dockState();
    if (!state.isCollapsed() || state.collapseMode() == CollapseMode::none) return;
    state.buttonScreenPosition = buttonOnScreen(state.collapseMode(), state.iconSize(), window.frame());
}

}  // namespace wharfside
