/*
 * Collects the badge counts that applications announce on the session bus. Each Update signal is
 * checked and unpacked in entryUpdated, then merged into the table under the entry's desktop file
 * ID. The first signal of a sender also starts a watch on its bus name, and when that name goes,
 * senderLeft drops the entries it sent last. The mutex guards the table only, since counts may be
 * read from other threads while the rest stays on the object's own thread.
 */
#include "platform/linux/DBusLauncherEntries.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <limits>

#include "platform/Log.h"

namespace wharfside::platform {

namespace {

const Log& entriesLog() {
    static const Log log("LauncherEntries");
    return log;
}

// A whole number of any width that fits 64 signed bits.
std::optional<std::int64_t> wholeNumber(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Short:
            return value.toLongLong();
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return static_cast<std::int64_t>(value.toULongLong());
        // Only this type can exceed the signed range; a number above 9223372036854775807 is
        // refused rather than wrapped to a negative count.
        case QMetaType::ULongLong: {
            const qulonglong number = value.toULongLong();
            if (number > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return static_cast<std::int64_t>(number);
        }
        default:
            return std::nullopt;
    }
}

// Values of a D-Bus dictionary may come wrapped in a QDBusVariant. One layer is taken off so that
// the type checks see the value itself.
QVariant unwrapped(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

std::optional<std::string> LauncherEntryTable::desktopId(const QString& appURI) {
    static const QString scheme = QStringLiteral("application://");
    static const QString suffix = QStringLiteral(".desktop");
    if (!appURI.startsWith(scheme) || !appURI.endsWith(suffix)) return std::nullopt;
    const QString id = appURI.mid(scheme.size(), appURI.size() - scheme.size() - suffix.size());
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) return std::nullopt;
    return id.toStdString();
}

// Merges one update into the entry. A count of 3 for an entry that is not visible is stored but
// returns false; a later "count-visible" of true lists the 3 and returns true.
bool LauncherEntryTable::update(const std::string& sender, const QString& appURI, const QVariantMap& properties) {
    const auto id = desktopId(appURI);
    if (!id) return false;
    std::optional<std::int64_t> count;
    std::optional<bool> visible;
    for (auto property = properties.begin(); property != properties.end(); ++property) {
        const QVariant value = unwrapped(property.value());
        if (property.key() == QLatin1String("count"))
            count = wholeNumber(value);
        else if (property.key() == QLatin1String("count-visible") && value.metaType().id() == QMetaType::Bool)
            visible = value.toBool();
    }
    // Leaves before the table is touched, so an update with nothing usable neither creates an
    // entry nor makes its sender the owner of an existing one.
    if (!count && !visible) return false;
    const auto before = counts();
    Entry& entry = entries_[*id];
    // The latest sender takes the entry over, so the departure of an earlier one no longer removes
    // it.
    entry.sender = sender;
    if (count) entry.count = count;
    if (visible) entry.visible = *visible;
    return counts() != before;
}

// Hidden entries are erased too, but the result is true only if the listed counts differ
// afterwards.
bool LauncherEntryTable::senderLeft(const std::string& sender) {
    const auto before = counts();
    std::erase_if(entries_, [&sender](const auto& entry) { return entry.second.sender == sender; });
    return counts() != before;
}

std::map<std::string, std::int64_t> LauncherEntryTable::counts() const {
    std::map<std::string, std::int64_t> counts;
    for (const auto& [id, entry] : entries_)
        if (entry.visible && entry.count) counts.emplace(id, *entry.count);
    return counts;
}

DBusLauncherEntries::DBusLauncherEntries(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    // Without a bus the watcher stays null. That is sound because only the signal handlers use it,
    // and none is connected.
    if (!connection_.isConnected()) {
        entriesLog().info("No session bus: application badges are not read");
        return;
    }
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &DBusLauncherEntries::senderLeft);
    // The empty service and path accept the signal from any sender and any object path.
    listening_ = connection_.connect(QString(), QString(), QString::fromLatin1(kInterface),
                                     QStringLiteral("Update"), this, SLOT(entryUpdated(QDBusMessage)));
    if (!listening_) entriesLog().error("Cannot listen for launcher entry updates");
}

DBusLauncherEntries::~DBusLauncherEntries() {
    if (listening_)
        connection_.disconnect(QString(), QString(), QString::fromLatin1(kInterface), QStringLiteral("Update"), this,
                               SLOT(entryUpdated(QDBusMessage)));
}

std::map<std::string, std::int64_t> DBusLauncherEntries::counts() const {
    std::lock_guard guard(lock_);
    return table_.counts();
}

void DBusLauncherEntries::entryUpdated(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    if (arguments.size() < 2 || arguments[0].metaType().id() != QMetaType::QString) return;
    QVariantMap properties;
    // Qt leaves a nested map marshalled, and its signature is checked before it is read out. A map
    // that is already unpacked is accepted as well.
    if (arguments[1].metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = arguments[1].value<QDBusArgument>();
        if (argument.currentSignature() != QLatin1String("a{sv}")) return;
        argument >> properties;
    } else if (arguments[1].metaType().id() == QMetaType::QVariantMap) {
        properties = arguments[1].toMap();
    } else {
        return;
    }
    const std::string sender = message.service().toStdString();
    // An entry without a sender could not be watched and would never be dropped, so it is not
    // taken.
    if (sender.empty()) return;
    {
        // The lock ends with this block because senderLeft below takes the same mutex, which is
        // not recursive; holding it further would deadlock.
        std::lock_guard guard(lock_);
        table_.update(sender, arguments[0].toString(), properties);
    }
    // insert reports true only for a sender not yet known, so the watch and the question to the
    // bus happen once per sender and not with each update.
    if (watched_.insert(sender).second) {
        // The watch has to start before the bus is asked: a sender leaving in between is then seen
        // by one or the other. Should both notice, the second senderLeft finds nothing left to
        // remove.
        watcher_->addWatchedService(message.service());
        // A sender that left before it was watched is gone already.
        if (auto* bus = connection_.interface(); bus && !bus->isServiceRegistered(message.service()).value())
            senderLeft(message.service());
    }
}

// Forgets the watch along with the entries, so a name that sends again is treated as new and
// watched again.
void DBusLauncherEntries::senderLeft(const QString& sender) {
    watcher_->removeWatchedService(sender);
    watched_.erase(sender.toStdString());
    std::lock_guard guard(lock_);
    table_.senderLeft(sender.toStdString());
}

}  // namespace wharfside::platform
