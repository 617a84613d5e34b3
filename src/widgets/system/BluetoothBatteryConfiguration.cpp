/*
 * Turns the Bluetooth battery settings into JSON and back, picks which reported devices the widget
 * shows, and renders the settings as one line of text. Decoding starts from a default
 * configuration and replaces it field by field, so a stored page lacking some fields still loads,
 * while the id has no fallback. Hidden devices are matched by address alone; the name is just
 * carried along. The selection and hiding methods are const: they return new values and leave
 * storing the result to the caller.
 */
#include "widgets/system/BluetoothBatteryConfiguration.h"
#include "model/StoredNumberRanges.h"

#include <algorithm>
#include <cmath>

#include "model/CodableColor.h"
#include "platform/JsonCoding.h"
#include "widgets/core/WidgetConfigFamilies.h"

namespace wharfside {

// Both strings are required, so an entry without either one doesn't decode, and the list holding
// it falls back as a whole.
BluetoothHiddenDevice Coder<BluetoothHiddenDevice>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<std::string>("address"), r.required<std::string>("name")};
}

Json Coder<BluetoothHiddenDevice>::encode(const BluetoothHiddenDevice& device) {
    return JsonObject().set("address", device.address).set("name", device.name);
}

// The set collapses repeated addresses, which a decoded list may contain because decoding doesn't
// remove duplicates.
std::set<std::string> BluetoothBatteryConfiguration::hiddenAddresses() const {
    std::set<std::string> addresses;
    for (const auto& device : hiddenDevices) addresses.insert(device.address);
    return addresses;
}

// Keeps the order of the input and applies the filters before counting, so a rejected device takes
// up no place. With maxDevices 2 and devices A (hidden), B, C, D, the result is B, C and the loop
// stops on reaching D.
std::vector<BluetoothDeviceSnapshot> BluetoothBatteryConfiguration::visibleDevices(
    const std::vector<BluetoothDeviceSnapshot>& devices) const {
    const std::set<std::string> hidden = hiddenAddresses();
    // Raising the value to at least 1 has to come before the cast: -1 would otherwise become a
    // huge unsigned limit. A maxDevices of 0 therefore still shows one device.
    const std::size_t limit = std::size_t(std::max(maxDevices, 1));
    std::vector<BluetoothDeviceSnapshot> visible;
    for (const auto& device : devices) {
        if (visible.size() == limit) break;
        if (hidden.count(device.address)) continue;
        if (filter == BluetoothDeviceFilter::connectedOnly && !device.isConnected) continue;
        // Levels can be empty for a connected device too, so this test is independent of the
        // connection filter.
        if (!showDevicesWithoutBattery && device.levels.empty()) continue;
        visible.push_back(device);
    }
    return visible;
}

// Returns a changed copy, or nullopt when the address is already hidden, which lets the caller
// skip a write that would change nothing.
std::optional<BluetoothBatteryConfiguration> BluetoothBatteryConfiguration::hideDevice(
    const BluetoothDeviceSnapshot& device) const {
    if (hiddenAddresses().count(device.address)) return std::nullopt;
    BluetoothBatteryConfiguration copy = *this;
    copy.hiddenDevices.push_back({device.address, device.name});
    return copy;
}

BluetoothBatteryConfiguration Coder<BluetoothBatteryConfiguration>::decode(JsonView v,
                                                                           const CodingPath& path) {
    const ObjectReader r(v, path);
    BluetoothBatteryConfiguration c;
    c.id = r.required<Uuid>("id");
    // Supplies the fallback for each lenient read below, so defaults are defined in one place, the
    // struct itself.
    const BluetoothBatteryConfiguration d;
    c.filter = r.lenient("filter", d.filter);
    // One damaged entry drops the whole list: a partial list would show devices the user hid.
    c.hiddenDevices = r.lenient("hiddenDevices", d.hiddenDevices);
    c.showDevicesWithoutBattery = r.lenient("showDevicesWithoutBattery", d.showDevicesWithoutBattery);
    c.splitMultiCellDevices = r.lenient("splitMultiCellDevices", d.splitMultiCellDevices);
    c.maxDevices = r.lenient("maxDevices", d.maxDevices, BluetoothBatteryConfiguration::kMaxDevicesRange);
    c.layout = r.lenient("layout", d.layout);
    c.colorMode = r.lenient("colorMode", d.colorMode);
    // The default is wrapped as a CodableColor so that it has the same type as the stored value;
    // color() then unwraps whichever was chosen.
    c.fixedColor = r.lenient("fixedColor", CodableColor::from(d.fixedColor)).color();
    c.textColor = r.lenient("textColor", d.textColor);
    c.textCustomColor = r.lenient("textCustomColor", CodableColor::from(d.textCustomColor)).color();
    c.fontSizePreset = r.lenient("fontSizePreset", d.fontSizePreset);
    // A spacing outside the slider's range, or no number at all, would throw the dock's layout off.
    c.iconSpacing = r.lenient("iconSpacing", d.iconSpacing, storedNumbers::bluetoothIconSpacing);
    c.lowBatteryThreshold = r.lenient("lowBatteryThreshold", d.lowBatteryThreshold,
                                      BluetoothBatteryConfiguration::kLowBatteryThresholdRange);
    c.clickAction = r.lenient("clickAction", d.clickAction);
    c.refreshInterval =
        r.lenient("refreshInterval", d.refreshInterval, storedNumbers::bluetoothRefreshInterval);
    return c;
}

// Keys must match those in decode exactly: a lenient field written under another name would
// silently return to its default on the next load.
Json Coder<BluetoothBatteryConfiguration>::encode(const BluetoothBatteryConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .set("filter", encodeJson(c.filter))
        .set("hiddenDevices", c.hiddenDevices)
        .set("showDevicesWithoutBattery", c.showDevicesWithoutBattery)
        .set("splitMultiCellDevices", c.splitMultiCellDevices)
        .set("maxDevices", c.maxDevices)
        .set("layout", encodeJson(c.layout))
        .set("colorMode", encodeJson(c.colorMode))
        .set("fixedColor", encodeJson(CodableColor::from(c.fixedColor)))
        .set("textColor", encodeJson(c.textColor))
        .set("textCustomColor", encodeJson(CodableColor::from(c.textCustomColor)))
        .set("fontSizePreset", encodeJson(c.fontSizePreset))
        .set("iconSpacing", c.iconSpacing)
        .set("lowBatteryThreshold", c.lowBatteryThreshold)
        .set("clickAction", encodeJson(c.clickAction))
        .set("refreshInterval", c.refreshInterval);
}

std::string describe(const BluetoothBatteryConfiguration& c) {
    std::string hidden;
    // The separator goes in only once the text is non-empty, so addresses A and B give "[A B]" and
    // an empty list gives "[]".
    for (const auto& device : c.hiddenDevices) hidden += (hidden.empty() ? "" : " ") + device.address;
    return ConfigurationText("BluetoothBatteryConfiguration")
        .field("id", c.id)
        .field("filter", toRaw(c.filter))
        .field("hiddenDevices", "[" + hidden + "]")
        .field("showDevicesWithoutBattery", c.showDevicesWithoutBattery ? "true" : "false")
        .field("splitMultiCellDevices", c.splitMultiCellDevices ? "true" : "false")
        .field("maxDevices", double(c.maxDevices))
        .field("layout", toRaw(c.layout))
        .field("colorMode", toRaw(c.colorMode))
        .field("fixedColor", c.fixedColor.hexString())
        .field("textColor", toRaw(c.textColor))
        .field("textCustomColor", c.textCustomColor.hexString())
        .field("fontSizePreset", toRaw(c.fontSizePreset))
        .field("iconSpacing", c.iconSpacing)
        .field("lowBatteryThreshold", double(c.lowBatteryThreshold))
        .field("clickAction", toRaw(c.clickAction))
        .field("refreshInterval", c.refreshInterval)
        .str();
}

}  // namespace wharfside
