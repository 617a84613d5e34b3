#include "dock/window/DockDragWatch.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/Pointer.h"

namespace wharfside {

DockDragWatch::DockDragWatch(const platform::Pointer* pointer, std::function<void()> end)
    : pointer_(pointer), end_(std::move(end)) {
    timer_.setInterval(kPollMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &DockDragWatch::poll);
}

DockDragWatch::~DockDragWatch() {
    stop();
}

void DockDragWatch::arm(QWidget* keyboard) {
    if (phase_ == Phase::armed) return;
    if (phase_ == Phase::idle && qApp) qApp->installEventFilter(this);
    phase_ = Phase::armed;
    upPolls_ = 0;
    timer_.start();
    // Dock windows never take the focus; without a grab no key of the drag would reach us.
    if (keyboard && keyboard->isVisible() && !QWidget::keyboardGrabber()) {
        keyboard->grabKeyboard();
        keyboard_ = keyboard;
    }
}

void DockDragWatch::releaseKeyboard() {
    if (keyboard_ && QWidget::keyboardGrabber() == keyboard_) keyboard_->releaseKeyboard();
    keyboard_.clear();
}

void DockDragWatch::stop() {
    timer_.stop();
    if (phase_ != Phase::idle && qApp) qApp->removeEventFilter(this);
    phase_ = Phase::idle;
    releaseKeyboard();
}

void DockDragWatch::finish(Phase next) {
    if (next == Phase::idle) {
        stop();
    } else {
        // Until the button comes up: the release or the poll ends this phase.
        releaseKeyboard();
        phase_ = next;
        upPolls_ = 0;
    }
    if (end_) end_();
}

bool DockDragWatch::buttonHeld() const {
    if (pointer_) return (pointer_->pressedButtons() & platform::kLeftMouseButton) != 0;
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void DockDragWatch::poll() {
    if (buttonHeld()) {
        upPolls_ = 0;
        return;
    }
    if (++upPolls_ < 2) return;
    if (phase_ == Phase::armed)
        finish(Phase::idle);
    else
        stop();
}

bool DockDragWatch::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            if (phase_ == Phase::swallowing) {
                stop();
                return false;
            }
            // The view that has the pointer ends its drag with this release; what it leaves going
            // (a release it kept from the dock) ends right after.
            QTimer::singleShot(0, this, [this] {
                if (phase_ == Phase::armed) finish(Phase::idle);
            });
            return false;
        case QEvent::MouseMove:
            return phase_ == Phase::swallowing;
        case QEvent::KeyPress:
            if (phase_ != Phase::armed || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
                return false;
            finish(Phase::swallowing);
            return true;
        default:
            return false;
    }
}

}  // namespace wharfside
