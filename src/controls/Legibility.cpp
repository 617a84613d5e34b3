/*
 * Measures how a text colour contrasts with its ground and, where that falls short, moves the
 * colour toward black or white in twentieths. Contrast is taken after alpha is flattened onto the
 * ground, so translucent text is judged by the colour that results there.
 */
#include "controls/Legibility.h"

#include <algorithm>
#include <cmath>

namespace wharfside {

// Undoes the sRGB curve of each channel before weighting. The weights add up to 1, so white gives
// 1 and black 0.
double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

QColor drawnOver(const QColor& top, const QColor& ground) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

double contrastRatio(const QColor& text, const QColor& ground) {
    const double a = relativeLuminance(drawnOver(text, ground)), b = relativeLuminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor legibleOn(const QColor& text, const QColor& ground, double ratio) {
    // A passing colour keeps its alpha; a changed one comes back opaque.
    if (contrastRatio(text, ground) >= ratio) return text;
    // Black and white are the farthest any text gets from the ground's luminance.
    const bool lightGround = contrastRatio(Qt::black, ground) >= contrastRatio(Qt::white, ground);
    const QColor target = lightGround ? QColor(Qt::black) : QColor(Qt::white);
    const QColor opaque = drawnOver(text, ground);
    QColor mixed = opaque;
    // The test comes before each step, so the smallest sufficient twentieth wins. A ratio out of
    // reach ends at step 20, where t is 1 and the result is the target itself.
    for (int step = 1; step <= 20 && contrastRatio(mixed, ground) < ratio; ++step) {
        const double t = step / 20.0;
        mixed = QColor::fromRgbF(float(opaque.redF() + (target.redF() - opaque.redF()) * t),
                                 float(opaque.greenF() + (target.greenF() - opaque.greenF()) * t),
                                 float(opaque.blueF() + (target.blueF() - opaque.blueF()) * t));
    }
    return mixed;
}

}  // namespace wharfside
