#include "controls/WindowFront.h"

#include <QWidget>
#include <QWindow>

namespace wharfside {

void showInFront(QWidget& window, QWidget* owner) {
    if (QWidget* top = owner ? owner->window() : nullptr; top && top != &window && !window.parentWidget()) {
        window.winId();
        top->winId();
        if (QWindow* handle = window.windowHandle()) handle->setTransientParent(top->windowHandle());
    }
    // Shown and raised, a minimised window stays minimised: only leaving that state maps it again.
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace wharfside
