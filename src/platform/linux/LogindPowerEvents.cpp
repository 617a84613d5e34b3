/*
 * Turns logind's sleep and shutdown signals into the `PowerEvents` signals, holding a delay lock
 * so that listeners get time to act first. The lock is a file descriptor: it is requested at
 * construction, given up once the listeners have been told, and requested again after waking or
 * when a shutdown is called off. Without a system bus the object stays silent.
 */
#include "LogindPowerEvents.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/Log.h"

namespace wharfside::platform {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

const Log& powerLog() {
    static const Log instance("com.wharfSide", "Power");
    return instance;
}

}  // namespace

LogindPowerEvents::LogindPowerEvents(QDBusConnection bus, QObject* parent)
    : PowerEvents(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        powerLog().notice("No system bus: sleep and power-off will not be reported");
        return;
    }
    bus_.connect(kLogind, kPath, kManager, "PrepareForSleep", this, SLOT(prepareForSleep(bool)));
    bus_.connect(kLogind, kPath, kManager, "PrepareForShutdown", this, SLOT(prepareForShutdown(bool)));
    takeDelayLock();
}

void LogindPowerEvents::takeDelayLock() {
    // A lock still held is kept, so a repeated call doesn't request a second one.
    if (lock_.isValid()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kPath, kManager, "Inhibit");
    // "delay" only postpones sleep or shutdown, for a time logind limits; it can't prevent them.
    call << QString("sleep:shutdown") << QString("Wharfside") << QString("Saving the docks")
         << QString("delay");
    // The call doesn't block the constructor. As a child of this object the watcher goes when it
    // does, so the reply can't reach a destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        if (reply.isError()) {
            powerLog().notice("No delay lock from logind: " + reply.error().message().toStdString());
            return;
        }
        lock_ = reply.value();
    });
}

void LogindPowerEvents::prepareForSleep(bool starting) {
    if (starting) {
        // Must come before the lock is released: directly connected slots finish within this call,
        // while queued ones may run after the system has gone on.
        emit willSleep();
        // Closing our copy of the descriptor lets the system go on.
        lock_ = QDBusUnixFileDescriptor();
    } else {
        // The old lock was given up before sleeping, so a new one is needed for the next time.
        takeDelayLock();
        emit didWake();
    }
}

void LogindPowerEvents::prepareForShutdown(bool starting) {
    if (starting) {
        emit willPowerOff();
        lock_ = QDBusUnixFileDescriptor();
    } else {
        // A power-off that was called off.
        takeDelayLock();
    }
}

}  // namespace wharfside::platform
