/*
 * Keeps one list of Bluetooth devices for the widgets and scans again while at least one is
 * subscribed. A scan runs in stages: a worker thread reads battery devices and the system report,
 * the main thread then has the reader fetch battery levels, and `completeScan` merges the results
 * and emits the signals. `isScanning_` stays set from the first stage to the last, so scans do not
 * overlap. The timer runs at the shortest subscribed interval, and changes seen by the service
 * lead to extra scans. Subscriptions and the list are changed on the main thread.
 */
#include "widgets/system/BluetoothDeviceMonitor.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/MainQueue.h"
#include "platform/RunTables.h"
#include "widgets/system/BluetoothDiscovery.h"

namespace wharfside {

namespace {

struct MonitorSlot {
    std::optional<BluetoothDeviceMonitor::Environment> environment;
    std::unique_ptr<BluetoothDeviceMonitor> monitor;
};

MonitorSlot& monitorSlot() {
    static MonitorSlot slot;
    // Entered once, on first use. The last function drops the monitor, after which `existing()`
    // returns null and `shared()` makes a new one; references obtained earlier must not be used
    // past that point.
    static const platform::RunTables::Entry entered = platform::RunTables::enter(
        {"Bluetooth monitors", [] { return slot.monitor ? std::size_t(1) : std::size_t(0); },
         [] { slot.monitor.reset(); }});
    (void)entered;
    return slot;
}

// A widget's subscription as the assistant sees it: the devices the widget draws from.
class BluetoothSubscriptionObject final : public WidgetRuntimeObject {
  public:
    explicit BluetoothSubscriptionObject(const BluetoothDeviceMonitor& monitor) : monitor_(monitor) {}
    // Ignores the widget's id: the list is the monitor's whole one, without the widget's filter,
    // hidden devices or maximum.
    std::optional<bridge::JSONValue::Array> entries(const Uuid&) const override {
        using bridge::JSONValue;
        JSONValue::Array devices;
        for (const auto& device : monitor_.devices()) {
            JSONValue::Object levels;
            for (const auto& [component, level] : device.sortedLevels())
                levels.emplace(std::string(toRaw(component)), JSONValue::number(level));
            devices.push_back(JSONValue::object({{"address", JSONValue::string(device.address)},
                                                 {"name", JSONValue::string(device.name)},
                                                 {"kind", JSONValue::string(std::string(toRaw(device.kind)))},
                                                 {"isConnected", JSONValue::boolean(device.isConnected)},
                                                 {"levels", JSONValue::object(levels)}}));
        }
        return devices;
    }

  private:
    // A plain reference, so this object must not be used once the monitor is gone.
    const BluetoothDeviceMonitor& monitor_;
};

}  // namespace

// The reader is built from `environment_`, which therefore has to be declared before it. The
// scheduler must not be null, whereas a null service merely leaves out the report and the change
// watch.
BluetoothDeviceMonitor::BluetoothDeviceMonitor(Environment environment)
    : environment_(std::move(environment)),
      reader_(environment_.service.get(), environment_.access, *environment_.scheduler) {}

BluetoothDeviceMonitor::~BluetoothDeviceMonitor() {
    // The callbacks of both tasks hold a bare `this`, so they are cancelled before anything is
    // torn down.
    timer_.cancel();
    changeTask_.cancel();
    changeWatch_.reset();
    // The worker's result is posted to a monitor that is gone by then and is dropped.
    if (worker_.joinable()) worker_.join();
}

BluetoothDeviceMonitor& BluetoothDeviceMonitor::shared() {
    MonitorSlot& slot = monitorSlot();
    if (!slot.monitor) {
        // Without the desktop's services (a program that set none) there is no Bluetooth: no devices.
        if (!slot.environment)
            slot.environment =
                Environment{nullptr, nullptr, &platform::Scheduler::main(), &platform::Clock::system()};
        slot.monitor = std::make_unique<BluetoothDeviceMonitor>(*slot.environment);
    }
    return *slot.monitor;
}

BluetoothDeviceMonitor* BluetoothDeviceMonitor::existing() {
    return monitorSlot().monitor.get();
}

// Takes effect for the next monitor created; one that exists goes on with the copy it was made
// from.
void BluetoothDeviceMonitor::setEnvironment(Environment environment) {
    monitorSlot().environment = std::move(environment);
}

// On the main thread the work is done before this returns; from another thread it is queued. The
// work captures a bare `this`, which is why the pointer is tested before it runs.
void BluetoothDeviceMonitor::onMainThread(std::function<void()> work) {
    if (platform::MainQueue::isMainThread()) return work();
    platform::MainQueue::async([self = QPointer(this), work = std::move(work)] {
        if (self) work();
    });
}

// A second call for the same widget replaces its interval and keeps its registration. The explicit
// test for NaN is needed because `std::max` with NaN as its first argument would return NaN, which
// would upset the search for the shortest interval.
void BluetoothDeviceMonitor::subscribe(const Uuid& widget, double refreshInterval) {
    onMainThread([this, widget, refreshInterval] {
        // Not a number counts as the floor, as does anything below it.
        subscribers_[widget] =
            std::isnan(refreshInterval) ? kMinimumInterval : std::max(refreshInterval, kMinimumInterval);
        if (environment_.runtimes && !registrations_.count(widget))
            registrations_.emplace(widget, environment_.runtimes->registerObject(
                                               widget, WidgetRuntimeRole::bluetoothSubscription,
                                               std::make_shared<BluetoothSubscriptionObject>(*this)));
        reschedule();
    });
}

// Also forgets the tile count, so the widget measures as one tile until its view reports again. An
// unknown widget changes nothing.
void BluetoothDeviceMonitor::unsubscribe(const Uuid& widget) {
    onMainThread([this, widget] {
        if (!subscribers_.erase(widget)) return;
        visibleCounts_.erase(widget);
        registrations_.erase(widget);
        reschedule();
    });
}

void BluetoothDeviceMonitor::setVisibleCount(int count, const Uuid& widget) {
    onMainThread([this, count, widget] { visibleCounts_[widget] = count; });
}

std::optional<double> BluetoothDeviceMonitor::subscribedInterval(const Uuid& widget) const {
    const auto found = subscribers_.find(widget);
    if (found == subscribers_.end()) return std::nullopt;
    return found->second;
}

std::optional<int> BluetoothDeviceMonitor::visibleCount(const Uuid& widget) const {
    const auto found = visibleCounts_.find(widget);
    if (found == visibleCounts_.end()) return std::nullopt;
    return found->second;
}

// With stored intervals of 60 and 30 the timer runs at 30. Adding one of 120 changes nothing;
// removing the 30 restarts the timer at 60 and scans at once. When the last subscriber leaves,
// timer and watch stop, but the known devices are kept.
void BluetoothDeviceMonitor::reschedule() {
    if (subscribers_.empty()) {
        timer_.cancel();
        currentInterval_.reset();
        changeTask_.cancel();
        changeWatch_.reset();
        return;
    }
    if (!changeWatch_ && environment_.service)
        changeWatch_ = environment_.service->watch([self = QPointer(this)] {
            if (self) self->serviceChanged();
        });
    const double shortest =
        std::min_element(subscribers_.begin(), subscribers_.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->second;
    // Keeps a widget that subscribes again at an unchanged rate from restarting the period and
    // scanning.
    if (timer_.isPending() && currentInterval_ == shortest) return;
    timer_.cancel();
    // Must be set before `armTimer`, which reads it unchecked.
    currentInterval_ = shortest;
    armTimer();
    // Every new period starts with a scan.
    refresh();
}

// Each firing schedules the next one before it scans, so the period does not stretch with the
// length of a scan.
void BluetoothDeviceMonitor::armTimer() {
    timer_ = environment_.scheduler->schedule(*currentInterval_, [this] {
        armTimer();
        refresh();
    });
}

void BluetoothDeviceMonitor::serviceChanged() {
    // Each new change cancels the waiting task, so a burst of changes ends in a single scan, one
    // quiet period after the last of them.
    changeTask_.cancel();
    changeTask_ = environment_.scheduler->schedule(kChangeQuietPeriod, [this] {
        // The running scan may have read the tree before the change.
        if (isScanning_)
            rescanAfterScan_ = true;
        else
            refresh();
    });
}

void BluetoothDeviceMonitor::refresh() {
    onMainThread([this] {
        if (isScanning_) return;
        isScanning_ = true;
        ++scansStarted_;
        // The previous worker posted its result before `isScanning_` could be cleared, so this
        // waits at most for that thread to finish.
        if (worker_.joinable()) worker_.join();
        // The worker gets its own copies of what it reads and does not touch the monitor; `self`
        // is tested only back on the main thread.
        worker_ = std::jthread([self = QPointer(this), service = environment_.service,
                                powerSupplies = environment_.powerSupplies] {
            const auto hid = bluetoothDiscovery::readHIDBatteryDevices(powerSupplies);
            // The timeout is held in seconds: 1.5 would become 1500 milliseconds. Without a
            // service the report is empty and only the battery devices remain.
            const auto report = service
                                    ? bluetoothDiscovery::readSystemProfilerDevices(
                                          *service, std::chrono::milliseconds(qint64(kReportTimeout * 1000)))
                                    : std::vector<BluetoothDeviceSnapshot>{};
            auto base = sortedForDisplay(bluetoothDiscovery::mergeDevices(report, hid));
            platform::MainQueue::async([self, base = std::move(base)]() mutable {
                if (self) self->baseScanned(std::move(base));
            });
        });
    });
}

// `base` is held in the callback and not yet published, so widgets do not see a half-finished list
// while the levels are being read.
void BluetoothDeviceMonitor::baseScanned(std::vector<BluetoothDeviceSnapshot> base) {
    reader_.readBatteryLevels(kLowEnergyTimeout,
                              [self = QPointer(this), base](std::vector<BluetoothDeviceSnapshot> gatt) {
                                  if (self) self->completeScan(base, gatt);
                              });
}

void BluetoothDeviceMonitor::completeScan(const std::vector<BluetoothDeviceSnapshot>& base,
                                          const std::vector<BluetoothDeviceSnapshot>& gatt) {
    // Sorted again, because levels gained in the merge can move a device up.
    auto merged = sortedForDisplay(bluetoothDiscovery::mergeDevices(base, gatt));
    // The state is settled before the signals go out, so slots see the new list and may start a
    // scan of their own.
    isScanning_ = false;
    isPrimed_ = true;
    lastUpdated_ = environment_.clock->now();
    const bool changed = merged != devices_;
    if (changed) devices_ = std::move(merged);
    emit scanFinished();
    if (changed) emit devicesChanged();
    // The flag is cleared even when nobody is subscribed any more, in which case the extra scan is
    // dropped.
    if (std::exchange(rescanAfterScan_, false) && !subscribers_.empty()) refresh();
}

// Connected devices come first, then within each group those with a known level, then by name. A
// connected mouse without a level thus precedes disconnected earbuds with one. A steady order
// matters because `completeScan` compares whole lists, and a mere reordering would count as a
// change.
std::vector<BluetoothDeviceSnapshot> BluetoothDeviceMonitor::sortedForDisplay(
    std::vector<BluetoothDeviceSnapshot> devices) {
    std::stable_sort(devices.begin(), devices.end(),
                     [](const BluetoothDeviceSnapshot& a, const BluetoothDeviceSnapshot& b) {
                         if (a.isConnected != b.isConnected) return a.isConnected;
                         if (a.levels.empty() != b.levels.empty()) return !a.levels.empty();
                         return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
                     });
    return devices;
}

}  // namespace wharfside
