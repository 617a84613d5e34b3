/*
 * Turns dock options into sizes, spacings, labels and positions. The size and label functions come
 * in pairs: one takes the system tile size as an argument, the other looks it up and passes it on.
 * Both labels and sizes go through the same iconSize, so the number shown is the rounded size in
 * use. Stored drag handle sides are read leniently and later resolved to leading or trailing from
 * the dock's relative position.
 */
#include "DockOptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/JsonCoding.h"
#include "platform/UserDefaults.h"

namespace wharfside {

namespace {
constexpr double kFallbackDefaultIconSize = 45.0;
}

std::optional<double> systemDockTileSize(platform::UserDefaults& dockPreferences) {
    dockPreferences.synchronize();
    auto value = dockPreferences.doubleValue("tilesize");
    // A stored size of 0 or less counts as no size, which lets iconSize fall back to its own
    // default.
    if (value && *value > 0) return value;
    return std::nullopt;
}

std::optional<double> systemDockTileSize() {
    platform::UserDefaults preferences(platform::UserDefaults::domainFile(kSystemDockDomain));
    return systemDockTileSize(preferences);
}

double iconSize(DockIconSizePreset preset, std::optional<double> systemTileSize) {
    switch (preset) {
        case DockIconSizePreset::defaultSize:
            return systemTileSize.value_or(kFallbackDefaultIconSize);
        case DockIconSizePreset::small:
            return 50;
        case DockIconSizePreset::medium:
            return 75;
        case DockIconSizePreset::large:
            return 100;
    }
    return kFallbackDefaultIconSize;
}

double iconSize(DockIconSizePreset preset) {
    // Only the default preset depends on the desktop's dock, so the preferences are not opened for
    // the others.
    return iconSize(preset, preset == DockIconSizePreset::defaultSize ? systemDockTileSize() : std::nullopt);
}

std::string displayName(DockIconSizePreset preset, std::optional<double> systemTileSize) {
    // Rounding comes before formatting because the format alone rounds halves to the even number:
    // 62.5 shows as 63, not 62.
    const std::string size = fmt::format("{:.0f}", std::round(iconSize(preset, systemTileSize)));
    switch (preset) {
        case DockIconSizePreset::defaultSize:
            return "Default (" + size + " px, desktop dock)";
        case DockIconSizePreset::small:
            return "Small (" + size + " px)";
        case DockIconSizePreset::medium:
            return "Medium (" + size + " px)";
        case DockIconSizePreset::large:
            return "Large (" + size + " px)";
    }
    return {};
}

std::string displayName(DockIconSizePreset preset) {
    return displayName(preset,
                       preset == DockIconSizePreset::defaultSize ? systemDockTileSize() : std::nullopt);
}

std::string displayName(DockEdge edge) {
    switch (edge) {
        case DockEdge::left:
            return "Left";
        case DockEdge::right:
            return "Right";
        case DockEdge::top:
            return "Top";
        case DockEdge::bottom:
            return "Bottom";
    }
    return {};
}

std::string displayName(CollapseMode mode) {
    switch (mode) {
        case CollapseMode::none:
            return "None";
        case CollapseMode::leftToRight:
            return "Left to Right";
        case CollapseMode::rightToLeft:
            return "Right to Left";
        case CollapseMode::topToBottom:
            return "Top to Bottom";
        case CollapseMode::bottomToTop:
            return "Bottom to Top";
    }
    return "None";
}

double itemSpacing(DockItemSpacingPreset preset) {
    switch (preset) {
        case DockItemSpacingPreset::defaultSpacing:
            return 2.0;
        case DockItemSpacingPreset::more:
            return 8.0;
        case DockItemSpacingPreset::spacious:
            return 14.0;
    }
    return 2.0;
}

// Gives the centre of rect as fractions of reference. In a reference 1000 wide starting at 0, a
// centre at 250 gives x 0.25 and one at 1200 is held to 1. Without a usable reference the answer
// is the middle.
Point relativeCenter(const Rect& rect, const Rect& reference) {
    const double width = reference.size.width;
    const double height = reference.size.height;
    // Written as a negated comparison so that a width or height that is not a number is caught as
    // well.
    if (!(width > 0) || !(height > 0)) return {0.5, 0.5};
    const double x = (rect.midX() - reference.minX()) / width;
    const double y = (rect.midY() - reference.minY()) / height;
    // Has to come before the clamp, which would let a value that is not a number through.
    if (!std::isfinite(x) || !std::isfinite(y)) return {0.5, 0.5};
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

// The two position-based sides are opposites. A horizontal dock at relativeX 0.2 gives true for
// screenEdge and false for inward; at exactly 0.5 it is the other way round. For a vertical dock
// the leading side is the one with the larger y.
bool resolvedLeading(DockDragHandleSide side, bool isHorizontal, bool automaticLeading, double relativeX,
                     double relativeY) {
    switch (side) {
        case DockDragHandleSide::leading:
            return true;
        case DockDragHandleSide::trailing:
            return false;
        case DockDragHandleSide::automatic:
            return automaticLeading;
        case DockDragHandleSide::screenEdge:
        case DockDragHandleSide::inward: {
            // Strict comparisons: a centre exactly halfway, or not a number, is not nearer the leading edge.
            const bool nearLeadingEdge = isHorizontal ? relativeX < 0.5 : relativeY > 0.5;
            return side == DockDragHandleSide::screenEdge ? nearLeadingEdge : !nearLeadingEdge;
        }
    }
    return automaticLeading;
}

DockDragHandleSide Coder<DockDragHandleSide>::decode(JsonView v, const CodingPath&) {
    // A null, a number or an unknown text reads as automatic instead of failing the surrounding
    // decode.
    if (!v.isString()) return DockDragHandleSide::automatic;
    return fromRaw<DockDragHandleSide>(v.string()).value_or(DockDragHandleSide::automatic);
}

Json Coder<DockDragHandleSide>::encode(DockDragHandleSide v) {
    return std::string(toRaw(v));
}
}  // namespace wharfside
