#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/BluetoothAccess.h"
#include "platform/BluetoothService.h"
#include "platform/Scheduler.h"
#include "widgets/system/BluetoothDevices.h"

namespace wharfside {

// Reads the standard battery level of the connected Low Energy devices that offer the battery
// service: BlueZ's own battery value where it has one, else one read of the device's battery level
// characteristic. It only reads what is connected already; it never connects or disconnects a
// device, which would take it from the user. Main thread.
class BluetoothGATTBatteryReader final : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kBatteryServiceUUID = "0000180f-0000-1000-8000-00805f9b34fb";
    static constexpr const char* kBatteryLevelUUID = "00002a19-0000-1000-8000-00805f9b34fb";
    using Completion = std::function<void(std::vector<BluetoothDeviceSnapshot>)>;

    // Without `service` or `access` the desktop has no Bluetooth, and every read is denied.
    BluetoothGATTBatteryReader(platform::BluetoothService* service, platform::BluetoothAccess* access,
                               platform::Scheduler& scheduler);
    ~BluetoothGATTBatteryReader() override { timeout_.cancel(); }

    // One snapshot per device whose level was read, each with its main level, to every completion
    // waiting when the reads end or `timeout` seconds after the pass began. A request during a pass
    // joins it. Denied access answers an empty list before returning; so does a desktop without the
    // Bluetooth service or with its adapters off, on a later turn.
    void readBatteryLevels(double timeout, Completion completion);

    bool isReading() const { return !completions_.empty(); }
    // 0 to 100 of the first byte; none for no bytes or above 100.
    static std::optional<int> batteryLevel(const std::optional<platform::BluetoothService::Bytes>& value);

  private:
    struct Pending {
        std::string address;
        std::string name;
    };

    void objectsArrived(int pass, platform::BluetoothService::ObjectTree tree, double timeout);
    void finishDevice(int pass, const std::string& path, std::optional<int> level);
    void record(const std::string& address, const std::string& name, int level);
    void finish();

    platform::BluetoothService* service_;
    platform::BluetoothAccess* access_;
    platform::Scheduler& scheduler_;
    std::vector<Completion> completions_;
    platform::Scheduler::Task timeout_;
    // By device object path.
    std::map<std::string, Pending> pending_;
    // By address.
    std::map<std::string, BluetoothDeviceSnapshot> results_;
    double passStarted_ = 0;
    int pass_ = 0;
};

}  // namespace wharfside
