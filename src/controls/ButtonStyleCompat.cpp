#include "controls/ButtonStyleCompat.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>

namespace wharfside {

void ProminentButtonStyleCompat::apply(QPushButton& button) {
    QPalette palette = button.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, palette.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::ButtonText, palette.color(group, QPalette::HighlightedText));
    }
    button.setPalette(palette);
    button.setFlat(false);
    button.setAutoFillBackground(false);
}

void BorderedButtonStyleCompat::apply(QPushButton& button) {
    // Back to the palette the button inherits, should it have been made prominent before.
    button.setPalette(QPalette());
    button.setFlat(false);
}

}  // namespace wharfside
