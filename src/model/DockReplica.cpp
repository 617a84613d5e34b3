#include "DockState.h"

// The all-screens replicas of a dock state.
namespace wharfside {

namespace {

std::optional<std::string> runtimeNumber(const platform::ScreenInfo& screen) {
    if (screen.runtimeId.empty()) return std::nullopt;
    return screen.runtimeId;
}

// Overlap hiding and space reservation are never both on in a replica.
bool replicaRespectsDockSpace(const DockState& source) {
    return source.hideOnWindowHover() ? false : source.respectDockSpace();
}

}  // namespace

std::unique_ptr<DockState> DockState::makeScreenReplica(const platform::ScreenInfo& screen) const {
    auto replica = std::make_unique<DockState>(id_, orientation_, color_, customName_, services_);
    auto& r = *replica;
    r.setShowDockName(showDockName_);
    r.setShowDragIcon(showDragIcon_);
    r.setDragHandleSide(dragHandleSide_);
    r.screenId = runtimeNumber(screen);
    r.positionOnScreen = positionOnScreen;
    r.setMode(mode_);
    r.setPinnedEdge(pinnedEdge_);
    r.setEdgeAlignment(edgeAlignment_);
    r.setIconSize(storedIconSize_);
    r.applyItemSpacingPreset(itemSpacingPreset_);
    r.setIsCollapsed(isCollapsed_);
    r.setCollapseMode(collapseMode_);
    r.setAutohideEnabled(autohideEnabled_);
    r.setAutohideDelay(autohideDelay_);
    r.setAutohideRevealDelay(autohideRevealDelay_);
    r.setHideOnFullscreen(hideOnFullscreen_);
    r.setActAsDesktopWidget(actAsDesktopWidget_);
    r.setHoverToExpand(hoverToExpand_);
    r.setBackgroundColor(backgroundColor_);
    r.setBackgroundOpacity(backgroundOpacity_);
    r.setBlurEnabled(blurEnabled_);
    r.setBlurMaterial(blurMaterial_);
    r.setBorderEnabled(borderEnabled_);
    r.setBorderWidth(borderWidth_);
    r.setBorderColor(borderColor_);
    r.setHotkeyEnabled(hotkeyEnabled_);
    r.setHotkeyAutoHideDelay(hotkeyAutoHideDelay_);
    r.setSnowEffectEnabled(snowEffectEnabled_);
    r.setAuroraEffectEnabled(auroraEffectEnabled_);
    r.setFixedEdgePadding(fixedEdgePadding_);
    r.setFullWidthEnabled(fullWidthEnabled_);
    r.setRespectDockSpace(replicaRespectsDockSpace(*this));
    r.setHideOnWindowHover(hideOnWindowHover_);
    r.setIsPositionLocked(isPositionLocked_);
    r.setShowOnAllScreens(showOnAllScreens_);
    r.setLayoutMode(layoutMode_);

    r.setIsAutoHidden(false);
    r.setIsHiddenForFullscreen(false);
    r.isMouseNearDock = false;
    r.isHoverExpanded = false;
    r.isMouseOverCollapsed = false;
    r.setIsDraggingWindow(false);
    r.setIsReordering(false);
    r.setIsUpdatingPosition(false);
    r.lastKnownDimensions.reset();

    r.syncReplica(*this, screen);
    return replica;
}

void DockState::syncReplica(const DockState& s, const platform::ScreenInfo& screen) {
    setOrientation(s.orientation_);
    setColor(s.color_);
    setCustomName(s.customName_);
    setShowDockName(s.showDockName_);
    setShowDragIcon(s.showDragIcon_);
    setDragHandleSide(s.dragHandleSide_);
    setIconSize(s.storedIconSize_);
    setIconSpacing(s.iconSpacing_);
    setMagnification(s.magnification_);
    setItemSpacingPreset(s.itemSpacingPreset_);
    setLayoutRefreshToken(s.layoutRefreshToken_);
    setBackgroundColor(s.backgroundColor_);
    setBackgroundOpacity(s.backgroundOpacity_);
    setBlurEnabled(s.blurEnabled_);
    setBlurMaterial(s.blurMaterial_);
    setLiquidGlassEnabled(s.liquidGlassEnabled_);
    setLiquidGlassStyle(s.liquidGlassStyle_);
    setBorderEnabled(s.borderEnabled_);
    setBorderWidth(s.borderWidth_);
    setBorderColor(s.borderColor_);
    setSnowEffectEnabled(s.snowEffectEnabled_);
    setFireworksEffectEnabled(s.fireworksEffectEnabled_);
    setAuroraEffectEnabled(s.auroraEffectEnabled_);
    setMode(s.mode_);
    setPinnedEdge(s.pinnedEdge_);
    setEdgeAlignment(s.edgeAlignment_);
    setIsCollapsed(s.isCollapsed_);
    setCollapseMode(s.collapseMode_);
    setLayoutMode(s.layoutMode_);
    setCollapseIconType(s.collapseIconType_);
    setCollapseIconSymbol(s.collapseIconSymbol_);
    setCollapseIconText(s.collapseIconText_);
    setCollapseIconTextSize(s.collapseIconTextSize_);
    setCollapseIconColor(s.collapseIconColor_);
    setAutohideEnabled(s.autohideEnabled_);
    setAutohideDelay(s.autohideDelay_);
    setAutohideRevealDelay(s.autohideRevealDelay_);
    setHideOnFullscreen(s.hideOnFullscreen_);
    setActAsDesktopWidget(s.actAsDesktopWidget_);
    setHoverToExpand(s.hoverToExpand_);
    setHoverExpandDelay(s.hoverExpandDelay_);
    setHoverCollapseDelay(s.hoverCollapseDelay_);
    setScreenAssignments(s.screenAssignments_);
    _attachedToScreen = s._attachedToScreen;
    setShowOnAllScreens(s.showOnAllScreens_);
    positionOnScreen = s.positionOnScreen;
    positionPercentage = s.positionPercentage;
    setSpaceFromEdges(s.spaceFromEdges_);
    setFixedEdgePadding(s.fixedEdgePadding_);
    setFullWidthEnabled(s.fullWidthEnabled_);
    setRespectDockSpace(replicaRespectsDockSpace(s));
    setHideOnWindowHover(s.hideOnWindowHover_);
    setIsPositionLocked(s.isPositionLocked_);
    setHotkeyEnabled(s.hotkeyEnabled_);
    setHotkeyAutoHideDelay(s.hotkeyAutoHideDelay_);
    setNameExpansionDirection(s.nameExpansionDirection_);
    setMeasuredNameSize(s.measuredNameSize_);
    setContentOffset(s.contentOffset_);

    screenId = runtimeNumber(screen);
    recordPreferredScreen(screen);
}

}  // namespace wharfside
