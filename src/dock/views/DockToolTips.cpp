#include "dock/views/DockToolTips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QStyle>
#include <QWidget>

#include "dock/context/DockContext.h"
#include "dock/views/ContentView.h"
#include "dock/views/WidgetView.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockCanvasController.h"
#include "model/DockState.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

std::shared_ptr<CustomWindow> dockWindowShowing(const QWidget& widget) {
    const auto windowOf = [](const DockState& state) {
        return std::dynamic_pointer_cast<CustomWindow>(state.window.lock());
    };
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        if (const auto* host = qobject_cast<const WidgetView*>(w)) return windowOf(host->dockState());
        if (const auto* content = qobject_cast<const ContentView*>(w)) return windowOf(content->dockState());
    }
    // Drawn by the canvas outside the dock's views (a magnified control).
    if (const DockCanvasWindow* canvas = DockCanvasWindow::holding(widget.window()))
        return canvas->dockWindow();
    return nullptr;
}

Rect globalFrameOf(const QWidget& widget) {
    return platform::ScreenGeometry::current().toGlobal(
        QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()));
}

DockToolTips::DockToolTips(platform::Scheduler& scheduler) : scheduler_(scheduler) {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

DockToolTips::~DockToolTips() {
    rest_.cancel();
    hide();
}

bool DockToolTips::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            // Asked of the view under the pointer, then of each parent until one has a text.
            if (!watched->isWidgetType()) return false;
            auto* view = static_cast<QWidget*>(watched);
            if (view->toolTip().isEmpty() || !show(*view)) return false;
            event->accept();
            return true;
        }
        case QEvent::ToolTipChange:
            // A live text (a gauge's reading) is shown as it changes.
            if (watched == shownFor_) {
                if (shownFor_->toolTip().isEmpty())
                    hide();
                else
                    show(*shownFor_);
            }
            return false;
        case QEvent::Enter:
            // Some senders of an entry give no position.
            if (const auto* entry = dynamic_cast<QEnterEvent*>(event); entry && watched->isWidgetType())
                entered(*static_cast<QWidget*>(watched), entry->globalPosition());
            return false;
        case QEvent::MouseMove:
            // The toolkit's own wait has begun.
            rest_.cancel();
            entered_ = nullptr;
            return false;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::Hide:
            // A hidden view is let go when the wait ends.
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel ||
                (event->type() == QEvent::Leave && watched == entered_)) {
                rest_.cancel();
                entered_ = nullptr;
            }
            if (watched == shownFor_) hide();
            return false;
        default:
            return false;
    }
}

void DockToolTips::entered(QWidget& view, QPointF globalPosition) {
    // Entering passes from the window inwards: the view holding the one entered before is not newer.
    if (entered_ && view.isAncestorOf(entered_)) return;
    if (!dockWindowShowing(view)) return;
    entered_ = &view;
    enteredAt_ = globalPosition;
    rest_.cancel();
    const int wait = view.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &view);
    rest_ = scheduler_.schedule(wait / 1000.0, [this] { rested(); });
}

void DockToolTips::rested() {
    QWidget* const view = std::exchange(entered_, nullptr);
    if (!view || !view->isVisible() || shownFor_) return;
    // As the toolkit asks: the view under the pointer first, then its parents until one has a text.
    QHelpEvent help(QEvent::ToolTip, view->mapFromGlobal(enteredAt_).toPoint(), enteredAt_.toPoint());
    QCoreApplication::sendEvent(view, &help);
}

bool DockToolTips::show(QWidget& view) {
    const auto window = dockWindowShowing(view);
    TooltipHiding* tooltips = window ? window->context().environment.tooltips : nullptr;
    if (!tooltips) return false;
    TooltipRequest request;
    request.text = view.toolTip().toStdString();
    request.iconFrame = globalFrameOf(view);
    request.orientation = window->dockState().orientation();
    // The toolkit waited for the pointer to rest already.
    request.delay = 0;
    tooltips->cancelPendingShow();
    tooltips->showTooltip(request, *window);
    if (shownFor_ != &view) {
        disconnect(gone_);
        gone_ = connect(&view, &QObject::destroyed, this, [this] { hide(); });
    }
    shownFor_ = &view;
    shownIn_ = window;
    return true;
}

void DockToolTips::hide() {
    disconnect(gone_);
    shownFor_ = nullptr;
    const auto window = std::exchange(shownIn_, {}).lock();
    if (TooltipHiding* tooltips = window ? window->context().environment.tooltips : nullptr) {
        tooltips->cancelPendingShow();
        tooltips->hideTooltip();
    }
}

}  // namespace wharfside
