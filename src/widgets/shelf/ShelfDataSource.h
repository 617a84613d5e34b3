#pragma once

#include <QObject>
#include <QThreadPool>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Scheduler.h"
#include "widgets/shelf/ShelfStorageService.h"

namespace wharfside {

class DockAlertPresenter;
struct ItemFailure;
class ShelfCloudSyncing;
namespace platform {
class NotificationCenter;
class PathQuestions;
}  // namespace platform

// Who is signed in, as the cloud shelf reads it: the account's (else the user's) id and the
// server's text, "production" or "test".
struct ShelfAccount {
    bool isAuthenticated = false;
    std::optional<std::string> userID;
    std::string server = "production";
};

// Why a file could not be taken into a shelf, in the user's words: a pipe, socket or device (or a
// link to one) is no document.
std::string shelfTransferFailureText(const std::exception& error);

// An assistant's addition of a file, in three steps so that only the middle one waits for the
// disk: `ShelfDataSource::beginAddition` on the main thread, `transfer` on any thread (the shelf's
// worker), `ShelfDataSource::completeAddition` on the main thread.
class ShelfAddition {
  public:
    // Checks that the path names an existing file or folder outside every shelf's storage, of a
    // plain name, and copies or moves it in under a stored name of its own. Throws MCPHostError
    // ("invalid_argument") or the file system's errors; a failed transfer leaves nothing stored.
    void transfer();

  private:
    friend class ShelfDataSource;
    std::shared_ptr<const ShelfStorageService> storage_;
    std::filesystem::path path_;
    ShelfAction action_ = ShelfAction::copy;
    // The display names on the list when it was asked.
    std::set<std::string> taken_;
    ShelfItem entry_;
};

// An assistant's export of an entry's file: `ShelfDataSource::beginExport` on the main thread,
// `transfer` on any thread.
class ShelfExport {
  public:
    // A copy of the stored file in the existing folder under the entry's name, never over what is
    // there nor out of the folder; where it went. Throws MCPHostError ("invalid_argument") or the
    // file system's errors.
    std::filesystem::path transfer() const;

  private:
    friend class ShelfDataSource;
    std::filesystem::path stored_;
    std::filesystem::path directory_;
    std::string name_;
};

// The user's answer when a dropped name is on the shelf already.
enum class ShelfDuplicateResolution { replace, keepBoth, cancel };

// The one model of a shelf scope's entries, shared by every widget, panel and sync pass of the
// scope: adds dropped files (the entry at once, its file copied or moved in on a worker), asks what
// to do with a name already there, removes and clears (deleting a synced remote copy first), saves
// the list half a second after changes settle, and keeps each entry's cloud state in step with the
// signed-in account and the synchronisation's reports. `changed` follows every change of what it
// shows; "shelfItemsDidChange" is posted where the list or a cloud state changed. Main thread.
class ShelfDataSource final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kSaveDelay = 0.5;
    static constexpr double kDeferredUploadDelay = 3.0;
    static constexpr const char* kItemsDidChange = "shelfItemsDidChange";

    struct Collaborators {
        ShelfFiles files = ShelfFiles::standard();
        // The main thread's event loop when none.
        platform::Scheduler* scheduler = nullptr;
        // Asks the duplicate question; without one a duplicate is not added.
        DockAlertPresenter* alerts = nullptr;
        // None: nothing is handed on for upload or deleted remotely.
        ShelfCloudSyncing* sync = nullptr;
        // Signed out when none.
        std::function<ShelfAccount()> account;
        // The process's when none.
        platform::NotificationCenter* notifications = nullptr;
        // Where dropped paths are asked about; the program's path questions when none.
        platform::PathQuestions* paths = nullptr;
    };

    // Loads the scope's list (made by a storage service of its own when none is given) and saves it
    // back once, half a second later.
    ShelfDataSource(ShelfScope scope, Collaborators collaborators,
                    std::shared_ptr<ShelfStorageService> storage = nullptr);
    ~ShelfDataSource() override;

    const ShelfScope& scope() const { return scope_; }
    const ShelfStorageService& storage() const { return *storage_; }
    const std::vector<ShelfItem>& items() const { return items_; }
    const ShelfItem* item(const Uuid& id) const;
    bool isDragHovering() const { return isDragHovering_; }
    void setDragHovering(bool hovering);
    bool cloudSyncEnabled() const { return cloudSyncEnabled_; }
    const std::optional<std::string>& cloudOwnerUserID() const { return cloudOwnerUserID_; }
    const std::optional<std::string>& cloudServer() const { return cloudServer_; }
    ShelfAction currentDefaultAction() const { return currentDefaultAction_; }
    void setCurrentDefaultAction(ShelfAction action) { currentDefaultAction_ = action; }
    // Who asks the shelf's questions; none answers every question with Cancel.
    DockAlertPresenter* alerts() const { return c_.alerts; }
    // One entry of the shelf's sync log.
    void log(std::string_view event, const std::string& details) const;

    // One dropped file or folder as a question thread found it.
    struct DroppedFile {
        std::filesystem::path url;
        bool exists = false;
        ShelfItemType type = ShelfItemType::file;
    };
    // What is at each dropped path. Reads the disk: a question thread's.
    static std::vector<DroppedFile> lookAtDrop(const std::vector<std::filesystem::path>& urls);
    // Looks at the dropped paths on a question thread of their volume, then adds them; `done` gets how
    // many entries were added (before their files arrived). A drop whose disk does not answer in time
    // is said so, and nothing of it is added then or later. Main thread.
    void dropFiles(const std::vector<std::filesystem::path>& urls, ShelfAction action,
                   std::function<void(int added)> done = {});
    // Adds the dropped files and folders, as looked at; how many entries were added. Replacing a name on
    // the shelf drops the old entry only once the new file is in. Asks no disk.
    int addFiles(const std::vector<DroppedFile>& files, ShelfAction action);
    void removeItem(const ShelfItem& item);
    void clearAll();
    // Removes the entry and its file, without any cloud work.
    void discardItem(const Uuid& id);
    // The name, or "name (2).ext", "name (3).ext", ... : the first no entry uses.
    std::string uniqueName(const std::string& name) const;
    // The same among the names given.
    static std::string uniqueName(const std::string& name, const std::set<std::string>& taken);

    // What assistants do with a shelf. Nothing is asked, the file is in before the list changes,
    // and the list is saved at once. Failures are MCPHostError ("invalid_argument", or
    // "persistence_failed" when the change is made but could not be saved) or the file system's
    // own errors.
    // Starts a pass of the cloud shelf while it is usable for the signed-in account and server.
    void requestCloudSync();
    // Copies or moves in an existing file from outside the shelves' storage, under the next free
    // name; in the cloud scope its upload follows a little later. On the caller's thread: the three
    // steps of `ShelfAddition` at once.
    ShelfItem addFile(const std::filesystem::path& path, ShelfAction action);
    // What an addition needs of the list; the file is not looked at yet.
    ShelfAddition beginAddition(const std::filesystem::path& path, ShelfAction action) const;
    // The transferred file's entry joins the list (numbered again should its name have been taken
    // meanwhile), which is saved at once.
    ShelfItem completeAddition(ShelfAddition addition);
    // An entry of the personal shelf and its file.
    void removeItem(const Uuid& id);
    // A copy of the entry's file in an existing folder, under the entry's name; where it went. On
    // the caller's thread.
    std::filesystem::path exportItem(const Uuid& id, const std::filesystem::path& directory);
    // The entry's export, its file not looked at yet.
    ShelfExport beginExport(const Uuid& id, const std::filesystem::path& directory) const;
    // Runs `work` on the shelf's own worker, after what was handed to it before, then `done` on the
    // main thread unless the data source has gone by then: the assistant's file work, which may
    // wait on the disk as long as a large file takes, never holds up the docks.
    void perform(std::function<void()> work, std::function<void()> done);

    void applyCloudConfiguration(bool enabled);
    void updateCloudConnection(const std::optional<std::string>& userID,
                               const std::optional<std::string>& server, bool isAuthenticated);
    bool isCloudShelfActive() const;

    // What the synchronisation reports.
    std::set<std::string> cloudFileIDs() const;
    void markCloudSyncing(const Uuid& id);
    void markCloudSynced(const Uuid& id, const std::string& cloudFileID);
    void markCloudFailed(const Uuid& id, const std::exception& error);
    void markCloudDisconnected(const Uuid& id);
    void applyRemoteCloudFileIDs(const std::set<std::string>& listed);
    void addDownloadedCloudFile(const std::filesystem::path& file, const std::string& name,
                                const std::string& cloudFileID);

    // Takes the stored entries this source does not hold, as a migration leaves them.
    void adoptStoredItems();
    // Waits for the file transfers under way; their results still come on the main loop.
    void waitForTransfers();

  signals:
    void changed();

  private:
    // What the last run left half done: transfers finished or undone, interrupted uploads to retry.
    void recoverInterruptedWork();
    // Writes the list, and then lets go of what waited for it.
    void saveList();
    void listSaved();
    ShelfItem* findItem(const Uuid& id);
    // A new entry for a file about to be stored under that display name.
    ShelfItem newEntry(const std::filesystem::path& source, const std::string& name,
                       ShelfItemType type) const;
    // Writes the list now; a failure is "persistence_failed" with the result the change would have given.
    void saveNow(const char* resultKey, const Uuid& id);
    ShelfDuplicateResolution askDuplicateResolution(const std::string& name);
    // What one drop could not take in, told in one alert once its last transfer is through.
    struct DropReport;
    void addItem(const DroppedFile& source, const std::string& name, ShelfAction action,
                 std::optional<Uuid> replacing, std::shared_ptr<DropReport> report);
    // One part of the drop fewer under way: the last tells what failed.
    void settleDropReport(DropReport& report);
    void completePendingTransfer(const Uuid& id);
    // Drops the entry (personal) or marks it failed (cloud), and keeps why for the drop's alert.
    void failPendingTransfer(const Uuid& id, const ItemFailure& failure, int place, DropReport& report);
    void startDeferredUpload(const Uuid& id);
    void scheduleDeferredUpload(const Uuid& id);
    void enqueueUpload(const ShelfItem& item);
    void deleteCloudCopyIfNeeded(const ShelfItem& item);
    bool qualifiesForRemoteDeletion(const ShelfItem& item) const;
    void deleteRemote(const std::string& cloudFileID, std::function<void(bool)> done);
    // The list changed: views redraw, and the save waits for the changes to settle.
    void itemsChanged();
    void postItemsDidChange();
    std::string kindText() const;

    ShelfScope scope_;
    Collaborators c_;
    std::shared_ptr<ShelfStorageService> storage_;
    platform::Scheduler& scheduler_;
    std::vector<ShelfItem> items_;
    bool isDragHovering_ = false;
    bool cloudSyncEnabled_ = false;
    std::optional<std::string> cloudOwnerUserID_;
    std::optional<std::string> cloudServer_;
    ShelfAction currentDefaultAction_ = ShelfAction::copy;
    // New entries by id whose transfer, once done, replaces an older entry.
    std::map<Uuid, Uuid> pendingReplacements_;
    // The entries whose files are on their way, as they were made.
    std::map<Uuid, ShelfItem> inFlight_;
    // Transfers whose outcome the list holds once it is next saved: their records go then.
    std::set<Uuid> awaitingSave_;
    // Moves a start found half done, their originals to remove once the list with their entries is saved.
    std::vector<ShelfTransfer> movesToFinish_;
    platform::Scheduler::Task saveTask_;
    std::vector<platform::Scheduler::Task> deferredUploads_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QThreadPool transfers_;
    // One thread: the assistant's additions and exports, in the order they were asked.
    QThreadPool assistantWork_;
};

}  // namespace wharfside
