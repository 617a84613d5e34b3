#include "dock/magnification/MagnifiedViews.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWindow>
#include <cmath>
#include <limits>

// The stage follows the pointer over its window, so that the view drawn under a pointer at rest is
// the one hovered also after the pose moved the views.

namespace wharfside {

namespace {

// A mouse event the stage sends its window: a copy of one at the point of the view drawn under the
// pointer, or a move where the pointer rests, to find that view again. A copy keeps whether its press
// began a double click: the window then leaves that press to the double click, as it does the event
// the copy stands for.
struct StageMouseEvent : QMouseEvent {
    StageMouseEvent(const QMouseEvent& original, QPointF at, bool again)
        : QMouseEvent(original.type(), at, at, original.globalPosition(), original.button(),
                      original.buttons(), original.modifiers(), original.pointingDevice()),
          refound(again) {
        setTimestamp(original.timestamp());
        m_doubleClick = original.flags().testFlag(Qt::MouseEventCreatedDoubleClick);
    }
    StageMouseEvent(QPointF local, QPointF global)
        : QMouseEvent(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton,
                      QGuiApplication::keyboardModifiers()),
          refound(true) {}
    const bool refound;
};

}  // namespace

bool isPointerRefound(const QEvent& event) {
    const auto* mouse = dynamic_cast<const StageMouseEvent*>(&event);
    return mouse && mouse->refound;
}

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
    StageMouseEvent move(local, global);
    QCoreApplication::sendEvent(pointerWindow_, &move);
}

QPointF MagnificationStage::PointerTarget::map(QPointF windowPoint) const {
    if (!view || drawn.isEmpty()) return windowPoint;
    const QPointF inView((windowPoint.x() - drawn.x()) * view->width() / drawn.width(),
                         (windowPoint.y() - drawn.y()) * view->height() / drawn.height());
    return view->mapTo(view->window(), inView);
}

std::optional<MagnificationStage::PointerTarget> MagnificationStage::pointerTargetAt(
    QPointF windowPoint) const {
    // At rest every element is drawn where its view lies.
    if (!model_ || !content_ || !painted_.isEngaged()) return std::nullopt;
    const QPointF stageOrigin = QPointF(mapTo(window(), QPoint(0, 0)));
    const QPointF contentOrigin = content_ == this ? QPointF() : QPointF(content_->mapTo(this, QPoint(0, 0)));
    const QPointF inContent = windowPoint - stageOrigin - contentOrigin;
    const Point q{inContent.x(), inContent.y()};
    const bool horizontal = model_->isHorizontal();
    std::optional<PointerTarget> found;
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& slot : floatedSlots_) {
        QWidget* view = slot ? slot->content() : nullptr;
        if (!view || slot->role() == DockMagnificationRole::container || view->parentWidget() != this ||
            view->isHidden())
            continue;
        const std::string id = slot->fullId().toStdString();
        ContentRect drawn;
        const bool scaled = painted_.scales.valueOr(id, 1) != 1;
        if (!scaled) {
            // Drawn at its own size: where its view is.
            const QRectF at = QRectF(view->geometry()).translated(-contentOrigin);
            drawn = {at.x(), at.y(), at.width(), at.height()};
        } else {
            const DockMagnificationNode node{
                id,
                slot->role(),
                {slot->resting_.x(), slot->resting_.y(), double(view->width()), double(view->height())}};
            drawn = model_->nodeFrame(node, &painted_);
        }
        if (!drawn.contains(q)) continue;
        // Frames that meet share their edge: the one whose middle is nearest along the dock.
        const double distance = std::abs(horizontal ? q.x - drawn.midX() : q.y - drawn.midY());
        if (distance >= nearest) continue;
        nearest = distance;
        found = PointerTarget{
            view, QRectF(drawn.x, drawn.y, drawn.width, drawn.height).translated(stageOrigin + contentOrigin),
            scaled};
    }
    return found;
}

bool MagnificationStage::retargetPointer(QEvent* event) {
    if (!pointerWindow_) return false;
    const auto send = [&](QEvent& copy) {
        const bool outer = std::exchange(retargeting_, true);
        QCoreApplication::sendEvent(pointerWindow_, &copy);
        retargeting_ = outer;
    };
    // Where the event's point goes: none when it stays.
    const auto movedTo = [](const std::optional<PointerTarget>& target,
                            QPointF at) -> std::optional<QPointF> {
        if (!target) return std::nullopt;
        const QPointF to = target->map(at);
        if (std::abs(to.x() - at.x()) < 1e-9 && std::abs(to.y() - at.y()) < 1e-9) return std::nullopt;
        return to;
    };
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto& mouse = static_cast<QMouseEvent&>(*event);
            const QPointF at = mouse.position();
            if (mouse.type() == QEvent::MouseButtonPress && mouse.buttons() == mouse.button()) {
                pressTarget_ = pointerTargetAt(at);
                // A view drawn at its own size follows the pointer as it is (a drag of the dock by it).
                if (pressTarget_ && !pressTarget_->scaled) pressTarget_.reset();
            }
            // While a button is held the element pressed keeps its mapping, the pose moving or not: a
            // release where the press was is a click on it.
            const bool held = mouse.buttons() != Qt::NoButton || mouse.type() == QEvent::MouseButtonRelease;
            const auto to = movedTo(held ? pressTarget_ : pointerTargetAt(at), at);
            if (mouse.type() == QEvent::MouseButtonRelease && mouse.buttons() == Qt::NoButton)
                pressTarget_.reset();
            if (!to) return false;
            StageMouseEvent copy(mouse, *to, isPointerRefound(mouse));
            send(copy);
            mouse.setAccepted(copy.isAccepted());
            return true;
        }
        case QEvent::Enter: {
            const auto* entry = dynamic_cast<const QEnterEvent*>(event);
            if (!entry) return false;
            const auto to = movedTo(pointerTargetAt(entry->position()), entry->position());
            if (!to) return false;
            QEnterEvent copy(*to, *to, entry->globalPosition(), entry->pointingDevice());
            send(copy);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto& drop = static_cast<QDropEvent&>(*event);
            const auto to = movedTo(pointerTargetAt(drop.position()), drop.position());
            if (!to) return false;
            const auto answer = [&](QDropEvent& copy) {
                send(copy);
                drop.setDropAction(copy.dropAction());
                drop.setAccepted(copy.isAccepted());
            };
            if (event->type() == QEvent::DragEnter) {
                QDragEnterEvent copy(to->toPoint(), drop.possibleActions(), drop.mimeData(), drop.buttons(),
                                     drop.modifiers());
                answer(copy);
            } else if (event->type() == QEvent::DragMove) {
                QDragMoveEvent copy(to->toPoint(), drop.possibleActions(), drop.mimeData(), drop.buttons(),
                                    drop.modifiers());
                answer(copy);
            } else {
                QDropEvent copy(*to, drop.possibleActions(), drop.mimeData(), drop.buttons(),
                                drop.modifiers());
                answer(copy);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace wharfside
