/*
 * Publishes this program's services through the Avahi daemon and keeps a list of those found on
 * one network interface. All D-Bus work is done by a Session on its own thread, so its blocking
 * calls do not hold up browse() and publish(), which only queue their request. The session
 * remembers the wanted types and records and sends them again whenever the daemon starts. Results
 * travel the other way as whole lists: announce() hands them to replaceFound(), and records()
 * reads them under the same lock.
 */
#include "AvahiServiceDirectory.h"

#include <net/if.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <tuple>

#include "platform/Log.h"

namespace wharfside::platform {

namespace {

const QString kService = "org.freedesktop.Avahi";
const QString kServer = "org.freedesktop.Avahi.Server";
const QString kEntryGroup = "org.freedesktop.Avahi.EntryGroup";
const QString kServiceBrowser = "org.freedesktop.Avahi.ServiceBrowser";
// Passed when browsing, resolving and publishing alike, so the directory deals in IPv4 only.
constexpr qint32 kProtocolIPv4 = 0;
// The entry group's states.
constexpr qint32 kGroupCollision = 3;
constexpr qint32 kGroupFailure = 4;

const Log& presenceLog() {
    static const Log instance("Presence");
    return instance;
}

// Makes the connection names unique: Qt keeps connections by name for the whole process, and a
// second directory with the same name would share the first one's connection.
std::atomic<int> connections{0};

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QList<QByteArray> textRecord(const std::map<std::string, std::string>& text) {
    QList<QByteArray> items;
    for (const auto& [key, value] : text) items << QByteArray::fromStdString(key + "=" + value);
    return items;
}

// Splits at the first "=", so "path=a=b" gives the key "path" with the value "a=b". Items with an
// empty key are skipped as well.
std::map<std::string, std::string> textRecord(const QList<QByteArray>& items) {
    std::map<std::string, std::string> text;
    for (const auto& item : items) {
        const auto equals = item.indexOf('=');
        // A key without "=" is a flag: it has no value.
        if (equals <= 0) continue;
        // emplace keeps the first value when a key comes twice.
        text.emplace(item.left(equals).toStdString(), item.mid(equals + 1).toStdString());
    }
    return text;
}

}  // namespace

// Everything that talks to the daemon, on the directory's thread.
class AvahiServiceDirectory::Session : public QObject {
    Q_OBJECT

  public:
    Session(AvahiServiceDirectory& owner, AvahiServiceDirectory::Options options)
        : owner_(owner), options_(std::move(options)) {}

    void start() {
        const QString name = "wharfside-avahi-" + QString::number(++connections);
        bus_ = options_.busAddress.empty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                                           : QDBusConnection::connectToBus(text(options_.busAddress), name);
        // Gives 0 for an interface that does not exist, which the next check treats like a missing
        // bus. running_ then stays false, and later requests are stored without being sent.
        interface_ = static_cast<qint32>(::if_nametoindex(options_.interfaceName.c_str()));
        if (!bus_.isConnected() || interface_ == 0) {
            presenceLog().notice("No system bus or no interface " + options_.interfaceName +
                                 ": nothing is published or found");
            return;
        }
        // Every browser's signals, before any browser exists: a daemon may send the first ones
        // before the call that makes the browser has returned.
        for (const char* member : {"ItemNew", "ItemRemove"})
            bus_.connect(kService, QString(), kServiceBrowser, member, this,
                         SLOT(browserChanged(QDBusMessage)));
        bus_.connect(kService, QString(), kEntryGroup, "StateChanged", this,
                     SLOT(groupChanged(QDBusMessage)));
        // Watching begins before the check for a running daemon, so one that appears between the
        // two steps is not missed.
        watcher_ = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { daemonStarted(); });
        connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { daemonEnded(); });
        if (bus_.interface() && bus_.interface()->isServiceRegistered(kService)) daemonStarted();
    }

    // Runs on the session's thread while the connection is still up. The paths are needed for the
    // Free calls, so they are cleared only afterwards; with no daemon running there are none and
    // nothing is sent.
    void stop() {
        if (!group_.isEmpty()) call(group_, kEntryGroup, "Free", {});
        for (const auto& [path, type] : browsers_) call(path, kServiceBrowser, "Free", {});
        group_.clear();
        browsers_.clear();
        running_ = false;
        // Deleted here, on the thread it lives in, and before its connection is let go.
        delete watcher_;
        watcher_ = nullptr;
        // Also a connection that never came up holds its name until it is let go.
        QDBusConnection::disconnectFromBus(bus_.name());
    }

    // Replaces the whole earlier set; an empty list withdraws everything. Without a daemon the
    // records wait for daemonStarted().
    void publish(std::vector<ServiceRecord> records) {
        wanted_ = std::move(records);
        register_();
    }

    // A type is browsed once however often it is asked for, and is kept so that daemonStarted()
    // can browse it again.
    void browse(const std::string& type) {
        if (std::find(types_.begin(), types_.end(), type) != types_.end()) return;
        types_.push_back(type);
        if (running_) startBrowser(type);
    }

  public slots:
    // The signals are connected for any object path, so the path decides which browser sent one,
    // and unknown paths are dropped. The type comes from browsers_ rather than from argument 3, so
    // records carry exactly the text that browse() was given.
    void browserChanged(const QDBusMessage& message) {
        const auto found = browsers_.find(message.path());
        const auto arguments = message.arguments();
        if (found == browsers_.end() || arguments.size() < 5) return;
        const Key key{arguments[0].toInt(), arguments[1].toInt(), arguments[2].toString(),
                      arguments[4].toString(), found->second};
        if (message.member() == "ItemRemove") {
            // The sum makes both erasures run; with "||" the second would be skipped after the
            // first succeeded. Erasing from present_ also makes a resolve still under way drop its
            // answer.
            if (present_.erase(key) + records_.erase(key) > 0) announce();
            return;
        }
        // Inserted before resolving, because the reply is accepted only for a key that is present.
        present_.insert(key);
        resolve(key);
    }

    void groupChanged(const QDBusMessage& message) {
        const auto arguments = message.arguments();
        // Skips state changes of any group but the current one, such as a late signal from before
        // a daemon restart.
        if (message.path() != group_ || arguments.empty()) return;
        const qint32 state = arguments[0].toInt();
        if (state == kGroupCollision) {
            // Another computer's service took a name: the next free one is asked for.
            for (auto& record : wanted_) {
                const auto reply = call("/", kServer, "GetAlternativeServiceName", {text(record.name)});
                if (!reply.arguments().isEmpty()) record.name = reply.arguments()[0].toString().toStdString();
            }
            // The group holds all records together, so it is emptied and filled again with the new
            // names, which stay in wanted_ for later registrations.
            register_();
        } else if (state == kGroupFailure) {
            presenceLog().notice(
                "Avahi could not publish this program's services: " +
                (arguments.size() > 1 ? arguments[1].toString().toStdString() : std::string()));
        }
    }

  private:
    using Key =
        std::tuple<qint32, qint32, QString, QString, std::string>;  // interface, protocol, name, domain, type

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
        message.setArguments(arguments);
        // Waits up to 5 seconds on the session's thread. A failure comes back as an error message,
        // not an exception, so callers that depend on the answer look at its type.
        return bus_.call(message, QDBus::Block, 5000);
    }

    void daemonStarted() {
        // A daemon that comes again knows nothing of the earlier one's browsers and group.
        running_ = true;
        browsers_.clear();
        group_.clear();
        // Repeats the requests made so far, including those that came while no daemon was running.
        for (const auto& type : types_) startBrowser(type);
        register_();
    }

    void startBrowser(const std::string& type) {
        // The flags are written as quint32 because D-Bus checks argument types: a plain 0 would be
        // sent as a signed integer and not fit the method.
        const auto reply = call("/", kServer, "ServiceBrowserNew",
                                {interface_, kProtocolIPv4, text(type), QString(), quint32(0)});
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            browsers_[qvariant_cast<QDBusObjectPath>(reply.arguments()[0]).path()] = type;
        else
            presenceLog().notice("Avahi does not browse " + type + ": " + reply.errorMessage().toStdString());
    }

    // The announcement empties the public list, so services of a daemon that is gone are not shown
    // as found. types_ and wanted_ stay for its return.
    void daemonEnded() {
        running_ = false;
        browsers_.clear();
        group_.clear();
        present_.clear();
        records_.clear();
        announce();
    }

    // Puts the wanted records into the daemon's group for this process, made on first use.
    void register_() {
        if (!running_) return;
        if (!group_.isEmpty()) {
            // Takes the earlier services out but keeps the group for reuse, so publishing replaces
            // instead of adding.
            call(group_, kEntryGroup, "Reset", {});
        } else if (!wanted_.empty()) {
            const auto reply = call("/", kServer, "EntryGroupNew", {});
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                presenceLog().notice("Avahi gives no entry group: " + reply.errorMessage().toStdString());
                return;
            }
            group_ = qvariant_cast<QDBusObjectPath>(reply.arguments()[0]).path();
        }
        // With nothing wanted, the reset above has already withdrawn the services, and there is
        // nothing to commit.
        if (wanted_.empty()) return;
        for (const auto& record : wanted_) {
            const auto reply = call(
                group_, kEntryGroup, "AddService",
                {interface_, kProtocolIPv4, quint32(0), text(record.name), text(record.type), QString(),
                 QString(), QVariant::fromValue<quint16>(0), QVariant::fromValue(textRecord(record.text))});
            // A refused service is only logged; the others are still added and committed.
            if (reply.type() != QDBusMessage::ReplyMessage)
                presenceLog().notice("Avahi refused the service " + record.name + ": " +
                                     reply.errorMessage().toStdString());
        }
        // The added services are published only by this call, so it comes after the last of them.
        call(group_, kEntryGroup, "Commit", {});
    }

    void resolve(const Key& key) {
        const auto& [interface, protocol, name, domain, type] = key;
        auto message = QDBusMessage::createMethodCall(kService, "/", kServer, "ResolveService");
        message.setArguments({interface, protocol, name, text(type), domain, kProtocolIPv4, quint32(0)});
        // Asynchronous, unlike call(): many services can appear at once, and a slow one would
        // otherwise hold up the rest for up to 5 seconds. The key is captured by value because it
        // must outlive this method.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, key] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            // Gone again, or the daemon could not reach it.
            if (!present_.contains(key) || reply.type() != QDBusMessage::ReplyMessage ||
                reply.arguments().size() < 10)
                return;
            // Argument 9 of the reply is the text record, hence the check for at least 10
            // arguments.
            records_[key] = {std::get<4>(key), std::get<2>(key).toStdString(),
                             textRecord(qdbus_cast<QList<QByteArray>>(reply.arguments()[9]))};
            announce();
        });
    }

    // Sends the full list after each change, so the owner never has to merge additions and
    // removals.
    void announce() {
        std::vector<ServiceRecord> found;
        for (const auto& [key, record] : records_) found.push_back(record);
        owner_.replaceFound(std::move(found));
    }

    AvahiServiceDirectory& owner_;
    AvahiServiceDirectory::Options options_;
    QDBusConnection bus_{QString()};
    qint32 interface_ = 0;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool running_ = false;
    std::vector<std::string> types_;
    std::map<QString, std::string> browsers_;  // by object path
    QString group_;
    std::vector<ServiceRecord> wanted_;
    // Services the browsers report, resolved or not. The keys of records_ are always among these.
    std::set<Key> present_;
    std::map<Key, ServiceRecord> records_;
};

AvahiServiceDirectory::AvahiServiceDirectory(Options options) {
    // Without this registration Qt could not put the text records into a message or read them from
    // one.
    qDBusRegisterMetaType<QList<QByteArray>>();
    thread_.setObjectName("Presence");
    session_ = new Session(*this, std::move(options));
    session_->moveToThread(&thread_);
    thread_.start();
    // Waits until start() has returned, so a daemon already running has been contacted before the
    // constructor ends. The wait cannot lock up, as the session runs on another thread.
    QMetaObject::invokeMethod(
        session_, [session = session_] { session->start(); }, Qt::BlockingQueuedConnection);
}

AvahiServiceDirectory::~AvahiServiceDirectory() {
    // The daemon drops a group and browsers when their connection ends; they are freed first all the
    // same, so that nothing lingers until it notices.
    QMetaObject::invokeMethod(
        session_, [session = session_] { session->stop(); }, Qt::BlockingQueuedConnection);
    // The thread has to end before the session is deleted, since queued calls hold a plain pointer
    // to it.
    thread_.quit();
    thread_.wait();
    delete session_;
}

void AvahiServiceDirectory::browse(const std::string& type) {
    // Returns at once; the type is copied into the call, which runs later on the session's thread.
    QMetaObject::invokeMethod(session_, [session = session_, type] { session->browse(type); });
}

void AvahiServiceDirectory::publish(std::vector<ServiceRecord> records) {
    // The lambda is mutable so that the records can be moved on instead of copied again.
    QMetaObject::invokeMethod(session_, [session = session_, records = std::move(records)]() mutable {
        session->publish(std::move(records));
    });
}

void AvahiServiceDirectory::withdraw() {
    publish({});
}

// Returns copies of what has been resolved so far and does not wait for the daemon, so a type just
// browsed may give an empty list at first.
std::vector<ServiceRecord> AvahiServiceDirectory::records(const std::string& type) const {
    std::lock_guard guard(lock_);
    std::vector<ServiceRecord> result;
    for (const auto& record : found_)
        if (record.type == type) result.push_back(record);
    return result;
}

// Called on the session's thread; the lock keeps records() from reading the list while it is
// exchanged.
void AvahiServiceDirectory::replaceFound(std::vector<ServiceRecord> found) {
    std::lock_guard guard(lock_);
    found_ = std::move(found);
}

}  // namespace wharfside::platform

#include "AvahiServiceDirectory.moc"
