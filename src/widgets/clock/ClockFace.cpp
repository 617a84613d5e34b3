/*
 * Turns a clock's texts and theme into placed lines of text and paints them over an optional
 * rounded plate. ClockFace::layout first stacks the lines with baselines relative to their own
 * boxes, then moves them into frame coordinates, which the painting and changedTextArea rely on.
 * changedTextArea compares two finished faces so that a new time repaints little. ClockGlowCache
 * keeps one blurred image per line index and renews it only when the line's look changes, through
 * blurImage, which imitates a Gaussian with three box blurs. The room for glows in changedTextArea
 * follows the padding the cache uses, so the two must change together.
 */
#include "widgets/clock/ClockFace.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "widgets/core/BaseTextIconWidgetView.h"

namespace wharfside {

namespace {

constexpr double kLineGap = 2;
constexpr double kLabelScale = 0.6;
// A vertical clock's rows: their line height, and the period row pulled up under the minutes.
constexpr double kVerticalLineHeight = 1.2;
// Taken off kLineGap, so the period row starts 2 above the lower edge of the minutes' box.
constexpr double kPeriodPullUp = 4;
constexpr double kPeriodOpacity = 0.8;

// The baseline of glyphs centred in a line box of the height, as a style sheet's line height sets them.
double baselineIn(const QFontMetricsF& metrics, double height) {
    // In a box shorter than the glyphs the first term is negative and they overhang it evenly: a
    // height of 16 with ascent 15 and descent 5 gives -2 + 15 = 13.
    return (height - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// Builds a line at the origin, its baseline counted from the top of its box. The layout adds the
// final position to both, so nothing may treat them as frame coordinates before that.
ClockFaceLine makeLine(const QString& text, const QFont& font, const QColor& color, const ClockTheme& theme,
                       double glow, double height) {
    ClockFaceLine line;
    line.text = text;
    line.font = font;
    line.color = color;
    line.glowColor = paintColor(theme.shadowColor);
    line.glow = glow;
    const QFontMetricsF metrics(font);
    line.box = QRectF(0, 0, metrics.horizontalAdvance(text), height);
    line.baseline = baselineIn(metrics, height);
    return line;
}

// The three box widths whose blurs in a row come closest to a Gaussian blur of the deviation.
std::array<int, 3> boxesFor(double deviation) {
    constexpr int n = 3;
    // A box of width w has the variance (w * w - 1) / 12, so three equal boxes would need this
    // width. For a deviation of 3 it is the root of 37, about 6.08.
    const double ideal = std::sqrt(12 * deviation * deviation / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths must be odd, or a box would have no centre pixel and the blur would shift the image.
    // The 6 of the example becomes 5, with 7 as the upper width.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    // How many boxes take the lower width so that the variances add up to nearly the wanted one.
    // In the example -36 / -24 = 1.5 rounds to 2, so the boxes are 5, 5 and 7, with variance 2 + 2
    // + 4 = 8 against 9.
    const double mIdeal =
        (12 * deviation * deviation - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i) sizes[static_cast<std::size_t>(i)] = i < m ? lower : upper;
    return sizes;
}

// One box blur along rows (`step` 4: one pixel, `stride` a line) or along columns (the other way
// round), every channel alike; what lies outside the image counts as clear.
void boxPass(uchar* data, int count, int length, int step, int stride, int radius, std::vector<int>& line) {
    if (radius <= 0) return;
    const int width = 2 * radius + 1;
    line.resize(static_cast<std::size_t>(length));
    for (int lane = 0; lane < count; ++lane)
        for (int channel = 0; channel < 4; ++channel) {
            uchar* start = data + lane * stride + channel;
            // The results overwrite the pixels in place, so the sums must read from this copy of
            // the untouched values.
            for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = start[i * step];
            int sum = 0;
            // The sum starts without the pixel at `radius`, which the first turn of the next loop
            // adds. From then on each pixel costs one addition and one subtraction, whatever the
            // radius.
            for (int i = 0; i < std::min(radius, length); ++i) sum += line[static_cast<std::size_t>(i)];
            for (int i = 0; i < length; ++i) {
                if (i + radius < length) sum += line[static_cast<std::size_t>(i + radius)];
                if (i - radius - 1 >= 0) sum -= line[static_cast<std::size_t>(i - radius - 1)];
                // Divides by the full width even at the edges, which is what makes the outside
                // count as clear. Half the width is added to round to nearest: with radius 1, the
                // values 0 0 90 0 0 become 0 30 30 30 0.
                start[i * step] = static_cast<uchar>((sum + width / 2) / width);
            }
        }
}

}  // namespace

QColor paintColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::thin:
            return QFont::Thin;
        case FontWeight::light:
            return QFont::Light;
        case FontWeight::regular:
            return QFont::Normal;
        case FontWeight::medium:
            return QFont::Medium;
        case FontWeight::semibold:
            return QFont::DemiBold;
        case FontWeight::bold:
            return QFont::Bold;
    }
    // Reached only by a number that matches no enumerator.
    return QFont::Normal;
}

QFont clockFont(ClockFontFamily family, FontWeight weight, double pixelSize) {
    QFont font = makeTextIconFont(pixelSize, family);
    // Set last, so the theme's weight wins over whatever weight the base font came with.
    font.setWeight(qtWeight(weight));
    return font;
}

// The share drops in steps, so the size falls back at each threshold: an icon of 39 gives 15.6 but
// 40 gives 14, and 80 gives 24. The first step is where the labels appear and need room.
double clockFontSize(double iconSize) {
    if (iconSize < kClockLabelsFromIconSize) return iconSize * 0.4;
    if (iconSize < 80) return iconSize * 0.35;
    return iconSize * 0.3;
}

// Two equal faces give an empty rectangle, meaning nothing to repaint, while no value means
// repaint everything. Callers must keep the two apart.
std::optional<QRectF> changedTextArea(const ClockFace& before, const ClockFace& after) {
    if (before.lines.size() != after.lines.size() || before.contentSize != after.contentSize)
        return std::nullopt;
    QRectF area;
    for (std::size_t i = 0; i < after.lines.size(); ++i) {
        const ClockFaceLine& a = before.lines[i];
        const ClockFaceLine& b = after.lines[i];
        if (a.box != b.box || a.baseline != b.baseline || a.font != b.font || a.color != b.color ||
            a.glowColor != b.glowColor || a.glow != b.glow || a.opacity != b.opacity)
            return std::nullopt;
        if (a.text == b.text) continue;
        const qsizetype shorter = std::min(a.text.size(), b.text.size());
        qsizetype prefix = 0;
        while (prefix < shorter && a.text[prefix] == b.text[prefix]) ++prefix;
        qsizetype suffix = 0;
        // The suffix may not reach into the prefix, or a repeated character would count twice:
        // from "11" to "111" the prefix is 2 and the suffix must stay 0. From "10:09 AM" to "10:10
        // AM" the prefix is 3 and the suffix 3, leaving "09" and "10" as the middles.
        while (suffix < shorter - prefix &&
               a.text[a.text.size() - 1 - suffix] == b.text[b.text.size() - 1 - suffix])
            ++suffix;
        const QFontMetricsF metrics(b.font);
        const double left = metrics.horizontalAdvance(b.text.left(prefix));
        const double oldMiddle =
            metrics.horizontalAdvance(a.text.mid(prefix, a.text.size() - prefix - suffix));
        const double newMiddle =
            metrics.horizontalAdvance(b.text.mid(prefix, b.text.size() - prefix - suffix));
        // What follows the change stays where it was only when the old and new characters are as wide.
        const double right = std::abs(oldMiddle - newMiddle) < 0.01 ? left + newMiddle : b.box.width();
        // Room for the glow, and for glyphs that reach past their advance.
        const double pad =
            (b.glow > 0 ? std::ceil(1.5 * b.glow) + 1 : 0) + std::ceil(metrics.height() * 0.15);
        // The band spans the line's full height and is widened on every side. Bands of several
        // changed lines are joined into one rectangle.
        area |= QRectF(b.box.left() + left - pad, b.box.top() - pad, right - left + 2 * pad,
                       b.box.height() + 2 * pad);
    }
    return area;
}

// A radius of 100 on a 60 by 40 plate gives 20; a negative radius or side gives 0.
double clampedCornerRadius(double radius, const QSizeF& size) {
    return std::max(0.0, std::min({radius, size.width() / 2, size.height() / 2}));
}

ClockFace ClockFace::layout(const ClockTexts& texts, const ClockTheme& theme, DockOrientation orientation,
                            double iconSize, const QSizeF& frame) {
    ClockFace face;
    const double size = clockFontSize(iconSize);
    const QFont timeFont = clockFont(theme.fontFamily, theme.timeFontWeight, size);
    const QColor primary = paintColor(theme.primaryTextColor);
    // Each entry: a line and the space above it.
    std::vector<std::pair<ClockFaceLine, double>> stack;
    if (orientation == DockOrientation::vertical) {
        // At a text size of 24 the rows are 28.8 high; with a gap of 2 and a period row of 17.28
        // pulled up by 2, the block is 74.88 high.
        const double row = size * kVerticalLineHeight;
        stack.emplace_back(makeLine(qText(texts.hours), timeFont, primary, theme, theme.shadowIntensity, row),
                           0);
        stack.emplace_back(
            makeLine(qText(texts.minutes), timeFont, primary, theme, theme.shadowIntensity, row), kLineGap);
        if (!texts.period.empty()) {
            const QFont periodFont = clockFont(theme.fontFamily, theme.timeFontWeight, size * kLabelScale);
            auto period = makeLine(qText(texts.period), periodFont, primary, theme, theme.shadowIntensity,
                                   size * kLabelScale * kVerticalLineHeight);
            period.opacity = kPeriodOpacity;
            stack.emplace_back(std::move(period), kLineGap - kPeriodPullUp);
        }
    } else {
        stack.emplace_back(
            makeLine(qText(texts.timeLine()), timeFont, primary, theme, theme.shadowIntensity, size), 0);
        // Small clocks show the time alone.
        if (iconSize >= kClockLabelsFromIconSize) {
            const double labelSize = size * kLabelScale;
            const QFont labelFont = clockFont(theme.fontFamily, theme.labelFontWeight, labelSize);
            const QColor secondary = paintColor(theme.secondaryTextColor);
            // The zone line depends on its label, so an offset is not shown alone. Empty lines are
            // left out of the stack and take no space or gap.
            for (const std::string& text : {texts.dateLine, texts.zoneLabel.empty() ? "" : texts.zoneLine()})
                if (!text.empty())
                    stack.emplace_back(makeLine(qText(text), labelFont, secondary, theme,
                                                theme.shadowIntensity / 2, labelSize),
                                       kLineGap);
        }
    }

    double height = 0, width = 0;
    for (const auto& [line, above] : stack) {
        height += above + line.box.height();
        width = std::max(width, line.box.width());
    }
    // Measured before any line is shortened or shrunk, so a text that outgrows the frame still
    // changes this size and makes changedTextArea ask for a full repaint.
    face.contentSize = QSizeF(width, height);
    double top = (frame.height() - height) / 2;
    for (auto& [line, above] : stack) {
        top += above;
        // A frame without width leaves the text whole instead of cutting it to nothing.
        if (line.box.width() > frame.width() && frame.width() > 0) {
            if (orientation == DockOrientation::vertical) {
                line.text = QFontMetricsF(line.font).elidedText(line.text, Qt::ElideRight, frame.width());
            } else {
                // Bolder weights run wider than the clock was measured for: smaller, not cut off.
                const int pixels = line.font.pixelSize();
                // Pixel sizes are whole numbers and are cut down, not rounded, so that the line
                // does not come out too wide: 22 pixels for a line of 100 in a frame of 80 gives
                // 17.6, hence 17. The floor of 1 keeps the size valid for Qt.
                line.font.setPixelSize(
                    std::max(1, static_cast<int>(pixels * frame.width() / line.box.width())));
                // The box keeps its height, so the lines below do not move; only the baseline is
                // centred anew for the smaller glyphs. It is still relative to the box here.
                line.baseline = baselineIn(QFontMetricsF(line.font), line.box.height());
            }
            line.box.setWidth(QFontMetricsF(line.font).horizontalAdvance(line.text));
        }
        line.box.moveTopLeft(QPointF((frame.width() - line.box.width()) / 2, top));
        line.baseline += top;
        top += line.box.height();
        face.lines.push_back(std::move(line));
    }
    return face;
}

void paintClockPlate(QPainter& painter, const QRectF& frame, const ClockTheme& theme, bool glass,
                     double radius) {
    // Glass without a background colour still gets its light and rim.
    if (!theme.backgroundColor && !glass) return;
    const double r = clampedCornerRadius(radius, frame.size());
    QPainterPath plate;
    plate.addRoundedRect(frame, r, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (theme.backgroundColor) painter.fillPath(plate, paintColor(*theme.backgroundColor));
    if (glass) {
        // Light falling in from the top edge, and a thin bright rim.
        painter.setClipPath(plate, Qt::IntersectClip);
        QLinearGradient light(frame.topLeft(),
                              QPointF(frame.left(), frame.top() + std::min(24.0, frame.height())));
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.3f));
        light.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter.fillPath(plate, light);
        QPainterPath rim;
        // Half a unit inwards, the one-wide stroke lies wholly within the plate; on the plate's
        // own edge the clip would cut off its outer half.
        const QRectF inner = frame.adjusted(0.5, 0.5, -0.5, -0.5);
        const double innerRadius = std::max(0.0, r - 0.5);
        rim.addRoundedRect(inner, innerRadius, innerRadius);
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.3f), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rim);
    }
    painter.restore();
}

// The baseline is compared relative to the box, so a moved line still matches. Opacity is left out
// because it is applied when the image is drawn.
bool ClockGlowCache::Glow::matches(const ClockFaceLine& line) const {
    return text == line.text && font == line.font && color == line.glowColor && glow == line.glow &&
           size == line.box.size() && baseline == line.baseline - line.box.top();
}

void ClockGlowCache::paint(QPainter& painter, const std::vector<ClockFaceLine>& lines) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The images hold device pixels, so a change of ratio, such as moving to another screen, makes
    // them all stale.
    if (ratio != ratio_) glows_.clear();
    ratio_ = ratio;
    glows_.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ClockFaceLine& line = lines[i];
        Glow& glow = glows_[i];
        // The same text, wherever the line moved: its glow goes along.
        if (glow.matches(line)) continue;
        // Stored even for a line without a glow, whose image stays null, so that line matches next
        // time too.
        glow = Glow{{},
                    {},
                    line.text,
                    line.font,
                    line.glowColor,
                    line.glow,
                    line.box.size(),
                    line.baseline - line.box.top()};
        if (line.glow > 0 && line.glowColor.alpha() > 0 && !line.text.isEmpty()) {
            // A style sheet's blur radius is twice the deviation of its Gaussian.
            const double deviation = line.glow / 2;
            // Three deviations hold nearly all of a Gaussian. A glow of 3 has deviation 1.5 and so
            // a pad of 5 + 1 = 6 on each side.
            const double pad = std::ceil(3 * deviation) + 1;
            const QSizeF size = line.box.size() + QSizeF(2 * pad, 2 * pad);
            glow.image = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            glow.image.setDevicePixelRatio(ratio);
            glow.image.fill(Qt::transparent);
            {
                // The inner scope ends this painter before the blur writes to the same image's
                // pixels.
                QPainter text(&glow.image);
                text.setRenderHint(QPainter::TextAntialiasing);
                text.setFont(line.font);
                text.setPen(line.glowColor);
                text.drawText(QPointF(pad, pad + line.baseline - line.box.top()), line.text);
            }
            // The blur counts in device pixels, so the deviation is scaled: 1.5 at a ratio of 2
            // becomes 3.
            blurImage(glow.image, deviation * ratio);
            ++builds_;
            glow.inset = QPointF(pad, pad);
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ClockFaceLine& line = lines[i];
        painter.save();
        // Multiplied with the painter's own opacity, so a fade set by the caller still holds.
        painter.setOpacity(painter.opacity() * line.opacity);
        if (!glows_[i].image.isNull())
            painter.drawImage(line.box.topLeft() - glows_[i].inset, glows_[i].image);
        painter.setFont(line.font);
        painter.setPen(line.color);
        painter.drawText(QPointF(line.box.left(), line.baseline), line.text);
        painter.restore();
    }
}

// Premultiplied pixels are needed because the channels are averaged independently; otherwise the
// colour of clear pixels would bleed into the edges. The buffer is fetched after the conversion,
// which replaces it.
void blurImage(QImage& image, double deviation) {
    if (deviation <= 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    uchar* data = image.bits();
    const int stride = static_cast<int>(image.bytesPerLine());
    std::vector<int> line;
    for (const int box : boxesFor(deviation)) {
        const int radius = (box - 1) / 2;
        boxPass(data, image.height(), image.width(), 4, stride, radius, line);
        boxPass(data, image.width(), image.height(), stride, 4, radius, line);
    }
}

}  // namespace wharfside
