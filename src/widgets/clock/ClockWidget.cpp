/*
 * Describes the clock widget to the dock and builds its view. `makeView` turns the configured
 * click action into a callback and passes it to the new view together with the callbacks for the
 * settings and the dock's menu entries. These callbacks find the dock's services through the
 * hosting view when they run, not when they are made.
 */
#include "widgets/clock/ClockWidget.h"

#include <QPointer>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/views/WidgetMenu.h"
#include "dock/views/WidgetView.h"
#include "model/DockState.h"
#include "platform/Log.h"
#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockWidgetView.h"

namespace wharfside {

namespace {

const platform::Log clockWidgetLog{"ClockWidget"};

// The settings window of the widget in its dock, through the application delegate.
void openClockSettings(DockContext* context, const Uuid& widget, const Uuid& dock) {
    // Both the context and its delegate can be absent; the request is then logged and dropped.
    if (!context || !context->delegate) {
        clockWidgetLog.info("⚠️ AppDelegate not available");
        return;
    }
    clockWidgetLog.info("Opening clock settings for widget " + widget.toString() + " in dock " +
                        dock.toString());
    context->delegate->openWidgetSettings(widget, dock);
}

}  // namespace

const WidgetMetadata& ClockWidget::metadata() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const WidgetMetadata metadata{"com.wharfside.widget.clock",
                                         "Clock",
                                         "Live digital clock with customizable format",
                                         "clock.fill",
                                         "Utility",
                                         "1.0.0"};
    return metadata;
}

double ClockWidget::renderSize(double iconSize, DockOrientation orientation) const {
    const Size size = clockRenderSize(configuration, orientation, iconSize);
    return orientation == DockOrientation::horizontal ? size.width : size.height;
}

QWidget* ClockWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The dock's services are the host's, known once the dock has placed it; read at each click.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    // The guarded pointer turns null when the host is deleted, and is null from the start if the
    // parent is no `WidgetView`. The callbacks then get no context and open nothing.
    const auto context = [host]() -> DockContext* { return host ? host->dockContext() : nullptr; };
    // Copied into locals because the callbacks outlive this call and must not refer back to this
    // widget value or to the dock's state.
    const Uuid widget = id, dock = dockState.id();
    const auto openSettings = [context, widget, dock] { openClockSettings(context(), widget, dock); };
    // Stays empty for `noAction`, which tells the view that a click has no action of its own.
    std::function<void()> onTap;
    switch (configuration.clickAction) {
        case ClockClickAction::noAction:
            break;
        case ClockClickAction::openSystemPreferences:
            onTap = [context] {
                if (DockContext* dockContext = context()) openDateTimeSettings(*dockContext);
            };
            break;
        case ClockClickAction::openClockSettings:
            onTap = openSettings;
            break;
    }
    // `openSettings` is passed as a copy: the menu needs it whatever a click does, and `onTap` may
    // hold another copy.
    auto* view = new ClockWidgetView(configuration, dockState, std::move(onTap), openSettings, parent);
    view->setDockMenuEntries([host] { return host ? host->dockMenuEntries() : std::vector<MenuEntry>{}; });
    return view;
}

}  // namespace wharfside
