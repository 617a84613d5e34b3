#pragma once

#include <QDBusConnection>
#include <QObject>
#include <optional>

#include "platform/BluetoothService.h"

class QDBusMessage;

namespace wharfside::platform {

// BlueZ ("org.bluez") over D-Bus: its object manager's tree and GATT characteristic reads. The
// system bus is reached on first use, so a program that never asks about Bluetooth never calls it.
class BlueZBluetoothService final : public QObject, public BluetoothService {
    Q_OBJECT

  public:
    static constexpr const char* kService = "org.bluez";

    // On the system bus, or on the given connection (tests use a private bus).
    BlueZBluetoothService() = default;
    explicit BlueZBluetoothService(QDBusConnection connection) : connection_(std::move(connection)) {}

    ObjectTree managedObjects(std::chrono::milliseconds timeout) override;
    void managedObjects(std::chrono::milliseconds timeout, std::function<void(ObjectTree)> done) override;
    void readValue(const std::string& characteristic, std::chrono::milliseconds timeout,
                   std::function<void(std::optional<Bytes>)> done) override;
    // BlueZ's objects that come and go (InterfacesAdded, InterfacesRemoved) and the properties of its
    // devices, batteries and adapters (PropertiesChanged), from BlueZ alone.
    std::shared_ptr<void> watch(std::function<void()> changed) override;

    // The tree of a GetManagedObjects answer (or its error).
    static ObjectTree objectTree(const QDBusMessage& reply);

  private:
    QDBusConnection connection() const;

    std::optional<QDBusConnection> connection_;
};

}  // namespace wharfside::platform
