#pragma once

#include <QColor>

namespace wharfside {

// How legible text is on its ground, as the web's accessibility guidelines measure it: the ratio of
// the lighter colour's relative luminance to the darker's, each plus 0.05, from 1 to 21. Body text
// wants at least `kLegibleContrast`. A colour with alpha is taken as drawn over the opaque ground.
inline constexpr double kLegibleContrast = 4.5;
double relativeLuminance(const QColor& colour);
QColor drawnOver(const QColor& top, const QColor& ground);
double contrastRatio(const QColor& text, const QColor& ground);

// The text colour itself where it reads at `ratio` on the ground, else the same hue taken toward
// black on a light ground (toward white on a dark one) just as far as it takes.
QColor legibleOn(const QColor& text, const QColor& ground, double ratio = kLegibleContrast);

}  // namespace wharfside
