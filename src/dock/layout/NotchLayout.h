#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/DockEdgePadding.h"
#include "model/DockOptions.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

class DockState;

// What a notch dock does while the pointer is away. Not stored: read from and written into the
// dock's collapse and autohide settings.
enum class NotchIdleMode { show, pill, hidden };

template <>
struct EnumTraits<NotchIdleMode> {
    static constexpr std::string_view name = "NotchIdleMode";
    static constexpr std::pair<NotchIdleMode, std::string_view> cases[] = {
        {NotchIdleMode::show, "show"}, {NotchIdleMode::pill, "pill"}, {NotchIdleMode::hidden, "hidden"}};
};

// hidden while autohide is on, pill while a collapse mode is set, else show.
NotchIdleMode notchIdleMode(const DockState& state);
// Writes the collapse mode, hover-to-expand, collapsed state and autohide that make up the mode.
void setNotchIdleMode(DockState& state, NotchIdleMode mode);

// An edge and a place along it.
struct NotchPlacement {
    DockEdge edge = DockEdge::top;
    DockEdgeAlignment alignment = DockEdgeAlignment::center;

    // The dock's pinned edge (top when it has none) and its alignment.
    static NotchPlacement of(const DockState& state);
    // The only placement that can join a screen's camera housing.
    bool isTopCenter() const { return edge == DockEdge::top && alignment == DockEdgeAlignment::center; }

    friend bool operator==(const NotchPlacement&, const NotchPlacement&) = default;
};

// One notch dock as lists and pickers name it.
struct NotchPlacementEntry {
    Uuid id;
    std::string name;
    DockEdge edge = DockEdge::top;
    DockEdgeAlignment alignment = DockEdgeAlignment::center;
    std::optional<std::string> screenKey;
    bool showsOnAllScreens = false;

    // None for a dock that does not use the notch layout.
    static std::optional<NotchPlacementEntry> of(const DockState& state);

    friend bool operator==(const NotchPlacementEntry&, const NotchPlacementEntry&) = default;
};

// top, right, left, with bottom (before left) only when it is allowed.
std::vector<DockEdge> allowedNotchEdges(bool includingBottom);

struct NotchPlacementHash {
    std::size_t operator()(const NotchPlacement& placement) const noexcept;
};
using NotchPlacementOccupancy =
    std::unordered_map<NotchPlacement, std::vector<std::string>, NotchPlacementHash>;

// The names of the other docks at each placement on the same screen as the entry, in list order.
NotchPlacementOccupancy notchPlacementOccupancy(const NotchPlacementEntry& entry,
                                                const std::vector<NotchPlacementEntry>& entries);

// Seventeen layout settings of one dock, read, rewritten for the notch layout and written back
// within one call.
struct DockLayoutSnapshot {
    DockMode mode = DockMode::floating;
    std::optional<DockEdge> pinnedEdge;
    DockEdgeAlignment edgeAlignment = DockEdgeAlignment::center;
    DockOrientation orientation = DockOrientation::horizontal;
    bool fullWidthEnabled = false;
    bool spaceFromEdges = false;
    bool respectDockSpace = false;
    bool actAsDesktopWidget = false;
    bool showDragIcon = false;
    DockEdgePadding fixedEdgePadding;
    bool snowEffectEnabled = false;
    bool fireworksEffectEnabled = false;
    bool auroraEffectEnabled = false;
    CollapseMode collapseMode = CollapseMode::none;
    bool hoverToExpand = false;
    bool autohideEnabled = false;
    bool isCollapsed = false;

    explicit DockLayoutSnapshot(const DockState& state);
    // A fixed dock on an allowed edge, oriented along it, without the options a notch dock cannot use.
    void normalizeForNotch(bool allowBottomEdge);
    // Writes every field but autohide back, in field order, each through its published setter.
    void apply(DockState& state) const;
};

// Builds, normalises and applies the snapshot of a notch dock; nothing for other docks.
void normalizeNotchLayout(DockState& state, bool allowBottomEdge);

}  // namespace wharfside
