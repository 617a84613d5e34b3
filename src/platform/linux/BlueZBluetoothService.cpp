/*
 * Asks BlueZ for its object tree and for characteristic values over D-Bus and turns the answers
 * into plain C++ values. The blocking and the callback form of managedObjects send the same call
 * and hand the reply to objectTree, which sorts errors into statuses and unpacks the nested maps.
 * Callback calls hang on a pending-call watcher owned by the service object, so their answers come
 * through Qt's event loop. watch returns a handle whose lifetime is the subscription, and its
 * callback only says that something changed, so the caller has to fetch the tree again.
 */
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

// Qt reads a timeout of -1 as its own default, so zero and negative durations become 1 ms instead.
// The upper bound of ten minutes also keeps the cast to int from overflowing: 900'000 ms becomes
// 600'000.
int milliseconds(std::chrono::milliseconds timeout) {
    return int(std::clamp<long long>(timeout.count(), 1, 600'000));
}

// Sorts D-Bus error names by what they mean for the user: a refusal by the bus or by BlueZ is
// accessDenied, a service without an owner or a bus that cannot be reached is missing. Any other
// error, such as a call that timed out, is failed.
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

// Narrows a D-Bus value to the few kinds the report can hold: the listed integer widths all become
// one 64-bit signed number, and object paths become text. Other types, such as byte arrays and
// nested maps, give nothing, and objectTree then leaves the property out.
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
            // The object path type gets its meta type ID at run time, so it cannot be a case label
            // and is compared here.
            if (value.typeId() == qMetaTypeId<QDBusObjectPath>())
                return value.value<QDBusObjectPath>().path().toStdString();
            return std::nullopt;
    }
}

}  // namespace

// One watch of BlueZ's signals: Qt D-Bus delivers them to its slots while it lives, and only from the
// bus name's owner.
class BlueZChangeWatch final : public QObject {
    Q_OBJECT

  public:
    BlueZChangeWatch(QDBusConnection connection, std::function<void()> changed)
        : connection_(std::move(connection)), changed_(std::move(changed)) {
        const QString service = BlueZBluetoothService::kService;
        // Any object path: every device and battery has one of its own.
        for (const char* name : {"InterfacesAdded", "InterfacesRemoved"})
            connection_.connect(service, QString(), kObjectManager, name, this,
                                SLOT(objectsChanged(QDBusMessage)));
        connection_.connect(service, QString(), kProperties, "PropertiesChanged", this,
                            SLOT(propertiesChanged(QDBusMessage)));
    }
    // Each disconnect repeats the arguments of its connect, since Qt finds the subscription by
    // them. Change the two lists together.
    ~BlueZChangeWatch() override {
        const QString service = BlueZBluetoothService::kService;
        for (const char* name : {"InterfacesAdded", "InterfacesRemoved"})
            connection_.disconnect(service, QString(), kObjectManager, name, this,
                                   SLOT(objectsChanged(QDBusMessage)));
        connection_.disconnect(service, QString(), kProperties, "PropertiesChanged", this,
                               SLOT(propertiesChanged(QDBusMessage)));
    }

  public slots:
    void objectsChanged(const QDBusMessage&) { changed_(); }
    // What the report shows changes with the devices, their batteries and the adapters only; the
    // signal strength of a device in range, say, changes nothing shown.
    void propertiesChanged(const QDBusMessage& message) {
        const auto arguments = message.arguments();
        // The signal carries the interface name, a map of changed properties and a list of
        // invalidated names. The first two are needed to decide; without them the message is
        // ignored.
        if (arguments.size() < 2) return;
        const QString interface = arguments.at(0).toString();
        if (interface == "org.bluez.Battery1" || interface == "org.bluez.Adapter1") return changed_();
        if (interface != "org.bluez.Device1") return;
        // The map arrives still marshalled inside the variant, so a plain toMap would not unpack
        // it; qdbus_cast does.
        const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
        static const QStringList shown{"Connected", "Paired", "Name", "Alias", "Class", "Icon", "UUIDs"};
        // Invalidated properties are named without their new values. Any such name counts as a
        // change, whether or not it is in the list above. For example, a Device1 signal with only
        // "RSSI" changed and nothing invalidated is dropped, while one with "Connected" calls
        // back.
        const bool invalidated = arguments.size() > 2 && !qdbus_cast<QStringList>(arguments.at(2)).isEmpty();
        if (invalidated || std::any_of(shown.begin(), shown.end(),
                                       [&](const QString& key) { return changed.contains(key); }))
            changed_();
    }

  private:
    static constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";
    static constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

    // A QDBusConnection is a handle to a shared connection, so this copy subscribes on the same
    // bus connection as the service uses.
    QDBusConnection connection_;
    std::function<void()> changed_;
};

QDBusConnection BlueZBluetoothService::connection() const {
    return connection_ ? *connection_ : QDBusConnection::systemBus();
}

// Error replies give a status and no objects. Objects are only filled in from a reply whose
// signature matches exactly, and the status becomes available only once the whole tree has been
// read.
BluetoothService::ObjectTree BlueZBluetoothService::objectTree(const QDBusMessage& reply) {
    ObjectTree tree;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        tree.status = statusOfError(reply.errorName());
        return tree;
    }
    // The signature reads as a map from object path to a map from interface name to a map of
    // properties. The check comes before any unpacking because the loops below rely on this shape,
    // and it also proves that argument 0 exists. Any other message leaves the tree as it was
    // created.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != "a{oa{sa{sv}}}") return tree;
    // Must stay const: QDBusArgument overloads beginMapEntry, endMapEntry and endMap on constness,
    // and the non-const ones write instead of read.
    const QDBusArgument argument = reply.arguments().at(0).value<QDBusArgument>();
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QDBusObjectPath path;
        argument >> path;
        // Indexing creates the entry, so an object without interfaces is still listed.
        BluetoothInterfaces& interfaces = tree.objects[path.path().toStdString()];
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            QString name;
            QVariantMap properties;
            argument >> name >> properties;
            // The interface is kept even if none of its properties can be represented, so its
            // presence on the object can still be seen.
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

// Blocks the calling thread until the answer or the timeout, without running the event loop
// meanwhile. No connection is reported as missing without a call being made.
BluetoothService::ObjectTree BlueZBluetoothService::managedObjects(std::chrono::milliseconds timeout) {
    const QDBusConnection bus = connection();
    if (!bus.isConnected()) return {Status::missing, {}};
    return objectTree(bus.call(objectManagerCall(), QDBus::Block, milliseconds(timeout)));
}

void BlueZBluetoothService::managedObjects(std::chrono::milliseconds timeout,
                                           std::function<void(ObjectTree)> done) {
    // The watcher is a child of the service, and the service is also the context of the connection
    // below. If the service is destroyed first, the pending answer is dropped and the callback is
    // not run.
    auto* watcher =
        new QDBusPendingCallWatcher(connection().asyncCall(objectManagerCall(), milliseconds(timeout)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                // The watcher is still emitting its signal here, so it may not be deleted at once.
                // Deletion waits for the event loop, which leaves the reply readable on the next
                // line.
                finished->deleteLater();
                done(objectTree(finished->reply()));
            });
}

// Returns null if the bus is not connected. The shared pointer remembers the real type behind
// void, so dropping the last copy runs the watch's destructor and ends the subscriptions.
std::shared_ptr<void> BlueZBluetoothService::watch(std::function<void()> changed) {
    const QDBusConnection bus = connection();
    if (!bus.isConnected()) return nullptr;
    return std::make_shared<BlueZChangeWatch>(bus, std::move(changed));
}

// The characteristic is given by its D-Bus object path, in the form of the keys of the object
// tree. The callback gets no value on an error, and an empty one if the characteristic was read
// but holds no bytes.
void BlueZBluetoothService::readValue(const std::string& characteristic, std::chrono::milliseconds timeout,
                                      std::function<void(std::optional<Bytes>)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QString::fromStdString(characteristic),
                                                       "org.bluez.GattCharacteristic1", "ReadValue");
    // ReadValue takes a dictionary of options that cannot be left out, so an empty one is sent.
    call << QVariantMap{};
    auto* watcher = new QDBusPendingCallWatcher(connection().asyncCall(call, milliseconds(timeout)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // The typed reply also turns into an error if the answer is not a byte array, so
                // the check below covers wrong types as well as failed calls.
                const QDBusPendingReply<QByteArray> reply = *finished;
                if (reply.isError()) return done(std::nullopt);
                const QByteArray value = reply.value();
                done(Bytes(value.begin(), value.end()));
            });
}

}  // namespace wharfside::platform

#include "BlueZBluetoothService.moc"
