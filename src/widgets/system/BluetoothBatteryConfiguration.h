#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/StoredNumberRanges.h"
#include "platform/Color.h"
#include "platform/JsonFwd.h"
#include "platform/Range.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"
#include "widgets/core/FontSizePreset.h"
#include "widgets/system/BluetoothDevices.h"
#include "widgets/system/SystemGaugeConfiguration.h"

namespace wharfside {

enum class BluetoothDeviceFilter { connectedOnly, connectedAndPaired };
enum class BluetoothBatteryLayout { iconAndPercent, iconAndBar, iconOnly };
enum class BluetoothClickAction { openBluetoothSettings, refresh, noAction };

template <>
struct EnumTraits<BluetoothDeviceFilter> {
    static constexpr std::string_view name = "BluetoothDeviceFilter";
    static constexpr std::pair<BluetoothDeviceFilter, std::string_view> cases[] = {
        {BluetoothDeviceFilter::connectedOnly, "connectedOnly"},
        {BluetoothDeviceFilter::connectedAndPaired, "connectedAndPaired"}};
};
template <>
struct EnumTraits<BluetoothBatteryLayout> {
    static constexpr std::string_view name = "BluetoothBatteryLayout";
    static constexpr std::pair<BluetoothBatteryLayout, std::string_view> cases[] = {
        {BluetoothBatteryLayout::iconAndPercent, "iconAndPercent"},
        {BluetoothBatteryLayout::iconAndBar, "iconAndBar"},
        {BluetoothBatteryLayout::iconOnly, "iconOnly"}};
};
template <>
struct EnumTraits<BluetoothClickAction> {
    static constexpr std::string_view name = "BluetoothClickAction";
    static constexpr std::pair<BluetoothClickAction, std::string_view> cases[] = {
        {BluetoothClickAction::openBluetoothSettings, "openBluetoothSettings"},
        {BluetoothClickAction::refresh, "refresh"},
        {BluetoothClickAction::noAction, "noAction"}};
};

// A device the user took out of one widget, with its name at the time for display.
struct BluetoothHiddenDevice {
    std::string address;
    std::string name;

    friend bool operator==(const BluetoothHiddenDevice&, const BluetoothHiddenDevice&) = default;
};

template <>
struct Coder<BluetoothHiddenDevice> {
    static BluetoothHiddenDevice decode(JsonView v, const CodingPath& path);
    static Json encode(const BluetoothHiddenDevice& device);
};

// The settings of one Bluetooth battery widget. Read leniently around its "id": each other field
// that is missing or unreadable takes its default, and the counts and the spacing are kept within
// what the dock can lay out.
struct BluetoothBatteryConfiguration {
    static constexpr double kMaximumSpacing = storedNumbers::bluetoothIconSpacing.maximum;

    Uuid id = Uuid::generate();
    BluetoothDeviceFilter filter = BluetoothDeviceFilter::connectedOnly;
    std::vector<BluetoothHiddenDevice> hiddenDevices;
    bool showDevicesWithoutBattery = true;
    bool splitMultiCellDevices = false;
    // What the settings page offers; stored values are held to it.
    static constexpr Range<int> kMaxDevicesRange = storedNumbers::bluetoothMaxDevices;
    static constexpr Range<int> kLowBatteryThresholdRange = storedNumbers::bluetoothLowBatteryThreshold;
    int maxDevices = 6;
    BluetoothBatteryLayout layout = BluetoothBatteryLayout::iconAndPercent;
    SystemGaugeColorMode colorMode = SystemGaugeColorMode::automatic;
    Color fixedColor{0.36, 0.62, 1.0, 1.0};
    SystemGaugeTextColor textColor = SystemGaugeTextColor::automatic;
    Color textCustomColor = Color::white();
    FontSizePreset fontSizePreset = FontSizePreset::medium;
    double iconSpacing = 6;
    int lowBatteryThreshold = 20;
    BluetoothClickAction clickAction = BluetoothClickAction::openBluetoothSettings;
    double refreshInterval = 60;

    friend bool operator==(const BluetoothBatteryConfiguration&,
                           const BluetoothBatteryConfiguration&) = default;

    std::set<std::string> hiddenAddresses() const;
    // The devices of the monitor's list this widget shows, in the list's order: not hidden, passing
    // the filter and the battery rule, at most `maxDevices` (at least one).
    std::vector<BluetoothDeviceSnapshot> visibleDevices(
        const std::vector<BluetoothDeviceSnapshot>& devices) const;
    // A copy with the device appended to the hidden ones; none when its address is hidden already.
    std::optional<BluetoothBatteryConfiguration> hideDevice(const BluetoothDeviceSnapshot& device) const;
};

std::string describe(const BluetoothBatteryConfiguration& configuration);

template <>
struct Coder<BluetoothBatteryConfiguration> {
    static BluetoothBatteryConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const BluetoothBatteryConfiguration& c);
};

}  // namespace wharfside
