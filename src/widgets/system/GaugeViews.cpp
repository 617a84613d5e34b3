/*
 * Gauges for the dock are drawn here, as a ring with text in its middle or as a battery with text
 * below. A reading from the sampler sets the ring's target; a timer then steps the shown value
 * towards it and asks for repaints only where the arc's end moves visibly. Painting applies the
 * scale about the centre first, then draws the ring, then its middle. Show and hide events start
 * and stop the pulse and tell the sampler whether its view is on screen. At rest, the stats view
 * copies pictures stored under a key of the values they show.
 */
#include "widgets/system/GaugeViews.h"

#include <QEnterEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "model/DockState.h"

namespace wharfside {

namespace {

QColor paletteText(const QPalette& palette, double opacity) {
    return ControlPalette::with(palette.color(QPalette::WindowText), opacity);
}

}  // namespace

// Tries sizes from `size` downwards, each 6 percent smaller, and takes the first at which the text
// fits. `least` is a share of `size`: with 20 and 0.5 the tries are 20, 18.8, 17.7 and so on, not
// below 10, each rounded to whole pixels.
QFont fittedGaugeFont(const QString& text, double size, QFont::Weight weight, double maxWidth, double least) {
    QFont font;
    font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Quicksand"), font.defaultFamily()});
    font.setWeight(weight);
    const double floor = size * least;
    for (double current = size; current >= floor; current *= 0.94) {
        font.setPixelSize(std::max(1, int(std::lround(current))));
        if (QFontMetricsF(font).horizontalAdvance(text) <= maxWidth) return font;
    }
    // Nothing fitted: the text gets the smallest size and may still be wider than maxWidth, so a
    // caller that cannot bear that has to shorten it.
    font.setPixelSize(std::max(1, int(std::lround(floor))));
    return font;
}

// The lengths grow with the icon, with lower limits for the stroke and the label: an icon of 64
// gives a diameter of 58.88 and a label size of 7.68, while below an icon of 50 the label stays at
// 6. The font preset changes the value's size but not the label's.
GaugeRingMetrics gaugeRingMetrics(double iconSize, FontSizePreset preset) {
    const double diameter = iconSize * 0.92;
    return {diameter, std::max(diameter * WidgetGaugeRing::kLineWidthRatio, 2.0),
            iconSize * 0.3 * multiplier(preset), std::max(iconSize * 0.12, 6.0), iconSize * 0.7};
}

QColor gaugeColor(const Color& color, double opacity) {
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue),
                            float(color.alpha * opacity));
}

GaugeTextColors gaugeTextColors(SystemGaugeTextColor choice, const Color& custom, const QPalette& palette) {
    switch (choice) {
        case SystemGaugeTextColor::automatic:
            return {paletteText(palette, 1), ControlPalette{palette}.secondary()};
        case SystemGaugeTextColor::light:
            return {QColor(Qt::white), QColor::fromRgbF(1, 1, 1, 0.72f)};
        case SystemGaugeTextColor::dark:
            return {QColor(Qt::black), QColor::fromRgbF(0, 0, 0, 0.62f)};
        case SystemGaugeTextColor::custom:
            // The label takes 70 percent of the custom colour's own alpha, so a half transparent
            // choice gives a label of 0.35.
            return {gaugeColor(custom), gaugeColor(custom, 0.7)};
    }
    // Reached only by a value outside the enumeration.
    return {};
}

namespace {

// The ease in and out of the arc's motion, and the time at which it has gone a share of the way.
double easeInOut(double t) {
    // Both halves give 0.5 at t = 0.5, so the curve has no jump where they meet.
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

double easedTime(double share) {
    return share < 0.5 ? std::sqrt(share / 2) : 1 - std::sqrt((1 - share) / 2);
}

// A change that moves the arc's end less than this, in device pixels, draws no motion: a noisy
// sample moves nothing a user follows, and the next frame drawn for another reason takes it along.
constexpr double kStillPixels = 3;
// While the arc moves, a frame every two pixels of its end, at most 30 a second.
constexpr double kStepPixels = 2;
constexpr int kFrameMilliseconds = 33;

}  // namespace

WidgetGaugeRing::WidgetGaugeRing(QWidget* parent) : QWidget(parent), motion_(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Single-shot, because stepMotion works out a new wait after each frame; precise, because Qt's
    // default timers may shift a wait by some percent.
    motion_->setSingleShot(true);
    motion_->setTimerType(Qt::PreciseTimer);
    connect(motion_, &QTimer::timeout, this, &WidgetGaugeRing::stepMotion);
}

// The length of the full circle along the middle of the band, in device pixels. Multiplied by a
// difference in progress, it tells how far the arc's end travels. The stroke follows the same
// formula as in paintRing and has to stay in step with it.
double WidgetGaugeRing::arcPixels() const {
    const double diameter = ringDiameter();
    const double stroke = std::max(diameter * kLineWidthRatio, 2.0);
    return std::numbers::pi * std::max(diameter - stroke, 0.0) * devicePixelRatioF();
}

bool WidgetGaugeRing::isMoving() const {
    return motion_->isActive();
}

void WidgetGaugeRing::setProgress(double progress) {
    // NaN has to be caught before the clamp, which would let it through; as it equals nothing, not
    // even itself, the test below would then take each call for a change.
    progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (progress == progress_) return;
    progress_ = progress;
    // Off screen the arc simply takes its place: nothing animates unseen.
    if (!isVisible()) {
        motion_->stop();
        shown_ = painted_ = progress;
        return;
    }
    // Read before the stop, which clears it.
    const bool moving = motion_->isActive();
    motion_->stop();
    // The distance counts from painted_, which this branch leaves alone, so small changes add up
    // instead of being lost. With an arc of 150 pixels, a change from 0.50 to 0.51 is 1.5 pixels
    // and waits; at 0.53 it is 4.5 pixels and the arc moves.
    if (!moving && std::abs(progress - painted_) * arcPixels() < kStillPixels) {
        shown_ = progress;
        return;
    }
    // A motion under way continues from where the arc stands, so a new target causes no jump. From
    // rest it starts at painted_, as shown_ may have run ahead with changes that were held back.
    from_ = moving ? shown_ : painted_;
    motionClock_.start();
    // The first step runs at about t = 0: it brings shown_ back to the starting point and sets the
    // timer for the first real frame.
    stepMotion();
}

void WidgetGaugeRing::stepMotion() {
    const double elapsed = double(motionClock_.elapsed());
    const double t = std::min(1.0, elapsed / kMotionMilliseconds);
    const double travel = std::abs(progress_ - from_) * arcPixels();
    // The timer is not started again here, which ends the motion and makes isMoving() false.
    if (t >= 1) {
        // The motion ends on the value itself, so that later changes count from it.
        if (shown_ != progress_) update();
        shown_ = progress_;
        return;
    }
    const double eased = easeInOut(t);
    const double shown = from_ + (progress_ - from_) * eased;
    if (shown != shown_) {
        shown_ = shown;
        update();
    }
    // The next frame is due when the end has gone two pixels further. With a travel of 100 pixels
    // and an eased share of 0.125, that is 14.5 pixels, a share of 0.145, reached at t = 0.27.
    // With two pixels or less to go it is the end of the motion; this also covers a travel of 0,
    // which would otherwise be divided by.
    const double next = eased * travel + kStepPixels;
    const double at = next >= travel ? kMotionMilliseconds : easedTime(next / travel) * kMotionMilliseconds;
    // The wait is at least one frame of 33 ms and is rounded up, so the timer does not aim at a
    // moment before the distance is covered.
    motion_->start(int(std::ceil(std::max(at, elapsed + kFrameMilliseconds) - elapsed)));
}

void WidgetGaugeRing::setPulsing(bool pulsing) {
    if (pulsing == pulsing_) return;
    pulsing_ = pulsing;
    followPulse();
    // Stopping the breath ends its value changes, so the glow drawn last would stay without this
    // repaint.
    update();
}

// No value means no glow at all, while 1 is a full glow at rest, used when the breath is not
// running.
std::optional<double> WidgetGaugeRing::pulse() const {
    if (!pulsing_) return std::nullopt;
    if (!breath_ || breath_->state() != QAbstractAnimation::Running) return 1.0;
    // Out and back on an ease-in-out curve.
    const double t = breath_->currentValue().toDouble();
    // Gives 0 at t = 0, 1 at t = 0.5 and 0 again at t = 1, so the endless loop closes without a
    // jump.
    return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t);
}

// The breath runs only while the ring pulses on screen.
void WidgetGaugeRing::followPulse() {
    const bool run = pulsing_ && isVisible();
    if (!run) {
        if (breath_) breath_->stop();
        return;
    }
    if (!breath_) {
        breath_ = new QVariantAnimation(this);
        breath_->setStartValue(0.0);
        breath_->setEndValue(1.0);
        breath_->setDuration(1800);
        breath_->setLoopCount(-1);
        connect(breath_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    // It starts at its fullest, where a ring that begins to pulse is first drawn.
    if (breath_->state() != QAbstractAnimation::Running) {
        breath_->start();
        // Half of the 1800 ms is t = 0.5, where pulse() gives 1. It has to follow start(), which
        // begins at time 0.
        breath_->setCurrentTime(900);
    }
}

void WidgetGaugeRing::moveScaleTo(double target) {
    if (!scaleMotion_) {
        scaleMotion_ = new QVariantAnimation(this);
        scaleMotion_->setDuration(220);
        // This curve overshoots its target a little before settling, so the scale briefly passes
        // the end value.
        scaleMotion_->setEasingCurve(QEasingCurve::OutBack);
        connect(scaleMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            scale_ = value.toDouble();
            update();
        });
    }
    // The new motion begins at the present scale, so a pointer that leaves halfway through the
    // growth turns it back from there.
    scaleMotion_->stop();
    scaleMotion_->setStartValue(scale_);
    scaleMotion_->setEndValue(target);
    scaleMotion_->start();
}

// Qt has already updated isVisible() when it sends show and hide events, so followPulse can rely
// on it. A subclass that overrides either handler has to call this one, or its pulse does not
// follow the visibility.
void WidgetGaugeRing::showEvent(QShowEvent*) {
    followPulse();
}

void WidgetGaugeRing::hideEvent(QHideEvent*) {
    followPulse();
}

void WidgetGaugeRing::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

double WidgetGaugeRing::ringDiameter() const {
    return std::min(width(), height());
}

double WidgetGaugeRing::pulseScale(std::optional<double> pulse) {
    return pulse ? 1 + 0.08 * std::clamp(*pulse, 0.0, 1.0) : 1.0;
}

// Points pass through these steps in reverse order: the box's centre moves to the origin, the
// scale applies, and the centre moves back, so it stays where it was.
void scaleAboutCentre(QPainter& painter, const QRectF& box, double scale) {
    if (scale == 1) return;
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
}

namespace {

// One layer of the ring: a band of a colour (premultiplied components, 0...1) around the ring's middle
// line, `half` wide on each side, over the whole circle or along the arc with round ends.
struct RingBand {
    double half;
    std::array<double, 4> colour;
    bool alongArc;
    // The arc's colour grows from this share of its alpha at the top to all of it at its end.
    double alphaAtStart = 1;
};

double sq(double value) {
    return value * value;
}

// With the alpha multiplied in, one band can be laid over another by a single formula for the four
// components. Opaque red at an opacity of 0.2 becomes {0.2, 0, 0, 0.2}.
std::array<double, 4> premultiplied(const QColor& colour, double opacity) {
    const double alpha = colour.alphaF() * opacity;
    return {colour.redF() * alpha, colour.greenF() * alpha, colour.blueF() * alpha, alpha};
}

// The ring drawn pixel by pixel, each pixel covered by its distance to each band's edge (a pixel of
// soft edge). Qt's painter would hand every antialiased stroke of this size to its thread pool and
// wake its threads for each frame; these few thousand pixels cost less than that hand-off. `centre`
// and the lengths are in the image's pixels.
QImage ringImage(QSize size, QPointF centre, double radius, double progress,
                 const std::vector<RingBand>& bands) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The widest band decides which pixels can be touched at all; the others are skipped before
    // the costlier angle is worked out.
    double reach = 0;
    for (const auto& band : bands) reach = std::max(reach, band.half);
    const double sweep = 2 * std::numbers::pi * progress;
    // The arc begins at the top, which is a smaller y, as y grows downwards in the image. Both
    // points lie on the middle line and serve as the centres of the round ends.
    const QPointF start(centre.x(), centre.y() - radius);
    const QPointF end(centre.x() + radius * std::sin(sweep), centre.y() - radius * std::cos(sweep));
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Distances are taken from the pixel's centre, hence the half.
            const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
            const double r = std::sqrt(dx * dx + dy * dy);
            const double fromMiddle = std::abs(r - radius);
            if (fromMiddle > reach + 1) continue;
            // Clockwise from the top, as a share of the turn.
            double turn = std::atan2(dx, -dy) / (2 * std::numbers::pi);
            // atan2 gives negative angles on the left half: the leftmost point comes out as -0.25
            // and becomes 0.75 of the turn.
            if (turn < 0) turn += 1;
            // Beside the arc, the nearer of its round ends; where along the arc the pixel lies.
            double fromArc = fromMiddle, at = turn;
            // A full ring has no ends. For a pixel in the open part, the distance to the nearer
            // end point replaces the distance to the circle, and this is what rounds the ends.
            if (progress < 1 && turn > progress) {
                const double fromStart = std::sqrt(sq(x + 0.5 - start.x()) + sq(y + 0.5 - start.y()));
                const double fromEnd = std::sqrt(sq(x + 0.5 - end.x()) + sq(y + 0.5 - end.y()));
                fromArc = std::min(fromStart, fromEnd);
                at = fromEnd < fromStart ? progress : 0;
            }
            std::array<double, 4> out{0, 0, 0, 0};
            for (const auto& band : bands) {
                // Without this an empty arc would still show as a dot at the top, made by the two
                // round ends lying on each other.
                if (band.alongArc && progress <= 0) continue;
                // The edge is one pixel soft: for a half width of 3, a distance of 2.5 is fully
                // covered, 3 is half covered and 3.5 is not covered.
                const double cover =
                    std::clamp(band.half - (band.alongArc ? fromArc : fromMiddle) + 0.5, 0.0, 1.0);
                if (cover <= 0) continue;
                const double along = band.alongArc ? band.alphaAtStart + (1 - band.alphaAtStart) * at : 1;
                const double k = cover * along;
                // The band is laid over what the earlier ones left, which keeps the rest of its
                // own alpha. The order of the list is therefore the order of the layers, from the
                // bottom up.
                for (int i = 0; i < 4; ++i) out[i] = band.colour[i] * k + out[i] * (1 - band.colour[3] * k);
            }
            if (out[3] <= 0) continue;
            const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            line[x] = qRgba(byte(out[0]), byte(out[1]), byte(out[2]), byte(out[3]));
        }
    }
    return image;
}

}  // namespace

void WidgetGaugeRing::paintRing(QPainter& painter, const QRectF& box, double diameter, double progress,
                                const QColor& tint, std::optional<double> pulse) {
    const double width = std::max(diameter * kLineWidthRatio, 2.0);
    const double p = std::clamp(progress, 0.0, 1.0);
    // Drawn in the device's pixels: the painter's scale (a hover, a breath) and the screen's ratio.
    const QTransform world = painter.worldTransform();
    // With an even, positive scale and no rotation, the picture can be made at its final size and
    // copied pixel for pixel. Under other transforms it is made without the painter's scale, and
    // the painter transforms it while drawing.
    const bool plain = world.type() <= QTransform::TxScale && world.m11() == world.m22() && world.m11() > 0;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double scale = (plain ? world.m11() : 1.0) * ratio;
    std::vector<RingBand> bands;
    if (pulse) {
        // The breathing glow around the whole ring: soft, in layers, widening with the breath.
        const double radius = (1 + 4 * std::clamp(*pulse, 0.0, 1.0)) * diameter / 58.88;
        // The three bands reach a third, two thirds and the whole of the glow's radius. They
        // overlap, so the glow is strongest near the ring and fades outwards; pushed first, they
        // lie beneath everything else.
        for (int layer = 1; layer <= 3; ++layer)
            bands.push_back(
                {(width / 2 + radius * layer / 3) * scale, premultiplied(tint, 0.95 * 0.12), false});
    }
    bands.push_back({width / 2 * scale, premultiplied(tint, 0.2), false});
    // The glow: a wider, faint copy under the arc; then the arc, its colour growing to the full tint.
    bands.push_back({(width / 2 + diameter * 0.05) * scale, premultiplied(tint, 0.55 * 0.35), true});
    bands.push_back({width / 2 * scale, premultiplied(tint, 1), true, 0.85});
    double reach = 0;
    for (const auto& band : bands) reach = std::max(reach, band.half);
    const double radius = (diameter - width) / 2 * scale;
    const QPointF centre = (plain ? world.map(box.center()) : box.center()) * ratio;
    // The picture starts on a whole device pixel, so copying does not blur it; the fraction of the
    // centre's position is kept in the centre handed to ringImage.
    const QPoint origin(int(std::floor(centre.x() - radius - reach - 1)),
                        int(std::floor(centre.y() - radius - reach - 1)));
    // One pixel of margin on both sides for the soft edge, and one more because the origin was
    // rounded down.
    const int side = int(std::ceil(2 * (radius + reach + 1))) + 1;
    QImage image = ringImage(QSize(side, side), centre - QPointF(origin), radius, p, bands);
    // The ratio makes Qt count the picture in logical units, so its position is divided by the
    // ratio as well: at a ratio of 2, a picture of 120 pixels covers 60 units.
    image.setDevicePixelRatio(ratio);
    painter.save();
    // The centre and the lengths already contain the painter's transform, which would otherwise
    // apply twice.
    if (plain) painter.resetTransform();
    painter.drawImage(QPointF(origin) / ratio, image);
    painter.restore();
}

void WidgetGaugeRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = ringDiameter();
    const QRectF square(QPointF(width() / 2.0 - diameter / 2, height() / 2.0 - diameter / 2),
                        QSizeF(diameter, diameter));
    // The painter stays scaled for the ring and for what paintCenter draws, so both breathe
    // together.
    scaleAboutCentre(painter, square, pulseScale(pulse()));
    paintRing(painter, square, diameter, progressToPaint(), tint_, pulse());
    paintCenter(painter, square);
}

void WidgetGaugeRing::paintCenter(QPainter&, const QRectF&) {}

void paintBatteryGlyph(QPainter& painter, const QRectF& box, double d, const SystemUsageReading& reading,
                       const BatteryGlyphStyle& style, const QPalette& palette) {
    // Everything is a share of d: at 64 the body is 44.8 by 23.04 with a border of 3.2. The body
    // and the text below it are centred in the box as one block, and sideways the cap counts as
    // part of the body.
    const double bodyWidth = d * 0.7, h = d * 0.36, t = std::max(d * 0.05, 1.2);
    const double capWidth = d * 0.05, gap = d * 0.012;
    const QString text = QString::fromStdString(reading.primaryText);
    const QFont font =
        fittedGaugeFont(text, d * 0.24 * multiplier(style.fontSizePreset), QFont::DemiBold, d * 0.85, 0.5);
    const double textHeight = QFontMetricsF(font).height();
    const double total = h + d * 0.05 + textHeight;
    const double left = box.center().x() - (bodyWidth + gap + capWidth) / 2;
    const double top = box.center().y() - total / 2;
    const QRectF body(left, top, bodyWidth, h);
    const QColor primary = paletteText(palette, 0.55);
    const QColor secondary = ControlPalette{palette}.secondary();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (reading.charging && reading.available) {
        QPainterPath glow;
        glow.addRoundedRect(body.adjusted(-3, -3, 3, 3), h * 0.32 + 3, h * 0.32 + 3);
        painter.fillPath(glow, ControlPalette::with(style.fillColor, 0.25));
    }
    // Without a reading the body is filled completely, in the secondary colour, so that it does
    // not look like an empty battery.
    const double f = reading.available ? std::clamp(reading.fraction, 0.0, 1.0) : 1.0;
    // A low charge keeps a visible stub. At d = 64 the inside is 38.4 wide and the stub 6.45, so
    // levels below about 17 percent look alike and the text has to tell them apart.
    const double fillWidth = std::max(f * (bodyWidth - 2 * t), h * 0.28);
    const QRectF fill(body.left() + t, body.top() + t, fillWidth, h - 2 * t);
    QLinearGradient gradient(fill.topLeft(), fill.bottomLeft());
    if (reading.available) {
        gradient.setColorAt(0, ControlPalette::with(style.fillColor, 0.92));
        gradient.setColorAt(1, style.fillColor);
    } else {
        gradient.setColorAt(0, ControlPalette::with(secondary, 0.35));
        gradient.setColorAt(1, ControlPalette::with(secondary, 0.5));
    }
    QPainterPath fillShape;
    // The body's corner radius less the border, so that the fill's corners run parallel to the
    // outline's inner edge.
    const double fillRadius = std::max(h * 0.32 - t, 1.0);
    fillShape.addRoundedRect(fill, fillRadius, fillRadius);
    painter.fillPath(fillShape, gradient);
    painter.setPen(QPen(primary, t));
    painter.setBrush(Qt::NoBrush);
    // A pen draws half its width on either side of the path; moved inwards by half the border, the
    // outline stays within the body.
    painter.drawRoundedRect(body.adjusted(t / 2, t / 2, -t / 2, -t / 2), h * 0.32, h * 0.32);
    // A charging state without a valid reading shows the plug in place of the bolt, somewhat
    // smaller.
    if (reading.charging) {
        const double size = reading.available ? h * 0.72 : h * 0.6;
        const QRectF symbolBox(body.center().x() - size / 2, body.center().y() - size / 2, size, size);
        paintNamedSymbol(painter, reading.available ? "bolt.fill" : "powerplug.fill", symbolBox,
                         reading.available ? QColor(Qt::white) : secondary);
    }
    // The outline's pen is still set and would draw a border around the cap.
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary);
    painter.drawRoundedRect(QRectF(body.right() + gap, body.center().y() - h * 0.21, capWidth, h * 0.42),
                            d * 0.025, d * 0.025);
    painter.setFont(font);
    painter.setPen(gaugeTextColors(style.textColor, style.textCustomColor, palette).number);
    // The width is the one the font was fitted to above; the two have to change together.
    painter.drawText(QRectF(box.center().x() - d * 0.425, body.bottom() + d * 0.05, d * 0.85, textHeight),
                     Qt::AlignCenter, text);
    painter.restore();
}

SystemStatsGaugeView::SystemStatsGaugeView(SystemUsageSampler& sampler, DockState& dockState,
                                           SystemGaugeStyle style, double refreshInterval, QWidget* parent)
    : WidgetGaugeRing(parent),
      sampler_(&sampler),
      dockState_(&dockState),
      style_(std::move(style)),
      refreshInterval_(refreshInterval) {
    setMouseTracking(true);
    connect(&sampler, &SystemUsageSampler::readingChanged, this, &SystemStatsGaugeView::readingChanged);
    connect(&dockState, &DockState::propertyWritten, this, [this](DockState::Property property) {
        // The ring's diameter and the battery's size derive from the dock's icon size.
        if (property == DockState::Property::storedIconSize) update();
    });
    // Takes over the sampler's present reading, so that the tooltip, arc and colours are right
    // before the first change is signalled. The view is not visible yet, so the arc takes its
    // place without motion.
    readingChanged();
}

SystemStatsGaugeView::~SystemStatsGaugeView() {
    // A view taken down while shown stops counting as shown.
    setShown(false);
}

SystemUsageReading SystemStatsGaugeView::reading() const {
    return sampler_ ? sampler_->reading() : SystemUsageReading::placeholder(SystemMetric::cpu);
}

QColor SystemStatsGaugeView::tint() const {
    return gaugeColor(style_.tintColor(reading()));
}

QString SystemStatsGaugeView::tooltipText() const {
    const SystemUsageReading current = reading();
    QString text = QString::fromStdString(style_.metricLabel);
    if (!current.detailText.empty())
        text += QString::fromUtf8(" \u00B7 ") + QString::fromStdString(current.detailText);
    return text;
}

// Gathers what the gauge shows apart from the ring's arc, so that two readings can be compared by
// their appearance. The symbol counts only when no reading is available, as it is not drawn in the
// other case.
SystemStatsGaugeView::Look SystemStatsGaugeView::look() const {
    const SystemUsageReading current = reading();
    Look look{current.primaryText,
              current.available,
              current.charging,
              current.available ? "" : current.symbol,
              tint(),
              0};
    if (style_.shape == GaugeShape::battery && current.available) {
        // The charge's width in whole device pixels: what a change of level can show.
        const double d = dockState_ ? dockState_->iconSize() : std::min(width(), height());
        const double t = std::max(d * 0.05, 1.2);
        // At d = 64 and a ratio of 2 the inside is 76.8 pixels wide: 0.495 and 0.50 both round to
        // 38 and ask for no repaint of their own.
        look.chargePixels =
            std::lround(std::clamp(current.fraction, 0.0, 1.0) * (d * 0.7 - 2 * t) * devicePixelRatioF());
    }
    return look;
}

void SystemStatsGaugeView::readingChanged() {
    setToolTip(tooltipText());
    // The ring moves its arc itself; the rest is drawn again only when it shows something else.
    if (style_.shape == GaugeShape::ring) setProgress(reading().fraction);
    Look now = look();
    if (now == shownLook_) return;
    shownLook_ = std::move(now);
    // setTint repaints on a new tint alone, so the update below is needed for changes of text,
    // symbol or charge. Qt joins the two requests into one paint.
    setTint(shownLook_.tint);
    update();
}

void SystemStatsGaugeView::setShown(bool shown) {
    // Repeated calls with the same state end here, so viewShown and viewHidden reach the sampler
    // in pairs, even when the destructor follows a hide event.
    if (shown == shown_ || !sampler_) return;
    shown_ = shown;
    if (shown)
        sampler_->viewShown(refreshInterval_);
    else
        sampler_->viewHidden();
}

void SystemStatsGaugeView::showEvent(QShowEvent* event) {
    WidgetGaugeRing::showEvent(event);
    setShown(true);
}

void SystemStatsGaugeView::hideEvent(QHideEvent* event) {
    WidgetGaugeRing::hideEvent(event);
    setShown(false);
}

void SystemStatsGaugeView::enterEvent(QEnterEvent*) {
    hovered_ = true;
    moveScaleTo(1.08);
}

void SystemStatsGaugeView::leaveEvent(QEvent*) {
    hovered_ = false;
    moveScaleTo(1.0);
}

// Follows the dock's icon size; the widget's own size counts only when there is no dock state.
double SystemStatsGaugeView::ringDiameter() const {
    const double iconSize = dockState_ ? dockState_->iconSize() : std::min(width(), height());
    return gaugeRingMetrics(iconSize, style_.fontSizePreset).diameter;
}

void SystemStatsGaugeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Grown about the centre under the pointer.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale(), scale());
    painter.translate(-width() / 2.0, -height() / 2.0);
    if (style_.shape == GaugeShape::battery) {
        const double iconSize = dockState_ ? dockState_->iconSize() : std::min(width(), height());
        const SystemUsageReading current = reading();
        const QColor fill = tint();
        // The tuple has to name each changeable value the glyph is drawn from. One left out could
        // change while the old picture stays in use.
        battery_.draw(
            painter, QPointF(0, 0), size(), devicePixelRatioF(),
            std::make_tuple(current, fill.rgba(), iconSize, palette().color(QPalette::WindowText).rgba()),
            [&](QPainter& glyph) {
                paintBatteryGlyph(glyph, QRectF(rect()), iconSize, current,
                                  {fill, style_.fontSizePreset, style_.textColor, style_.textCustomColor},
                                  palette());
            });
        return;
    }
    const double diameter = ringDiameter();
    const QRectF square(QPointF(width() / 2.0 - diameter / 2, height() / 2.0 - diameter / 2),
                        QSizeF(diameter, diameter));
    // Read once, so that the picture and the key it is stored under hold the same value.
    const double progress = progressToPaint();
    const QColor tint = this->tint();
    // While grown, the ring and its text are drawn directly at the final scale instead of being
    // enlarged from the pictures made at rest.
    if (scale() != 1) {
        paintRing(painter, square, diameter, progress, tint);
        paintCenter(painter, square);
        return;
    }
    // At rest the dock paints the gauge twice for each frame (the second time for its outline), and
    // the middle stays the same while the arc moves: both are copied from pictures.
    const double ratio = devicePixelRatioF();
    ring_.draw(painter, QPointF(0, 0), size(), ratio, std::make_tuple(progress, tint.rgba(), diameter),
               [&](QPainter& p) { paintRing(p, square, diameter, progress, tint); });
    const GaugeTextColors colours = gaugeTextColors(style_.textColor, style_.textCustomColor, palette());
    const SystemUsageReading current = reading();
    // The progress is not part of this key, so a moving arc leaves the picture of the middle in
    // use.
    centre_.draw(painter, QPointF(0, 0), size(), ratio,
                 std::make_tuple(current.primaryText, current.available ? std::string() : current.symbol,
                                 colours.number.rgba(), colours.label.rgba(), tint.rgba(), diameter),
                 [&](QPainter& p) { paintCenter(p, square); });
}

void SystemStatsGaugeView::paintCenter(QPainter& painter, const QRectF& square) {
    const SystemUsageReading current = reading();
    // Without a dock state the icon size is worked back from the ring, which is 0.92 of it.
    const double iconSize = dockState_ ? dockState_->iconSize() : square.width() / 0.92;
    const GaugeRingMetrics metrics = gaugeRingMetrics(iconSize, style_.fontSizePreset);
    const GaugeTextColors colours = gaugeTextColors(style_.textColor, style_.textCustomColor, palette());
    // The room inside the band, less a gap of 6 percent of the icon on both sides: at an icon of
    // 64, 58.88 less two strokes less 7.68.
    const double inner = square.width() - 2 * metrics.stroke - 2 * iconSize * 0.06;
    const QString value = QString::fromStdString(current.primaryText);
    const QFont valueFont = fittedGaugeFont(value, metrics.valueFontSize, QFont::DemiBold, inner, 0.4);
    const QString label = QString::fromStdString(style_.metricLabel).toUpper();
    QFont labelFont = fittedGaugeFont(label, metrics.labelFontSize, QFont::Bold, metrics.labelMaxWidth, 0.7);
    // Set after the fit, so the spaced label can be wider than was measured; the elision below
    // measures with the spacing and shortens it if needed.
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // Without a reading a square symbol as high as the value's font size takes the text's place,
    // so the block is centred by that height.
    const double valueHeight = current.available ? QFontMetricsF(valueFont).height() : metrics.valueFontSize;
    // Includes the small gap above the label. A hidden label takes no height, and the value moves
    // to the middle of the ring.
    const double labelHeight = style_.showLabel ? QFontMetricsF(labelFont).height() + iconSize * 0.01 : 0;
    const double top = square.center().y() - (valueHeight + labelHeight) / 2;
    painter.save();
    if (current.available) {
        painter.setFont(valueFont);
        painter.setPen(colours.number);
        painter.drawText(QRectF(square.left(), top, square.width(), valueHeight), Qt::AlignCenter, value);
    } else {
        const double size = metrics.valueFontSize;
        paintNamedSymbol(painter, current.symbol, QRectF(square.center().x() - size / 2, top, size, size),
                         tint());
    }
    if (style_.showLabel) {
        painter.setFont(labelFont);
        painter.setPen(colours.label);
        painter.drawText(
            QRectF(square.left(), top + valueHeight + iconSize * 0.01, square.width(), labelHeight),
            Qt::AlignHCenter | Qt::AlignTop,
            QFontMetricsF(labelFont).elidedText(label, Qt::ElideRight, metrics.labelMaxWidth));
    }
    painter.restore();
}

}  // namespace wharfside
