#pragma once

#include <QColor>

namespace wharfside {

// How legible text is on its ground, as the web's accessibility guidelines measure it: the ratio of
// the lighter colour's relative luminance to the darker's, each plus 0.05, from 1 to 21. Body text
// wants at least `kLegibleContrast`, symbols and the lines of controls `kSymbolContrast`. A colour
// with alpha is taken as drawn over the opaque ground.
inline constexpr double kLegibleContrast = 4.5;
inline constexpr double kSymbolContrast = 3.0;
double relativeLuminance(const QColor& colour);
QColor drawnOver(const QColor& top, const QColor& ground);
double contrastRatio(const QColor& text, const QColor& ground);

// The text colour itself where it reads at `ratio` on the ground, else the same hue taken toward
// black on a light ground (toward white on a dark one) just as far as it takes.
QColor legibleOn(const QColor& text, const QColor& ground, double ratio = kLegibleContrast);

// The other way round, for a filled plate behind text of a fixed colour (a prominent button, a
// chip): the fill itself where the text reads on it, else the fill taken away from the text (toward
// black under white text) just as far as it takes. The fill's own alpha is kept out: it is made
// opaque over `under`, what lies beneath the plate.
QColor legibleGround(const QColor& fill, const QColor& text, const QColor& under = Qt::white,
                     double ratio = kLegibleContrast);

// A plate the program paints (a dock's) as it shows over a black and over a white desktop: it may be
// translucent over a desktop nobody knows, and a colour that reads over both reads over any.
struct PlateGrounds {
    QColor overBlack;
    QColor overWhite;

    // A flat colour, its alpha letting the desktop through.
    static PlateGrounds of(const QColor& plate);
    friend bool operator==(const PlateGrounds&, const PlateGrounds&) = default;
};
// The worse of a colour's contrasts over the two.
double contrastRatio(const QColor& text, const PlateGrounds& plate);
// The colours of content drawn straight onto the plate: black or white, whichever reads better, and
// a quieter one as faint as still reading at 4.5:1 (at most the 60 % of it the controls use).
struct PlateInk {
    QColor primary;
    QColor secondary;
};
PlateInk inkOn(const PlateGrounds& plate);
// Of the two, the one the ink reads worse on: the darker under dark ink, the lighter under light.
QColor hardestGround(const PlateGrounds& plate);
// A colour of the content's own (a widget's text colour) as it reads on the plate, with a small
// margin for the plate's gloss: itself, or taken toward the plate's ink just as far as it takes.
QColor legibleOn(const QColor& text, const PlateGrounds& plate, double ratio = kLegibleContrast);

}  // namespace wharfside
