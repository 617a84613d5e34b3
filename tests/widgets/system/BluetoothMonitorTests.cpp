/*
 * Runs the device monitor against a scripted Bluetooth service and checks when it scans, what it
 * publishes and on which thread its calls take effect. A scan starts with a call or the timer but
 * ends later, so a test waits for scanDone() before it reads the list or asks for another scan; a
 * refresh in between is dropped. Time moves by hand: the scheduler drives the timer and the clock
 * dates the scans, and nothing in the fixture ties the two together.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "../../support/Spin.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimBluetoothAccess.h"
#include "platform/sim/SimBluetoothService.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/system/BluetoothDeviceMonitor.h"

namespace wharfside {
namespace {

using platform::BluetoothService;
using testing::spinUntil;
using C = BluetoothBatteryComponent;

// A monitor on a scripted Bluetooth service, a manual clock and timer, and no input batteries.
class MonitorTest : public ::testing::Test {
  protected:
    std::shared_ptr<platform::sim::SimBluetoothService> shared =
        std::make_shared<platform::sim::SimBluetoothService>();
    platform::sim::SimBluetoothService& service = *shared;
    platform::SimBluetoothAccess access;
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock{Date{1000}};
    WidgetRuntimeRegistry runtimes;
    // Declared after the objects whose addresses it is given: members are built in this order and
    // destroyed in reverse, so the monitor is gone before its access, scheduler, clock and
    // registry are.
    BluetoothDeviceMonitor monitor{{shared, &access, &scheduler, &clock, "", &runtimes}};
    const Uuid first = Uuid::generate();
    const Uuid second = Uuid::generate();

    void SetUp() override {
        access.state = platform::BluetoothAccess::Authorization::allowedAlways;
        BluetoothService::ObjectTree tree{BluetoothService::Status::available, {}};
        tree.objects["/org/bluez/hci0"]["org.bluez.Adapter1"] = {{"Powered", true}};
        service.setTree(tree);
    }
    // Adds to the tree the service already holds and sets it back whole, so calls add up and a
    // repeated suffix replaces the device's properties. With lowEnergy a battery value must be
    // given, as it is dereferenced without a test.
    void device(const std::string& suffix, const std::string& name, bool connected,
                std::optional<long long> battery, bool lowEnergy = false) {
        BluetoothService::ObjectTree tree = service.managedObjects(std::chrono::seconds(1));
        const std::string path = "/org/bluez/hci0/dev_" + suffix;
        platform::BluetoothProperties properties{{"Address", "AA:BB:CC:DD:EE:" + suffix},
                                                 {"Name", name},
                                                 {"Adapter", std::string("/org/bluez/hci0")},
                                                 {"Connected", connected},
                                                 {"Paired", true}};
        if (lowEnergy) {
            // Its level comes only from the characteristic.
            properties["UUIDs"] = std::vector<std::string>{BluetoothGATTBatteryReader::kBatteryServiceUUID};
            tree.objects[path + "/service0010/char0011"]["org.bluez.GattCharacteristic1"] = {
                {"UUID", std::string(BluetoothGATTBatteryReader::kBatteryLevelUUID)}};
            service.values[path + "/service0010/char0011"] = BluetoothService::Bytes{std::uint8_t(*battery)};
        } else if (battery) {
            tree.objects[path]["org.bluez.Battery1"] = {{"Percentage", *battery}};
        }
        tree.objects[path]["org.bluez.Device1"] = properties;
        service.setTree(tree);
    }
    // Lets the main thread work until the scan is over. With no scan running it returns at once,
    // so a scan asked for from another thread has to be seen to start first.
    bool scanDone() {
        return spinUntil([this] { return !monitor.isScanning(); }, 10000);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> shown;
        for (const auto& device : monitor.devices()) shown.push_back(device.name);
        return shown;
    }
};

TEST_F(MonitorTest, SubscriptionsRunOneTimerAtTheShortestIntervalOfFiveSecondsOrMore) {
    monitor.subscribe(first, 1);
    EXPECT_EQ(monitor.subscribedInterval(first), 5);
    EXPECT_EQ(monitor.currentInterval(), 5);
    EXPECT_EQ(monitor.scansStarted(), 1) << "a new period starts with a scan";
    ASSERT_TRUE(scanDone());
    scheduler.advance(4.9);
    EXPECT_EQ(monitor.scansStarted(), 1);
    scheduler.advance(0.1);
    EXPECT_EQ(monitor.scansStarted(), 2);
    ASSERT_TRUE(scanDone());

    monitor.subscribe(first, 60);
    // The two calls move the shortest interval from 5 to 60 and then to 10, and each new period
    // asks for a scan. The second may find the first's still running, so the number started is
    // read only afterwards.
    monitor.subscribe(second, 10);
    EXPECT_EQ(monitor.currentInterval(), 10);
    ASSERT_TRUE(scanDone());
    const int before = monitor.scansStarted();
    const Uuid third = Uuid::generate();
    monitor.subscribe(third, 30);
    monitor.unsubscribe(third);
    EXPECT_EQ(monitor.scansStarted(), before) << "the shortest interval did not change";
    monitor.unsubscribe(second);
    EXPECT_EQ(monitor.currentInterval(), 60);
    EXPECT_EQ(monitor.scansStarted(), before + 1) << "the new period begins with one scan";
    EXPECT_EQ(monitor.subscribedInterval(second), std::nullopt);
    ASSERT_TRUE(scanDone());
    scheduler.advance(60);
    EXPECT_EQ(monitor.scansStarted(), before + 2);
    ASSERT_TRUE(scanDone());
    EXPECT_TRUE(monitor.isSubscribed(first));
}

TEST_F(MonitorTest, TheLastUnsubscribeStopsTheTimerAndKeepsTheDevices) {
    device("01", "Keys", true, 40);
    // NaN compares false with every number, so the lower bound has to be written so that NaN ends
    // up at 5 and does not slip through into the timer.
    monitor.subscribe(first, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(monitor.subscribedInterval(first), 5);
    ASSERT_TRUE(scanDone());
    monitor.setVisibleCount(2, first);
    EXPECT_EQ(monitor.visibleCount(first), 2);
    EXPECT_TRUE(runtimes.object(first, WidgetRuntimeRole::bluetoothSubscription)) << "the assistant finds it";
    monitor.unsubscribe(first);
    EXPECT_EQ(monitor.currentInterval(), std::nullopt);
    EXPECT_EQ(monitor.visibleCount(first), std::nullopt);
    EXPECT_FALSE(runtimes.object(first, WidgetRuntimeRole::bluetoothSubscription));
    scheduler.advance(60);
    EXPECT_EQ(monitor.scansStarted(), 1);
    EXPECT_EQ(names(), std::vector<std::string>{"Keys"});
}

TEST_F(MonitorTest, RefreshesDuringAScanAreDropped) {
    service.hold();
    monitor.refresh();
    // Waits until the scan is inside its held read, so that the five refreshes surely meet a
    // running one. They are dropped and not queued: after the release the count of reads is still
    // 1.
    ASSERT_TRUE(spinUntil([this] { return service.blockingReads() == 1; }));
    for (int i = 0; i < 5; ++i) monitor.refresh();
    service.release();
    ASSERT_TRUE(scanDone());
    EXPECT_EQ(service.blockingReads(), 1);
    EXPECT_EQ(monitor.scansStarted(), 1);
    monitor.refresh();
    EXPECT_EQ(monitor.scansStarted(), 2) << "the next scan needs a call after the running one";
    ASSERT_TRUE(scanDone());
}

TEST_F(MonitorTest, AnUnchangedListIsNotPublishedAgainButTheScanIsDated) {
    device("01", "Keys", true, 40);
    int changes = 0;
    QObject::connect(&monitor, &BluetoothDeviceMonitor::devicesChanged, [&changes] { ++changes; });
    EXPECT_FALSE(monitor.isPrimed());
    monitor.refresh();
    ASSERT_TRUE(scanDone());
    EXPECT_TRUE(monitor.isPrimed());
    EXPECT_EQ(monitor.lastUpdated(), Date{1000});
    EXPECT_EQ(changes, 1);
    clock.advance(30);
    monitor.refresh();
    ASSERT_TRUE(scanDone());
    EXPECT_EQ(changes, 1) << "the same list again";
    EXPECT_EQ(monitor.lastUpdated(), Date{1030});
    device("02", "Pointer", false, 80);
    monitor.refresh();
    ASSERT_TRUE(scanDone());
    EXPECT_EQ(changes, 2);
}

// Ring comes first only because the level read from its characteristic, 55, puts it among the
// connected devices that have one. Once access is denied that level is gone, not kept from the
// scan before, and Ring falls behind Keyboard by name. Mouse has a level but is not connected, so
// it stays last.
TEST_F(MonitorTest, TheListIsInDisplayOrderWithTheLowEnergyLevelsMergedIn) {
    device("01", "Mouse", false, 80);
    device("02", "Keyboard", true, std::nullopt);
    device("03", "Ring", true, 55, true);
    monitor.refresh();
    ASSERT_TRUE(scanDone());
    EXPECT_EQ(names(), (std::vector<std::string>{"Ring", "Keyboard", "Mouse"}));
    EXPECT_EQ(monitor.devices()[0].levels, (std::map<C, int>{{C::main, 55}}));

    access.state = platform::BluetoothAccess::Authorization::denied;
    monitor.refresh();
    ASSERT_TRUE(scanDone());
    EXPECT_EQ(names(), (std::vector<std::string>{"Keyboard", "Ring", "Mouse"}))
        << "without access the levels are the system's own";
}

TEST_F(MonitorTest, WithoutTheDesktopsBluetoothAScanFindsNothingAndStillFinishes) {
    BluetoothDeviceMonitor alone({nullptr, nullptr, &scheduler, &clock, "", nullptr});
    alone.refresh();
    ASSERT_TRUE(spinUntil([&] { return alone.isPrimed(); }));
    EXPECT_TRUE(alone.devices().empty());
    EXPECT_FALSE(alone.isScanning());
}

TEST_F(MonitorTest, CallsFromAnotherThreadTakeEffectOnTheMainThread) {
    std::thread([this] {
        monitor.subscribe(first, 20);
        monitor.refresh();
    }).join();
    // join() means that both calls have returned, yet nothing has changed, since the main thread
    // has not run its events. The wait below is for the subscription and not for scanDone(), which
    // would pass before the posted work had begun.
    EXPECT_FALSE(monitor.isSubscribed(first)) << "not yet: the work waits for the main thread";
    ASSERT_TRUE(spinUntil([this] { return monitor.isSubscribed(first); }));
    EXPECT_EQ(monitor.currentInterval(), 20);
    ASSERT_TRUE(scanDone());
    EXPECT_EQ(monitor.scansStarted(), 1) << "the posted refresh found the subscription's scan running";
}

}  // namespace
}  // namespace wharfside
