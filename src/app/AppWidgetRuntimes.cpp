#include "app/AppWidgetRuntimes.h"

#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/system/SystemUsageSampler.h"

namespace wharfside {

void AppWidgetRuntimes::releaseUsageSampler(const Uuid& widget) {
    SystemUsageSampler::release(widget);
}

void AppWidgetRuntimes::unsubscribeBluetoothBattery(const Uuid& widget) {
    // Without a monitor no widget ever subscribed; making one here would only scan for nothing.
    if (auto* monitor = BluetoothDeviceMonitor::existing()) monitor->unsubscribe(widget);
}

}  // namespace wharfside
