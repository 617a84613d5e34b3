#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Color.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "widgets/core/FontSizePreset.h"

namespace wharfside {

struct SystemUsageReading;

enum class SystemGaugeColorMode { automatic, fixed };
enum class SystemGaugeTextColor { automatic, light, dark, custom };
enum class GaugeShape { ring, battery };
enum class GaugeThresholdDirection { higherIsWorse, higherIsBetter };

template <>
struct EnumTraits<SystemGaugeColorMode> {
    static constexpr std::string_view name = "SystemGaugeColorMode";
    static constexpr std::pair<SystemGaugeColorMode, std::string_view> cases[] = {
        {SystemGaugeColorMode::automatic, "automatic"}, {SystemGaugeColorMode::fixed, "fixed"}};
};
template <>
struct EnumTraits<SystemGaugeTextColor> {
    static constexpr std::string_view name = "SystemGaugeTextColor";
    static constexpr std::pair<SystemGaugeTextColor, std::string_view> cases[] = {
        {SystemGaugeTextColor::automatic, "automatic"},
        {SystemGaugeTextColor::light, "light"},
        {SystemGaugeTextColor::dark, "dark"},
        {SystemGaugeTextColor::custom, "custom"}};
};

// The settings of a CPU, memory, GPU or battery gauge, stored with the widget. Read leniently: only
// "id" must be readable; the refresh interval is at least half a second.
struct SystemGaugeConfiguration {
    Uuid id = Uuid::generate();
    SystemGaugeColorMode colorMode = SystemGaugeColorMode::automatic;
    Color fixedColor{0.36, 0.62, 1.0, 1.0};
    SystemGaugeTextColor textColor = SystemGaugeTextColor::automatic;
    Color textCustomColor = Color::white();
    bool showLabel = true;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    double refreshInterval = 2.0;

    friend bool operator==(const SystemGaugeConfiguration&, const SystemGaugeConfiguration&) = default;
};

std::string describe(const SystemGaugeConfiguration& configuration);

template <>
struct Coder<SystemGaugeConfiguration> {
    static SystemGaugeConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const SystemGaugeConfiguration& c);
};

// How one gauge is drawn: its configuration's choices and its type's label, direction and shape.
struct SystemGaugeStyle {
    std::string metricLabel;
    bool showLabel = true;
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    SystemGaugeColorMode colorMode = SystemGaugeColorMode::automatic;
    Color fixedColor;
    SystemGaugeTextColor textColor = SystemGaugeTextColor::automatic;
    Color textCustomColor;
    GaugeThresholdDirection direction = GaugeThresholdDirection::higherIsWorse;
    GaugeShape shape = GaugeShape::ring;

    static const Color green;
    static const Color amber;
    static const Color red;

    // Green while charging; the fixed colour in fixed mode; else by the level and the direction.
    Color tintColor(const SystemUsageReading& reading) const;
};

}  // namespace wharfside
