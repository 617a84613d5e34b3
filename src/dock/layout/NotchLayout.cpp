/*
 * Translates between a dock's settings and the terms of the notch layout: its idle mode, its
 * placement and the places other docks take. It also brings a dock's settings into the form that
 * layout needs. For that, normalizeNotchLayout copies the state into a DockLayoutSnapshot,
 * normalizes the copy and applies it, so the rules work on plain values and the state is written
 * only with the result.
 */
#include "dock/layout/NotchLayout.h"

#include <functional>

#include "displays/IdentityText.h"
#include "model/DockState.h"

namespace wharfside {

// Autohide is tested first, so a dock with both autohide and a collapse mode reads as hidden.
NotchIdleMode notchIdleMode(const DockState& state) {
    if (state.autohideEnabled()) return NotchIdleMode::hidden;
    if (state.collapseMode() != CollapseMode::none) return NotchIdleMode::pill;
    return NotchIdleMode::show;
}

void setNotchIdleMode(DockState& state, NotchIdleMode mode) {
    switch (mode) {
        case NotchIdleMode::show:
        case NotchIdleMode::hidden:
            state.setCollapseMode(CollapseMode::none);
            state.setHoverToExpand(false);
            state.setIsCollapsed(false);
            state.setAutohideEnabled(mode == NotchIdleMode::hidden);
            return;
        case NotchIdleMode::pill:
            // The collapse direction follows the orientation the dock has now. isCollapsed is left
            // as it is: choosing the pill does not itself fold the dock.
            state.setCollapseMode(state.orientation() == DockOrientation::vertical
                                      ? CollapseMode::topToBottom
                                      : CollapseMode::leftToRight);
            state.setHoverToExpand(true);
            state.setAutohideEnabled(false);
            return;
    }
}

NotchPlacement NotchPlacement::of(const DockState& state) {
    return {state.pinnedEdge().value_or(DockEdge::top), state.edgeAlignment()};
}

// Gives a value only for docks in the notch layout. A custom name without usable text becomes
// "Unnamed Dock".
std::optional<NotchPlacementEntry> NotchPlacementEntry::of(const DockState& state) {
    if (state.layoutMode() != DockLayoutMode::notch) return std::nullopt;
    NotchPlacementEntry entry;
    entry.id = state.id();
    entry.name = trimmedIdentityText(std::string_view(state.customName())).value_or("Unnamed Dock");
    entry.edge = state.pinnedEdge().value_or(DockEdge::top);
    entry.alignment = state.edgeAlignment();
    // An empty preferred identifier is taken and then counts as none; the runtime id is not consulted.
    const auto& key = state.preferredScreenID ? state.preferredScreenID : state.screenId;
    if (key && !key->empty()) entry.screenKey = key;
    entry.showsOnAllScreens = state.showOnAllScreens();
    return entry;
}

std::vector<DockEdge> allowedNotchEdges(bool includingBottom) {
    if (includingBottom) return {DockEdge::top, DockEdge::right, DockEdge::bottom, DockEdge::left};
    return {DockEdge::top, DockEdge::right, DockEdge::left};
}

std::size_t NotchPlacementHash::operator()(const NotchPlacement& placement) const noexcept {
    const std::hash<std::string_view> hash;
    const std::size_t edge = hash(toRaw(placement.edge));
    // The shifts and the addition make the two hashes play different parts; a bare XOR would give
    // 0 whenever both were equal.
    return edge ^ (hash(toRaw(placement.alignment)) + 0x9e3779b97f4a7c15ULL + (edge << 6) + (edge >> 2));
}

// Collects, by placement, the names of the other docks that may share a screen with this entry.
// The entry itself is skipped by id, so its own place does not show as taken.
NotchPlacementOccupancy notchPlacementOccupancy(const NotchPlacementEntry& entry,
                                                const std::vector<NotchPlacementEntry>& entries) {
    NotchPlacementOccupancy occupancy;
    for (const auto& other : entries) {
        if (other.id == entry.id) continue;
        const bool shared = entry.showsOnAllScreens || other.showsOnAllScreens;
        // A dock is passed over only when both screens are known and differ and neither dock shows
        // on all screens. With keys "A" and "B" it is skipped; with "A" and no key it counts as a
        // possible neighbour.
        if (!shared && entry.screenKey && other.screenKey && *entry.screenKey != *other.screenKey) continue;
        occupancy[NotchPlacement{other.edge, other.alignment}].push_back(other.name);
    }
    return occupancy;
}

DockLayoutSnapshot::DockLayoutSnapshot(const DockState& state)
    : mode(state.mode()),
      pinnedEdge(state.pinnedEdge()),
      edgeAlignment(state.edgeAlignment()),
      orientation(state.orientation()),
      fullWidthEnabled(state.fullWidthEnabled()),
      spaceFromEdges(state.spaceFromEdges()),
      respectDockSpace(state.respectDockSpace()),
      actAsDesktopWidget(state.actAsDesktopWidget()),
      showDragIcon(state.showDragIcon()),
      fixedEdgePadding(state.fixedEdgePadding()),
      snowEffectEnabled(state.snowEffectEnabled()),
      fireworksEffectEnabled(state.fireworksEffectEnabled()),
      auroraEffectEnabled(state.auroraEffectEnabled()),
      collapseMode(state.collapseMode()),
      hoverToExpand(state.hoverToExpand()),
      autohideEnabled(state.autohideEnabled()),
      isCollapsed(state.isCollapsed()) {}

// Running this twice with the same argument gives the same result as once, since the mode is fixed
// and the edge set after the first pass.
void DockLayoutSnapshot::normalizeForNotch(bool allowBottomEdge) {
    // This must read the old mode before the next line overwrites it: only a dock that was already
    // fixed keeps its alignment.
    if (mode != DockMode::fixed) edgeAlignment = DockEdgeAlignment::center;
    mode = DockMode::fixed;
    const DockEdge edge = pinnedEdge.value_or(DockEdge::top);
    CollapseMode direction = CollapseMode::leftToRight;
    // A bottom dock that may not stay there moves to the top. Both edges are horizontal, so the
    // default left-to-right direction still fits.
    if (edge == DockEdge::bottom && !allowBottomEdge) {
        pinnedEdge = DockEdge::top;
        orientation = DockOrientation::horizontal;
    } else {
        pinnedEdge = edge;
        const bool vertical = edge == DockEdge::left || edge == DockEdge::right;
        orientation = vertical ? DockOrientation::vertical : DockOrientation::horizontal;
        if (vertical) direction = CollapseMode::topToBottom;
    }
    fullWidthEnabled = false;
    spaceFromEdges = false;
    respectDockSpace = false;
    actAsDesktopWidget = false;
    showDragIcon = false;
    snowEffectEnabled = false;
    fireworksEffectEnabled = false;
    auroraEffectEnabled = false;
    fixedEdgePadding = DockEdgePadding{};
    // A collapsing dock keeps collapsing, but along its new orientation: topToBottom on a dock
    // that ends up at the top becomes leftToRight.
    if (collapseMode != CollapseMode::none) {
        collapseMode = direction;
        hoverToExpand = true;
        // Autohide wins over collapsing, in line with notchIdleMode, and the dock is unfolded
        // because no collapse mode remains.
        if (autohideEnabled) {
            collapseMode = CollapseMode::none;
            hoverToExpand = false;
            isCollapsed = false;
        }
    } else {
        // Without a collapse mode a dock must not stay folded.
        isCollapsed = false;
    }
}

void DockLayoutSnapshot::apply(DockState& state) const {
    state.setMode(mode);
    state.setPinnedEdge(pinnedEdge);
    state.setEdgeAlignment(edgeAlignment);
    state.setOrientation(orientation);
    state.setFullWidthEnabled(fullWidthEnabled);
    state.setSpaceFromEdges(spaceFromEdges);
    state.setRespectDockSpace(respectDockSpace);
    state.setActAsDesktopWidget(actAsDesktopWidget);
    state.setShowDragIcon(showDragIcon);
    state.setFixedEdgePadding(fixedEdgePadding);
    state.setSnowEffectEnabled(snowEffectEnabled);
    state.setFireworksEffectEnabled(fireworksEffectEnabled);
    state.setAuroraEffectEnabled(auroraEffectEnabled);
    state.setCollapseMode(collapseMode);
    state.setHoverToExpand(hoverToExpand);
    state.setIsCollapsed(isCollapsed);
}

// Docks in other layouts return untouched, so this can be called without checking the layout
// first.
void normalizeNotchLayout(DockState& state, bool allowBottomEdge) {
    if (state.layoutMode() != DockLayoutMode::notch) return;
    DockLayoutSnapshot snapshot(state);
    snapshot.normalizeForNotch(allowBottomEdge);
    snapshot.apply(state);
}

}  // namespace wharfside
