#pragma once

#include <QDate>
#include <QStringList>
#include <vector>

#include "platform/FileState.h"
#include "platform/TimeEvents.h"

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace wharfside::platform {

// The system's time changes on Linux: a timer file descriptor that the kernel cancels when the
// realtime clock is set, a watch on the files that name the local time zone and on their folders (a
// zone is set by replacing the link /etc/localtime, which a watch of the file alone never sees), a
// timer at the next local midnight, and the application's locale-change event.
class SystemTimeEvents final : public TimeEvents {
    Q_OBJECT

  public:
    // The files that name the local time zone: the one TZ names (":/path" or "/path"), none when TZ
    // names a zone of its own, else /etc/localtime and Debian's /etc/timezone.
    static QStringList zoneFilesOfEnvironment();

    explicit SystemTimeEvents(QStringList zoneFiles = zoneFilesOfEnvironment(), QObject* parent = nullptr);
    ~SystemTimeEvents() override;

    // The zone the first zone file names: a link's target below a "zoneinfo" folder, or the text of a
    // file that holds a zone's name.
    std::optional<std::string> systemZone() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void armClockWatch();
    void clockWatchFired();
    void armMidnight();
    void watchZoneFiles();
    // A zone file itself changed (its own watch says so) or maybe one of its folders' entries did.
    void zoneMayHaveChanged(bool certainly);
    // Each zone file as an entry (a link as the link) and as what it names.
    std::vector<FileState> zoneState() const;

    QStringList zoneFiles_;
    std::vector<FileState> zoneState_;
    int clockFd_ = -1;
    QSocketNotifier* clockNotifier_ = nullptr;
    QFileSystemWatcher* zoneWatch_ = nullptr;
    QTimer* midnight_ = nullptr;
    QDate day_;
};

// The zone a link's target names ("/usr/share/zoneinfo/Europe/Berlin", "../usr/share/zoneinfo/UTC"):
// what follows its "zoneinfo" folder, without the "posix" or "right" variant; none for another path.
std::optional<std::string> zoneNameOfLinkTarget(const std::string& target);

}  // namespace wharfside::platform
