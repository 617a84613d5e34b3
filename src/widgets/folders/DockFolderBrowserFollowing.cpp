// How a shown folder is followed: its watch, and what it says changed read on a worker and put in
// place among the entries.

#include <QApplication>
#include <QPointer>
#include <set>

#include "platform/Clock.h"
#include "platform/DiskQuestions.h"
#include "platform/KnownPaths.h"
#include "widgets/folders/DockFolderBrowser.h"
#include "widgets/folders/DockFolderFileChanges.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// More changes at once than this are read as the whole folder again.
constexpr std::size_t kLargestChangeBatch = 512;

}  // namespace

void DockFolderBrowser::follow() {
    const auto folder = currentFolder();
    if (folder && (watch_.folder() == folder || watch_.settingUp() == folder)) return;
    // Starting a watch looks the folder up: only once a question thread found it answering, and then
    // on a question thread again.
    if (folder && platform::KnownPaths::shared().isFolder(folder->string())) {
        watch_.follow(*folder, [guard = QPointer<DockFolderBrowser>(this)](bool following) {
            if (!guard) return;
            if (!following) {
                if (guard->isVisible() && !guard->refresh_.isActive()) guard->refresh_.start();
                return;
            }
            guard->refresh_.stop();
            // What changed before the watch began may be missed by the reading under way, or by the one
            // that ended before it: the folder is read again.
            if (guard->loading_)
                ++guard->generation_;
            else
                guard->reload();
        });
        return;
    }
    if (!folder) watch_.stop();
    // An app stack's own entries, and a folder that cannot be followed, are looked at every 2 s while
    // shown.
    if (isVisible() && !refresh_.isActive()) refresh_.start();
}

void DockFolderBrowser::folderChanged(DockFolderWatchBatch batch) {
    // Dropped news, a folder gone or a burst too large to place one by one: the whole folder is read
    // again (and followed again once it can be).
    if (batch.overflow || batch.folderGone || batch.names.size() > kLargestChangeBatch) {
        pendingChanges_ = {};
        reload();
        return;
    }
    pendingChanges_.merge(std::move(batch));
    readChanges();
}

void DockFolderBrowser::readChanges() {
    const auto folder = currentFolder();
    if (busy_ || loading_ || readingChanges_ || pendingChanges_.empty() || !folder) return;
    if (pendingChanges_.names.size() > kLargestChangeBatch) {
        pendingChanges_ = {};
        reload();
        return;
    }
    readingChanges_ = true;
    DockFolderWatchBatch batch = std::exchange(pendingChanges_, {});
    std::map<std::string, std::string> renames;
    for (const auto& [from, to] : batch.renames) renames[(*folder / from).string()] = (*folder / to).string();
    const bool pinned = rootFolder_.has_value();
    const FolderBrowserSettings settings = folderSettings_;
    const Date now = platform::Clock::system().now();
    platform::runPathWork(folder->string(), [guard = QPointer<DockFolderBrowser>(this), folder = *folder,
                                             names = std::move(batch.names), renames = std::move(renames),
                                             pinned, settings, token = generation_, now]() mutable {
        auto reading = readDockFolderNames(folder, names, pinned, settings, now);
        QMetaObject::invokeMethod(
            qApp,
            [guard = std::move(guard), folder, token, reading = std::move(reading),
             renames = std::move(renames)]() mutable {
                if (guard) guard->finishChanges(folder, token, std::move(reading), renames);
            },
            Qt::QueuedConnection);
    });
}

void DockFolderBrowser::finishChanges(const fs::path& folder, std::uint64_t token,
                                      DockFolderChangeReading reading,
                                      const std::map<std::string, std::string>& renames) {
    readingChanges_ = false;
    // A reading of the whole folder begun meanwhile covers these names.
    if (token != generation_ || currentFolder() != folder) return readChanges();
    DockFolderFileResult changes;
    std::set<std::string> listed;
    for (const auto& item : reading.items) listed.insert(item.path);
    for (const auto& path : reading.gone) changes.removed.insert(path);
    // A rename keeps the selection on the entry, when it is still listed under its new name.
    for (const auto& [from, to] : renames)
        if (listed.contains(to) && changes.removed.erase(from)) changes.replacements[from] = to;
    for (const auto& path : reading.gone) icons_.erase(path);
    // A written file may look different now.
    for (const auto& path : listed) icons_.erase(path);
    mergeDockFolderChanges(items_, modified_, std::move(reading), renames, rootFolder_.has_value(),
                           folderSettings_);
    selection_ = adoptedSelection(std::move(selection_), changes);
    present_.assign(items_.size(), true);
    relayout();
    updateStatus();
    emit itemsApplied();
    readChanges();
}

}  // namespace wharfside
