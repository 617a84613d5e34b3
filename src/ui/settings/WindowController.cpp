/*
 * Takes ownership of a top-level widget and watches its events through an event filter, which
 * turns a Close event into windowClosed. makeTitledWindow builds a widget that can be handed in.
 */
#include "WindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "controls/WindowFront.h"

namespace wharfside {

WindowController::WindowController(std::unique_ptr<QWidget> window, QObject* parent)
    : QObject(parent), window_(std::move(window)) {
    window_->installEventFilter(this);
}

WindowController::~WindowController() {
    if (window_) window_->removeEventFilter(this);
}

void WindowController::showWindow() {
    showInFront(*window_);
}

bool WindowController::eventFilter(QObject* watched, QEvent* event) {
    // Emitted before the window has handled the event, which then goes on to it, so a directly
    // connected slot still finds the window open.
    if (watched == window_.get() && event->type() == QEvent::Close) emit windowClosed();
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<QWidget> makeTitledWindow(const QString& title, QSize size) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setWindowTitle(title);
    window->resize(size);
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    return window;
}

}  // namespace wharfside
