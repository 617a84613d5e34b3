#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wharfside {

// A colour as red, green, blue and alpha in 0...1 (device RGB). QColor appears only when painting.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }

    // The one text form of a colour: "#RRGGBBAA", each component times 255 rounded half away from
    // zero, upper-case digits.
    std::string hexString() const;

    // Reads "#RRGGBB" or "#RRGGBBAA" (the "#" optional, surrounding white space ignored). The digits
    // are read as one hexadecimal number that stops at the first non-digit, so a text of the right
    // length always gives a colour; any other length gives none.
    static std::optional<Color> fromHexString(std::string_view text);

    // The platform's named system colours: "blue", "green", "red", "orange", "yellow", "purple",
    // "pink", "brown", "gray", "cyan".
    static std::optional<Color> systemColor(std::string_view name);

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace wharfside
