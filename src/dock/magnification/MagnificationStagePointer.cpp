#include "dock/magnification/MagnifiedViews.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWindow>

// The stage follows the pointer over its window, so that the view drawn under a pointer at rest is
// the one hovered also after the pose moved the views.

namespace wharfside {

void MagnificationStage::watchPointerWindow() {
    QWindow* handle = window()->windowHandle();
    if (handle == pointerWindow_) return;
    if (pointerWindow_) pointerWindow_->removeEventFilter(this);
    pointerWindow_ = handle;
    pointer_.reset();
    if (handle) handle->installEventFilter(this);
}

void MagnificationStage::notePointer(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            pointer_ = static_cast<const QMouseEvent&>(*event).globalPosition();
            break;
        case QEvent::Enter:
            // Some senders of an entry give no position.
            if (const auto* entry = dynamic_cast<const QEnterEvent*>(event))
                pointer_ = entry->globalPosition();
            break;
        case QEvent::Leave:
            pointer_.reset();
            break;
        case QEvent::Hide:
            pointer_.reset();
            drag_.reset();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            const auto& move = static_cast<const QDragMoveEvent&>(*event);
            drag_ =
                Drag{pointerWindow_->mapToGlobal(move.position()), const_cast<QMimeData*>(move.mimeData()),
                     move.possibleActions(), move.buttons(), move.modifiers()};
            break;
        }
        case QEvent::DragLeave:
        case QEvent::Drop:
            drag_.reset();
            break;
        default:
            break;
    }
}

void MagnificationStage::findPointerAgain() {
    // The move tells the model nothing new (the pointer is where it was): it places no pose of its own.
    if (!pointerWindow_ || !pointerWindow_->isVisible() || findingPointer_) return;
    const bool outer = std::exchange(findingPointer_, true);
    const auto done = qScopeGuard([&] { findingPointer_ = outer; });
    // A drag held over the dock: the drop goes to the view that heard the last move of it.
    if (drag_ && drag_->data) {
        QDragMoveEvent move(pointerWindow_->mapFromGlobal(drag_->global).toPoint(), drag_->actions,
                            drag_->data.data(), drag_->buttons, drag_->modifiers);
        QCoreApplication::sendEvent(pointerWindow_, &move);
        return;
    }
    // A press holds its view whatever moves under it.
    if (!pointer_ || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    // From the pointer's place on the screen: the window may have moved or grown since.
    const QPointF global = *pointer_;
    const QPointF local = pointerWindow_->mapFromGlobal(global);
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton,
                     QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(pointerWindow_, &move);
}

}  // namespace wharfside
