#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "../platform/ServiceTestSupport.h"

namespace wharfside::testing {

// A press or release of the left button in the middle of the widget, as the window system sends it.
inline void sendButton(QWidget& widget, QEvent::Type type) {
    const QPointF at = QRectF(widget.rect()).center();
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void click(QWidget& widget) {
    sendButton(widget, QEvent::MouseButtonPress);
    sendButton(widget, QEvent::MouseButtonRelease);
}

// What the widget paints, one pixel per point.
inline QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether a and b are the same colour within `tolerance` per channel (0...255).
inline bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace wharfside::testing
