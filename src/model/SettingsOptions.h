#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/RawEnum.h"

namespace wharfside {

// The option types of the application-wide settings. Each (but CompactModeItemSize) is stored by
// its raw text, which equals its case name; only an exact text forms a value.

// What a left click on a running application's dock icon does.
enum class LeftClickBehavior { normal, toggleMinimize };
// The order of the windows in a hover preview.
enum class PreviewSortOrder { mostRecentFirst, alphabetical, byCreationTime, byScreenPosition };
// How the application's name is drawn on a preview.
enum class AppNameStyle { defaultStyle, shadowed, popover };
// Where the controls of a preview sit: one corner, or two opposite corners.
enum class PreviewControlPosition {
    topLeading,
    topTrailing,
    bottomLeading,
    bottomTrailing,
    diagonalTopLeftBottomRight,
    diagonalTopRightBottomLeft,
};
// When a preview shows its window's title.
enum class WindowTitleVisibility { whenHoveringPreview, alwaysVisible };
// The text of an entry in the compact preview layout.
enum class CompactModeTitleFormat { appNameAndTitle, titleOnly, appNameOnly };
// The row size of the compact preview layout; stored as its integer raw value 0...4.
enum class CompactModeItemSize : std::int64_t { xSmall = 0, small = 1, medium = 2, large = 3, xLarge = 4 };
// Whether window images are captured at the nominal resolution or at full resolution.
enum class WindowImageCaptureQuality { nominal, best };

template <>
struct EnumTraits<LeftClickBehavior> {
    static constexpr std::string_view name = "LeftClickBehavior";
    static constexpr std::pair<LeftClickBehavior, std::string_view> cases[] = {
        {LeftClickBehavior::normal, "normal"}, {LeftClickBehavior::toggleMinimize, "toggleMinimize"}};
};
template <>
struct EnumTraits<PreviewSortOrder> {
    static constexpr std::string_view name = "PreviewSortOrder";
    static constexpr std::pair<PreviewSortOrder, std::string_view> cases[] = {
        {PreviewSortOrder::mostRecentFirst, "mostRecentFirst"},
        {PreviewSortOrder::alphabetical, "alphabetical"},
        {PreviewSortOrder::byCreationTime, "byCreationTime"},
        {PreviewSortOrder::byScreenPosition, "byScreenPosition"}};
};
template <>
struct EnumTraits<AppNameStyle> {
    static constexpr std::string_view name = "AppNameStyle";
    static constexpr std::pair<AppNameStyle, std::string_view> cases[] = {
        {AppNameStyle::defaultStyle, "default"},
        {AppNameStyle::shadowed, "shadowed"},
        {AppNameStyle::popover, "popover"}};
};
template <>
struct EnumTraits<PreviewControlPosition> {
    static constexpr std::string_view name = "PreviewControlPosition";
    static constexpr std::pair<PreviewControlPosition, std::string_view> cases[] = {
        {PreviewControlPosition::topLeading, "topLeading"},
        {PreviewControlPosition::topTrailing, "topTrailing"},
        {PreviewControlPosition::bottomLeading, "bottomLeading"},
        {PreviewControlPosition::bottomTrailing, "bottomTrailing"},
        {PreviewControlPosition::diagonalTopLeftBottomRight, "diagonalTopLeftBottomRight"},
        {PreviewControlPosition::diagonalTopRightBottomLeft, "diagonalTopRightBottomLeft"}};
};
template <>
struct EnumTraits<WindowTitleVisibility> {
    static constexpr std::string_view name = "WindowTitleVisibility";
    static constexpr std::pair<WindowTitleVisibility, std::string_view> cases[] = {
        {WindowTitleVisibility::whenHoveringPreview, "whenHoveringPreview"},
        {WindowTitleVisibility::alwaysVisible, "alwaysVisible"}};
};
template <>
struct EnumTraits<CompactModeTitleFormat> {
    static constexpr std::string_view name = "CompactModeTitleFormat";
    static constexpr std::pair<CompactModeTitleFormat, std::string_view> cases[] = {
        {CompactModeTitleFormat::appNameAndTitle, "appNameAndTitle"},
        {CompactModeTitleFormat::titleOnly, "titleOnly"},
        {CompactModeTitleFormat::appNameOnly, "appNameOnly"}};
};
template <>
struct EnumTraits<WindowImageCaptureQuality> {
    static constexpr std::string_view name = "WindowImageCaptureQuality";
    static constexpr std::pair<WindowImageCaptureQuality, std::string_view> cases[] = {
        {WindowImageCaptureQuality::nominal, "nominal"}, {WindowImageCaptureQuality::best, "best"}};
};

constexpr std::array<CompactModeItemSize, 5> kAllCompactModeItemSizes = {
    CompactModeItemSize::xSmall, CompactModeItemSize::small, CompactModeItemSize::medium,
    CompactModeItemSize::large, CompactModeItemSize::xLarge};

constexpr std::int64_t rawValue(CompactModeItemSize size) {
    return static_cast<std::int64_t>(size);
}
// Only 0...4 form a size.
constexpr std::optional<CompactModeItemSize> compactModeItemSize(std::int64_t raw) {
    if (raw < 0 || raw > 4) return std::nullopt;
    return static_cast<CompactModeItemSize>(raw);
}

}  // namespace wharfside
