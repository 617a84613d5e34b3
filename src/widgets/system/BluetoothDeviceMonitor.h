#pragma once

#include <QObject>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/BluetoothAccess.h"
#include "platform/BluetoothService.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/system/BluetoothDevices.h"
#include "widgets/system/BluetoothGATTBatteryReader.h"

namespace wharfside {

// The one device list behind every Bluetooth battery widget. Widgets subscribe with their refresh
// interval; while any is subscribed a timer at the shortest interval (5 s at least) rescans. A scan
// reads the Bluetooth service's report and the kernel's input-device batteries on a worker, then
// the Low Energy levels on the main thread, and publishes the merged list in display order when it
// changed. One scan at a time: a refresh during a scan is dropped. While any widget is subscribed it
// also follows the Bluetooth service's changes (a device that connects, goes or reports a level): a
// burst of them scans once, after the running scan when one runs. State belongs to the main thread;
// the operations that change it may be called from any thread and then take effect there shortly.
class BluetoothDeviceMonitor final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kMinimumInterval = 5;
    static constexpr double kReportTimeout = 15;
    static constexpr double kLowEnergyTimeout = 5;
    // A device that connects announces several properties one after the other.
    static constexpr double kChangeQuietPeriod = 0.25;

    struct Environment {
        // Shared with the worker, which may still read it while the program ends.
        std::shared_ptr<platform::BluetoothService> service;
        platform::BluetoothAccess* access = nullptr;
        platform::Scheduler* scheduler = nullptr;
        platform::Clock* clock = nullptr;
        std::filesystem::path powerSupplies = "/sys/class/power_supply";
        // Where a subscription is registered for the assistant; none keeps it to the monitor.
        WidgetRuntimeRegistry* runtimes = nullptr;
    };

    explicit BluetoothDeviceMonitor(Environment environment);
    ~BluetoothDeviceMonitor() override;

    // The program's monitor, made on first use from the environment set at start-up.
    static BluetoothDeviceMonitor& shared();
    // The program's monitor when it was made; none before any widget asked for it.
    static BluetoothDeviceMonitor* existing();
    static void setEnvironment(Environment environment);

    void subscribe(const Uuid& widget, double refreshInterval);
    void unsubscribe(const Uuid& widget);
    void setVisibleCount(int count, const Uuid& widget);
    void refresh();

    bool isSubscribed(const Uuid& widget) const { return subscribers_.count(widget) > 0; }
    std::optional<double> subscribedInterval(const Uuid& widget) const;
    std::optional<int> visibleCount(const Uuid& widget) const;
    const std::vector<BluetoothDeviceSnapshot>& devices() const { return devices_; }
    std::optional<Date> lastUpdated() const { return lastUpdated_; }
    bool isPrimed() const { return isPrimed_; }
    bool isScanning() const { return isScanning_; }
    // Following the service's changes (while any widget is subscribed).
    bool isFollowingChanges() const { return changeWatch_ != nullptr; }
    std::optional<double> currentInterval() const { return currentInterval_; }
    // Scans begun since the monitor was made.
    int scansStarted() const { return scansStarted_; }

    // Connected first, then those with a level, then by name; a stable order.
    static std::vector<BluetoothDeviceSnapshot> sortedForDisplay(
        std::vector<BluetoothDeviceSnapshot> devices);

  signals:
    // `devices` changed.
    void devicesChanged();
    // A scan finished: `lastUpdated` moved and `isPrimed` is set.
    void scanFinished();

  private:
    // Runs the work here now on the main thread, else there later while the monitor lives.
    void onMainThread(std::function<void()> work);
    void reschedule();
    void armTimer();
    // The service announced a change: a scan after the quiet period, or after the running scan.
    void serviceChanged();
    void baseScanned(std::vector<BluetoothDeviceSnapshot> base);
    void completeScan(const std::vector<BluetoothDeviceSnapshot>& base,
                      const std::vector<BluetoothDeviceSnapshot>& gatt);

    Environment environment_;
    BluetoothGATTBatteryReader reader_;
    std::vector<BluetoothDeviceSnapshot> devices_;
    std::optional<Date> lastUpdated_;
    bool isPrimed_ = false;
    std::map<Uuid, double> subscribers_;
    std::map<Uuid, int> visibleCounts_;
    std::map<Uuid, WidgetRuntimeRegistry::Registration> registrations_;
    platform::Scheduler::Task timer_;
    std::optional<double> currentInterval_;
    bool isScanning_ = false;
    std::shared_ptr<void> changeWatch_;
    platform::Scheduler::Task changeTask_;
    bool rescanAfterScan_ = false;
    int scansStarted_ = 0;
    std::jthread worker_;
};

}  // namespace wharfside
