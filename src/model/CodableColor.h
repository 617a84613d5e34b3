#pragma once

#include <functional>

#include "platform/Color.h"
#include "platform/JsonFwd.h"

namespace wharfside {

// A colour as widget configurations store it: one object with the numbers "red", "green", "blue"
// and "alpha". Nothing clamps the components: what a file holds is what is painted.
struct CodableColor {
    double red = 1;
    double green = 1;
    double blue = 1;
    double alpha = 1;

    // A colour whose components are not all finite numbers is no colour that can be stored: it
    // becomes opaque white.
    static CodableColor from(const Color& color);
    Color color() const { return {red, green, blue, alpha}; }

    // Component by component, so a NaN component equals nothing.
    friend bool operator==(const CodableColor&, const CodableColor&) = default;
};

// All four keys are required.
template <>
struct Coder<CodableColor> {
    static CodableColor decode(JsonView v, const CodingPath& path);
    static Json encode(const CodableColor& c);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::CodableColor> {
    std::size_t operator()(const wharfside::CodableColor& c) const noexcept;
};
