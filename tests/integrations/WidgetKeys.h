#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace wharfside::testing {

// A key pressed and released on the widget, as the window system would hand it over.
inline void pressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace wharfside::testing
