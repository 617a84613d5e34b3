#pragma once

class QWidget;

namespace wharfside {

// Shows a window of the program in front of the others: back from minimised (kept maximised when it
// was), raised and given the keyboard. With an owner, the window manager keeps it above that window,
// and it comes back to it when it closes.
void showInFront(QWidget& window, QWidget* owner = nullptr);

}  // namespace wharfside
