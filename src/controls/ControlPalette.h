#pragma once

#include <QColor>
#include <QPalette>

#include "dock/views/Legibility.h"

namespace wharfside {

// The semantic colours the shared controls draw with, taken from the widget's palette so that the
// controls follow the light and the dark appearance.
struct ControlPalette {
    const QPalette& palette;

    // Text and lines at full strength.
    QColor primary(double opacity = 1) const { return with(palette.color(QPalette::WindowText), opacity); }
    // Quieter text, as tags and captions: as quiet as still reads on the window and on controls.
    QColor secondary() const { return legibleOnGrounds(with(palette.color(QPalette::WindowText), 0.6)); }
    // The background of controls that hold content (fields, lists, buttons' plates).
    QColor controlBackground(double opacity = 1) const {
        return with(palette.color(QPalette::Base), opacity);
    }
    QColor control() const { return palette.color(QPalette::Button); }
    QColor controlText() const { return palette.color(QPalette::ButtonText); }
    QColor accent(double opacity = 1) const { return with(palette.color(QPalette::Highlight), opacity); }
    // The accent colour as text and links draw it: deepened (or lightened) where it would not read
    // on the window or on a control background.
    QColor accentText() const { return legibleOnGrounds(accent()); }
    // A colour as text on the window and on a control background: itself where it reads on both.
    QColor legibleOnGrounds(const QColor& colour) const {
        return legibleOn(legibleOn(colour, palette.color(QPalette::Window)), controlBackground());
    }
    QColor separator() const { return with(palette.color(QPalette::WindowText), 0.15); }

    static QColor with(QColor color, double opacity) {
        color.setAlphaF(float(color.alphaF() * opacity));
        return color;
    }
};

}  // namespace wharfside
