#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// How much of the dock a pet widget takes, in icons.
enum class PixiePawWidgetSize { regular, medium, large };

template <>
struct EnumTraits<PixiePawWidgetSize> {
    static constexpr std::string_view name = "PixiePawWidgetSize";
    static constexpr std::pair<PixiePawWidgetSize, std::string_view> cases[] = {
        {PixiePawWidgetSize::regular, "regular"},
        {PixiePawWidgetSize::medium, "medium"},
        {PixiePawWidgetSize::large, "large"}};
};

// 1.0, 1.75 and 2.5 icons.
double pixiePawWidthMultiplier(PixiePawWidgetSize size);

// The settings of one pet widget; the pet itself is shared by all of them.
struct PixiePawConfiguration {
    Uuid id = Uuid::generate();
    std::string petName = "Whiskers";
    bool statsEnabled = false;
    PixiePawWidgetSize widgetSize = PixiePawWidgetSize::medium;

    friend bool operator==(const PixiePawConfiguration&, const PixiePawConfiguration&) = default;
};

std::string describe(const PixiePawConfiguration& configuration);

// Writes the four keys. Reading needs "id"; a missing or null "widgetSize" comes from the older
// number "widthMultiplier" (none: medium); a wrong type or an unknown size fails.
template <>
struct Coder<PixiePawConfiguration> {
    static PixiePawConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const PixiePawConfiguration& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::PixiePawConfiguration> {
    std::size_t operator()(const wharfside::PixiePawConfiguration& c) const noexcept;
};
