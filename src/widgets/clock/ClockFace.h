#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "model/DockOptions.h"
#include "platform/Color.h"
#include "widgets/clock/ClockFormatter.h"
#include "widgets/clock/ClockTheme.h"

class QPainter;

namespace wharfside {

QColor paintColor(const Color& color);
QFont::Weight qtWeight(FontWeight weight);
// The dock's font of the family at the weight and pixel size.
QFont clockFont(ClockFontFamily family, FontWeight weight, double pixelSize);

// The text size of a clock's face for the dock's icon size: a small icon gets the largest share.
double clockFontSize(double iconSize);
// Below this icon size the face shows the time alone.
inline constexpr double kClockLabelsFromIconSize = 40;

// One line of text on a clock face, with the glow of its theme's shadow around it.
struct ClockFaceLine {
    QString text;
    QFont font;
    QColor color;
    QColor glowColor;
    // The glow's blur radius; 0 draws none.
    double glow = 0;
    double opacity = 1;
    // The line's box and its baseline, in the face's coordinates.
    QRectF box;
    double baseline = 0;
};

// Where a clock's texts go: the time on top (hours, minutes and period stacked on a vertical clock),
// then the date line and the zone line, every line centred, the block centred in the frame. A line
// wider than a horizontal clock is set smaller until it fits; a vertical clock's rows end in an
// ellipsis.
struct ClockFace {
    std::vector<ClockFaceLine> lines;
    // The lines' extent, whether or not it fits the frame.
    QSizeF contentSize;

    static ClockFace layout(const ClockTexts& texts, const ClockTheme& theme, DockOrientation orientation,
                            double iconSize, const QSizeF& frame);
};

// What a new time changes on a face laid out as before: the characters that differ, with room for
// their glow; none when anything else changed (a line moved, grew or shrank), which changes all of it.
std::optional<QRectF> changedTextArea(const ClockFace& before, const ClockFace& after);

// A rounded rectangle's corner radius as a style sheet draws it: never more than half a side.
double clampedCornerRadius(double radius, const QSizeF& size);

// The clock's plate: its theme's background, rounded; the glass theme adds its light rim.
void paintClockPlate(QPainter& painter, const QRectF& frame, const ClockTheme& theme, bool glass,
                     double radius);

// Text glows drawn once per text: a line keeps its glow while its text, font, glow and size stay as
// they were, so a tick blurs only the lines it changed. One per face.
class ClockGlowCache {
  public:
    void clear() { glows_.clear(); }
    // The lines with their glows under them.
    void paint(QPainter& painter, const std::vector<ClockFaceLine>& lines);
    // Glows blurred since the cache was made.
    int builds() const { return builds_; }

  private:
    struct Glow {
        QImage image;
        // Where the line's box lies in the image.
        QPointF inset;
        // What it was drawn of, the line's place aside.
        QString text;
        QFont font;
        QColor color;
        double glow = 0;
        QSizeF size;
        double baseline = 0;
        bool matches(const ClockFaceLine& line) const;
    };
    std::vector<Glow> glows_;
    double ratio_ = 0;
    int builds_ = 0;
};

// A blur of the image's every channel close to a Gaussian one of the deviation, in pixels.
void blurImage(QImage& image, double deviation);

}  // namespace wharfside
