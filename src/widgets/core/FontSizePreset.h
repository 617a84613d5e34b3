#pragma once

#include <string_view>
#include <utility>

#include "platform/RawEnum.h"

namespace wharfside {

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

}  // namespace wharfside
