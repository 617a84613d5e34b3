#pragma once

#include <QColor>
#include <QPalette>

namespace wharfside {

// The semantic colours the shared controls draw with, taken from the widget's palette so that the
// controls follow the light and the dark appearance.
struct ControlPalette {
    const QPalette& palette;

    // Text and lines at full strength.
    QColor primary(double opacity = 1) const { return with(palette.color(QPalette::WindowText), opacity); }
    // Quieter text, as tags and captions.
    QColor secondary() const { return with(palette.color(QPalette::WindowText), 0.6); }
    // The background of controls that hold content (fields, lists, buttons' plates).
    QColor controlBackground(double opacity = 1) const {
        return with(palette.color(QPalette::Base), opacity);
    }
    QColor control() const { return palette.color(QPalette::Button); }
    QColor controlText() const { return palette.color(QPalette::ButtonText); }
    QColor accent(double opacity = 1) const { return with(palette.color(QPalette::Highlight), opacity); }
    QColor separator() const { return with(palette.color(QPalette::WindowText), 0.15); }

    static QColor with(QColor color, double opacity) {
        color.setAlphaF(float(color.alphaF() * opacity));
        return color;
    }
};

}  // namespace wharfside
