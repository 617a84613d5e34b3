#pragma once

#include <string_view>
#include <utility>

#include "platform/RawEnum.h"

namespace wharfside {

// The design of a widget's text font, stored by its raw text.
enum class ClockFontFamily { system, monospace, rounded };

template <>
struct EnumTraits<ClockFontFamily> {
    static constexpr std::string_view name = "ClockFontFamily";
    static constexpr std::pair<ClockFontFamily, std::string_view> cases[] = {
        {ClockFontFamily::system, "system"},
        {ClockFontFamily::monospace, "monospace"},
        {ClockFontFamily::rounded, "rounded"}};
};

// The CSS font stack of the design, for pages that draw text in it.
constexpr std::string_view cssFontStack(ClockFontFamily family) {
    switch (family) {
        case ClockFontFamily::system:
            return "-apple-system, BlinkMacSystemFont, 'SF Pro Display', sans-serif";
        case ClockFontFamily::monospace:
            return "'SF Mono', 'Monaco', 'Courier New', monospace";
        case ClockFontFamily::rounded:
            return "'SF Pro Rounded', 'Avenir Next Rounded', sans-serif";
    }
    return "sans-serif";
}

}  // namespace wharfside
