/*
 * Draws a label's text cut to the current width while text() keeps the whole string.
 */
#include "controls/ElidedLabel.h"

#include <QPainter>

namespace wharfside {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, Qt::TextElideMode mode)
    : QLabel(text, parent), mode_(mode) {}

QSize ElidedLabel::minimumSizeHint() const {
    // With a minimum width of 0 a layout may shrink the label below its text, which is when the
    // ellipsis appears.
    return {0, QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), mode_, width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

}  // namespace wharfside
