#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/BluetoothService.h"
#include "platform/JsonFwd.h"
#include "widgets/system/BluetoothDevices.h"

namespace wharfside::bluetoothDiscovery {

// The Bluetooth devices the system knows and the battery levels it reports, from two sources: the
// Bluetooth service's report (laid into the report's JSON shape below) and the kernel's battery
// entries of input devices. Whatever cannot be read is skipped; a source that cannot be read gives
// no devices. Synchronous and stateless: the monitor calls these on its worker.

// The report's shape: {"SPBluetoothDataType": [controller, ...]}, each controller holding the sections
// "device_connected", "device_not_connected", "device_title" and "device_paired", arrays of
// {name: entry} objects, an entry with "device_address", the battery keys, "device_isconnected",
// "device_minorType" and "device_majorType".
Json bluezReport(const platform::BluetoothService::ObjectTree& tree);
// The device types BlueZ gives as a class of device or an icon name, as the report's texts
// ("Keyboard", "Headphones"; "Peripheral", "Audio"); none where they tell nothing.
std::optional<std::string> minorTypeOfDevice(const platform::BluetoothProperties& device);
std::optional<std::string> majorTypeOfDevice(const platform::BluetoothProperties& device);

// The report of the service, waiting at most `timeout` for it.
std::vector<BluetoothDeviceSnapshot> readSystemProfilerDevices(platform::BluetoothService& service,
                                                               std::chrono::milliseconds timeout);
// The devices of a parsed report, sorted by name.
std::vector<BluetoothDeviceSnapshot> parseSystemProfilerReport(const Json& report);
std::optional<BluetoothDeviceSnapshot> snapshotFromProfilerEntry(const Json& entry, std::string_view name,
                                                                 std::optional<bool> connected);
// Two entries of one address within the report, the stored one first.
BluetoothDeviceSnapshot mergeDuplicate(const BluetoothDeviceSnapshot& stored,
                                       const BluetoothDeviceSnapshot& added);

// The batteries of input devices under the power-supply class folder ("/sys/class/power_supply"),
// in name order. Each entry of scope "Device" is read into the properties "Built-In", "Transport",
// "DeviceAddress", "SerialNumber", "BatteryPercent" and "Product".
std::vector<BluetoothDeviceSnapshot> readHIDBatteryDevices(const std::filesystem::path& root);
Json hidBatteryProperties(const std::filesystem::path& entry);
std::optional<BluetoothDeviceSnapshot> snapshotFromHIDProperties(const Json& properties);

// The base list with the overlay laid over it by address: an overlay device adds its levels, fills
// an empty name and the kind `other`, and counts as connected; a new one is added at the end.
std::vector<BluetoothDeviceSnapshot> mergeDevices(const std::vector<BluetoothDeviceSnapshot>& base,
                                                  const std::vector<BluetoothDeviceSnapshot>& overlay);

// A percentage 0 to 100 from a number (a fraction when strictly between 0 and 1) or a text ("85 %").
std::optional<int> batteryLevel(const Json& value);
// The whole text as a number in the C locale; fails on an empty text and on leading white space.
std::optional<double> parseDouble(std::string_view text);

}  // namespace wharfside::bluetoothDiscovery
