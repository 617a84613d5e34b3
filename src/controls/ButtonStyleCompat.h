#pragma once

class QPushButton;

namespace wharfside {

// The filled look of a button that carries a page's main action: the accent colour behind the
// highlighted text colour.
struct ProminentButtonStyleCompat {
    static void apply(QPushButton& button);
};

// The ordinary bordered push button of the desktop's style.
struct BorderedButtonStyleCompat {
    static void apply(QPushButton& button);
};

}  // namespace wharfside
