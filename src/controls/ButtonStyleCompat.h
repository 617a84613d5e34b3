#pragma once

#include <QColor>

class QPalette;
class QPushButton;

namespace wharfside {

// The filled look of a button that carries a page's main action: the accent colour behind the
// highlighted text colour, the fill deepened where the text would not read on it. The button draws
// the fill itself, flat, so that no style lightens it under the text.
struct ProminentButtonStyleCompat {
    static void apply(QPushButton& button);
    // The fill and the text of the look on a palette's accent colour.
    struct Colours {
        QColor fill;
        QColor text;
    };
    static Colours colours(const QPalette& palette);
};

// The ordinary bordered push button of the desktop's style.
struct BorderedButtonStyleCompat {
    static void apply(QPushButton& button);
};

}  // namespace wharfside
