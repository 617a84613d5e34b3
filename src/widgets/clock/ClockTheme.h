#pragma once

#include <optional>
#include <string_view>

#include "platform/Color.h"
#include "widgets/clock/ClockConfiguration.h"

namespace wharfside {

// The colours, shadow and fonts a clock page is drawn with.
struct ClockTheme {
    Color primaryTextColor = Color::white();
    Color secondaryTextColor = Color::white();
    Color shadowColor = Color::clear();
    // Blur radius of the text shadow; 0 draws none.
    double shadowIntensity = 0;
    // None: transparent.
    std::optional<Color> backgroundColor;
    ClockFontFamily fontFamily = ClockFontFamily::system;
    FontWeight timeFontWeight = FontWeight::medium;
    FontWeight labelFontWeight = FontWeight::regular;

    // The built-in theme of a preset.
    static const ClockTheme& theme(ClockThemePreset preset);

    friend bool operator==(const ClockTheme&, const ClockTheme&) = default;
};

// The caption of a preset's card: "Classic", "Liquid Glass", ...
std::string_view displayName(ClockThemePreset preset);

// The built-in theme of the configuration's preset, or its own colours and fonts when it has none.
ClockTheme resolvedTheme(const ClockConfiguration& configuration);

// The theme's identifier: the preset's raw value, or "custom".
std::string_view themeIdentifier(const ClockConfiguration& configuration);

// Every key is required except "backgroundColor", which may be missing or null.
template <>
struct Coder<ClockTheme> {
    static ClockTheme decode(JsonView v, const CodingPath& path);
    static Json encode(const ClockTheme& theme);
};

}  // namespace wharfside
