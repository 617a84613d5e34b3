#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include "platform/PowerEvents.h"

namespace wharfside::platform {

// Sleep and power-off from systemd-logind's PrepareForSleep and PrepareForShutdown signals. A delay
// lock keeps the system waiting until the observers have run; it is given back right after.
class LogindPowerEvents final : public PowerEvents {
    Q_OBJECT

  public:
    explicit LogindPowerEvents(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    // Whether the delay lock is held now.
    bool holdsDelayLock() const { return lock_.isValid(); }

  private slots:
    void prepareForSleep(bool starting);
    void prepareForShutdown(bool starting);

  private:
    void takeDelayLock();

    QDBusConnection bus_;
    QDBusUnixFileDescriptor lock_;
};

}  // namespace wharfside::platform
