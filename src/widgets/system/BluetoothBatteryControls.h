#pragma once

#include "bridge/JSONValue.h"
#include "widgets/core/WidgetRuntimeRegistry.h"

namespace wharfside {

class BluetoothDeviceMonitor;

// Runs one of a Bluetooth battery widget's runtime controls ("open_bluetooth_settings", "refresh",
// "list_devices", "hide_device") over the monitor, which is none before any widget asked for it.
// "hide_device" stores the configuration through the call's application delegate and reads the saved
// widget back. Throws MCPHostError. Main thread.
bridge::JSONValue performBluetoothBatteryControl(const WidgetRuntimeCall& call,
                                                 BluetoothDeviceMonitor* monitor);

// The family's handler for the program's registry, over the program's monitor.
void registerBluetoothBatteryControls();

}  // namespace wharfside
