#include "controls/ButtonStyleCompat.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>

#include "dock/views/Legibility.h"

namespace wharfside {

namespace {

QString css(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

}  // namespace

ProminentButtonStyleCompat::Colours ProminentButtonStyleCompat::colours(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    return {legibleGround(palette.color(QPalette::Active, QPalette::Highlight), text, window), text};
}

void ProminentButtonStyleCompat::apply(QPushButton& button) {
    const Colours colours = ProminentButtonStyleCompat::colours(button.palette());
    // Pressed and hovered plates stay as legible as the resting one.
    const QColor pressed = legibleGround(colours.fill.darker(115), colours.text);
    const QColor hovered = legibleGround(colours.fill.lighter(108), colours.text);
    QPalette palette = button.palette();
    // A disabled one is a plain plate, its text still legible.
    const QColor disabledFill = palette.color(QPalette::Disabled, QPalette::Button);
    const QColor disabledText =
        legibleOn(palette.color(QPalette::Disabled, QPalette::ButtonText), disabledFill);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, colours.fill);
        palette.setColor(group, QPalette::ButtonText, colours.text);
    }
    button.setPalette(palette);
    button.setFlat(false);
    button.setAutoFillBackground(false);
    // The focused button is ringed in its text colour, inside the plate.
    button.setStyleSheet(QString("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 5px; padding: 4px 14px; }"
                                 "QPushButton:hover { background: %4; }"
                                 "QPushButton:pressed { background: %3; }"
                                 "QPushButton:focus { border: 2px solid %1; padding: 3px 13px; }"
                                 "QPushButton:disabled { color: %5; background: %6; border-color: %6; }")
                             .arg(css(colours.text), css(colours.fill), css(pressed), css(hovered),
                                  css(disabledText), css(disabledFill)));
}

void BorderedButtonStyleCompat::apply(QPushButton& button) {
    // Back to the look and the palette the button inherits, should it have been made prominent before.
    button.setStyleSheet(QString());
    button.setPalette(QPalette());
    button.setFlat(false);
}

}  // namespace wharfside
