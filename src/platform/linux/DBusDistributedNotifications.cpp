/*
 * Carries named notifications over D-Bus signals in both directions. post maps the name to a path,
 * interface and member and sends one signal; addObserver maps the name the same way and subscribes
 * a receiver object of its own for each token. The token map owns the link between the two, and
 * removing a token deletes its receiver and with it the subscription.
 */
#include "DBusDistributedNotifications.h"

#include <QMetaType>

namespace wharfside::platform {

// One observed signal: Qt D-Bus delivers it to a slot, which hands its argument on.
class DBusDistributedNotifications::Receiver : public QObject {
    Q_OBJECT

  public:
    Receiver(Observer observer, QObject* parent) : QObject(parent), observer_(std::move(observer)) {}

  public slots:
    void deliver(const QDBusMessage& message) {
        const auto arguments = message.arguments();
        std::optional<std::string> object;
        // Only a single text argument counts as the object. With none, several or another type,
        // the observer is still called, but without an object.
        if (arguments.size() == 1 && arguments.front().metaType() == QMetaType::fromType<QString>())
            object = arguments.front().toString().toStdString();
        observer_(object);
    }

  private:
    Observer observer_;
};

DBusDistributedNotifications::DBusDistributedNotifications(QDBusConnection connection)
    : connection_(std::move(connection)) {}

// removeObserver erases the entry it is given, so the loop always takes the new first one and ends
// when the map is empty.
DBusDistributedNotifications::~DBusDistributedNotifications() {
    while (!receivers_.empty()) removeObserver(receivers_.begin()->first);
}

void DBusDistributedNotifications::post(const std::string& name, const std::optional<std::string>& object) {
    const auto signal = DistributedNotificationSignal::forName(name);
    // A name that maps to no signal, or a lost bus, drops the notification silently; the sender is
    // not told.
    if (!signal || !connection_.isConnected()) return;
    auto message = QDBusMessage::createSignal(QString::fromStdString(signal->path),
                                              QString::fromStdString(signal->interface),
                                              QString::fromStdString(signal->member));
    if (object) message << QString::fromStdString(*object);
    connection_.send(message);
}

DistributedNotificationCenter::Token DBusDistributedNotifications::addObserver(const std::string& name,
                                                                             Observer observer) {
    const auto signal = DistributedNotificationSignal::forName(name);
    // 0 means that nothing is observed. Real tokens count up from 1 and are not reused after
    // removal, so an old token cannot hit a newer observer.
    if (!signal || !connection_.isConnected()) return 0;
    auto* receiver = new Receiver(std::move(observer), this);
    // An empty service and path: from any sender and any object path, whatever it carries.
    if (!connection_.connect(QString(), QString(), QString::fromStdString(signal->interface),
                             QString::fromStdString(signal->member), receiver,
                             SLOT(deliver(QDBusMessage)))) {
        delete receiver;
        return 0;
    }
    const Token token = nextToken_++;
    receivers_[token] = receiver;
    return token;
}

void DBusDistributedNotifications::removeObserver(Token token) {
    const auto found = receivers_.find(token);
    // Unknown tokens are ignored, so the 0 of a failed addObserver or a token already removed may
    // be passed.
    if (found == receivers_.end()) return;
    // Qt drops the bus match when its receiver goes away.
    delete found->second;
    receivers_.erase(found);
}

}  // namespace wharfside::platform

#include "DBusDistributedNotifications.moc"
