/*
 * Paints palette swatches and ties them, together with a free colour well and a text, to one
 * colour reached through a getter and a setter. A click on a swatch only calls the setter; the
 * selection outline and the text change when refresh() next reads the getter. The row keeps no
 * copy of the current colour, so its owner has to call refresh() after the colour changes,
 * wherever the change came from.
 */
#include "ui/properties/ColorSwatchRow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/TextStyle.h"
#include "ui/properties/PropertiesControls.h"

namespace wharfside {

namespace {

bool isColor(const Color& c) {
    return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}

}  // namespace

ColorSwatchButton::ColorSwatchButton(const QString& name, Color color, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
}

// refresh() calls this on every swatch, so the early return limits repainting to those whose state
// changes.
void ColorSwatchButton::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void ColorSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    // The square is centred: at the hinted 24 by 24 it starts at (2, 2), which leaves room for the
    // 2-pixel selection outline.
    const QRectF square(QPointF(width() / 2.0 - 10, height() / 2.0 - 10), QSizeF(20, 20));
    QPainterPath shape;
    shape.addRoundedRect(square, 5, 5);
    // A colour with a component that is not finite gets no fill, just the outline.
    if (isColor(color_))
        painter.fillPath(shape, QColor::fromRgbF(float(std::clamp(color_.red, 0.0, 1.0)),
                                                 float(std::clamp(color_.green, 0.0, 1.0)),
                                                 float(std::clamp(color_.blue, 0.0, 1.0)),
                                                 float(std::clamp(color_.alpha, 0.0, 1.0))));
    const QPalette& colors = palette();
    painter.setPen(selected_ ? QPen(colors.color(QPalette::Highlight), 2)
                             : QPen(colors.color(QPalette::Mid), 1));
    painter.drawPath(shape);
    if (color_.alpha == 0) {
        QColor line = colors.color(QPalette::PlaceholderText);
        line.setAlphaF(0.6f);
        painter.setPen(QPen(line, 1));
        const QPointF centre = square.center();
        // The half-length 8 is split over both axes, about 5.66 each, so the slash is 16 long and
        // runs from bottom left to top right inside the 20-point square.
        const double half = 8 / std::sqrt(2.0);
        painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    }
}

// The transparent test comes first, so clear colours match whatever red, green and blue they
// carry. The tolerance absorbs rounding to 8 bits: one step of 1/255 is about 0.004 and still
// matches, while 0.50 and 0.52 do not.
bool ColorSwatchRow::colorsMatch(const Color& a, const Color& b) {
    if (a.alpha == 0 && b.alpha == 0) return true;
    if (!isColor(a) || !isColor(b)) return false;
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 &&
           std::abs(a.blue - b.blue) < 0.01 && std::abs(a.alpha - b.alpha) < 0.01;
}

QString ColorSwatchRow::text(const Color& color) {
    return isColor(color) ? QString::fromStdString(color.hexString()) : QString("None");
}

ColorSwatchRow::ColorSwatchRow(std::vector<ColorOption> palette, ColorBinding color,
                               const QString& accessibilityLabel, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), color_(std::move(color)) {
    auto* strip = new QWidget;
    auto* swatchLayout = new QHBoxLayout(strip);
    swatchLayout->setContentsMargins(0, 2, 0, 2);
    swatchLayout->setSpacing(8);
    for (const auto& option : palette_) {
        auto* swatch = new ColorSwatchButton(option.name, option.color);
        // Captures a copy of the colour, since the loop variable is gone by the time of the click.
        connect(swatch, &QAbstractButton::clicked, this,
                [this, chosen = option.color] { color_.set(chosen); });
        swatches_.push_back(swatch);
        swatchLayout->addWidget(swatch);
    }
    swatchLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the swatches are in: 24 for a swatch plus margins of 2 and 2 gives 28.
    // Swatches beyond the width are scrolled with no bar showing.
    scroll->setFixedHeight(strip->sizeHint().height());

    // The well gets the same getter and setter as the swatches, so both edit one colour.
    well_ = new ColorWell(ColorBinding{color_.get, color_.set});
    well_->setFixedSize(44, 24);
    well_->setAccessibleName(accessibilityLabel + " custom color");
    text_ = makeCaption({});
    text_->setWordWrap(false);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* custom = new QHBoxLayout;
    custom->setSpacing(8);
    custom->addWidget(well_);
    custom->addWidget(text_);
    custom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(scroll);
    layout->addLayout(custom);
    // Needs the swatches, the well and the text label to exist, so it comes last.
    refresh();
}

void ColorSwatchRow::refresh() {
    // Read once, so the outlines and the text describe the same value.
    const Color current = color_.get();
    for (auto* swatch : swatches_) swatch->setSelected(colorsMatch(current, swatch->color()));
    text_->setText(text(current));
    well_->update();
}

QString ColorSwatchRow::colorText() const {
    return text_->text();
}

}  // namespace wharfside
