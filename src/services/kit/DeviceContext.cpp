#include "DeviceContext.h"

#include <QCryptographicHash>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSysInfo>

namespace wharfside::kit {

namespace {

// The host name service is started on demand; a machine without it must not hold up a sign-in.
constexpr int kHostnameServiceTimeoutMilliseconds = 3000;

QString prettyHostname(const QDBusConnection& bus) {
    if (!bus.isConnected()) return {};
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.hostname1", "/org/freedesktop/hostname1", "org.freedesktop.DBus.Properties", "Get");
    call << QString("org.freedesktop.hostname1") << QString("PrettyHostname");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kHostnameServiceTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

}  // namespace

std::string sha256Hex(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

ComputerName::ComputerName()
    : ComputerName(QDBusConnection::systemBus(), [] { return QSysInfo::machineHostName().toStdString(); }) {}

ComputerName::ComputerName(QDBusConnection bus, std::function<std::string()> hostName)
    : bus_(std::move(bus)), hostName_(std::move(hostName)) {}

std::optional<std::string> ComputerName::read() const {
    const QString pretty = prettyHostname(bus_);
    if (!pretty.isEmpty()) return pretty.toStdString();
    std::string host = hostName_ ? hostName_() : std::string();
    if (!host.empty()) return host;
    return std::nullopt;
}

DeviceContext DefaultDeviceContextProvider::deviceContext() const {
    std::optional<std::string> name = name_.read();
    std::string fingerprint = sha256Hex(name ? *name : "unknown-device");
    return {std::move(name), std::move(fingerprint), appIdentifier, {"*"}};
}

DeviceContext KitCoder<DeviceContext>::decode(JsonView value, const CodingPath& path) {
    KitObjectReader reader(value, path);
    return {reader.optional<std::string>("deviceName"), reader.required<std::string>("deviceFingerprint"),
            reader.required<AppIdentifier>("appIdentifier"),
            reader.required<std::vector<std::string>>("abilities")};
}

Json KitCoder<DeviceContext>::encode(const DeviceContext& context) {
    return KitObjectWriter()
        .setIfPresent("deviceName", context.deviceName)
        .set("deviceFingerprint", context.deviceFingerprint)
        .set("appIdentifier", context.appIdentifier)
        .set("abilities", context.abilities)
        .take();
}

}  // namespace wharfside::kit
