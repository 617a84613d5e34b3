/*
 * Tests that read Bluetooth devices and battery levels through a real D-Bus connection, against a
 * python3-dbusmock BlueZ that runs as a separate process on a private bus. A test first describes
 * adapters and devices as JSON for startBlueZ, then drives the code under test one layer at a
 * time: the device report, the battery reader, the monitor and finally the widget view. Results
 * arrive through the event loop, so most checks wait in spinUntil. The mock's log shows which
 * D-Bus calls were made, and changeBlueZ alters the devices while a test runs. The last test needs
 * no bus.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdlib>
#include <optional>
#include <vector>

#include "../../platform/ServiceTestSupport.h"
#include "TestPaths.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/linux/BlueZBluetoothService.h"
#include "platform/sim/SimBluetoothAccess.h"
#include "widgets/system/BluetoothBatteryWidget.h"
#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/system/BluetoothDiscovery.h"
#include "widgets/system/BluetoothGATTBatteryReader.h"

namespace wharfside {
namespace {

using testing::PrivateBus;
using testing::spinUntil;
using C = BluetoothBatteryComponent;
using Authorization = platform::BluetoothAccess::Authorization;

// Put in place of the word UUID in the device descriptions. A device whose description lacks it is
// expected to give no level, even when it has a "gatt" value.
constexpr const char* kBatteryService = "0000180f-0000-1000-8000-00805f9b34fb";

QString systemPython() {
    // Debian's python3-dbusmock belongs to the system's interpreter.
    const QString system = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    // Any python3 on the PATH is the fallback. If that is missing too the result is an empty
    // string, which SetUp checks for.
    return system.isEmpty() ? QStandardPaths::findExecutable("python3") : system;
}

// python3-dbusmock's BlueZ on a bus of the test's own, as the system bus its programs see, logging
// every call it receives.
class BlueZMockTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the service and the mock process are gone before
    // the bus they talk through.
    PrivateBus bus;
    testing::TempFolder folder;
    QProcess mock;
    std::shared_ptr<platform::BlueZBluetoothService> service;
    platform::SimBluetoothAccess access;

    void SetUp() override {
        access.state = Authorization::allowedAlways;
        // The order matters: the import is tried only once a bus and an interpreter are known to
        // exist. With CI set, a missing tool fails the test, so that a build server cannot pass by
        // skipping everything; elsewhere it is only skipped.
        if (!bus.isRunning() || systemPython().isEmpty() ||
            QProcess::execute(systemPython(), {"-c", "import dbusmock"}) != 0) {
            if (std::getenv("CI")) FAIL() << "dbus-daemon or python3-dbusmock is missing";
            GTEST_SKIP() << "no private bus with python3-dbusmock";
        }
        // Reached only when the checks above pass. The mock is not started here, so a test can run
        // without BlueZ by leaving out startBlueZ.
        service = std::make_shared<platform::BlueZBluetoothService>(bus.connect("bluez-client"));
    }
    void TearDown() override {
        // The mock runs only in tests that called startBlueZ. It is asked to end and given up to
        // three seconds, while the bus is still up.
        if (mock.state() != QProcess::NotRunning) {
            mock.terminate();
            mock.waitForFinished(3000);
        }
    }

    QProcessEnvironment onPrivateBus() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Makes dbus.SystemBus() in the child processes connect to the private bus, so the scripts
        // reach the mock and not the machine's own BlueZ.
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
        return environment;
    }
    QString logPath() const { return QString::fromStdString((folder / "bluez.log").string()); }

    // Starts the mock and lays the description's adapters and devices into it.
    void startBlueZ(const char* description) {
        mock.setProcessEnvironment(onPrivateBus());
        mock.start(systemPython(), {"-m", "dbusmock", "--template", "bluez5", "-l", logPath()});
        QDBusConnection watcher = bus.connect("bluez-watcher");
        // Starting the process returns before the mock owns its name. The script below needs
        // org.bluez on the bus, so wait up to ten seconds for it.
        ASSERT_TRUE(
            spinUntil([&] { return watcher.interface()->isServiceRegistered("org.bluez").value(); }, 10000))
            << mock.readAllStandardError().toStdString();
        QProcess script;
        script.setProcessEnvironment(onPrivateBus());
        // The JSON travels as a single argument with no shell between, so its quotes and spaces
        // need no escaping.
        script.start(systemPython(), {BLUEZ_DEVICES_SCRIPT, QString::fromUtf8(description)});
        ASSERT_TRUE(script.waitForFinished(20000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    }
    // Runs Python against the mock on the private bus, with `bus` and `device(address)` at hand.
    void changeBlueZ(const QString& code) {
        // The snippet is appended to a prelude and run in a fresh interpreter, so no Python
        // variables survive from one call to the next. The call blocks until the script has
        // exited, and a Python exception fails the test through the exit code.
        QProcess script;
        script.setProcessEnvironment(onPrivateBus());
        script.start(
            systemPython(),
            {"-c",
             "import dbus\nbus = dbus.SystemBus()\n"
             "def device(address):\n"
             "    path = '/org/bluez/hci0/dev_' + address.replace(':', '_')\n"
             "    return dbus.Interface(bus.get_object('org.bluez', path), 'org.freedesktop.DBus.Mock')\n"
             "root = dbus.Interface(bus.get_object('org.bluez', '/'), 'org.bluez.Mock')\n" +
                 code});
        ASSERT_TRUE(script.waitForFinished(20000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    }
    // A log that cannot be opened gives empty bytes, so a check that something is absent from it
    // needs another check that something is present.
    QByteArray calls() const {
        QFile log(logPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    // The levels of one read pass, by address.
    std::map<std::string, int> readLevels(BluetoothGATTBatteryReader& reader, double timeout) {
        // An empty optional means no answer yet, while an empty vector is a valid answer with no
        // devices.
        std::optional<std::vector<BluetoothDeviceSnapshot>> result;
        reader.readBatteryLevels(timeout,
                                 [&](std::vector<BluetoothDeviceSnapshot> devices) { result = devices; });
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // After a timeout the loop below runs over an empty vector.
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, 10000));
        std::map<std::string, int> levels;
        for (const auto& device : result.value_or(std::vector<BluetoothDeviceSnapshot>{})) {
            EXPECT_TRUE(device.isConnected);
            EXPECT_EQ(device.levels.size(), 1u);
            levels[device.address] = device.levels.at(C::main);
        }
        return levels;
    }
};

TEST_F(BlueZMockTest, TheReportHoldsThePairedAndConnectedDevicesWithTheirTypesAndBatteries) {
    startBlueZ(R"({"devices": [
        {"address": "AA:BB:CC:DD:EE:01", "name": "Travel Keys", "connected": true, "class": 9536, "battery": 88},
        {"address": "AA:BB:CC:DD:EE:02", "name": "Pointer", "icon": "input-mouse"},
        {"address": "AA:BB:CC:DD:EE:03", "name": "Nearby", "paired": false}]})");
    const auto devices = bluetoothDiscovery::readSystemProfilerDevices(*service, std::chrono::seconds(15));
    // "Nearby" is neither paired nor connected and is left out. The other two are not in the
    // description's order: "Pointer" comes first. Its kind follows from the icon, that of "Travel
    // Keys" from the class number.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0],
              (BluetoothDeviceSnapshot{"aabbccddee02", "Pointer", BluetoothDeviceKind::mouse, false, {}}));
    EXPECT_EQ(devices[1],
              (BluetoothDeviceSnapshot{
                  "aabbccddee01", "Travel Keys", BluetoothDeviceKind::keyboard, true, {{C::main, 88}}}));
}

TEST_F(BlueZMockTest, WithoutBlueZTheReportIsEmpty) {
    // startBlueZ was not called, so nothing owns org.bluez. The service reports that as a status
    // of its own, and the report and the reader both turn it into an empty result.
    EXPECT_EQ(service->managedObjects(std::chrono::seconds(5)).status,
              platform::BluetoothService::Status::missing);
    EXPECT_TRUE(bluetoothDiscovery::readSystemProfilerDevices(*service, std::chrono::seconds(5)).empty());
    BluetoothGATTBatteryReader reader(service.get(), &access, platform::Scheduler::main());
    EXPECT_TRUE(readLevels(reader, 5).empty());
}

TEST_F(BlueZMockTest, TheReaderTakesBlueZsBatteryElseReadsTheLevelCharacteristicAndNeverConnects) {
    // One case per device: a BlueZ battery at the upper bound of 100, a characteristic whose first
    // byte 80 counts and whose 255 does not, a level of 101 that is dropped, a device without the
    // service's UUID, and one with a battery that is not connected. In the raw string, \n stays an
    // escape for the JSON parser.
    const std::string description = R"({"devices": [
        {"address": "AA:BB:CC:DD:EE:01", "name": " Keys \n", "connected": true, "uuids": ["UUID"], "battery": 100},
        {"address": "AA:BB:CC:DD:EE:02", "name": "Ring", "connected": true, "uuids": ["UUID"], "gatt": [80, 255]},
        {"address": "AA:BB:CC:DD:EE:03", "name": "Broken", "connected": true, "uuids": ["UUID"], "gatt": [101]},
        {"address": "AA:BB:CC:DD:EE:04", "name": "No Service", "connected": true, "gatt": [50]},
        {"address": "AA:BB:CC:DD:EE:05", "name": "Away", "uuids": ["UUID"], "battery": 70}]})";
    QString text = QString::fromStdString(description);
    // replace() changes the text in place. The temporary byte array lives until the whole
    // statement ends, so the pointer stays valid during the call.
    startBlueZ(text.replace("UUID", kBatteryService).toUtf8().constData());
    BluetoothGATTBatteryReader reader(service.get(), &access, platform::Scheduler::main());
    EXPECT_EQ(readLevels(reader, 5),
              (std::map<std::string, int>{{"aabbccddee01", 100}, {"aabbccddee02", 80}}));
    const QByteArray log = calls();
    // Shows that the level of "Ring" was read from the characteristic, and also that the log was
    // readable, without which the next check would mean nothing.
    EXPECT_TRUE(log.contains("ReadValue")) << log.toStdString();
    // The word boundaries keep the property name "Connected" from counting as a call to Connect.
    EXPECT_FALSE(QString::fromUtf8(log).contains(QRegularExpression(R"(\b(Connect|Disconnect)\b)")))
        << "a device of the user is never connected or disconnected";
}

TEST_F(BlueZMockTest, JoinedRequestsShareOnePassAndADeviceThatNeverAnswersEndsItAtTheLimit) {
    QString text = R"({"devices": [
        {"address": "AA:BB:CC:DD:EE:01", "name": "Quick", "connected": true, "uuids": ["UUID"], "gatt": [42]},
        {"address": "AA:BB:CC:DD:EE:02", "name": "Silent", "connected": true, "uuids": ["UUID"], "gatt": null},
        {"address": "AA:BB:CC:DD:EE:03", "name": "Keys", "connected": true, "uuids": ["UUID"], "battery": 64}]})";
    startBlueZ(text.replace("UUID", kBatteryService).toUtf8().constData());
    BluetoothGATTBatteryReader reader(service.get(), &access, platform::Scheduler::main());
    std::vector<std::pair<int, std::size_t>> answers;
    QElapsedTimer clock;
    clock.start();
    // Both requests are made before the event loop runs again, so the second arrives while the
    // first is still pending. Each has a limit of one second.
    reader.readBatteryLevels(1, [&](auto devices) { answers.emplace_back(1, devices.size()); });
    reader.readBatteryLevels(1, [&](auto devices) { answers.emplace_back(2, devices.size()); });
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }, 10000));
    // Measured once both answers are in. The lower bound leaves 50 ms for timers that fire a
    // little early.
    EXPECT_GE(clock.elapsed(), 950) << "the silent device holds the pass to its limit";
    EXPECT_LT(clock.elapsed(), 3500) << "and no longer";
    // Each request gets the two devices that have a level, "Quick" and "Keys", without "Silent".
    // The pairs also check that requests are answered in the order they were made.
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::size_t>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(calls().count("GetManagedObjects"), 1) << "one pass for both";
    EXPECT_FALSE(reader.isReading());
}

TEST_F(BlueZMockTest, AnAdapterThatIsOffOrDeniedAccessReadsNothing) {
    QString text = R"({"adapters": [{"name": "hci0", "powered": false}], "devices": [
        {"address": "AA:BB:CC:DD:EE:01", "name": "Keys", "connected": true, "uuids": ["UUID"], "battery": 64}]})";
    startBlueZ(text.replace("UUID", kBatteryService).toUtf8().constData());
    BluetoothGATTBatteryReader reader(service.get(), &access, platform::Scheduler::main());
    // The device is connected and has a battery of 64, so only the adapter being off can explain
    // the empty result.
    EXPECT_TRUE(readLevels(reader, 5).empty());

    access.state = Authorization::denied;
    std::optional<std::size_t> answered;
    reader.readBatteryLevels(5, [&](auto devices) { answered = devices.size(); });
    // The event loop does not run between request and check, so the callback must have been called
    // inside readBatteryLevels. An empty optional is not equal to 0, so a missing answer fails
    // here.
    EXPECT_EQ(answered, 0u) << "answered before returning";
    BluetoothGATTBatteryReader withoutBluetooth(service.get(), nullptr, platform::Scheduler::main());
    // Without the reset, the 0 from the denied request would satisfy the check below.
    answered.reset();
    withoutBluetooth.readBatteryLevels(5, [&](auto devices) { answered = devices.size(); });
    EXPECT_EQ(answered, 0u);
}

TEST_F(BlueZMockTest, TheMonitorPublishesBlueZsDevicesFromItsWorker) {
    QString text = R"({"devices": [
        {"address": "AA:BB:CC:DD:EE:02", "name": "Desk Mouse", "connected": true, "class": 9600, "battery": 12},
        {"address": "AA:BB:CC:DD:EE:01", "name": "Travel Keyboard", "connected": true, "class": 9536,
         "uuids": ["UUID"], "gatt": [77]},
        {"address": "AA:BB:CC:DD:EE:03", "name": "Old Speaker", "class": 2360340}]})";
    startBlueZ(text.replace("UUID", kBatteryService).toUtf8().constData());
    // Nothing creates the named folder, so the levels expected below come from the mock alone.
    BluetoothDeviceMonitor monitor({service, &access, &platform::Scheduler::main(),
                                    &platform::Clock::system(), folder / "no-power-supplies", nullptr});
    monitor.refresh();
    ASSERT_TRUE(spinUntil([&] { return monitor.isPrimed(); }, 20000));
    using K = BluetoothDeviceKind;
    // The two connected devices come first, then the disconnected speaker, which is still listed
    // but has no levels. The mouse's 12 is BlueZ's own battery value, while the keyboard's 77 has
    // to be read from its characteristic.
    EXPECT_EQ(monitor.devices(), (std::vector<BluetoothDeviceSnapshot>{
                                     {"aabbccddee02", "Desk Mouse", K::mouse, true, {{C::main, 12}}},
                                     {"aabbccddee01", "Travel Keyboard", K::keyboard, true, {{C::main, 77}}},
                                     {"aabbccddee03", "Old Speaker", K::speaker, false, {}},
                                 }));
}

TEST_F(BlueZMockTest, AWidgetShowsBlueZsKeyboardAndMouseWithTheMouseLow) {
    startBlueZ(R"({"devices": [
        {"address": "AA:BB:CC:DD:EE:01", "name": "Desk Keyboard", "connected": true, "class": 9536, "battery": 88},
        {"address": "AA:BB:CC:DD:EE:02", "name": "Desk Mouse", "connected": true, "class": 9600, "battery": 12}]})");
    BluetoothDeviceMonitor monitor({service, &access, &platform::Scheduler::main(),
                                    &platform::Clock::system(), folder / "no-power-supplies", nullptr});
    // The dock and the monitor are declared before the view that is given them, so they are
    // destroyed after it.
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    dock.setIconSize(48);
    const Uuid widget = Uuid::generate();
    BluetoothBatteryWidgetView view(widget, {}, dock, monitor);
    view.show();
    // The test never calls refresh(): showing the view has to be enough to get the devices
    // scanned. The ASSERT also guards the indexing below.
    ASSERT_TRUE(spinUntil([&] { return view.cellViews().size() == 2; }, 20000));
    EXPECT_EQ(monitor.visibleCount(widget), 2);
    const BluetoothBatteryCellView* mouse = view.cellViews()[1];
    // A cell's id is the device address in lower case without colons, then a dash and the
    // component. The mouse at 12 percent gets the low battery line, the keyboard at 88 does not.
    EXPECT_EQ(mouse->cell().id(), "aabbccddee02-main");
    EXPECT_EQ(mouse->percentText(), "12%");
    EXPECT_TRUE(mouse->toolTipText().endsWith("\nLow battery"));
    EXPECT_FALSE(view.cellViews()[0]->toolTipText().contains("Low battery"));
    EXPECT_EQ(view.cellViews()[0]->glyphName(), "keyboard.fill");
}

// A widget follows BlueZ as devices connect, come and go, with no scan of its own in between: its
// timer would not scan again for ten minutes.
TEST_F(BlueZMockTest, AWidgetFollowsDevicesThatConnectComeAndGoWithinTwoSeconds) {
    startBlueZ(R"({"devices": [
        {"address": "AA:BB:CC:DD:EE:01", "name": "Desk Keyboard", "class": 9536}]})");
    BluetoothDeviceMonitor monitor({service, &access, &platform::Scheduler::main(),
                                    &platform::Clock::system(), folder / "no-power-supplies", nullptr});
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    dock.setIconSize(48);
    BluetoothBatteryConfiguration configuration;
    configuration.refreshInterval = 600;
    const Uuid widget = Uuid::generate();
    BluetoothBatteryWidgetView view(widget, configuration, dock, monitor);
    view.show();
    // Waits for the first scan to be over as well, so that the changes below cannot be picked up
    // by a scan already under way.
    ASSERT_TRUE(spinUntil([&] { return monitor.isPrimed() && !monitor.isScanning(); }, 20000));
    ASSERT_TRUE(monitor.isFollowingChanges());
    ASSERT_EQ(monitor.devices().size(), 1u);
    EXPECT_FALSE(monitor.devices()[0].isConnected);
    // Waits up to ten seconds but passes only below two. The clock starts after changeBlueZ has
    // returned, so the time Python takes to start and exit is not counted.
    const auto cellsWithin2s = [&](std::size_t count) {
        QElapsedTimer waited;
        waited.start();
        const bool shown = spinUntil([&] { return view.cellViews().size() == count; }, 10000);
        return shown && waited.elapsed() < 2000;
    };

    // PropertiesChanged of the device and InterfacesAdded of its battery.
    changeBlueZ(
        "device('AA:BB:CC:DD:EE:01').UpdateProperties('org.bluez.Device1', "
        "{'Connected': dbus.Boolean(True)})\n"
        "device('AA:BB:CC:DD:EE:01').AddProperties('org.bluez.Battery1', {'Percentage': dbus.Byte(64)})");
    EXPECT_TRUE(cellsWithin2s(1)) << "the connected keyboard";
    ASSERT_EQ(monitor.devices().size(), 1u);
    EXPECT_TRUE(monitor.devices()[0].isConnected);
    // The description gave the keyboard no battery, so 64 can only come from the Battery1
    // interface added while the monitor was following.
    EXPECT_EQ(monitor.devices()[0].levels, (std::map<C, int>{{C::main, 64}}));

    // InterfacesAdded of a new device, then InterfacesRemoved of the first.
    changeBlueZ(
        "path = root.AddDevice('hci0', 'AA:BB:CC:DD:EE:02', 'Desk Mouse')\n"
        "device('AA:BB:CC:DD:EE:02').UpdateProperties('org.bluez.Device1', "
        "{'Connected': dbus.Boolean(True), 'Paired': dbus.Boolean(True), 'Class': dbus.UInt32(9600)})\n"
        "device('AA:BB:CC:DD:EE:02').AddProperties('org.bluez.Battery1', {'Percentage': dbus.Byte(30)})");
    EXPECT_TRUE(cellsWithin2s(2)) << "the mouse that came";
    changeBlueZ(
        "dbus.Interface(bus.get_object('org.bluez', '/org/bluez/hci0'), 'org.bluez.Adapter1')"
        ".RemoveDevice('/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01')");
    EXPECT_TRUE(cellsWithin2s(1)) << "the keyboard that went";
    ASSERT_EQ(monitor.devices().size(), 1u);
    // The count alone would not tell which device was removed.
    EXPECT_EQ(monitor.devices()[0].name, "Desk Mouse");

    // Unsubscribed, the monitor follows nothing.
    monitor.unsubscribe(widget);
    // Checked at once, without running the event loop: following must have stopped by the time
    // unsubscribe returns, even though the view still exists.
    EXPECT_FALSE(monitor.isFollowingChanges());
}

TEST(BluetoothGATTLevel, IsTheFirstByteUpTo100) {
    using Bytes = platform::BluetoothService::Bytes;
    // 100 is still accepted and 101 is rejected, not cut down to 100. Of several bytes only the
    // first counts: 0x50 is 80, and the 0xff after it is ignored. An empty value and no value at
    // all both give no level, which differs from a level of 0.
    EXPECT_EQ(BluetoothGATTBatteryReader::batteryLevel(Bytes{100}), 100);
    EXPECT_EQ(BluetoothGATTBatteryReader::batteryLevel(Bytes{0x50, 0xff}), 80);
    EXPECT_EQ(BluetoothGATTBatteryReader::batteryLevel(Bytes{101}), std::nullopt);
    EXPECT_EQ(BluetoothGATTBatteryReader::batteryLevel(Bytes{}), std::nullopt);
    EXPECT_EQ(BluetoothGATTBatteryReader::batteryLevel(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace wharfside
