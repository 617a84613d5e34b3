/*
 * Builds device snapshots from two sources: the Bluetooth service's object tree and the kernel's
 * power-supply folder. The tree is first rewritten as a JSON report, which
 * parseSystemProfilerReport turns into snapshots; each kernel entry likewise becomes a small JSON
 * object before snapshotFromHIDProperties judges it. Both paths read levels through batteryLevel
 * and key devices by normalized address, which is what lets mergeDevices lay one list over
 * another. Unreadable input yields an empty list or no value rather than a guessed one.
 */
#include "widgets/system/BluetoothDiscovery.h"

#include <locale.h>
#include <QChar>
#include <QString>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace wharfside::bluetoothDiscovery {

namespace {

using platform::BluetoothProperties;

// The interface names BlueZ uses on D-Bus. One object path can carry several of them, so a
// device's battery is looked up beside its device interface on the same object.
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kBattery = "org.bluez.Battery1";

// White space and line breaks at both ends, as the report's and the kernel's names carry them.
std::string trimmedName(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().toStdString();
}

// Spaces, tabs and the other space separators at both ends; line breaks stay.
QString trimmedOfSpaces(const QString& text) {
    // The tab is tested by itself because Unicode counts it as a control character, not as a space
    // separator.
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// A value strictly between 0 and 1 is taken as a fraction: 0.85 gives 85. Exactly 1 stays 1
// percent and does not become 100.
std::optional<int> levelOfNumber(double d) {
    // Must come before the conversion: a NaN would pass both range comparisons below, and
    // converting it to int is undefined.
    if (!std::isfinite(d)) return std::nullopt;
    const double rounded = d > 0 && d < 1 ? std::round(d * 100) : std::round(d);
    // The range is checked after rounding, so 100.4 is accepted as 100 while 100.5 rounds to 101
    // and is refused.
    if (rounded < 0 || rounded > 100) return std::nullopt;
    return int(rounded);
}

bool containsYes(const Json& value) {
    return value.is_string() &&
           QString::fromStdString(value.get<std::string>()).contains("yes", Qt::CaseInsensitive);
}

// The view points into the string held by the JSON object, so it is valid only while that object
// lives unchanged. A missing key and a value of another type give the same empty result.
std::optional<std::string_view> textAt(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return std::string_view(found->get_ref<const std::string&>());
}

void sortByName(std::vector<BluetoothDeviceSnapshot>& devices) {
    // Names that compare equal, for instance those differing only in letter case, keep the order
    // in which they were found.
    std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
        return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
}

// The first line of a kernel attribute file, without its line break; none when it cannot be read.
std::optional<std::string> attributeLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    // An empty file counts as unreadable, while a file with an empty first line gives an empty
    // string.
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

// "KEY=value" lines of a uevent file.
std::map<std::string, std::string> ueventValues(const std::filesystem::path& file) {
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    // Each line is split at its first "=", so a value may contain more of them. Lines without one
    // are skipped, emplace keeps the first of a repeated key, and a file that cannot be opened
    // gives an empty map.
    for (std::string line; std::getline(in, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            values.emplace(line.substr(0, equals), line.substr(equals + 1));
    return values;
}

// The bus of a HID device ("0005:0000004C:00000269"): how it is attached.
std::optional<std::string> transportOfHIDBus(std::string_view hidID) {
    // The part before the first colon is read as hexadecimal: "0005:0000004C:00000269" gives
    // "0005", which is 5 and so "Bluetooth". Without a colon the whole text is tried.
    const std::string bus(hidID.substr(0, hidID.find(':')));
    unsigned value = 0;
    if (std::from_chars(bus.data(), bus.data() + bus.size(), value, 16).ec != std::errc())
        return std::nullopt;
    switch (value) {
        case 0x03:
            return "USB";
        case 0x05:
            return "Bluetooth";
        case 0x18:
            return "I2C";
        default:
            // An unlisted bus gives no transport at all, and snapshotFromHIDProperties lets an
            // entry without a transport through to its address test.
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> minorTypeOfDevice(const BluetoothProperties& device) {
    // The major class sits in bits 8 to 12 and the minor class in bits 2 to 7. For 0x240404 that
    // gives major 4 and minor 1, hence "Headset". A missing class counts as 0, which matches no
    // case and leaves the decision to the icon.
    const long long deviceClass = platform::bluetoothNumber(device, "Class").value_or(0);
    const int major = int((deviceClass >> 8) & 0x1f);
    const int minor = int((deviceClass >> 2) & 0x3f);
    switch (major) {
        case 1:
            if (minor == 7) return "Tablet";
            break;
        case 2:
            if (minor == 1) return "Cellular Phone";
            if (minor == 2) return "Cordless Phone";
            if (minor == 3) return "Smartphone";
            break;
        case 4: {
            static const std::map<int, const char*> audio = {
                {1, "Headset"},        {2, "Hands-free Headset"}, {5, "Speaker"},    {6, "Headphones"},
                {7, "Portable Audio"}, {8, "Car Audio"},          {10, "HiFi Audio"}};
            if (const auto found = audio.find(minor); found != audio.end()) return found->second;
            break;
        }
        case 5: {
            // For peripherals the minor class holds two values: the low four bits name the kind of
            // device and the upper two tell keyboard from mouse. The kind is tested first and
            // wins. For 0x2540 the minor is 0x10, so the kind is 0, the input part is 1 and the
            // result is "Keyboard".
            const int kind = minor & 0x0f;
            if (kind == 1) return "Joystick";
            if (kind == 2) return "Gamepad";
            if (kind == 5) return "Tablet";
            const int input = minor >> 4;
            if (input == 1) return "Keyboard";
            if (input == 2) return "Mouse";
            if (input == 3) return "Keyboard and Mouse";
            break;
        }
        case 7:
            if (minor == 1) return "Wristwatch";
            break;
        default:
            break;
    }
    // Reached when the class is missing or its minor value is not listed above. The texts on the
    // right are chosen to contain keywords that classify looks for.
    static const std::map<std::string, const char*> icons = {
        {"input-keyboard", "Keyboard"}, {"input-mouse", "Mouse"},
        {"input-tablet", "Tablet"},     {"input-gaming", "Gamepad"},
        {"audio-headset", "Headset"},   {"audio-headphones", "Headphones"},
        {"audio-card", "Speaker"},      {"phone", "Phone"}};
    if (const auto* icon = platform::bluetoothText(device, "Icon"))
        if (const auto found = icons.find(*icon); found != icons.end()) return found->second;
    return std::nullopt;
}

std::optional<std::string> majorTypeOfDevice(const BluetoothProperties& device) {
    static constexpr const char* majors[] = {nullptr,      "Computer", "Phone",    "Network", "Audio",
                                             "Peripheral", "Imaging",  "Wearable", "Toy",     "Health"};
    const long long deviceClass = platform::bluetoothNumber(device, "Class").value_or(0);
    const int major = int((deviceClass >> 8) & 0x1f);
    // Index 0 of the table is null and the last index is 9, so this check keeps a null pointer or
    // an out-of-range read from reaching the string. The five-bit field can hold values up to 31.
    if (major < 1 || major > 9) return std::nullopt;
    return majors[major];
}

Json bluezReport(const platform::BluetoothService::ObjectTree& tree) {
    Json controllers = Json::array();
    // For each adapter the whole tree is walked again and the devices that name this adapter's
    // path are picked out. A device without an adapter property therefore appears under none.
    for (const auto& [adapterPath, adapterInterfaces] : tree.objects) {
        if (!adapterInterfaces.count(kAdapter)) continue;
        Json connected = Json::array(), notConnected = Json::array();
        for (const auto& [path, interfaces] : tree.objects) {
            const auto device = interfaces.find(kDevice);
            if (device == interfaces.end()) continue;
            const BluetoothProperties& properties = device->second;
            const auto* adapter = platform::bluetoothText(properties, "Adapter");
            if (!adapter || *adapter != adapterPath) continue;
            // A missing flag counts as not connected, and below as not paired.
            const bool isConnected = platform::bluetoothFlag(properties, "Connected").value_or(false);
            // Devices only seen nearby are not the user's: the report holds paired and connected ones.
            if (!isConnected && !platform::bluetoothFlag(properties, "Paired").value_or(false)) continue;
            Json entry = Json::object();
            // An entry without an address is still written here; snapshotFromProfilerEntry drops
            // it later.
            if (const auto* address = platform::bluetoothText(properties, "Address"))
                entry["device_address"] = *address;
            if (const auto battery = interfaces.find(kBattery); battery != interfaces.end())
                if (const auto percentage = platform::bluetoothNumber(battery->second, "Percentage"))
                    entry["device_batteryLevelMain"] = *percentage;
            if (auto minor = minorTypeOfDevice(properties)) entry["device_minorType"] = std::move(*minor);
            if (auto major = majorTypeOfDevice(properties)) entry["device_majorType"] = std::move(*major);
            // The name becomes the single key of the device's own object, so two devices with the
            // same name do not overwrite each other. With neither name nor alias the key is an
            // empty string, which a later merge may replace.
            const auto* name = platform::bluetoothText(properties, "Name");
            if (!name) name = platform::bluetoothText(properties, "Alias");
            (isConnected ? connected : notConnected)
                .push_back(Json{{name ? *name : std::string(), std::move(entry)}});
        }
        // Both sections are written even when empty. Which of them a device lies in carries its
        // connection state, since the entry itself has no such field.
        controllers.push_back(Json{{"device_connected", std::move(connected)},
                                   {"device_not_connected", std::move(notConnected)}});
    }
    return Json{{"SPBluetoothDataType", std::move(controllers)}};
}

std::vector<BluetoothDeviceSnapshot> readSystemProfilerDevices(platform::BluetoothService& service,
                                                               std::chrono::milliseconds timeout) {
    const auto tree = service.managedObjects(timeout);
    // A service that does not answer with a usable tree looks to the caller like one without
    // devices.
    if (tree.status != platform::BluetoothService::Status::available) return {};
    return parseSystemProfilerReport(bluezReport(tree));
}

std::vector<BluetoothDeviceSnapshot> parseSystemProfilerReport(const Json& report) {
    if (!report.is_object()) return {};
    const auto controllers = report.find("SPBluetoothDataType");
    if (controllers == report.end() || !controllers->is_array()) return {};
    // One controller that is not an object discards the whole report, whereas a malformed group
    // further down costs only its own section.
    if (!std::all_of(controllers->begin(), controllers->end(), [](const Json& c) { return c.is_object(); }))
        return {};
    // The first two sections state the connection themselves. For the other two the state is
    // empty, and the entry's own "device_isconnected" text decides.
    static const std::pair<const char*, std::optional<bool>> sections[] = {{"device_connected", true},
                                                                           {"device_not_connected", false},
                                                                           {"device_title", std::nullopt},
                                                                           {"device_paired", std::nullopt}};
    std::vector<BluetoothDeviceSnapshot> devices;
    // Holds positions in the vector rather than pointers, because the vector moves its elements as
    // it grows.
    std::map<std::string, std::size_t> byAddress;
    for (const Json& controller : *controllers) {
        for (const auto& [key, state] : sections) {
            const auto section = controller.find(key);
            if (section == controller.end() || !section->is_array()) continue;
            if (!std::all_of(section->begin(), section->end(), [](const Json& e) { return e.is_object(); }))
                continue;
            for (const Json& group : *section) {
                for (const auto& [name, entry] : group.items()) {
                    if (!entry.is_object()) continue;
                    auto snapshot = snapshotFromProfilerEntry(entry, name, state);
                    if (!snapshot) continue;
                    // The size before the push is the index the new device will get. If the
                    // address is already known, emplace leaves the map alone and returns the
                    // stored position, so a device listed under two sections or two adapters ends
                    // up as one merged snapshot.
                    const auto [found, added] = byAddress.emplace(snapshot->address, devices.size());
                    if (added)
                        devices.push_back(std::move(*snapshot));
                    else
                        devices[found->second] = mergeDuplicate(devices[found->second], *snapshot);
                }
            }
        }
    }
    // Sorting comes last because it makes the positions in byAddress meaningless.
    sortByName(devices);
    return devices;
}

std::optional<BluetoothDeviceSnapshot> snapshotFromProfilerEntry(const Json& entry, std::string_view name,
                                                                 std::optional<bool> connected) {
    if (!entry.is_object() || entry.empty()) return std::nullopt;
    const auto address = textAt(entry, "device_address");
    if (!address) return std::nullopt;
    BluetoothDeviceSnapshot snapshot;
    snapshot.address = BluetoothDeviceSnapshot::normalizedAddress(*address);
    // A text without a single hexadecimal digit would leave an empty key, under which unrelated
    // devices would be merged.
    if (snapshot.address.empty()) return std::nullopt;
    using C = BluetoothBatteryComponent;
    // Three keys can supply the main level, and their order is their priority. The first one with
    // a readable level wins: if "device_batteryLevelMain" holds "n/a" and "device_batteryPercent"
    // holds "80%", main becomes 80.
    static const std::pair<const char*, C> batteryKeys[] = {
        {"device_batteryLevelMain", C::main},   {"device_batteryPercent", C::main},
        {"device_batteryLevel", C::main},       {"device_batteryLevelLeft", C::left},
        {"device_batteryLevelRight", C::right}, {"device_batteryLevelCase", C::caseBattery}};
    for (const auto& [key, component] : batteryKeys) {
        const auto value = entry.find(key);
        if (value == entry.end() || snapshot.levels.count(component)) continue;
        if (const auto level = batteryLevel(*value)) snapshot.levels[component] = *level;
    }
    // The argument of value_or is evaluated even when the section gave a state, and reading a
    // missing key from a const JSON object is undefined, so the contains test has to come first.
    snapshot.isConnected =
        connected.value_or(entry.contains("device_isconnected") && containsYes(entry["device_isconnected"]));
    snapshot.name = trimmedName(name);
    snapshot.kind = classify(name, textAt(entry, "device_minorType"), textAt(entry, "device_majorType"));
    return snapshot;
}

BluetoothDeviceSnapshot mergeDuplicate(const BluetoothDeviceSnapshot& stored,
                                       const BluetoothDeviceSnapshot& added) {
    // The snapshot with more levels is taken whole and a tie keeps the stored one; the levels are
    // not combined. Stored main 80 against added left 70 and right 60 leaves only left and right.
    // Kind and name are filled in from the other snapshot where the chosen one lacks them.
    BluetoothDeviceSnapshot merged = stored.levels.size() >= added.levels.size() ? stored : added;
    if (merged.kind == BluetoothDeviceKind::other)
        merged.kind = stored.kind != BluetoothDeviceKind::other ? stored.kind : added.kind;
    if (merged.name.empty()) merged.name = !stored.name.empty() ? stored.name : added.name;
    merged.isConnected = stored.isConnected || added.isConnected;
    return merged;
}

std::vector<BluetoothDeviceSnapshot> readHIDBatteryDevices(const std::filesystem::path& root) {
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    // Errors go into the error code instead of being thrown. A missing folder gives an empty list,
    // and a failure midway keeps the entries read so far.
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // Directory order is unspecified; sorting by path gives the same order at each scan, which
    // matters where mergeDevices lets a later duplicate win.
    std::sort(entries.begin(), entries.end());
    std::vector<BluetoothDeviceSnapshot> devices;
    for (const auto& entry : entries)
        if (auto snapshot = snapshotFromHIDProperties(hidBatteryProperties(entry)))
            devices.push_back(std::move(*snapshot));
    return devices;
}

Json hidBatteryProperties(const std::filesystem::path& entry) {
    Json properties = Json::object();
    // Only the batteries of attached devices: the machine's own (scope "System" or none) are built in.
    properties["Built-In"] = attributeLine(entry / "scope").value_or("") != "Device";
    const auto device = ueventValues(entry / "device" / "uevent");
    if (const auto id = device.find("HID_ID"); id != device.end())
        if (auto transport = transportOfHIDBus(id->second)) properties["Transport"] = std::move(*transport);
    // The unique id from the kernel is preferred; the folder name is parsed only when that id is
    // missing or empty.
    if (const auto uniq = device.find("HID_UNIQ"); uniq != device.end() && !uniq->second.empty()) {
        properties["DeviceAddress"] = uniq->second;
    } else {
        // The kernel names a HID battery "hid-<unique id>-battery".
        const std::string name = entry.filename().string();
        // The prefix has 4 characters and the suffix 8, so a name longer than 12 has at least one
        // character of id between them. "hid-aa:bb:cc:00:11:22-battery" has 29 characters, and the
        // 17 from position 4 are the address.
        if (name.rfind("hid-", 0) == 0 && name.size() > 12 &&
            name.compare(name.size() - 8, 8, "-battery") == 0)
            properties["DeviceAddress"] = name.substr(4, name.size() - 12);
    }
    if (auto serial = attributeLine(entry / "serial_number")) properties["SerialNumber"] = std::move(*serial);
    // The capacity stays text here; batteryLevel does the number parsing and the range check.
    if (auto capacity = attributeLine(entry / "capacity"))
        properties["BatteryPercent"] = std::move(*capacity);
    if (auto model = attributeLine(entry / "model_name")) properties["Product"] = std::move(*model);
    return properties;
}

std::optional<BluetoothDeviceSnapshot> snapshotFromHIDProperties(const Json& properties) {
    if (!properties.is_object()) return std::nullopt;
    if (const auto builtIn = properties.find("Built-In"); builtIn != properties.end() && *builtIn == true)
        return std::nullopt;
    // Only a transport that is present and does not mention Bluetooth rules the entry out. An
    // absent one passes.
    if (const auto transport = textAt(properties, "Transport");
        transport && !QString::fromUtf8(transport->data(), qsizetype(transport->size()))
                          .contains("bluetooth", Qt::CaseInsensitive))
        return std::nullopt;
    // The serial number stands in only when there is no address text at all, not when the address
    // turns out to be malformed.
    const auto address = textAt(properties, "DeviceAddress") ? textAt(properties, "DeviceAddress")
                                                             : textAt(properties, "SerialNumber");
    BluetoothDeviceSnapshot snapshot;
    snapshot.address = BluetoothDeviceSnapshot::normalizedAddress(address.value_or(""));
    // A Bluetooth address is 48 bits, hence 12 hexadecimal digits. The test also turns away serial
    // numbers that leave any other count of such digits.
    if (snapshot.address.size() != 12) return std::nullopt;
    using C = BluetoothBatteryComponent;
    static const std::pair<const char*, C> batteryKeys[] = {{"BatteryPercent", C::main},
                                                            {"BatteryPercentLeft", C::left},
                                                            {"BatteryPercentRight", C::right},
                                                            {"BatteryPercentCase", C::caseBattery}};
    for (const auto& [key, component] : batteryKeys)
        if (const auto value = properties.find(key); value != properties.end())
            if (const auto level = batteryLevel(*value)) snapshot.levels[component] = *level;
    // This source exists to supply levels, so an entry without a readable one adds nothing.
    if (snapshot.levels.empty()) return std::nullopt;
    snapshot.name = trimmedName(textAt(properties, "Product").value_or(""));
    // No type text is available from this source, so the name alone decides the kind.
    snapshot.kind = classify(snapshot.name);
    snapshot.isConnected = true;
    return snapshot;
}

std::vector<BluetoothDeviceSnapshot> mergeDevices(const std::vector<BluetoothDeviceSnapshot>& base,
                                                  const std::vector<BluetoothDeviceSnapshot>& overlay) {
    std::vector<BluetoothDeviceSnapshot> merged;
    std::map<std::string, std::size_t> byAddress;
    for (const auto& device : base) {
        const auto [found, added] = byAddress.emplace(device.address, merged.size());
        if (added)
            merged.push_back(device);
        else
            merged[found->second] = device;
    }
    // The overlay refines instead of replacing. Devices known only to it are appended after the
    // base ones, and the result is not sorted here.
    for (const auto& device : overlay) {
        const auto [found, added] = byAddress.emplace(device.address, merged.size());
        if (added) {
            merged.push_back(device);
            // A device the base list does not know may come without a name; the name of its kind
            // is shown instead.
            if (merged.back().name.empty()) merged.back().name = std::string(displayName(device.kind));
            continue;
        }
        BluetoothDeviceSnapshot& stored = merged[found->second];
        // Only the components present in the overlay are overwritten: base left 80 and right 70
        // with overlay left 75 gives left 75 and right 70.
        for (const auto& [component, level] : device.levels) stored.levels[component] = level;
        if (stored.name.empty()) stored.name = device.name;
        if (stored.kind == BluetoothDeviceKind::other) stored.kind = device.kind;
        // Appearing in the overlay is taken as proof of a connection, whatever the base said and
        // without looking at the overlay's own flag.
        stored.isConnected = true;
    }
    return merged;
}

std::optional<int> batteryLevel(const Json& value) {
    // A boolean is read as the number 1 or 0, so true means 1 percent.
    if (value.is_boolean()) return levelOfNumber(value.get<bool>() ? 1.0 : 0.0);
    if (value.is_number()) return levelOfNumber(value.get<double>());
    if (!value.is_string()) return std::nullopt;
    // Trimming happens twice because removing the percent sign can expose a space: "85 %" becomes
    // "85 " and then "85". A line break at the end is not trimmed and makes the text unreadable as
    // a level.
    QString text = trimmedOfSpaces(QString::fromStdString(value.get<std::string>()));
    text.remove(u'%');
    const std::string trimmed = trimmedOfSpaces(text).toStdString();
    if (trimmed.empty()) return std::nullopt;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    const char* digits = begin + (*begin == '+' || *begin == '-' ? 1 : 0);
    // Whole numbers are parsed exactly and skip the fraction rule. "+85" gives 85, "-5" is out of
    // range, and a number too long for the integer type gives no level. A lone sign has no digits
    // and falls through to parseDouble, which refuses it.
    if (digits != end && std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; })) {
        long long integer = 0;
        // from_chars takes a minus sign but no plus.
        const auto parsed = std::from_chars(*begin == '+' ? digits : begin, end, integer);
        if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
        if (integer < 0 || integer > 100) return std::nullopt;
        return int(integer);
    }
    // Handles the remaining spellings, such as "0.5" for 50 or "1e2" for 100. Infinity and NaN,
    // which strtod accepts as words, are refused by levelOfNumber.
    const auto number = parseDouble(trimmed);
    if (!number) return std::nullopt;
    return levelOfNumber(*number);
}

std::optional<double> parseDouble(std::string_view text) {
    // strtod skips leading white space, so it is refused here to keep the match strict. Empty text
    // has to be refused too: nothing would be consumed, the end check below would hold, and the
    // result would be 0.
    if (text.empty() || std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos)
        return std::nullopt;
    // The C locale fixes the decimal separator as a point, whatever locale the program runs in. It
    // is made once and kept for later calls.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // strtod needs a terminating null character, which a string_view does not promise.
    const std::string whole(text);
    char* stop = nullptr;
    const double value = strtod_l(whole.c_str(), &stop, cLocale);
    // The number has to use up the whole text, so "12abc" gives no value instead of 12.
    if (stop != whole.c_str() + whole.size()) return std::nullopt;
    return value;
}

}  // namespace wharfside::bluetoothDiscovery
