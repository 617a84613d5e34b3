#include "BlueZBluetoothService.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

namespace wharfside::platform {

namespace {

QDBusMessage objectManagerCall() {
    return QDBusMessage::createMethodCall(BlueZBluetoothService::kService, "/",
                                          "org.freedesktop.DBus.ObjectManager", "GetManagedObjects");
}

int milliseconds(std::chrono::milliseconds timeout) {
    return int(std::clamp<long long>(timeout.count(), 1, 600'000));
}

BluetoothService::Status statusOfError(const QString& name) {
    if (name == "org.freedesktop.DBus.Error.AccessDenied" || name == "org.bluez.Error.NotPermitted" ||
        name == "org.bluez.Error.NotAuthorized")
        return BluetoothService::Status::accessDenied;
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        name == "org.freedesktop.DBus.Error.Disconnected" || name == "org.freedesktop.DBus.Error.NoServer")
        return BluetoothService::Status::missing;
    return BluetoothService::Status::failed;
}

std::optional<BluetoothValue> bluetoothValueOf(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toLongLong();
        case QMetaType::QString:
            return value.toString().toStdString();
        case QMetaType::QStringList: {
            std::vector<std::string> texts;
            for (const QString& text : value.toStringList()) texts.push_back(text.toStdString());
            return texts;
        }
        default:
            if (value.typeId() == qMetaTypeId<QDBusObjectPath>())
                return value.value<QDBusObjectPath>().path().toStdString();
            return std::nullopt;
    }
}

}  // namespace

QDBusConnection BlueZBluetoothService::connection() const {
    return connection_ ? *connection_ : QDBusConnection::systemBus();
}

BluetoothService::ObjectTree BlueZBluetoothService::objectTree(const QDBusMessage& reply) {
    ObjectTree tree;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        tree.status = statusOfError(reply.errorName());
        return tree;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "a{oa{sa{sv}}}") return tree;
    const QDBusArgument argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QDBusObjectPath path;
        argument >> path;
        BluetoothInterfaces& interfaces = tree.objects[path.path().toStdString()];
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            QString name;
            QVariantMap properties;
            argument >> name >> properties;
            BluetoothProperties& kept = interfaces[name.toStdString()];
            for (auto property = properties.cbegin(); property != properties.cend(); ++property)
                if (auto value = bluetoothValueOf(property.value()))
                    kept.emplace(property.key().toStdString(), std::move(*value));
            argument.endMapEntry();
        }
        argument.endMap();
        argument.endMapEntry();
    }
    argument.endMap();
    tree.status = Status::available;
    return tree;
}

BluetoothService::ObjectTree BlueZBluetoothService::managedObjects(std::chrono::milliseconds timeout) {
    const QDBusConnection bus = connection();
    if (!bus.isConnected()) return {Status::missing, {}};
    return objectTree(bus.call(objectManagerCall(), QDBus::Block, milliseconds(timeout)));
}

void BlueZBluetoothService::managedObjects(std::chrono::milliseconds timeout,
                                           std::function<void(ObjectTree)> done) {
    auto* watcher =
        new QDBusPendingCallWatcher(connection().asyncCall(objectManagerCall(), milliseconds(timeout)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                done(objectTree(finished->reply()));
            });
}

void BlueZBluetoothService::readValue(const std::string& characteristic, std::chrono::milliseconds timeout,
                                      std::function<void(std::optional<Bytes>)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QString::fromStdString(characteristic),
                                                       "org.bluez.GattCharacteristic1", "ReadValue");
    call << QVariantMap{};
    auto* watcher = new QDBusPendingCallWatcher(connection().asyncCall(call, milliseconds(timeout)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QByteArray> reply = *finished;
                if (reply.isError()) return done(std::nullopt);
                const QByteArray value = reply.value();
                done(Bytes(value.begin(), value.end()));
            });
}

}  // namespace wharfside::platform
