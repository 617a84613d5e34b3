#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "platform/RawEnum.h"

namespace wharfside {

class ObjectReader;

// A widget's text size relative to the dock's icon size, stored by its raw text.
enum class FontSizePreset { small, medium, large };

template <>
struct EnumTraits<FontSizePreset> {
    static constexpr std::string_view name = "FontSizePreset";
    static constexpr std::pair<FontSizePreset, std::string_view> cases[] = {
        {FontSizePreset::small, "Small"},
        {FontSizePreset::medium, "Medium"},
        {FontSizePreset::large, "Large"}};
};

// The factor every size derived from the preset is multiplied with.
constexpr double multiplier(FontSizePreset preset) {
    switch (preset) {
        case FontSizePreset::small:
            return 0.6;
        case FontSizePreset::medium:
            return 1.0;
        case FontSizePreset::large:
            return 1.4;
    }
    return 1.0;
}

// The preset's title on its card: its raw text.
constexpr std::string_view displayName(FontSizePreset preset) {
    return toRaw(preset);
}

// The line under the title on the preset's card.
constexpr std::string_view description(FontSizePreset preset) {
    switch (preset) {
        case FontSizePreset::small:
            return "Compact, minimal space";
        case FontSizePreset::medium:
            return "Default, balanced size";
        case FontSizePreset::large:
            return "Prominent, easy to read";
    }
    return {};
}

// The preset of a configuration stored before presets existed, from its text scale ("fontSize"):
// below 0.8 small, up to and including 1.2 medium, above large; no scale at all is medium.
constexpr FontSizePreset presetForLegacyScale(std::optional<double> scale) {
    if (!scale) return FontSizePreset::medium;
    if (*scale < 0.8) return FontSizePreset::small;
    if (*scale <= 1.2) return FontSizePreset::medium;
    if (*scale > 1.2) return FontSizePreset::large;
    return FontSizePreset::medium;  // NaN
}

// A stored configuration's preset: "fontSizePreset", or where that is missing or unreadable the
// preset of its legacy scale "fontSize".
FontSizePreset readFontSizePreset(const ObjectReader& reader);

}  // namespace wharfside
