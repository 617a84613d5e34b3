#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace wharfside::platform {

// One property of the Bluetooth service's objects: booleans, numbers (every integer width),
// texts (also object paths) and lists of texts (service UUIDs) are kept; other values are left out.
using BluetoothValue = std::variant<bool, long long, std::string, std::vector<std::string>>;
using BluetoothProperties = std::map<std::string, BluetoothValue>;
// Interface name to its properties, for one object.
using BluetoothInterfaces = std::map<std::string, BluetoothProperties>;

// The desktop's Bluetooth service as an object tree of adapters, devices, their batteries and GATT
// characteristics, each read once on request. It never connects to or disconnects from a device.
class BluetoothService {
  public:
    enum class Status { available, missing, accessDenied, failed };
    struct ObjectTree {
        Status status = Status::failed;
        // By object path.
        std::map<std::string, BluetoothInterfaces> objects;
    };
    using Bytes = std::vector<std::uint8_t>;

    virtual ~BluetoothService() = default;

    // Every object the service has, waiting at most `timeout`; from any thread.
    virtual ObjectTree managedObjects(std::chrono::milliseconds timeout) = 0;
    // The same without waiting: `done` runs later on the main thread, once. Main thread.
    virtual void managedObjects(std::chrono::milliseconds timeout, std::function<void(ObjectTree)> done) = 0;
    // The value of the GATT characteristic at the path; none on any error or after `timeout`. `done`
    // runs later on the main thread, once. Main thread.
    virtual void readValue(const std::string& characteristic, std::chrono::milliseconds timeout,
                           std::function<void(std::optional<Bytes>)> done) = 0;
    // Calls `changed` on the main thread after an object came or went or a property changed (a
    // device that connects, is paired, goes away or reports another level), for as long as the
    // returned watch is kept. It says only that the tree may have changed: the tree is read again.
    // Main thread.
    virtual std::shared_ptr<void> watch(std::function<void()> changed) = 0;
};

// The value of a property as a text, a boolean or a number; none when it is of another kind.
inline const std::string* bluetoothText(const BluetoothProperties& properties, const std::string& key) {
    const auto found = properties.find(key);
    return found == properties.end() ? nullptr : std::get_if<std::string>(&found->second);
}
inline std::optional<bool> bluetoothFlag(const BluetoothProperties& properties, const std::string& key) {
    const auto found = properties.find(key);
    if (found == properties.end()) return std::nullopt;
    if (const auto* flag = std::get_if<bool>(&found->second)) return *flag;
    return std::nullopt;
}
inline std::optional<long long> bluetoothNumber(const BluetoothProperties& properties,
                                                const std::string& key) {
    const auto found = properties.find(key);
    if (found == properties.end()) return std::nullopt;
    if (const auto* number = std::get_if<long long>(&found->second)) return *number;
    return std::nullopt;
}

}  // namespace wharfside::platform
