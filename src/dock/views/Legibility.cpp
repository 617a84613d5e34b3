/*
 * Measures the contrast between text and what lies behind it, and shifts one of the two toward
 * black or white until a wanted ratio is met. Translucent colours are blended onto their ground
 * before they are measured. For a plate whose backdrop is unknown, the same work is done against
 * two grounds, the plate over black and over white, and the lower ratio counts.
 */
#include "dock/views/Legibility.h"

#include <algorithm>
#include <cmath>

namespace wharfside {

namespace {

// The result is opaque: the alpha of both colours is dropped.
QColor mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// Black or white, whichever is farther from the colour's luminance.
QColor farthestFrom(const QColor& colour) {
    // A tie goes to black. The two swap at a luminance of about 0.18: there black gives 0.23 /
    // 0.05 = 4.6 and white 1.05 / 0.23 = 4.57.
    return contrastRatio(Qt::black, colour) >= contrastRatio(Qt::white, colour) ? QColor(Qt::black)
                                                                                : QColor(Qt::white);
}

// `colour` taken toward `target` in steps of a twentieth of the way until `reads` holds.
template <typename Reads>
QColor takenToward(const QColor& colour, const QColor& target, Reads reads) {
    // Each step mixes from the original `colour`, which keeps the steps even. If 19/20 of the way
    // still fails, step 20 returns `target` itself, unchecked, so the result is the best available
    // and not a promise.
    QColor result = colour;
    for (int step = 1; step <= 20 && !reads(result); ++step) result = mixed(colour, target, step / 20.0);
    return result;
}

}  // namespace

// Runs from 0 for black to 1 for white, as the weights add up to 1. Alpha is ignored, so blend a
// translucent colour first.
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

// Ranges from 1 for equal luminance to 1.05 / 0.05 = 21 for black on white. The arguments are not
// interchangeable: only `text` has its alpha honoured.
double contrastRatio(const QColor& text, const QColor& ground) {
    const double a = relativeLuminance(drawnOver(text, ground)), b = relativeLuminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor legibleOn(const QColor& text, const QColor& ground, double ratio) {
    // Text that already reads keeps its alpha; text that has to move comes back opaque.
    if (contrastRatio(text, ground) >= ratio) return text;
    // Black and white are the farthest any text gets from the ground's luminance.
    return takenToward(drawnOver(text, ground), farthestFrom(ground),
                       [&](const QColor& shown) { return contrastRatio(shown, ground) >= ratio; });
}

// Moves the ground and leaves the text alone. The result is opaque even when `fill` needed no
// change.
QColor legibleGround(const QColor& fill, const QColor& text, const QColor& under, double ratio) {
    QColor opaqueText = text;
    opaqueText.setAlpha(255);
    return takenToward(drawnOver(fill, under), farthestFrom(opaqueText),
                       [&](const QColor& ground) { return contrastRatio(text, ground) >= ratio; });
}

PlateGrounds PlateGrounds::of(const QColor& plate) {
    return {drawnOver(plate, Qt::black), drawnOver(plate, Qt::white)};
}

double contrastRatio(const QColor& text, const PlateGrounds& plate) {
    return std::min(contrastRatio(text, plate.overBlack), contrastRatio(text, plate.overWhite));
}

PlateInk inkOn(const PlateGrounds& plate) {
    const bool dark = contrastRatio(Qt::white, plate) > contrastRatio(Qt::black, plate);
    const QColor primary = dark ? QColor(Qt::white) : QColor(Qt::black);
    QColor secondary = primary;
    // Tries opacities from 0.60 to 0.95 and takes the faintest that reads on both grounds. If none
    // does, the secondary ink equals the primary.
    for (int percent = 60; percent < 100; percent += 5) {
        QColor faint = primary;
        faint.setAlphaF(float(percent / 100.0));
        if (contrastRatio(faint, plate) >= kLegibleContrast) {
            secondary = faint;
            break;
        }
    }
    return {primary, secondary};
}

// Dark ink is hardest to read on the darker ground, light ink on the lighter one. With black ink
// and the plate darker over black, both flags are true and `overBlack` is returned.
QColor hardestGround(const PlateGrounds& plate) {
    const bool darkInk = inkOn(plate).primary == QColor(Qt::black);
    const bool blackDarker = relativeLuminance(plate.overBlack) <= relativeLuminance(plate.overWhite);
    return darkInk == blackDarker ? plate.overBlack : plate.overWhite;
}

QColor legibleOn(const QColor& text, const PlateGrounds& plate, double wanted) {
    // A plate's gloss and the pixels' rounding move its ground a level or two from the middle the
    // grounds are taken at: a little past the line keeps text on the right side of it everywhere.
    const double ratio = wanted * 1.05;
    if (contrastRatio(text, plate) >= ratio) return text;
    // Translucent text must become one opaque colour before it can be moved, so it is blended over
    // the ground where it reads worst. A `wanted` of 4.5 is tested as 4.725.
    return takenToward(drawnOver(text, hardestGround(plate)), inkOn(plate).primary,
                       [&](const QColor& shown) { return contrastRatio(shown, plate) >= ratio; });
}

}  // namespace wharfside
