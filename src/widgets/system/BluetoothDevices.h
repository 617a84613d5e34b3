#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/RawEnum.h"

namespace wharfside {

enum class BluetoothDeviceKind {
    airpods,
    headphones,
    speaker,
    keyboard,
    mouse,
    trackpad,
    gamepad,
    phone,
    tablet,
    watch,
    pencil,
    other,
};

template <>
struct EnumTraits<BluetoothDeviceKind> {
    static constexpr std::string_view name = "BluetoothDeviceKind";
    static constexpr std::pair<BluetoothDeviceKind, std::string_view> cases[] = {
        {BluetoothDeviceKind::airpods, "airpods"}, {BluetoothDeviceKind::headphones, "headphones"},
        {BluetoothDeviceKind::speaker, "speaker"}, {BluetoothDeviceKind::keyboard, "keyboard"},
        {BluetoothDeviceKind::mouse, "mouse"},     {BluetoothDeviceKind::trackpad, "trackpad"},
        {BluetoothDeviceKind::gamepad, "gamepad"}, {BluetoothDeviceKind::phone, "phone"},
        {BluetoothDeviceKind::tablet, "tablet"},   {BluetoothDeviceKind::watch, "watch"},
        {BluetoothDeviceKind::pencil, "pencil"},   {BluetoothDeviceKind::other, "other"},
    };
};

// "AirPods" (the earbuds), "Game Controller", "Bluetooth Device", ...
std::string_view displayName(BluetoothDeviceKind kind);
// The symbol drawn for a device of the kind and name, among those the dock can draw.
std::string symbolName(BluetoothDeviceKind kind, std::string_view deviceName);
// From the device's name and the two optional device-type texts of the system report: the four
// name tests for earbuds, headphones, pencils and watches first, then the type, then the name.
BluetoothDeviceKind classify(std::string_view name, std::optional<std::string_view> minorType = std::nullopt,
                             std::optional<std::string_view> majorType = std::nullopt);

// The battery of a device, in display order.
enum class BluetoothBatteryComponent { main, left, right, caseBattery };

template <>
struct EnumTraits<BluetoothBatteryComponent> {
    static constexpr std::string_view name = "BluetoothBatteryComponent";
    static constexpr std::pair<BluetoothBatteryComponent, std::string_view> cases[] = {
        {BluetoothBatteryComponent::main, "main"},
        {BluetoothBatteryComponent::left, "left"},
        {BluetoothBatteryComponent::right, "right"},
        {BluetoothBatteryComponent::caseBattery, "case"},
    };
};

// "Battery", "Left", "Right", "Case".
std::string_view helpLabel(BluetoothBatteryComponent component);

// The first candidate the dock's symbol painter can draw, else the fallback; remembered per
// candidate list for the life of the process. Main thread.
std::string resolveSymbolName(const std::vector<std::string>& candidates, const std::string& fallback);

// One Bluetooth device and the battery levels it reported (each 0 to 100), identified by its address.
struct BluetoothDeviceSnapshot {
    // Lower-case hexadecimal digits only.
    std::string address;
    std::string name;
    BluetoothDeviceKind kind = BluetoothDeviceKind::other;
    bool isConnected = false;
    std::map<BluetoothBatteryComponent, int> levels;

    friend bool operator==(const BluetoothDeviceSnapshot&, const BluetoothDeviceSnapshot&) = default;

    const std::string& id() const { return address; }
    // The text in lower case with everything but hexadecimal digits removed.
    static std::string normalizedAddress(std::string_view text);
    std::vector<std::pair<BluetoothBatteryComponent, int>> sortedLevels() const;
    // Main; else the lower earbud; else the case.
    std::optional<int> primaryLevel() const;
    // Name and kind, connection, one line per level ("Left: 80%") or "No battery reported".
    std::string helpText() const;
};

// A localized comparison that ignores letter case: below 0 when `a` sorts first.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

}  // namespace wharfside

template <>
struct std::hash<wharfside::BluetoothDeviceSnapshot> {
    std::size_t operator()(const wharfside::BluetoothDeviceSnapshot& snapshot) const noexcept;
};
