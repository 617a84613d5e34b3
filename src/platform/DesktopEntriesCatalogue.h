#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/DesktopEntries.h"

namespace wharfside::platform {

// The session's installed applications as their desktop entries say, read once and kept: the
// entries are read on a disk question thread (a pipe among them is passed over, a file far larger
// than an entry is refused unread, a hung folder holds that thread only), and read again when an
// applications folder changes, which a watch reports without polling. Readers get the latest
// complete reading at once: until the first is in, none (an empty one); a start waits a moment for
// it. Main thread.
class DesktopEntriesCatalogue : public QObject {
    Q_OBJECT

  public:
    using Read = std::function<DesktopEntries()>;
    // The first reading is waited for this long; a later change is read again after this pause, so
    // an installation that writes many files is read once.
    static constexpr int kFirstReadingWaitMilliseconds = 500;
    static constexpr int kSettleMilliseconds = 1000;

    // `read` runs on a disk question thread (it must touch no Qt object); `folders` are watched.
    DesktopEntriesCatalogue(Read read, std::vector<std::filesystem::path> folders, QObject* parent = nullptr);
    ~DesktopEntriesCatalogue() override;

    // The XDG folders' entries (DesktopEntries::fromEnvironment), made on first use.
    static DesktopEntriesCatalogue& shared();

    // The latest complete reading; never null.
    std::shared_ptr<const DesktopEntries> entries() const { return entries_; }
    // Whether a reading has come in yet.
    bool isRead() const { return read_; }

  signals:
    // A new reading is in.
    void changed();

  private:
    void startReading(bool waitForIt);
    void arrived(std::uint64_t serial, std::shared_ptr<const DesktopEntries> entries,
                 std::vector<std::filesystem::path> existingFolders);

    Read readEntries_;
    std::vector<std::filesystem::path> folders_;
    std::shared_ptr<const DesktopEntries> entries_;
    bool read_ = false;
    bool reading_ = false;
    bool readAgain_ = false;
    std::uint64_t serial_ = 0;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside::platform
