/*
 * Battery levels are read in passes: the first request opens a pass, later requests join its list
 * of waiting completions, and one shared result answers them together. A pass asks the Bluetooth
 * service for its object tree, records at once the levels BlueZ already holds, and sends a
 * characteristic read for the remaining devices that have one. The last answer or the timeout ends
 * the pass, whichever comes first. The pass number is carried by the callbacks, so an answer that
 * arrives after the end is dropped.
 */
#include "widgets/system/BluetoothGATTBatteryReader.h"

#include <QPointer>
#include <QString>
#include <algorithm>

namespace wharfside {

namespace {

using platform::BluetoothService;

// The comparison ignores case, so a UUID reported in capitals still matches the lower-case
// constants.
bool sameUUID(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

// False as well when the property holds something other than a list of strings, as get_if then
// gives null.
bool offersBatteryService(const platform::BluetoothProperties& device) {
    const auto found = device.find("UUIDs");
    if (found == device.end()) return false;
    const auto* uuids = std::get_if<std::vector<std::string>>(&found->second);
    return uuids && std::any_of(uuids->begin(), uuids->end(), [](const std::string& uuid) {
               return sameUUID(uuid, BluetoothGATTBatteryReader::kBatteryServiceUUID);
           });
}

bool anyAdapterPowered(const BluetoothService::ObjectTree& tree) {
    return std::any_of(tree.objects.begin(), tree.objects.end(), [](const auto& object) {
        const auto adapter = object.second.find("org.bluez.Adapter1");
        return adapter != object.second.end() &&
               platform::bluetoothFlag(adapter->second, "Powered").value_or(false);
    });
}

// The device's battery level characteristic, the first by path; none without one.
std::optional<std::string> batteryLevelCharacteristic(const BluetoothService::ObjectTree& tree,
                                                      const std::string& device) {
    // The closing slash keeps siblings out: for a device path ending in "dev_1", a path ending in
    // "dev_12" does not match.
    const std::string prefix = device + "/";
    // The map is ordered by path, so the objects below the device lie together and the walk ends
    // at the first path without the prefix.
    for (auto it = tree.objects.lower_bound(prefix);
         it != tree.objects.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const auto characteristic = it->second.find("org.bluez.GattCharacteristic1");
        if (characteristic == it->second.end()) continue;
        const auto* uuid = platform::bluetoothText(characteristic->second, "UUID");
        if (uuid && sameUUID(*uuid, BluetoothGATTBatteryReader::kBatteryLevelUUID)) return it->first;
    }
    return std::nullopt;
}

}  // namespace

BluetoothGATTBatteryReader::BluetoothGATTBatteryReader(platform::BluetoothService* service,
                                                       platform::BluetoothAccess* access,
                                                       platform::Scheduler& scheduler)
    : service_(service), access_(access), scheduler_(scheduler) {}

std::optional<int> BluetoothGATTBatteryReader::batteryLevel(
    const std::optional<BluetoothService::Bytes>& value) {
    if (!value || value->empty() || value->front() > 100) return std::nullopt;
    return int(value->front());
}

void BluetoothGATTBatteryReader::readBatteryLevels(double timeout, Completion completion) {
    if (!service_ || !access_ ||
        access_->authorization() != platform::BluetoothAccess::Authorization::allowedAlways) {
        completion({});
        return;
    }
    completions_.push_back(std::move(completion));
    // The pass under way will answer this request too, and its own timeout holds; the one given
    // here has no effect.
    if (completions_.size() > 1) return;
    const int pass = ++pass_;
    pending_.clear();
    results_.clear();
    passStarted_ = scheduler_.uptime();
    timeout_.cancel();
    timeout_ = scheduler_.schedule(timeout, [this, pass] {
        if (pass == pass_) finish();
    });
    // The reader may be destroyed before the tree arrives, hence the guarded pointer in the
    // callback.
    service_->managedObjects(std::chrono::milliseconds(qint64(timeout * 1000)),
                             [self = QPointer(this), pass, timeout](BluetoothService::ObjectTree tree) {
                                 if (self) self->objectsArrived(pass, std::move(tree), timeout);
                             });
}

void BluetoothGATTBatteryReader::objectsArrived(int pass, BluetoothService::ObjectTree tree, double timeout) {
    if (pass != pass_ || completions_.empty()) return;
    // No service or no access to it: denied; no adapter on: off. Either way nothing to read.
    if (tree.status != BluetoothService::Status::available || !anyAdapterPowered(tree)) return finish();
    // The reads get what the wait for the tree has left over, so that they fit into the same
    // timeout: of 5 s with the tree after 2 s, 3000 ms remain. The floor of 1 ms keeps the value
    // positive.
    const double remaining = std::max(0.001, timeout - (scheduler_.uptime() - passStarted_));
    std::vector<std::pair<std::string, std::string>> reads;
    for (const auto& [path, interfaces] : tree.objects) {
        const auto device = interfaces.find("org.bluez.Device1");
        if (device == interfaces.end()) continue;
        const auto& properties = device->second;
        if (!platform::bluetoothFlag(properties, "Connected").value_or(false) ||
            !offersBatteryService(properties))
            continue;
        const auto* addressText = platform::bluetoothText(properties, "Address");
        const std::string address =
            BluetoothDeviceSnapshot::normalizedAddress(addressText ? *addressText : "");
        // The address is the key of the results, so a device whose normalized address is not
        // twelve characters long is left out.
        if (address.size() != 12) continue;
        const auto* name = platform::bluetoothText(properties, "Name");
        if (!name) name = platform::bluetoothText(properties, "Alias");
        const std::string trimmed =
            name ? QString::fromStdString(*name).trimmed().toStdString() : std::string();
        if (const auto battery = interfaces.find("org.bluez.Battery1"); battery != interfaces.end()) {
            const auto percentage = platform::bluetoothNumber(battery->second, "Percentage");
            // A percentage out of range is not recorded; the device then falls through to a read
            // of its characteristic.
            if (percentage && *percentage >= 0 && *percentage <= 100) {
                record(address, trimmed, int(*percentage));
                continue;
            }
        }
        if (const auto characteristic = batteryLevelCharacteristic(tree, path)) {
            pending_[path] = {address, trimmed};
            reads.emplace_back(path, *characteristic);
        }
    }
    if (pending_.empty()) return finish();
    // The reads start after the loop, when pending_ is complete. Were they sent inside it, an
    // answer given at once could empty pending_ and end the pass before the other devices were
    // added.
    for (const auto& [path, characteristic] : reads)
        service_->readValue(
            characteristic, std::chrono::milliseconds(qint64(remaining * 1000)),
            [self = QPointer(this), pass, path](std::optional<BluetoothService::Bytes> value) {
                if (self) self->finishDevice(pass, path, batteryLevel(value));
            });
}

void BluetoothGATTBatteryReader::finishDevice(int pass, const std::string& path, std::optional<int> level) {
    if (pass != pass_) return;
    const auto found = pending_.find(path);
    // A path that has already been answered is gone from the map, so a second answer changes
    // nothing.
    if (found == pending_.end()) return;
    // A failed or invalid read adds no snapshot but still counts as answered, or the pass would
    // wait for its timeout.
    if (level) record(found->second.address, found->second.name, *level);
    pending_.erase(found);
    if (pending_.empty()) finish();
}

// Two objects with the same address give one snapshot, the one recorded last.
void BluetoothGATTBatteryReader::record(const std::string& address, const std::string& name, int level) {
    results_[address] = {address, name, classify(name), true, {{BluetoothBatteryComponent::main, level}}};
}

void BluetoothGATTBatteryReader::finish() {
    std::vector<BluetoothDeviceSnapshot> snapshots;
    for (auto& [address, snapshot] : results_) snapshots.push_back(snapshot);
    // The list is emptied before the completions run, so one that asks for another read opens a
    // new pass instead of joining this finished one. The snapshots are a local copy for the same
    // reason: a new pass clears results_.
    auto waiting = std::exchange(completions_, {});
    timeout_.cancel();
    pending_.clear();
    // Late answers of this pass find another pass number.
    ++pass_;
    for (auto& completion : waiting) completion(snapshots);
}

}  // namespace wharfside
