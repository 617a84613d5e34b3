#include "widgets/system/GaugeViews.h"

#include <QConicalGradient>
#include <QEnterEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "model/DockState.h"

namespace wharfside {

namespace {

QColor paletteText(const QPalette& palette, double opacity) {
    return ControlPalette::with(palette.color(QPalette::WindowText), opacity);
}

}  // namespace

QFont fittedGaugeFont(const QString& text, double size, QFont::Weight weight, double maxWidth, double least) {
    QFont font;
    font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Quicksand"), font.defaultFamily()});
    font.setWeight(weight);
    const double floor = size * least;
    for (double current = size; current >= floor; current *= 0.94) {
        font.setPixelSize(std::max(1, int(std::lround(current))));
        if (QFontMetricsF(font).horizontalAdvance(text) <= maxWidth) return font;
    }
    font.setPixelSize(std::max(1, int(std::lround(floor))));
    return font;
}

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
            return {gaugeColor(custom), gaugeColor(custom, 0.7)};
    }
    return {};
}

WidgetGaugeRing::WidgetGaugeRing(QWidget* parent) : QWidget(parent), motion_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    motion_->setDuration(450);
    motion_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        update();
    });
}

void WidgetGaugeRing::setProgress(double progress) {
    progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (progress == progress_) return;
    progress_ = progress;
    motion_->stop();
    // Off screen the arc simply takes its place: nothing animates unseen.
    if (!isVisible()) {
        shown_ = progress;
        return;
    }
    motion_->setStartValue(shown_);
    motion_->setEndValue(progress);
    motion_->start();
}

void WidgetGaugeRing::setPulsing(bool pulsing) {
    if (pulsing == pulsing_) return;
    pulsing_ = pulsing;
    followPulse();
    update();
}

std::optional<double> WidgetGaugeRing::pulse() const {
    if (!pulsing_) return std::nullopt;
    if (!breath_ || breath_->state() != QAbstractAnimation::Running) return 1.0;
    // Out and back on an ease-in-out curve.
    const double t = breath_->currentValue().toDouble();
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
        breath_->setCurrentTime(900);
    }
}

void WidgetGaugeRing::moveScaleTo(double target) {
    if (!scaleMotion_) {
        scaleMotion_ = new QVariantAnimation(this);
        scaleMotion_->setDuration(220);
        scaleMotion_->setEasingCurve(QEasingCurve::OutBack);
        connect(scaleMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            scale_ = value.toDouble();
            update();
        });
    }
    scaleMotion_->stop();
    scaleMotion_->setStartValue(scale_);
    scaleMotion_->setEndValue(target);
    scaleMotion_->start();
}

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

void scaleAboutCentre(QPainter& painter, const QRectF& box, double scale) {
    if (scale == 1) return;
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
}

void WidgetGaugeRing::paintRing(QPainter& painter, const QRectF& box, double diameter, double progress,
                                const QColor& tint, std::optional<double> pulse) {
    const double width = std::max(diameter * kLineWidthRatio, 2.0);
    const double breath = pulse ? std::clamp(*pulse, 0.0, 1.0) : 0.0;
    // The stroke lies inside the diameter.
    const QRectF circle(box.center().x() - (diameter - width) / 2, box.center().y() - (diameter - width) / 2,
                        diameter - width, diameter - width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (pulse) {
        // The breathing glow around the whole ring: soft, in layers, widening with the breath.
        const double radius = (1 + 4 * breath) * diameter / 58.88;
        for (int layer = 1; layer <= 3; ++layer) {
            painter.setPen(QPen(ControlPalette::with(tint, 0.95 * 0.12), width + 2 * radius * layer / 3,
                                Qt::SolidLine, Qt::RoundCap));
            painter.drawEllipse(circle);
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ControlPalette::with(tint, 0.2), width, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(circle);
    const double p = std::clamp(progress, 0.0, 1.0);
    if (p > 0) {
        const int span = -int(std::lround(p * 360 * 16));
        // The glow: a wider, faint copy under the arc.
        painter.setPen(QPen(ControlPalette::with(tint, 0.55 * 0.35), width + diameter * 0.05 * 2,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(circle, 90 * 16, span);
        QConicalGradient gradient(circle.center(), 90);
        gradient.setColorAt(0, tint);
        gradient.setColorAt(1, ControlPalette::with(tint, 0.85));
        painter.setPen(QPen(QBrush(gradient), width, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(circle, 90 * 16, span);
    }
    painter.restore();
}

void WidgetGaugeRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double diameter = ringDiameter();
    const QRectF square(QPointF(width() / 2.0 - diameter / 2, height() / 2.0 - diameter / 2),
                        QSizeF(diameter, diameter));
    scaleAboutCentre(painter, square, pulseScale(pulse()));
    paintRing(painter, square, diameter, shown_, tint_, pulse());
    paintCenter(painter, square);
}

void WidgetGaugeRing::paintCenter(QPainter&, const QRectF&) {}

void paintBatteryGlyph(QPainter& painter, const QRectF& box, double d, const SystemUsageReading& reading,
                       const BatteryGlyphStyle& style, const QPalette& palette) {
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
    const double f = reading.available ? std::clamp(reading.fraction, 0.0, 1.0) : 1.0;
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
    const double fillRadius = std::max(h * 0.32 - t, 1.0);
    fillShape.addRoundedRect(fill, fillRadius, fillRadius);
    painter.fillPath(fillShape, gradient);
    painter.setPen(QPen(primary, t));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(t / 2, t / 2, -t / 2, -t / 2), h * 0.32, h * 0.32);
    if (reading.charging) {
        const double size = reading.available ? h * 0.72 : h * 0.6;
        const QRectF symbolBox(body.center().x() - size / 2, body.center().y() - size / 2, size, size);
        paintNamedSymbol(painter, reading.available ? "bolt.fill" : "powerplug.fill", symbolBox,
                         reading.available ? QColor(Qt::white) : secondary);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary);
    painter.drawRoundedRect(QRectF(body.right() + gap, body.center().y() - h * 0.21, capWidth, h * 0.42),
                            d * 0.025, d * 0.025);
    painter.setFont(font);
    painter.setPen(gaugeTextColors(style.textColor, style.textCustomColor, palette).number);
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
        if (property == DockState::Property::storedIconSize) update();
    });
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

void SystemStatsGaugeView::readingChanged() {
    const SystemUsageReading current = reading();
    setProgress(current.fraction);
    setTint(tint());
    setToolTip(tooltipText());
    update();
}

void SystemStatsGaugeView::setShown(bool shown) {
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
        paintBatteryGlyph(painter, QRectF(rect()), iconSize, reading(),
                          {tint(), style_.fontSizePreset, style_.textColor, style_.textCustomColor},
                          palette());
        return;
    }
    const double diameter = ringDiameter();
    const QRectF square(QPointF(width() / 2.0 - diameter / 2, height() / 2.0 - diameter / 2),
                        QSizeF(diameter, diameter));
    paintRing(painter, square, diameter, shownProgress(), tint());
    paintCenter(painter, square);
}

void SystemStatsGaugeView::paintCenter(QPainter& painter, const QRectF& square) {
    const SystemUsageReading current = reading();
    const double iconSize = dockState_ ? dockState_->iconSize() : square.width() / 0.92;
    const GaugeRingMetrics metrics = gaugeRingMetrics(iconSize, style_.fontSizePreset);
    const GaugeTextColors colours = gaugeTextColors(style_.textColor, style_.textCustomColor, palette());
    const double inner = square.width() - 2 * metrics.stroke - 2 * iconSize * 0.06;
    const QString value = QString::fromStdString(current.primaryText);
    const QFont valueFont = fittedGaugeFont(value, metrics.valueFontSize, QFont::DemiBold, inner, 0.4);
    const QString label = QString::fromStdString(style_.metricLabel).toUpper();
    QFont labelFont = fittedGaugeFont(label, metrics.labelFontSize, QFont::Bold, metrics.labelMaxWidth, 0.7);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    const double valueHeight = current.available ? QFontMetricsF(valueFont).height() : metrics.valueFontSize;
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
