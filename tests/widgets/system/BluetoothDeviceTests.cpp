/*
 * Checks the steps that turn what the system says about Bluetooth devices into one list of
 * snapshots. Devices come as a nested JSON report, as BlueZ's object tree, which bluezReport lays
 * into that same report so that one parser serves both, or as a power-supply folder with one entry
 * per battery. Names, types, addresses and levels are brought to one form on the way, and the
 * lists are then merged and put in display order. Many cases are tables of input and expected
 * result, so a new rule can be pinned down by adding a row.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../../support/OutsideNames.h"
#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/system/BluetoothDevices.h"
#include "widgets/system/BluetoothDiscovery.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;
using namespace bluetoothDiscovery;
using C = BluetoothBatteryComponent;
using K = BluetoothDeviceKind;

// The rows set the sources against each other. AirPods Max with the minor type Keyboard stays
// airpods, so that name test comes before the types; Magic Mouse with the minor type keyboard
// becomes a keyboard, so the word mouse counts only after them. Apple Watch is a watch by name
// alone, My Watch is not.
TEST(BluetoothDeviceKind, TheFourNameTestsOutrankTheTypeWhichOutranksTheRestOfTheName) {
    struct Case {
        const char* name;
        std::optional<std::string_view> minor, major;
        K kind;
    };
    const Case cases[] = {
        {"AirPods Max", "Keyboard", "Peripheral", K::airpods},
        {"AirPods Pro 2", std::nullopt, std::nullopt, K::airpods},
        {"Magic Mouse", "keyboard", std::nullopt, K::keyboard},
        {"Beats Studio", "Keyboard", std::nullopt, K::headphones},
        {"Magic Keyboard", std::nullopt, std::nullopt, K::keyboard},
        {"My Watch", std::nullopt, std::nullopt, K::other},
        {"Apple Watch", std::nullopt, std::nullopt, K::watch},
        {"Car Kit", "Headset", "Phone", K::headphones},
        // A minor type that is there but empty hides the major type.
        {"Car Kit", "", "Phone", K::other},
        {"Car Kit", std::nullopt, "Phone", K::phone},
        {"Sofa", "Wristwatch", std::nullopt, K::watch},
        {"Living Room", std::nullopt, "Audio", K::speaker},
        {"Xbox Wireless Controller", std::nullopt, std::nullopt, K::gamepad},
        {"Logitech Pebble", "Mouse", "Peripheral", K::mouse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify(c.name, c.minor, c.major), c.kind)
            << c.name << " / " << c.minor.value_or("-") << " / " << c.major.value_or("-");
}

// The word case is reserved in C++, so the enumerator is caseBattery while its raw value is
// "case". A text that matches no raw value gives nullopt and not K::other.
TEST(BluetoothDeviceKind, RawValuesAndNamesNameTheDesktopsDevices) {
    EXPECT_EQ(toRaw(K::gamepad), "gamepad");
    EXPECT_EQ(displayName(K::gamepad), "Game Controller");
    EXPECT_EQ(displayName(K::other), "Bluetooth Device");
    EXPECT_EQ(toRaw(C::caseBattery), "case");
    EXPECT_EQ(fromRaw<C>("case"), C::caseBattery);
    EXPECT_EQ(fromRaw<K>("AirPods"), std::nullopt) << "raw values are exact";
}

TEST(BluetoothSymbols, AreTheFirstCandidateTheDockCanDrawElseTheFallback) {
    // The dock draws no over-ear model of the earbuds: a device named AirPods Max falls back to
    // headphones; a mouse's first candidates are not drawn either.
    EXPECT_EQ(symbolName(K::airpods, "AirPods Max"), "headphones");
    EXPECT_EQ(symbolName(K::airpods, "AirPods Pro"), "airpodspro");
    EXPECT_EQ(symbolName(K::mouse, "Magic Mouse"), "computermouse.fill");
    EXPECT_EQ(symbolName(K::trackpad, "Trackpad"), "magictrackpad.fill");
    EXPECT_EQ(symbolName(K::phone, "Phone"), "iphone") << "no symbol of its own: the fallback";
    EXPECT_EQ(resolveSymbolName({"no.such.symbol", "trash", "checkmark"}, "xmark"), "trash");
    // This call has to come before the next one: the first fallback offered for a list is the one
    // that is kept. With the two swapped, both would answer minus.
    EXPECT_EQ(resolveSymbolName({"no.such.symbol"}, "xmark"), "xmark");
    // The answer is kept per candidate list, whatever fallback a later caller offers.
    EXPECT_EQ(resolveSymbolName({"no.such.symbol"}, "minus"), "xmark");
}

// The main level wins even when another is lower: main 90 with left 10 gives 90. Without it the
// lower earbud counts, and the case is asked last, so right 70 with the case at 5 gives 70. No
// levels give nullopt, which is not the same as 0.
TEST(BluetoothDeviceSnapshot, PrimaryLevelPrefersMainThenTheLowerEarbudThenTheCase) {
    const std::pair<std::map<C, int>, std::optional<int>> cases[] = {
        {{{C::left, 80}, {C::right, 60}}, 60},
        {{{C::left, 80}}, 80},
        {{{C::right, 70}, {C::caseBattery, 5}}, 70},
        {{{C::main, 90}, {C::left, 10}}, 90},
        {{{C::caseBattery, 40}}, 40},
        {{}, std::nullopt},
    };
    for (const auto& [levels, primary] : cases) {
        BluetoothDeviceSnapshot snapshot;
        snapshot.levels = levels;
        EXPECT_EQ(snapshot.primaryLevel(), primary) << levels.size() << " levels";
    }
}

// The levels are a std::map keyed by component, which sorts them by the enum's values: Right is
// written first here, yet Left shows first.
TEST(BluetoothDeviceSnapshot, HelpTextListsTheLevelsInComponentOrder) {
    BluetoothDeviceSnapshot pods{"aa", "AirPods Pro", K::airpods, true, {{C::right, 75}, {C::left, 80}}};
    EXPECT_EQ(pods.helpText(), "AirPods Pro \u00B7 AirPods\nConnected\nLeft: 80%\nRight: 75%");
    pods.levels.clear();
    pods.isConnected = false;
    EXPECT_EQ(pods.helpText(), "AirPods Pro \u00B7 AirPods\nNot connected\nNo battery reported");
}

// A device names itself: its name shows on the tooltip's first line as written, and adds no line.
TEST(BluetoothDeviceSnapshot, HelpTextShowsANameFromOutsideOnItsOwnLine) {
    for (const auto& outside : testing::kOutsideNames) {
        SCOPED_TRACE(outside.shown);
        const BluetoothDeviceSnapshot device{"aa", outside.name, K::keyboard, true, {{C::main, 60}}};
        EXPECT_EQ(device.helpText(),
                  std::string(outside.shown) + " \u00B7 Keyboard\nConnected\nBattery: 60%");
    }
}

// The filter takes one character at a time and knows nothing of addresses. Face Book keeps f, a,
// c, e and b, so a result that is not empty need not be an address, and its length has to be
// checked where that matters.
TEST(BluetoothDeviceSnapshot, NormalizedAddressKeepsOnlyHexadecimalDigitsInLowerCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"AA:BB:CC:DD:EE:FF", "aabbccddeeff"},
        {"00-1A-7D-DA-71-13", "001a7dda7113"},
        {"Face Book", "faceb"},
        {"::--::", ""},
        {"", ""},
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(BluetoothDeviceSnapshot::normalizedAddress(text), address) << text;
}

// A number between 0 and 1 is a fraction, from 1 on it is a percentage: 0.5 is 50, but 1 is 1 and
// not 100. Values are rounded, so 99.5 gives 100, while 100.5 is refused rather than cut down to
// 100. Spaces and a closing percent sign are allowed in a text, a line break is not.
TEST(BluetoothBatteryLevel, ReadsNumbersFractionsAndPercentTexts) {
    const std::pair<Json, std::optional<int>> cases[] = {
        {0.85, 85},
        {" 85 %", 85},
        {"100%", 100},
        {"100", 100},
        {0.5, 50},
        {1, 1},
        {1.0, 1},
        {"1.0", 1},
        {99.5, 100},
        {100.5, std::nullopt},
        {-5, std::nullopt},
        {"-5", std::nullopt},
        {0, 0},
        {"85\n", std::nullopt},
        {"1e2", 100},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {" % ", std::nullopt},
        {"+7", 7},
        {true, 1},
        {nullptr, std::nullopt},
        {Json::array({50}), std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [value, level] : cases) EXPECT_EQ(batteryLevel(value), level) << value.dump();
}

// Stricter than batteryLevel, which accepts " 85 %": the space has to be gone before the text gets
// here. A text that is a number only in part counts as unread, so 12,5 gives nullopt and not 12.
TEST(BluetoothBatteryLevel, ParseDoubleTakesOnlyWholeTextsWithoutLeadingSpace) {
    EXPECT_EQ(parseDouble("12.5"), 12.5);
    EXPECT_EQ(parseDouble(" 12.5"), std::nullopt);
    EXPECT_EQ(parseDouble("12,5"), std::nullopt);
    EXPECT_EQ(parseDouble(""), std::nullopt);
}

// nlohmann::json reads a braced list as an object when each element is a pair opening with a
// string, so this makes an object with one key. That is also why the tests spell out Json::array
// where the report needs a list.
Json reportOf(Json controllers) {
    return Json{{"SPBluetoothDataType", std::move(controllers)}};
}

// Both spellings of the address come down to aabbccddee01, so the two entries become one. The
// first gives name, kind and level. The second has no attributes but its address, yet it stands in
// the device_connected section, and that outweighs the attrib_No of the first. Of the two levels
// the main one is used, 85 and not 90.
TEST(BluetoothReport, OneAddressUnderTwoControllersIsOneConnectedDevice) {
    const Json report = reportOf(Json::array({
        {{"device_paired", Json::array({{{"Desk Keys",
                                          {{"device_address", "AA:BB:CC:DD:EE:01"},
                                           {"device_isconnected", "attrib_No"},
                                           {"device_batteryLevelMain", "85%"},
                                           {"device_batteryLevel", "90%"},
                                           {"device_minorType", "Keyboard"}}}}})}},
        {{"device_connected", Json::array({{{"Other Name", {{"device_address", "aa-bb-cc-dd-ee-01"}}}}})}},
    }));
    const auto devices = parseSystemProfilerReport(report);
    // ASSERT and not EXPECT: indexing an empty vector below would be undefined behaviour.
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0],
              (BluetoothDeviceSnapshot{"aabbccddee01", "Desk Keys", K::keyboard, true, {{C::main, 85}}}));
}

// Entries without a usable address, or that are no object, drop out without taking their
// neighbours along; ":-:-" normalizes to nothing and so counts as no address. Apple Pencil is
// connected by its own attrib_Yes. Its level x cannot be read and is left out, which does not cost
// the device its place.
TEST(BluetoothReport, SkipsWhatItCannotReadAndSortsByName) {
    const Json report = reportOf(Json::array({{
        {"device_not_connected",
         Json::array({{{" zebra speaker \n",
                        {{"device_address", "00:00:00:00:00:02"}, {"device_majorType", "Audio"}}}},
                      {{"No Address", {{"device_batteryLevel", 50}}}},
                      {{"Separators", {{"device_address", ":-:-"}}}},
                      {{"Not an entry", 7}}})},
        {"device_title", Json::array({{{"Apple Pencil",
                                        {{"device_address", "00:00:00:00:00:03"},
                                         {"device_isconnected", "attrib_Yes"},
                                         {"device_batteryLevelLeft", "x"}}}}})},
        // A section holding anything but objects is passed over whole.
        {"device_connected", Json::array({{{"Lost", {{"device_address", "00:00:00:00:00:04"}}}}, 5})},
    }}));
    const auto devices = parseSystemProfilerReport(report);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (BluetoothDeviceSnapshot{"000000000003", "Apple Pencil", K::pencil, true, {}}));
    EXPECT_EQ(devices[1], (BluetoothDeviceSnapshot{"000000000002", "zebra speaker", K::speaker, false, {}}));
    EXPECT_TRUE(parseSystemProfilerReport(Json::array()).empty());
    EXPECT_TRUE(parseSystemProfilerReport(reportOf(Json::array({1}))).empty());
}

// Both adapters know the keyboard: it is connected but not marked paired on hci0, and paired but
// not connected on hci1. One address makes one device, connected and with the level from hci0.
// Pointer is kept for being paired alone; it has no Name and no Class, so the alias names it and
// the icon gives its kind.
TEST(BluetoothReport, BlueZsTreeIsLaidIntoTheReport) {
    using platform::BluetoothService;
    BluetoothService::ObjectTree tree{BluetoothService::Status::available, {}};
    tree.objects["/org/bluez/hci0"]["org.bluez.Adapter1"] = {{"Powered", true}};
    tree.objects["/org/bluez/hci1"]["org.bluez.Adapter1"] = {{"Powered", true}};
    auto device = [&tree](const std::string& path, const std::string& adapter,
                          platform::BluetoothProperties properties) {
        properties["Adapter"] = adapter;
        tree.objects[path]["org.bluez.Device1"] = std::move(properties);
    };
    device(
        "/org/bluez/hci0/dev_1", "/org/bluez/hci0",
        {{"Address", "AA:00:00:00:00:01"}, {"Name", "Travel"}, {"Connected", true}, {"Class", 0x000540LL}});
    tree.objects["/org/bluez/hci0/dev_1"]["org.bluez.Battery1"] = {{"Percentage", 88LL}};
    device("/org/bluez/hci1/dev_1", "/org/bluez/hci1",
           {{"Address", "AA:00:00:00:00:01"}, {"Name", "Travel"}, {"Paired", true}, {"Class", 0x000540LL}});
    device(
        "/org/bluez/hci0/dev_2", "/org/bluez/hci0",
        {{"Address", "AA:00:00:00:00:02"}, {"Alias", "Pointer"}, {"Paired", true}, {"Icon", "input-mouse"}});
    // Seen nearby, never paired: not the user's device.
    device("/org/bluez/hci0/dev_3", "/org/bluez/hci0",
           {{"Address", "AA:00:00:00:00:03"}, {"Name", "Neighbour's Keys"}});
    const auto devices = parseSystemProfilerReport(bluezReport(tree));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (BluetoothDeviceSnapshot{"aa0000000002", "Pointer", K::mouse, false, {}}));
    EXPECT_EQ(devices[1],
              (BluetoothDeviceSnapshot{"aa0000000001", "Travel", K::keyboard, true, {{C::main, 88}}}));
}

// The major type is in bits 8 to 12 of the class: 0x002540 shifted right by 8 is 0x25, and masked
// with 0x1f that leaves 5, Peripheral. The lower bits are read according to the major type: for
// Audio, 0x18 shifted right by 2 is 6, Headphones, and 0x14 gives 5, Speaker. With a class of 0
// the icon still gives the minor type.
TEST(BluetoothReport, ClassOfDeviceAndIconGiveTheDeviceTypes) {
    struct Case {
        long long deviceClass;
        const char* icon;
        std::optional<std::string> minor, major;
    };
    const Case cases[] = {
        {0x002540, "", "Keyboard", "Peripheral"},     {0x002580, "", "Mouse", "Peripheral"},
        {0x240404, "", "Headset", "Audio"},           {0x240418, "", "Headphones", "Audio"},
        {0x5a020c, "", "Smartphone", "Phone"},        {0x000508, "", "Gamepad", "Peripheral"},
        {0, "input-gaming", "Gamepad", std::nullopt}, {0x000100, "computer", std::nullopt, "Computer"},
        {0x240414, "", "Speaker", "Audio"},           {0x000704, "", "Wristwatch", "Wearable"},
    };
    for (const auto& c : cases) {
        const platform::BluetoothProperties device{{"Class", c.deviceClass}, {"Icon", std::string(c.icon)}};
        EXPECT_EQ(minorTypeOfDevice(device), c.minor) << std::hex << c.deviceClass << " " << c.icon;
        EXPECT_EQ(majorTypeOfDevice(device), c.major) << std::hex << c.deviceClass;
    }
}

// A power-supply class folder written entry by entry.
class PowerSupplyFolder {
  public:
    const fs::path root() const { return folder_.path().toStdString(); }
    // Attribute files get a closing line break, which the reader has to cut off. The uevent text
    // is written as given, and an empty one leaves the file out.
    void entry(const std::string& name, const std::map<std::string, std::string>& files,
               const std::string& uevent = {}) {
        for (const auto& [file, text] : files) write(name + "/" + file, text + "\n");
        if (!uevent.empty()) write(name + "/device/uevent", uevent);
    }

  private:
    void write(const std::string& relative, const std::string& text) {
        const fs::path file = root() / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    QTemporaryDir folder_;
};

// HID_ID opens with the bus, 0005 for Bluetooth and 0003 for USB, which drops the cable mouse
// although its address and level are complete. The short entry has ten address digits of twelve,
// and the one ending in 04 has no capacity. Desk Keyboard has no HID_UNIQ, so its address is read
// from the entry's name.
TEST(BluetoothHIDBatteries, OnlyBluetoothInputDevicesWithAFullAddressAndALevel) {
    PowerSupplyFolder supplies;
    supplies.entry("BAT0", {{"capacity", "64"}, {"model_name", "Laptop"}});
    supplies.entry("hid-aa:bb:cc:dd:ee:01-battery",
                   {{"scope", "Device"}, {"capacity", "77"}, {"model_name", " Desk Keyboard "}},
                   "HID_ID=0005:0000046D:0000B35B\nHID_NAME=Desk Keyboard\n");
    supplies.entry("hid-usb-battery",
                   {{"scope", "Device"}, {"capacity", "40"}, {"model_name", "Cable Mouse"}},
                   "HID_ID=0003:0000046D:0000C52B\nHID_UNIQ=aa:bb:cc:dd:ee:02\n");
    supplies.entry("hid-short-battery", {{"scope", "Device"}, {"capacity", "40"}},
                   "HID_ID=0005:0000046D:0000B35B\nHID_UNIQ=aa:bb:cc:dd:ee\n");
    supplies.entry("hid-aa:bb:cc:dd:ee:04-battery", {{"scope", "Device"}, {"model_name", "No Level"}},
                   "HID_ID=0005:0000046D:0000B35B\n");
    supplies.entry("hid-aa:bb:cc:dd:ee:05-battery",
                   {{"scope", "Device"}, {"capacity", "12"}, {"model_name", "Mouse"}},
                   "HID_ID=0005:0000046D:0000B35B\nHID_UNIQ=AA:BB:CC:DD:EE:55\n");
    const auto devices = readHIDBatteryDevices(supplies.root());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0],
              (BluetoothDeviceSnapshot{"aabbccddee01", "Desk Keyboard", K::keyboard, true, {{C::main, 77}}}));
    EXPECT_EQ(devices[1], (BluetoothDeviceSnapshot{"aabbccddee55", "Mouse", K::mouse, true, {{C::main, 12}}}))
        << "the device's own unique id comes before the entry's name";
    EXPECT_TRUE(readHIDBatteryDevices(supplies.root() / "missing").empty());
}

// Tests the filter alone, without files. A level for one side is enough, and SerialNumber can
// stand in for DeviceAddress. A missing Transport does not rule an entry out: the fourth row has
// none and is kept.
TEST(BluetoothHIDBatteries, PropertiesAreTestedAsTheyStand) {
    const std::pair<Json, bool> cases[] = {
        {{{"DeviceAddress", "aabbccddeeff"}, {"BatteryPercent", 5}, {"Transport", "Bluetooth Low Energy"}},
         true},
        {{{"DeviceAddress", "aabbccddeeff"}, {"BatteryPercent", 5}, {"Transport", "USB"}}, false},
        {{{"DeviceAddress", "aabbccddeeff"}, {"BatteryPercent", 5}, {"Built-In", true}}, false},
        {{{"SerialNumber", "AA-BB-CC-DD-EE-FF"}, {"BatteryPercentLeft", "50"}}, true},
        {{{"DeviceAddress", "aabbccddee"}, {"BatteryPercent", 5}}, false},
        {{{"DeviceAddress", "aabbccddeeff"}}, false},
    };
    for (const auto& [properties, kept] : cases)
        EXPECT_EQ(snapshotFromHIDProperties(properties).has_value(), kept) << properties.dump();
}

// For device 01 the base keeps its name, while the overlay's kind replaces the unknown one and its
// connected state carries over. Levels are merged by component, the overlay winning: left goes
// from 40 to 45, right is new and the case stays at 90.
TEST(BluetoothMerge, TheOverlayAddsLevelsFillsGapsAndAppendsNewDevices) {
    const std::vector<BluetoothDeviceSnapshot> base = {
        {"01", "Studio", K::other, false, {{C::left, 40}, {C::caseBattery, 90}}},
        {"02", "Keys", K::keyboard, false, {}},
    };
    const std::vector<BluetoothDeviceSnapshot> overlay = {
        {"01", "Overlay Name", K::headphones, true, {{C::left, 45}, {C::right, 50}}},
        {"03", "", K::other, true, {{C::main, 10}}},
    };
    const auto merged = mergeDevices(base, overlay);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(
        merged[0],
        (BluetoothDeviceSnapshot{
            "01", "Studio", K::headphones, true, {{C::left, 45}, {C::right, 50}, {C::caseBattery, 90}}}));
    EXPECT_EQ(merged[1], base[1]);
    EXPECT_EQ(merged[2],
              (BluetoothDeviceSnapshot{"03", "Bluetooth Device", K::other, true, {{C::main, 10}}}));
}

// Connection is compared first, so the mouse at 80 comes last because it is not connected. AirPods
// at 0 still count as having a level and go before both keyboards. Those differ only in case and
// keep their order, 3 before 5.
TEST(BluetoothDisplayOrder, ConnectedThenWithLevelsThenByNameStably) {
    const std::vector<BluetoothDeviceSnapshot> devices = {
        {"1", "Mouse", K::mouse, false, {{C::main, 80}}},
        {"2", "magic mouse", K::mouse, true, {{C::main, 50}}},
        {"3", "Keyboard", K::keyboard, true, {}},
        {"4", "AirPods Pro", K::airpods, true, {{C::left, 0}}},
        {"5", "keyboard", K::keyboard, true, {}},
    };
    std::vector<std::string> order;
    for (const auto& device : BluetoothDeviceMonitor::sortedForDisplay(devices))
        order.push_back(device.address);
    EXPECT_EQ(order, (std::vector<std::string>{"4", "2", "3", "5", "1"}));
}

}  // namespace
}  // namespace wharfside
