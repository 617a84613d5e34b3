#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/Geometry.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"

namespace wharfside {

namespace platform {
class UserDefaults;
}

enum class DockOrientation { horizontal, vertical };
enum class DockMode { floating, fixed };
enum class DockEdge { left, right, top, bottom };
enum class DockEdgeAlignment { leading, center, trailing };
enum class DockIconSizePreset { defaultSize, small, medium, large };
enum class DockItemSpacingPreset { defaultSpacing, more, spacious };
enum class DockLiquidGlassStyle { clear, frosted };
enum class ExpansionDirection { none, top, bottom, left, right };
enum class CollapseMode { none, leftToRight, rightToLeft, topToBottom, bottomToTop };
enum class CollapseIconType { none, arrow, symbol, text };
enum class CollapseIconTextSize { normal, big };
enum class DockDragHandleSide { automatic, screenEdge, inward, leading, trailing };

template <>
struct EnumTraits<DockOrientation> {
    static constexpr std::string_view name = "DockOrientation";
    static constexpr std::pair<DockOrientation, std::string_view> cases[] = {
        {DockOrientation::horizontal, "horizontal"}, {DockOrientation::vertical, "vertical"}};
};
template <>
struct EnumTraits<DockMode> {
    static constexpr std::string_view name = "DockMode";
    static constexpr std::pair<DockMode, std::string_view> cases[] = {{DockMode::floating, "floating"},
                                                                      {DockMode::fixed, "fixed"}};
};
template <>
struct EnumTraits<DockEdge> {
    static constexpr std::string_view name = "DockEdge";
    static constexpr std::pair<DockEdge, std::string_view> cases[] = {{DockEdge::left, "left"},
                                                                      {DockEdge::right, "right"},
                                                                      {DockEdge::top, "top"},
                                                                      {DockEdge::bottom, "bottom"}};
};
template <>
struct EnumTraits<DockEdgeAlignment> {
    static constexpr std::string_view name = "DockEdgeAlignment";
    static constexpr std::pair<DockEdgeAlignment, std::string_view> cases[] = {
        {DockEdgeAlignment::leading, "leading"},
        {DockEdgeAlignment::center, "center"},
        {DockEdgeAlignment::trailing, "trailing"}};
};
template <>
struct EnumTraits<DockIconSizePreset> {
    static constexpr std::string_view name = "DockIconSizePreset";
    static constexpr std::pair<DockIconSizePreset, std::string_view> cases[] = {
        {DockIconSizePreset::defaultSize, "default"},
        {DockIconSizePreset::small, "small"},
        {DockIconSizePreset::medium, "medium"},
        {DockIconSizePreset::large, "large"}};
};
template <>
struct EnumTraits<DockItemSpacingPreset> {
    static constexpr std::string_view name = "DockItemSpacingPreset";
    static constexpr std::pair<DockItemSpacingPreset, std::string_view> cases[] = {
        {DockItemSpacingPreset::defaultSpacing, "default"},
        {DockItemSpacingPreset::more, "more"},
        {DockItemSpacingPreset::spacious, "spacious"}};
};
template <>
struct EnumTraits<DockLiquidGlassStyle> {
    static constexpr std::string_view name = "DockLiquidGlassStyle";
    static constexpr std::pair<DockLiquidGlassStyle, std::string_view> cases[] = {
        {DockLiquidGlassStyle::clear, "clear"}, {DockLiquidGlassStyle::frosted, "frosted"}};
};
template <>
struct EnumTraits<ExpansionDirection> {
    static constexpr std::string_view name = "ExpansionDirection";
    static constexpr std::pair<ExpansionDirection, std::string_view> cases[] = {
        {ExpansionDirection::none, "none"},
        {ExpansionDirection::top, "top"},
        {ExpansionDirection::bottom, "bottom"},
        {ExpansionDirection::left, "left"},
        {ExpansionDirection::right, "right"}};
};
template <>
struct EnumTraits<CollapseMode> {
    static constexpr std::string_view name = "CollapseMode";
    static constexpr std::pair<CollapseMode, std::string_view> cases[] = {
        {CollapseMode::none, "none"},
        {CollapseMode::leftToRight, "leftToRight"},
        {CollapseMode::rightToLeft, "rightToLeft"},
        {CollapseMode::topToBottom, "topToBottom"},
        {CollapseMode::bottomToTop, "bottomToTop"}};
};
template <>
struct EnumTraits<CollapseIconType> {
    static constexpr std::string_view name = "CollapseIconType";
    static constexpr std::pair<CollapseIconType, std::string_view> cases[] = {
        {CollapseIconType::none, "none"},
        {CollapseIconType::arrow, "arrow"},
        {CollapseIconType::symbol, "symbol"},
        {CollapseIconType::text, "text"}};
};
template <>
struct EnumTraits<CollapseIconTextSize> {
    static constexpr std::string_view name = "CollapseIconTextSize";
    static constexpr std::pair<CollapseIconTextSize, std::string_view> cases[] = {
        {CollapseIconTextSize::normal, "normal"}, {CollapseIconTextSize::big, "big"}};
};
template <>
struct EnumTraits<DockDragHandleSide> {
    static constexpr std::string_view name = "DockDragHandleSide";
    static constexpr std::pair<DockDragHandleSide, std::string_view> cases[] = {
        {DockDragHandleSide::automatic, "automatic"},
        {DockDragHandleSide::screenEdge, "screenEdge"},
        {DockDragHandleSide::inward, "inward"},
        {DockDragHandleSide::leading, "leading"},
        {DockDragHandleSide::trailing, "trailing"}};
};

// The drag-handle side reads tolerantly: anything that is not one of its texts is `automatic`.
template <>
struct Coder<DockDragHandleSide> {
    static DockDragHandleSide decode(JsonView v, const CodingPath& path);
    static Json encode(DockDragHandleSide v);
};

// The domain of the system dock's own preferences, where its tile size lives.
inline constexpr const char* kSystemDockDomain = "com.apple.dock";

// The system dock's tile size: "tilesize" of its preferences when that is a number above 0.
// The preferences are read afresh each time.
std::optional<double> systemDockTileSize(platform::UserDefaults& dockPreferences);
std::optional<double> systemDockTileSize();

// Icon size in points: small 50, medium 75, large 100; default is the system dock's tile size or 45.
double iconSize(DockIconSizePreset preset, std::optional<double> systemTileSize);
double iconSize(DockIconSizePreset preset);
// "Small (50 px)"; "Default (45 px, desktop dock)".
std::string displayName(DockIconSizePreset preset, std::optional<double> systemTileSize);
std::string displayName(DockIconSizePreset preset);
// "Left", "Right", "Top", "Bottom".
std::string displayName(DockEdge edge);
// "None", "Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top".
std::string displayName(CollapseMode mode);

// Item spacing in points: 2, 8 and 14.
double itemSpacing(DockItemSpacingPreset preset);

// The position of a rectangle's centre within a reference rectangle as fractions in 0...1; (0.5, 0.5)
// when the reference is empty or the result is not finite.
Point relativeCenter(const Rect& rect, const Rect& reference);

// Whether the drag handle sits at the leading end of the dock. relativeX/Y place the dock's centre on
// its screen (from the left and from the bottom).
bool resolvedLeading(DockDragHandleSide side, bool isHorizontal, bool automaticLeading, double relativeX,
                     double relativeY);

}  // namespace wharfside
