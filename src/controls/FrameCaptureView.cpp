/*
 * Turns the widget's rectangle into bottom-left based coordinates and hands it to a callback.
 * Move, resize and entering another window call captureFrame() directly, while a new recapture
 * identifier calls it from a timer. Nothing is compared with the previous report.
 */
#include "controls/FrameCaptureView.h"

#include <QEvent>
#include <QTimer>

#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "platform/DockWindow.h"

namespace wharfside {

FrameCaptureView::FrameCaptureView(FrameChanged frameChanged, QWidget* parent)
    : QWidget(parent), frameChanged_(std::move(frameChanged)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Remembers the starting window, so that a later move to another parent within it does not
    // count as entering.
    if (parent) lastWindow_ = window();
}

void FrameCaptureView::setForceRecaptureID(const Uuid& id) {
    if (id == forceRecaptureID_) return;
    forceRecaptureID_ = id;
    // A zero timer runs once control is back in the event loop, and it is dropped if this widget
    // is destroyed first.
    QTimer::singleShot(0, this, [this] { captureFrame(); });
}

bool FrameCaptureView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::ParentChange:
            // Entering a window: a new top-level above it.
            if (!isWindow() && window() != lastWindow_) {
                lastWindow_ = window();
                captureFrame();
            }
            // Forgetting the window lets a return to the same one count as entering again.
            if (isWindow()) lastWindow_ = nullptr;
            break;
        case QEvent::Move:
        case QEvent::Resize:
            captureFrame();
            break;
        default:
            break;
    }
    return handled;
}

void FrameCaptureView::captureFrame() {
    if (isWindow()) return;
    const QWidget* top = window();
    // Measured from the top, y down; the next step flips it. In a window 200 high, a widget 50
    // high at y 30 gets 200 - 30 - 50 = 120.
    const QRect local(mapTo(top, QPoint(0, 0)), size());
    // Window base coordinates: the origin at the window's bottom-left corner, y up.
    Rect frame(local.x(), top->height() - local.y() - local.height(), local.width(), local.height());
    if (const DockCanvasWindow* canvas = DockCanvasWindow::holding(top)) {
        if (const auto dock = canvas->dockWindow()) {
            // Through the desktop: out of the canvas window into global coordinates, then into the
            // dock window's.
            const Point canvasOrigin = canvas->window().frame().origin;
            // With the canvas at x 100 and the dock window at x 80, a local x of 5 becomes 25.
            const Point dockOrigin = dock->frame().origin;
            frame.origin.x += canvasOrigin.x - dockOrigin.x;
            frame.origin.y += canvasOrigin.y - dockOrigin.y;
        }
    }
    if (frameChanged_) frameChanged_(frame);
}

}  // namespace wharfside
