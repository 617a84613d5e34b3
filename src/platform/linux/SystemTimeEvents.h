#pragma once

#include <QDate>
#include <QStringList>

#include "platform/TimeEvents.h"

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace wharfside::platform {

// The system's time changes on Linux: a timer file descriptor that the kernel cancels when the
// realtime clock is set, a watch on the files that name the local time zone, a timer at the next
// local midnight, and the application's locale-change event.
class SystemTimeEvents final : public TimeEvents {
    Q_OBJECT

  public:
    explicit SystemTimeEvents(QStringList zoneFiles = {"/etc/localtime", "/etc/timezone"},
                              QObject* parent = nullptr);
    ~SystemTimeEvents() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void armClockWatch();
    void clockWatchFired();
    void armMidnight();
    void zoneFileChanged(const QString& path);

    QStringList zoneFiles_;
    int clockFd_ = -1;
    QSocketNotifier* clockNotifier_ = nullptr;
    QFileSystemWatcher* zoneWatch_ = nullptr;
    QTimer* midnight_ = nullptr;
    QDate day_;
};

}  // namespace wharfside::platform
