#pragma once

// How legible text is on its ground, as the web's accessibility guidelines measure it: the ratio of
// the lighter colour's relative luminance to the darker's, each plus 0.05 (1 to 21; body text wants
// at least 4.5).
#include <QColor>
#include <algorithm>
#include <cmath>

namespace wharfside::testing {

inline double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// A colour drawn with its alpha over an opaque ground.
inline QColor over(const QColor& top, const QColor& ground) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// Of text in `text` (its alpha laid over the ground) on the opaque `ground`.
inline double contrastRatio(const QColor& text, const QColor& ground) {
    const double a = relativeLuminance(over(text, ground)), b = relativeLuminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace wharfside::testing
