#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <map>

#include "../DistributedNotifications.h"

namespace wharfside::platform {

// Notifications as session-bus signals: "a.b.c.name" is the signal `name` of interface "a.b.c",
// from any path and sender, its object the signal's one text argument.
class DBusDistributedNotifications final : public QObject, public DistributedNotificationCenter {
    Q_OBJECT

  public:
    explicit DBusDistributedNotifications(QDBusConnection connection = QDBusConnection::sessionBus());
    ~DBusDistributedNotifications() override;

    void post(const std::string& name, const std::optional<std::string>& object = std::nullopt) override;
    Token addObserver(const std::string& name, Observer observer) override;
    void removeObserver(Token token) override;

  private:
    class Receiver;
    QDBusConnection connection_;
    std::map<Token, Receiver*> receivers_;
    Token nextToken_ = 1;
};

}  // namespace wharfside::platform
