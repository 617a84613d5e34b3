/*
 * Paints a fixed-size round button by hand, working out the disc, pen width and mark from the
 * widget's rectangle so they scale together.
 */
#include "CircleSymbolButton.h"

#include <QPainter>

namespace wharfside {

CircleSymbolButton::CircleSymbolButton(Mark mark, QColor fill, int side, QWidget* parent)
    : QAbstractButton(parent), mark_(mark), fill_(fill) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // A click leaves keyboard focus where it was, for example in a text field.
    setFocusPolicy(Qt::NoFocus);
}

void CircleSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps the smoothed edge inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawEllipse(disc);
    // A side of 20 gives a disc of 18 and a 1.62 pen; a side of 14 would give 1.08, so 1.2
    // applies.
    painter.setPen(
        QPen(Qt::white, std::max(1.2, disc.width() * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = disc.center();
    const double r = disc.width() * 0.22;
    if (mark_ == Mark::cross) {
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        return;
    }
    // A pencil leaning to the right, its point at the bottom left.
    const QPointF point = c + QPointF(-r * 1.2, r * 1.2);
    painter.drawLine(point, c + QPointF(r * 1.1, -r * 1.1));
    painter.drawLine(point, point + QPointF(r * 0.8, 0));
}

}  // namespace wharfside
