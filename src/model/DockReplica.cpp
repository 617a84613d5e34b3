/*
 * Builds a second DockState that mirrors a source dock on another screen, and later brings it up
 * to date. Data flows one way, from the source to the replica, mostly through the announcing
 * setters. makeScreenReplica creates the object, copies settings, clears its momentary flags and
 * ends in syncReplica, which can also be run again by itself on an existing replica. syncReplica
 * writes the screen identity last and takes it from the target screen, so that a replica resolves
 * to its own display and not to the source's.
 */
#include "DockState.h"

// The all-screens replicas of a dock state.
namespace wharfside {

namespace {

// An empty runtime id becomes no value, so "" is not handed on as if it were an id to match.
std::optional<std::string> runtimeNumber(const platform::ScreenInfo& screen) {
    if (screen.runtimeId.empty()) return std::nullopt;
    return screen.runtimeId;
}

// Overlap hiding and space reservation are never both on in a replica.
bool replicaRespectsDockSpace(const DockState& source) {
    // Hiding wins: a source with both options on gives false here, one with only reservation on
    // gives true.
    return source.hideOnWindowHover() ? false : source.respectDockSpace();
}

}  // namespace

std::unique_ptr<DockState> DockState::makeScreenReplica(const platform::ScreenInfo& screen) const {
    // The replica shares the source's id, so anything keyed by it, such as hotkeyShortcutName or
    // the hotkey hide, addresses both as one dock.
    auto replica = std::make_unique<DockState>(id_, settings_.orientation, settings_.color,
                                               settings_.customName, services_);
    auto& r = *replica;
    r.setShowDockName(settings_.showDockName);
    r.setShowDragIcon(settings_.showDragIcon);
    r.setDragHandleSide(settings_.dragHandleSide);
    r.screenId = runtimeNumber(screen);
    r.positionOnScreen = positionOnScreen;
    r.setMode(settings_.mode);
    r.setPinnedEdge(settings_.pinnedEdge);
    r.setEdgeAlignment(settings_.edgeAlignment);
    // The stored size is copied, not the clamped iconSize(), so a value outside the limits reaches
    // the replica unchanged and is clamped there on reading.
    r.setIconSize(settings_.storedIconSize);
    // This writes the spacing that belongs to the preset; the closing syncReplica then puts the
    // source's own iconSpacing over it, so a spacing that differs from the preset's survives.
    r.applyItemSpacingPreset(settings_.itemSpacingPreset);
    r.setIsCollapsed(settings_.isCollapsed);
    r.setCollapseMode(settings_.collapseMode);
    r.setAutohideEnabled(settings_.autohideEnabled);
    r.setAutohideDelay(settings_.autohideDelay);
    r.setAutohideRevealDelay(settings_.autohideRevealDelay);
    r.setHideOnFullscreen(settings_.hideOnFullscreen);
    r.setActAsDesktopWidget(settings_.actAsDesktopWidget);
    r.setHoverToExpand(settings_.hoverToExpand);
    r.setBackgroundColor(settings_.backgroundColor);
    r.setBackgroundOpacity(settings_.backgroundOpacity);
    r.setBlurEnabled(settings_.blurEnabled);
    r.setBlurMaterial(settings_.blurMaterial);
    r.setBorderEnabled(settings_.borderEnabled);
    r.setBorderWidth(settings_.borderWidth);
    r.setBorderColor(settings_.borderColor);
    r.setHotkeyEnabled(settings_.hotkeyEnabled);
    r.setHotkeyAutoHideDelay(settings_.hotkeyAutoHideDelay);
    r.setSnowEffectEnabled(settings_.snowEffectEnabled);
    r.setAuroraEffectEnabled(settings_.auroraEffectEnabled);
    r.setFixedEdgePadding(settings_.fixedEdgePadding);
    r.setFullWidthEnabled(settings_.fullWidthEnabled);
    r.setRespectDockSpace(replicaRespectsDockSpace(*this));
    r.setHideOnWindowHover(settings_.hideOnWindowHover);
    r.setIsPositionLocked(settings_.isPositionLocked);
    r.setShowOnAllScreens(settings_.showOnAllScreens);
    r.setLayoutMode(settings_.layoutMode);

    // A replica starts visible and idle whatever the source is doing. syncReplica leaves these
    // flags alone, so a later refresh does not disturb a replica that is hovered, dragged or
    // hidden by itself.
    r.setIsAutoHidden(false);
    r.setIsHiddenForFullscreen(false);
    r.isMouseNearDock = false;
    r.isHoverExpanded = false;
    r.isMouseOverCollapsed = false;
    r.setIsDraggingWindow(false);
    r.setIsReordering(false);
    r.setIsUpdatingPosition(false);
    r.lastKnownDimensions.reset();

    // Needed for what is not copied above, among it magnification, liquid glass, the collapse
    // icon, hover delays and screen assignments. A new setting has to be added to syncReplica to
    // reach replicas.
    r.syncReplica(*this, screen);
    return replica;
}

// Setters announce even when the value is unchanged, so each run emits propertyWritten for every
// setter called, but the changed() signal is merged into one.
void DockState::syncReplica(const DockState& s, const platform::ScreenInfo& screen) {
    setOrientation(s.settings_.orientation);
    setColor(s.settings_.color);
    setCustomName(s.settings_.customName);
    setShowDockName(s.settings_.showDockName);
    setShowDragIcon(s.settings_.showDragIcon);
    setDragHandleSide(s.settings_.dragHandleSide);
    setIconSize(s.settings_.storedIconSize);
    setIconSpacing(s.settings_.iconSpacing);
    setMagnification(s.settings_.magnification);
    // The plain setter is used here because applyItemSpacingPreset would overwrite the iconSpacing
    // copied two lines earlier.
    setItemSpacingPreset(s.settings_.itemSpacingPreset);
    setLayoutRefreshToken(s.view_.layoutRefreshToken);
    setBackgroundColor(s.settings_.backgroundColor);
    setBackgroundOpacity(s.settings_.backgroundOpacity);
    setBlurEnabled(s.settings_.blurEnabled);
    setBlurMaterial(s.settings_.blurMaterial);
    setLiquidGlassEnabled(s.settings_.liquidGlassEnabled);
    setLiquidGlassStyle(s.settings_.liquidGlassStyle);
    setBorderEnabled(s.settings_.borderEnabled);
    setBorderWidth(s.settings_.borderWidth);
    setBorderColor(s.settings_.borderColor);
    setSnowEffectEnabled(s.settings_.snowEffectEnabled);
    setFireworksEffectEnabled(s.settings_.fireworksEffectEnabled);
    setAuroraEffectEnabled(s.settings_.auroraEffectEnabled);
    setMode(s.settings_.mode);
    setPinnedEdge(s.settings_.pinnedEdge);
    setEdgeAlignment(s.settings_.edgeAlignment);
    setIsCollapsed(s.settings_.isCollapsed);
    setCollapseMode(s.settings_.collapseMode);
    setLayoutMode(s.settings_.layoutMode);
    setCollapseIconType(s.settings_.collapseIconType);
    setCollapseIconSymbol(s.settings_.collapseIconSymbol);
    setCollapseIconText(s.settings_.collapseIconText);
    setCollapseIconTextSize(s.settings_.collapseIconTextSize);
    setCollapseIconColor(s.settings_.collapseIconColor);
    setAutohideEnabled(s.settings_.autohideEnabled);
    setAutohideDelay(s.settings_.autohideDelay);
    setAutohideRevealDelay(s.settings_.autohideRevealDelay);
    setHideOnFullscreen(s.settings_.hideOnFullscreen);
    setActAsDesktopWidget(s.settings_.actAsDesktopWidget);
    setHoverToExpand(s.settings_.hoverToExpand);
    setHoverExpandDelay(s.settings_.hoverExpandDelay);
    setHoverCollapseDelay(s.settings_.hoverCollapseDelay);
    setScreenAssignments(s.settings_.screenAssignments);
    // Assigned directly, as are the two positions below, so propertyWritten is not emitted for
    // them.
    _attachedToScreen = s._attachedToScreen;
    setShowOnAllScreens(s.settings_.showOnAllScreens);
    positionOnScreen = s.positionOnScreen;
    positionPercentage = s.positionPercentage;
    setSpaceFromEdges(s.settings_.spaceFromEdges);
    setFixedEdgePadding(s.settings_.fixedEdgePadding);
    setFullWidthEnabled(s.settings_.fullWidthEnabled);
    // Already false when the source hides on overlap, so it agrees with the observer of
    // setHideOnWindowHover, which clears the reservation when that option turns on.
    setRespectDockSpace(replicaRespectsDockSpace(s));
    setHideOnWindowHover(s.settings_.hideOnWindowHover);
    setIsPositionLocked(s.settings_.isPositionLocked);
    setHotkeyEnabled(s.settings_.hotkeyEnabled);
    setHotkeyAutoHideDelay(s.settings_.hotkeyAutoHideDelay);
    setNameExpansionDirection(s.view_.nameExpansionDirection);
    setMeasuredNameSize(s.view_.measuredNameSize);
    setContentOffset(s.view_.contentOffset);

    // From the target screen, not from `s`: the source's ids would serve as hints that lead back
    // to the source's display.
    screenId = runtimeNumber(screen);
    recordPreferredScreen(screen);
}

}  // namespace wharfside
