#include "dock/views/DockToolTips.h"

#include <QCoreApplication>
#include <QEvent>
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

DockToolTips::DockToolTips() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

DockToolTips::~DockToolTips() {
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
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::Hide:
            if (watched == shownFor_) hide();
            return false;
        default:
            return false;
    }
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
