/*
 * Keeps one immutable snapshot of the installed applications and swaps it whole when a reading
 * finishes. A reading runs on a disk question thread, leaves its result in a shared slot, and
 * reaches arrived() on the main thread, either through a posted answer or through the
 * constructor's short wait. One reading runs at a time: a change noticed meanwhile only sets a
 * flag, and arrived() starts the next reading from it.
 */
#include "platform/DesktopEntriesCatalogue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/DiskQuestions.h"

namespace wharfside::platform {

DesktopEntriesCatalogue::DesktopEntriesCatalogue(Read read, std::vector<std::filesystem::path> folders,
                                                 QObject* parent)
    : QObject(parent),
      readEntries_(std::move(read)),
      folders_(std::move(folders)),
      entries_(std::make_shared<const DesktopEntries>(std::vector<std::filesystem::path>{},
                                                      std::vector<std::filesystem::path>{})) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { startReading(false); });
    // Each event restarts the single-shot timer, so events at 0, 400 and 900 ms lead to one
    // reading at 1900 ms.
    const auto changedOnDisk = [this] { settle_.start(); };
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changedOnDisk);
    startReading(true);
}

// An answer may still be queued when the object goes; it checks this flag before it touches
// `self`.
DesktopEntriesCatalogue::~DesktopEntriesCatalogue() {
    *alive_ = false;
}

DesktopEntriesCatalogue& DesktopEntriesCatalogue::shared() {
    // Never deleted, so its Qt members are not torn down during static destruction at exit.
    static auto* const catalogue =
        new DesktopEntriesCatalogue(&DesktopEntries::fromEnvironment, DesktopEntries::applicationFolders());
    return *catalogue;
}

void DesktopEntriesCatalogue::startReading(bool waitForIt) {
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    const std::uint64_t serial = ++serial_;
    struct Reading {
        std::mutex mutex;
        std::condition_variable done;
        bool taken = false;
        std::optional<std::pair<std::shared_ptr<const DesktopEntries>, std::vector<std::filesystem::path>>>
            result;
    };
    // Shared by the worker, the posted answer and the waiting caller, so a wait that times out can
    // leave while the others still use it.
    auto reading = std::make_shared<Reading>();
    // Waits where the user's own entries lie, the first of the folders.
    const std::string about = folders_.empty() ? std::string() : folders_.front().string();
    runDiskQuestion(about, [reading, read = readEntries_, folders = folders_, serial,
                            alive = std::weak_ptr<bool>(alive_), self = this] {
        auto entries = std::make_shared<const DesktopEntries>(read());
        std::vector<std::filesystem::path> existing;
        for (const auto& folder : folders) {
            std::error_code error;
            if (std::filesystem::is_directory(folder, error)) existing.push_back(folder);
        }
        {
            std::lock_guard lock(reading->mutex);
            reading->result.emplace(entries, existing);
        }
        reading->done.notify_all();
        answerOnMainThread([reading, alive, self, serial] {
            const auto living = alive.lock();
            if (!living || !*living) return;
            std::unique_lock lock(reading->mutex);
            // The waiting constructor may have taken the result already; whoever sets `taken`
            // first delivers it, so arrived() runs once for a reading.
            if (std::exchange(reading->taken, true)) return;
            auto [entries, existing] = std::move(*reading->result);
            lock.unlock();
            self->arrived(serial, std::move(entries), std::move(existing));
        });
    });
    if (!waitForIt) return;
    std::unique_lock lock(reading->mutex);
    // On a timeout the reading goes on, and its posted answer delivers the result later.
    if (!reading->done.wait_for(lock, std::chrono::milliseconds(kFirstReadingWaitMilliseconds),
                                [&] { return reading->result.has_value(); }))
        return;
    reading->taken = true;
    auto [entries, existing] = std::move(*reading->result);
    lock.unlock();
    // Only the constructor waits, so this changed() goes out before anyone can connect; isRead()
    // tells that it happened.
    arrived(serial, std::move(entries), std::move(existing));
}

void DesktopEntriesCatalogue::arrived(std::uint64_t serial, std::shared_ptr<const DesktopEntries> entries,
                                      std::vector<std::filesystem::path> existingFolders) {
    if (serial != serial_) return;
    reading_ = false;
    entries_ = std::move(entries);
    read_ = true;
    // Folders made since the last reading are watched from now on; their being there was asked on
    // the reading's thread, so adding them does not wait on a hung one.
    const QStringList watched = watcher_.directories();
    for (const auto& folder : existingFolders)
        if (const QString path = QString::fromStdString(folder.string()); !watched.contains(path))
            watcher_.addPath(path);
    emit changed();
    if (std::exchange(readAgain_, false)) startReading(false);
}

}  // namespace wharfside::platform
