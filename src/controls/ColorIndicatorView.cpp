/*
 * Paints a colour dot with a faint ring on a widget fixed to the dot's size. Both setters store
 * their value and schedule a repaint, and painting reads only those values and the palette. The
 * constructor sets its diameter through setDiameter, so the same check covers both routes.
 */
#include "controls/ColorIndicatorView.h"

#include <QPainter>
#include <cmath>

#include "controls/ControlPalette.h"
#include "dock/views/PaintColor.h"

namespace wharfside {

ColorIndicatorView::ColorIndicatorView(const Color& color, double size, QWidget* parent)
    : QWidget(parent), color_(color), size_(0) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setDiameter(size);
}

void ColorIndicatorView::setColor(const Color& color) {
    color_ = color;
    update();
}

void ColorIndicatorView::setDiameter(double size) {
    // Zero, negative, infinite and NaN sizes all become 0. A diameter of 12.5 is kept for drawing,
    // while the widget takes 13 whole pixels.
    size_ = std::isfinite(size) && size > 0 ? size : 0;
    const int side = int(std::ceil(size_));
    setFixedSize(side, side);
    update();
}

QSize ColorIndicatorView::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void ColorIndicatorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, size_, size_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paintColor(color_));
    painter.drawEllipse(circle);
    // The stroke is centred on the circle's edge, as the fill's outline.
    painter.setPen(QPen(ControlPalette{palette()}.primary(0.2), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace wharfside
