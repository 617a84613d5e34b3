#pragma once

#include <QDate>
#include <QStringList>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

    // The zone database the C library reads: the folder TZDIR names, else the system's.
    static std::filesystem::path zoneDatabaseOfEnvironment();

    explicit SystemTimeEvents(QStringList zoneFiles = zoneFilesOfEnvironment(),
                              std::filesystem::path zoneDatabase = zoneDatabaseOfEnvironment(),
                              QObject* parent = nullptr);
    ~SystemTimeEvents() override;

    // The zone the first zone file names, as the C library reads it: a link's target below a
    // "zoneinfo" folder, else the zone in the database whose data the file holds (a copy of it in
    // place of the link), else the text of a file that holds a zone's name.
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

    // The zone whose data a zone file holds, kept for as long as the file stays as it was.
    std::optional<std::string> zoneOfData(const std::filesystem::path& file) const;

    QStringList zoneFiles_;
    std::filesystem::path zoneDatabase_;
    mutable std::vector<std::pair<FileState, std::optional<std::string>>> zonesOfData_;
    // What each zone file named when its watch was set up.
    std::map<QString, FileState> watchedZoneFiles_;
    // The data of each zone's file a link named, as it was when the link first named it.
    std::map<std::string, std::string> linkedZoneData_;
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

// The zone of the database folder whose file holds exactly `data` (a zone's data, "TZif..."); `hint`,
// a zone named elsewhere, is taken when its data is the same. None for data no zone file holds. The
// file `excluded` (and any other name of it) is none of the candidates.
std::optional<std::string> zoneNameOfData(const std::string& data, const std::filesystem::path& database,
                                          const std::optional<std::string>& hint = std::nullopt,
                                          const std::filesystem::path& excluded = {});

}  // namespace wharfside::platform
