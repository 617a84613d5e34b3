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

}  // namespace wharfside
