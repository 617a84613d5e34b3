/*
 * Forwards each release to the static registry of the widget family that owns the object, passing
 * the widget's id through unchanged. The class keeps no state of its own. Bluetooth is the
 * exception in form: its monitor is an object that may not exist yet, so it is looked up first.
 */
#include "app/AppWidgetRuntimes.h"

#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/system/SystemUsageSampler.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/MetronomeWidget.h"
#include "widgets/tools/TimerWidget.h"

namespace wharfside {

void AppWidgetRuntimes::releaseTimerRunState(const Uuid& widget) {
    TimerWidget::releaseRunState(widget);
}

void AppWidgetRuntimes::releaseMetronomeEngine(const Uuid& widget) {
    MetronomeWidget::releaseEngine(widget);
}

void AppWidgetRuntimes::releaseUsageSampler(const Uuid& widget) {
    SystemUsageSampler::release(widget);
}

void AppWidgetRuntimes::releaseClickerStore(const Uuid& widget) {
    ClickerWidget::releaseStore(widget);
}

void AppWidgetRuntimes::unsubscribeBluetoothBattery(const Uuid& widget) {
    // Without a monitor no widget ever subscribed; making one here would only scan for nothing.
    if (auto* monitor = BluetoothDeviceMonitor::existing()) monitor->unsubscribe(widget);
}

}  // namespace wharfside
