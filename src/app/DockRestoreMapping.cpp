/*
 * Turns stored dock records back into a live dock. `makeRestoredState` builds the `DockState` from
 * the V3 record and the pending edge settings, `restoredContentSize` and `restoredPosition` work
 * out a first size and place for its window, and `applyNewerSettings` then writes what the V5
 * record adds. The order matters: the size is computed from the icon size, spacing and collapse
 * mode already in the state, and several later settings keep the earlier value when the V5 record
 * has none. Unreadable colours, modes and padding fall back to defaults instead of failing the
 * restore.
 */
#include "DockRestoreMapping.h"

#include <fmt/format.h>

#include <cmath>

#include "app/AppDelegateLog.h"
#include "app/DockConfigurationSnapshot.h"
#include "model/NativeDockManager.h"

namespace wharfside {

namespace {

const platform::Log mappingRestoreLog{"RESTORE"};

using V3 = DockDataV3;
using V5 = DockDataV5;

DockEdge liveEdge(V3::DockPosition::Edge edge) {
    switch (edge) {
        case V3::DockPosition::Edge::left:
            return DockEdge::left;
        case V3::DockPosition::Edge::right:
            return DockEdge::right;
        case V3::DockPosition::Edge::top:
            return DockEdge::top;
        case V3::DockPosition::Edge::bottom:
            return DockEdge::bottom;
    }
    // Reached when the stored value is outside the four enumerators, which a cast can produce; the
    // dock then goes to the bottom edge.
    return DockEdge::bottom;
}

std::string_view edgeName(const std::optional<DockEdge>& edge) {
    return edge ? toRaw(*edge) : "none";
}

// Autohide is tested first, so a dock that both autohides and collapses counts as "hidden", not
// "pill". The text is more than a log word: `applyNewerSettings` compares it with "pill" to decide
// whether a notch dock starts collapsed.
std::string_view notchIdleModeName(const DockState& s) {
    if (s.autohideEnabled()) return "hidden";
    if (s.collapseMode() != CollapseMode::none) return "pill";
    return "show";
}

// A stored delay replaces the current one only when it is a number not below 0.
bool isUsableDelay(const std::optional<double>& delay) {
    // An absent delay fails the first test, so callers may dereference after a true result. 0
    // passes and means no wait; -0.5 and NaN leave the model's current delay in place.
    return delay && !std::isnan(*delay) && *delay >= 0;
}

}  // namespace

Color restoredColor(const V3::DockAppearance::Color& color) {
    switch (color.type) {
        case V3::DockAppearance::Color::Type::hex:
            return Color::fromHexString(color.value).value_or(Color::clear());
        case V3::DockAppearance::Color::Type::named:
            return Color::clear();
        case V3::DockAppearance::Color::Type::system:
            return Color::systemColor(color.value).value_or(Color::clear());
    }
    return Color::clear();
}

DockItem restoredDockItem(const V3::DockItem& stored, ItemIcons* icons) {
    DockItem item(
        stored.name, stored.path,
        stored.type == V3::DockItem::ItemType::folder ? DockItemType::folder : DockItemType::application,
        stored.bundleID, stored.id);
    // Without an icon source the item is still complete but for its icon. The lookup goes by path,
    // not by bundle id.
    if (icons) item.icon = icons->workspaceIcon(stored.path);
    return item;
}

// Each side is judged alone, so one bad number does not discard the other three: top 12, right -4,
// bottom NaN, left 8 becomes 12, 0, 0, 8. The sides are passed on by position, so their order here
// must stay top, right, bottom, left.
DockEdgePadding sanitizedPadding(const V5::DockPosition::EdgePadding& padding) {
    const auto side = [](double value) { return std::isfinite(value) && value >= 0 ? value : 0.0; };
    return {side(padding.top), side(padding.right), side(padding.bottom), side(padding.left)};
}

// Writes fixed defaults for the settings the V3 record lacks and then overwrites some of them from
// `pending`, looked up by dock id. Where a setter is called twice, as for edge alignment, padding
// and hotkey, the later call decides, so keep the defaults above the pending lookups.
std::unique_ptr<DockState> makeRestoredState(const V3::DockConfiguration& c,
                                             const PendingEdgeSettings& pending, DockStateServices services) {
    const auto& a = c.appearance;
    const auto& b = c.behavior;
    const auto& p = c.position;
    auto state = std::make_unique<DockState>(c.id,
                                             a.orientation == V3::DockAppearance::Orientation::vertical
                                                 ? DockOrientation::vertical
                                                 : DockOrientation::horizontal,
                                             restoredColor(a.color), c.metadata.name, std::move(services));
    auto& s = *state;
    s.setShowDockName(a.showDockName.value_or(true));
    s.setShowDragIcon(a.showDragIcon.value_or(false));
    s.setDragHandleSide(DockDragHandleSide::automatic);
    s.screenId = p.screenId;
    s.positionOnScreen = Point{p.coordinates.x, p.coordinates.y};
    s.setMode(b.mode == V3::DockBehavior::Mode::fixed ? DockMode::fixed : DockMode::floating);
    s.setPinnedEdge(p.pinnedEdge ? std::optional(liveEdge(*p.pinnedEdge)) : std::nullopt);
    s.setEdgeAlignment(DockEdgeAlignment::center);
    s.setIconSize(a.iconSize);
    s.setItemSpacingPreset(DockItemSpacingPreset::defaultSpacing);
    s.setIconSpacing(2.0);
    s.setIsCollapsed(b.collapse ? b.collapse->isCollapsed : false);
    // Two fallbacks meet here: no collapse record and an unknown mode text both give leftToRight,
    // not none. Such a dock therefore also gets room for a collapse control in
    // `restoredContentSize`.
    s.setCollapseMode(fromRaw<CollapseMode>(b.collapse ? b.collapse->mode : "leftToRight")
                          .value_or(CollapseMode::leftToRight));
    s.setAutohideEnabled(b.autohide ? b.autohide->enabled : false);
    s.setAutohideDelay(b.autohide ? b.autohide->delay : 1.0);
    s.setAutohideRevealDelay(0.16);
    s.setHideOnFullscreen(b.fullscreen.hideOnFullscreen);
    s.setActAsDesktopWidget(false);
    s.setHoverToExpand(b.collapse ? b.collapse->hoverToExpand : false);
    // A missing colour and one that does not parse end in the same dark grey; 74 / 255 is about
    // 0.29 per channel. The border colour below follows the same pattern with white at 0.15
    // opacity.
    s.setBackgroundColor(a.backgroundColor ? Color::fromHexString(*a.backgroundColor)
                                                 .value_or(Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1.0})
                                           : Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1.0});
    s.setBackgroundOpacity(a.backgroundOpacity.value_or(0.95));
    s.setBlurEnabled(a.blurEnabled.value_or(true));
    s.setBlurMaterial(restoredMaterial(a.blurMaterial.value_or("menu")));
    s.setBorderEnabled(a.borderEnabled.value_or(true));
    s.setBorderWidth(a.borderWidth.value_or(1.0));
    s.setBorderColor(a.borderColor ? Color::fromHexString(*a.borderColor).value_or(Color{1, 1, 1, 0.15})
                                   : Color{1, 1, 1, 0.15});
    s.setHotkeyEnabled(false);
    s.setHotkeyAutoHideDelay(0);
    s.setSnowEffectEnabled(false);
    s.setAuroraEffectEnabled(false);
    s.setFixedEdgePadding(DockEdgePadding{});
    s.setFullWidthEnabled(false);
    s.setRespectDockSpace(false);
    s.setHideOnWindowHover(false);
    s.setIsPositionLocked(false);
    s.setShowOnAllScreens(false);
    s.setLayoutMode(DockLayoutMode::dock);
    s.setIsAutoHidden(false);
    s.setIsHiddenForFullscreen(false);
    s.isMouseNearDock = false;
    s.isHoverExpanded = false;
    s.isMouseOverCollapsed = false;
    s.setIsDraggingWindow(false);
    s.setIsReordering(false);
    s.setIsUpdatingPosition(false);
    s.lastKnownDimensions.reset();
    // The screen hints are carried over as stored, without checking that such a screen is
    // connected; `restoredScreen` does the resolving from the record itself.
    s.preferredScreenID = p.preferredScreenId;
    s.preferredScreenName = p.preferredScreenName;
    // From here the pending values replace the defaults above. A dock without an entry keeps
    // centre alignment, zero padding and no space from the edges.
    if (const auto found = pending.alignments.find(c.id); found != pending.alignments.end())
        s.setEdgeAlignment(found->second);
    const auto padding = pending.padding.find(c.id);
    s.setFixedEdgePadding(padding != pending.padding.end() ? padding->second : DockEdgePadding{});
    const auto space = pending.spaceFromEdges.find(c.id);
    s.setSpaceFromEdges(space != pending.spaceFromEdges.end() && space->second);
    // `applyNewerSettings` reads this flag later to decide whether a dock without stored
    // assignments is migrated to one for its screen.
    s._attachedToScreen = p.attachedToScreen;
    s.positionPercentage = p.positionPercentage
                               ? std::optional(Point{p.positionPercentage->x, p.positionPercentage->y})
                               : std::nullopt;
    s.setHotkeyEnabled(b.hotkey ? b.hotkey->enabled : false);
    return state;
}

// Lengths run along the dock and thickness across it, and a vertical dock swaps the two. Five
// items of 48 with spacing 2 need 5 * 48 + 4 * 2 = 248; a collapse control adds 50, the margin 16,
// giving 314 by 60. The state must already hold its icon size, spacing, collapse mode and
// orientation.
Size restoredContentSize(const V3::DockConfiguration& c, const DockState& s) {
    const auto n = static_cast<double>(c.items.size());
    // Leaves before the formula, where zero items would count -1 gaps.
    if (c.items.empty()) return {200, 100};
    double length = n * s.iconSize() + (n - 1) * s.iconSpacing();
    if (s.collapseMode() != CollapseMode::none) length += s.iconSize() + s.iconSpacing();
    // Short docks are widened to 120: one item of 48 with a collapse control comes to 48 + 50 + 16
    // = 114 and is raised.
    length = std::max(120.0, length + 16);
    const double thickness = s.iconSize() + 12;
    if (s.orientation() == DockOrientation::vertical) return {thickness, length};
    return {length, thickness};
}

std::optional<platform::ScreenInfo> restoredScreen(const V3::DockConfiguration& c,
                                                   const ScreenResolving& screens) {
    const auto& p = c.position;
    LegacyScreenHints hints;
    hints.preferredID = p.preferredScreenId;
    hints.preferredName = p.preferredScreenName;
    hints.runtimeID = p.screenId;
    const auto result =
        screens.resolveScreen("", screens.makeDisplayIdentitySnapshots(screens.connectedScreens()), hints,
                              ScreenResolutionContext::statusQuery);
    // A successful resolution may still carry no screen, hence the second test. Either way of
    // having none returns nullopt, which sends `restoredPosition` to the stored coordinates.
    if (const auto* resolved = std::get_if<ScreenResolved>(&result); resolved && resolved->screen)
        return resolved->screen;
    return std::nullopt;
}

// Fractions win, but need both a stored pair and a resolved screen; otherwise the coordinates are
// used unchanged. On a 1920 by 1080 screen, 0.25 and 0.5 give 480 and 540. The frame's origin is
// not added, so the result stays relative to the screen and the caller has to offset it for a
// global position.
Point restoredPosition(const V3::DockConfiguration& c, const std::optional<platform::ScreenInfo>& screen) {
    const auto& p = c.position;
    if (p.positionPercentage && screen) {
        const Rect& frame = screen->frame;
        const Point point{p.positionPercentage->x * frame.width(), p.positionPercentage->y * frame.height()};
        mappingRestoreLog.info(fmt::format(
            "Using percentage-based position: {}, {} → {}, {} on screen {}",
            shortestDoubleText(p.positionPercentage->x), shortestDoubleText(p.positionPercentage->y),
            shortestDoubleText(point.x), shortestDoubleText(point.y), screen->displayName));
        return point;
    }
    mappingRestoreLog.info(fmt::format("Using coordinate-based position: {}, {}",
                                       shortestDoubleText(p.coordinates.x),
                                       shortestDoubleText(p.coordinates.y)));
    return {p.coordinates.x, p.coordinates.y};
}

Point restoredPosition(const V3::DockConfiguration& c, const ScreenResolving& screens) {
    return restoredPosition(c, restoredScreen(c, screens));
}

// Expects a state fresh from `makeRestoredState`, since several settings below are written just
// when the record has a usable value and otherwise keep what that function set. Apart from
// `notifications`, each hook is tested before its call and may be left empty.
void applyNewerSettings(DockState& s, const V5::DockConfiguration& c, const NewerSettingsHooks& hooks) {
    const auto& a = c.appearance;
    const auto& b = c.behavior;
    const auto& p = c.position;
    s.setDragHandleSide(a.dragHandleSide.value_or(DockDragHandleSide::automatic));
    s.setAutohideRevealDelay(b.autohide.revealDelay.value_or(0.16));
    s.setShowOnAllScreens(p.showOnAllScreens);
    s.setSpaceFromEdges(p.spaceFromEdges);
    s.setFixedEdgePadding(sanitizedPadding(p.fixedEdgePadding));
    s.setFullWidthEnabled(p.fullWidthEnabled.value_or(false));
    // The two settings exclude each other, and hiding on window hover wins: a record with both set
    // to true restores with `respectDockSpace` off.
    s.setRespectDockSpace(b.hideOnWindowHover ? false : p.respectDockSpace.value_or(false));
    s.setHideOnWindowHover(b.hideOnWindowHover);
    s.setIsPositionLocked(p.isPositionLocked.value_or(false));
    // A missing or unknown alignment leaves the one taken from the pending settings untouched,
    // rather than resetting it to centre.
    if (p.edgeAlignment)
        if (const auto alignment = fromRaw<DockEdgeAlignment>(*p.edgeAlignment))
            s.setEdgeAlignment(*alignment);
    s.preferredScreenFingerprint = p.screenFingerprint;
    s.preferredScreenInstanceKey = p.preferredScreenInstanceKey;
    // Only a floating dock waits for room on an edge; one that floated off as it was placed just now
    // waits already.
    if (p.edgeWithoutRoom && s.mode() == DockMode::floating && !s.pinnedEdge())
        s.edgeWithoutRoom = fromRaw<DockEdge>(toRaw(*p.edgeWithoutRoom));
    s.setActAsDesktopWidget(b.desktopWidget ? b.desktopWidget->enabled : false);
    s.setLayoutMode(b.layout && *b.layout == "notch" ? DockLayoutMode::notch : DockLayoutMode::dock);
    if (s.layoutMode() == DockLayoutMode::notch) {
        // Runs before the idle mode is read because it receives the state by mutable reference and
        // may change what that mode is derived from. The collapse follows, ahead of `applyLayout`,
        // so the layout is made for the pill; the notifications come last, when observers can read
        // the settled state.
        if (hooks.normalizeForNotch) hooks.normalizeForNotch(s);
        if (notchIdleModeName(s) == "pill") s.setIsCollapsed(true);
        if (hooks.updateWindowLevel) hooks.updateWindowLevel();
        if (hooks.applyLayout) hooks.applyLayout(false);
        hooks.notifications.post(DockNotifications::dockAutohideStateChanged, &s);
        hooks.notifications.post(DockNotifications::dockCollapsedStateChanged);
        static const platform::Log notch("com.wharfSide", "notch");
        notch.notice("layout.restore dock=" + s.id().toString() + " edge=" +
                     std::string(edgeName(s.pinnedEdge())) + " idle=" + std::string(notchIdleModeName(s)));
    } else if (hooks.updateWindowLevel) {
        hooks.updateWindowLevel();
    }
    // The inner default covers a missing text, the outer one an unknown text; both give the arrow.
    // The icon colour below is handled the same way and ends in white.
    s.setCollapseIconType(
        fromRaw<CollapseIconType>(b.collapse.iconType.value_or("arrow")).value_or(CollapseIconType::arrow));
    s.setCollapseIconSymbol(b.collapse.iconSymbolName.value_or("star.fill"));
    s.setCollapseIconText(b.collapse.iconText.value_or("\u2022"));
    s.setCollapseIconTextSize(b.collapse.iconTextSize && *b.collapse.iconTextSize == "big"
                                  ? CollapseIconTextSize::big
                                  : CollapseIconTextSize::normal);
    s.setCollapseIconColor(
        Color::fromHexString(b.collapse.iconColorHex.value_or("#FFFFFF")).value_or(Color::white()));
    if (isUsableDelay(b.collapse.hoverExpandDelay)) s.setHoverExpandDelay(*b.collapse.hoverExpandDelay);
    if (isUsableDelay(b.collapse.hoverCollapseDelay)) s.setHoverCollapseDelay(*b.collapse.hoverCollapseDelay);
    s.setMagnification(a.magnification.value_or(DockMagnificationSettings{}));
    s.setLiquidGlassEnabled(a.liquidGlassEnabled.value_or(false));
    s.setLiquidGlassStyle(a.liquidGlassStyle && *a.liquidGlassStyle == "frosted"
                              ? DockLiquidGlassStyle::frosted
                              : DockLiquidGlassStyle::clear);
    // The state still has the default preset and its spacing of 2 at this point, so an equal
    // preset needs no work. A different one changes the spacing, and with it the dock's length,
    // hence the new layout.
    if (a.itemSpacingPreset != s.itemSpacingPreset()) {
        s.applyItemSpacingPreset(a.itemSpacingPreset);
        if (hooks.applyLayout) hooks.applyLayout(false);
    }
    s.setHotkeyAutoHideDelay(b.hotkey ? b.hotkey->autoHideDelay.value_or(0) : 0);
    // An absent effect flag leaves the state alone: snow and aurora stay off as
    // `makeRestoredState` set them, and fireworks keeps the value the state was created with.
    if (a.snowEffectEnabled) s.setSnowEffectEnabled(*a.snowEffectEnabled);
    if (a.fireworksEffectEnabled) s.setFireworksEffectEnabled(*a.fireworksEffectEnabled);
    if (a.auroraEffectEnabled) s.setAuroraEffectEnabled(*a.auroraEffectEnabled);

    // Stored assignments take precedence over the single-screen fields. An empty list counts as
    // none and falls through to the migration below.
    if (c.screenAssignments && !c.screenAssignments->empty()) {
        std::vector<ScreenAssignment> assignments;
        for (const auto& stored : *c.screenAssignments)
            assignments.push_back({stored.fingerprint, stored.label, stored.preferredInstanceKey,
                                   stored.topologyAnchor, stored.userConfirmedAt});
        // With one assignment, the dock's own instance key can only belong to that one. With two
        // or more there is no telling which it belongs to, so they stay as stored.
        if (assignments.size() == 1 && !assignments.front().preferredInstanceKey)
            assignments.front().preferredInstanceKey = p.preferredScreenInstanceKey;
        // Taken before the move, which leaves the vector's size unspecified for the log line.
        const auto count = assignments.size();
        s.setScreenAssignments(std::move(assignments));
        // The assignments now say where the dock belongs, so the single-screen flag is dropped;
        // the migration below does the same.
        s._attachedToScreen = false;
        appDelegateLog().notice("Restored " + std::to_string(count) + " screen assignment(s) for dock '" +
                                s.customName() + "'");
    } else if (s._attachedToScreen && p.screenFingerprint && !p.screenFingerprint->empty()) {
        // An attached dock with a known fingerprint becomes a dock with one assignment, labelled
        // with the preferred screen name. Without a fingerprint nothing could identify the screen,
        // so the dock stays attached as before.
        s.setScreenAssignments({ScreenAssignment{*p.screenFingerprint, s.preferredScreenName,
                                                 p.preferredScreenInstanceKey, std::nullopt, std::nullopt}});
        s._attachedToScreen = false;
        appDelegateLog().notice("Migrated dock '" + s.customName() +
                                "' to screen assignment: " + *p.screenFingerprint);
    }

    // Comes last because it depends on the mode, the pinned edge, the layout and the assignments
    // settled above. A collapsed dock skips the layout, which would stretch it, but is still moved
    // to its edge.
    if (s.fullWidthEnabled() && s.mode() == DockMode::fixed && s.pinnedEdge()) {
        if (!s.isCollapsed() && hooks.applyLayout) hooks.applyLayout(true);
        if (hooks.updatePosition) hooks.updatePosition(s.id(), DockMode::fixed, s.pinnedEdge());
    }
}

}  // namespace wharfside
