/*
 * Connects the four gauges and the Bluetooth battery widget to the program in two steps: one puts
 * the widget types into the registry it is given, the other takes no registry and adds their
 * views, settings pages and controls.
 */
#include "widgets/system/SystemFamily.h"

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/system/BluetoothBatteryConfigView.h"
#include "widgets/system/BluetoothBatteryControls.h"
#include "widgets/system/BluetoothBatteryWidget.h"
#include "widgets/system/SystemStatsConfigView.h"
#include "widgets/system/SystemStatsWidget.h"

namespace wharfside {

void registerSystemGaugeWidgets(WidgetRegistry& registry) {
    registry.registerWidget<CPUUsageWidget>();
    registry.registerWidget<MemoryUsageWidget>();
    registry.registerWidget<GPUUsageWidget>();
    registry.registerWidget<BatteryUsageWidget>();
    registry.registerWidget<BluetoothBatteryWidget>();
}

void registerSystemGaugeWidgetViews() {
    registerWidgetView<CPUUsageWidget>();
    registerWidgetView<MemoryUsageWidget>();
    registerWidgetView<GPUUsageWidget>();
    registerWidgetView<BatteryUsageWidget>();
    registerWidgetView<BluetoothBatteryWidget>();
    // The four gauges share one configuration type and so one entry here; the Bluetooth widget has
    // its own.
    WidgetConfigFamilies::shared().add(systemStatsConfigFamily());
    WidgetConfigFamilies::shared().add(bluetoothBatteryConfigFamily());
    registerBluetoothBatteryControls();
}

}  // namespace wharfside
