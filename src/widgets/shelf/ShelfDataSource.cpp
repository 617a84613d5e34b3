/*
 * Keeps one shelf's list of entries and moves files in and out of it. A drop is looked at away
 * from the main thread, then each file gets an entry at once while a worker transfers it; the
 * result is queued back to the main thread, which settles the entry and, on a cloud shelf, plans
 * its upload. Changes to the list go through itemsChanged, which signals them and schedules one
 * delayed save. Transfer records are forgotten only after a save has succeeded, so that work cut
 * short can be recovered at the next start. Callbacks that arrive late find entries again by id,
 * because the list may have changed meanwhile.
 */
#include "widgets/shelf/ShelfDataSource.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <system_error>

#include "dock/views/DockAlerts.h"
#include "dock/views/FailureAlert.h"
#include "platform/Clock.h"
#include "platform/DiskQuestions.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PathQuestions.h"
#include "platform/VisibleName.h"
#include "services/ShelfCloudSyncLog.h"
#include "widgets/shelf/ShelfCloudSyncing.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// Names go into this class's log lines as descriptors rather than being written out directly.
std::string desc(const std::string& name) {
    return ShelfCloudSyncLog::nameDescriptor(name);
}

const char* flag(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// The collaborators are moved into c_, so the scheduler is read from c_ and not from the emptied
// parameter. A storage that is passed in is used as it is; only one created here has its
// directories ensured.
ShelfDataSource::ShelfDataSource(ShelfScope scope, Collaborators collaborators,
                                 std::shared_ptr<ShelfStorageService> storage)
    : scope_(scope),
      c_(std::move(collaborators)),
      storage_(std::move(storage)),
      scheduler_(c_.scheduler ? *c_.scheduler : platform::Scheduler::main()) {
    // With one thread the assistant's file work runs one piece at a time, in the order it was
    // handed in.
    assistantWork_.setMaxThreadCount(1);
    if (!storage_) {
        storage_ = std::make_shared<ShelfStorageService>(scope_, c_.files);
        storage_->ensureDirectories();
    }
    // A cloud shelf counts as syncing until applyCloudConfiguration says otherwise; a personal
    // shelf never does.
    cloudSyncEnabled_ = isCloud(scope_.kind);
    // The list must be loaded before recovery, which compares it with the transfers left over, and
    // recovery must come before the save is scheduled, so that this save covers what it settled.
    items_ = storage_->loadMetadata();
    recoverInterruptedWork();
    // What was loaded is written back once: entries whose files went are gone from the file too.
    itemsChanged();
}

// Settled ids and half-done moves are only noted here. Both wait for the next successful save, and
// listSaved then deals with them.
void ShelfDataSource::recoverInterruptedWork() {
    ShelfRecovery recovery = storage_->recoverTransfers(items_);
    for (const Uuid& id : recovery.settled) awaitingSave_.insert(id);
    movesToFinish_ = std::move(recovery.movesToFinish);
    for (ShelfItem& entry : items_) {
        // An upload that was under way when the program ended: tried again, first asking whether the
        // file reached the storage all the same.
        if (entry.cloudFileID || entry.cloudSyncStatus != ShelfCloudSyncStatus::syncing) continue;
        // Left as syncing, the entry would be stuck: applyCloudConfiguration and
        // startDeferredUpload both pass over entries with that status. As failed it is taken up
        // again when the cloud configuration is applied.
        entry.cloudSyncStatus = ShelfCloudSyncStatus::failed;
        log("datasource.upload.interrupted",
            "itemID=" + entry.id.toString() + " " + desc(entry.originalName));
    }
}

// If the save fails, the waiting ids and moves stay where they are, and the next successful save
// settles them.
void ShelfDataSource::saveList() {
    if (!storage_->saveMetadata(items_)) return;
    listSaved();
}

// Must run only after the list is on disk. A record forgotten earlier would leave nothing to
// recover from if the program ended before the save.
void ShelfDataSource::listSaved() {
    // The list holds what these transfers did: their records have done their work.
    for (const Uuid& id : awaitingSave_) storage_->forgetTransfer(id);
    awaitingSave_.clear();
    if (movesToFinish_.empty()) return;
    // The entries of moves left half done are saved: only now may their originals go.
    transfers_.start([storage = storage_, moves = std::exchange(movesToFinish_, {})] {
        for (const ShelfTransfer& move : moves) {
            storage->finishMove(move);
            storage->forgetTransfer(move.entry.id);
        }
    });
}

ShelfDataSource::~ShelfDataSource() {
    *alive_ = false;
    // Uploads not yet started are dropped here; their entries have no cloudFileID, so the next
    // applyCloudConfiguration with syncing on schedules them again.
    for (auto& task : deferredUploads_) task.cancel();
    // The workers post their results to this object, so it must exist until the last one has
    // ended. Results still queued are then dropped by Qt; their ids never reached awaitingSave_,
    // so their records remain for recovery.
    transfers_.waitForDone();
    assistantWork_.waitForDone();
    // A change not yet saved is saved now: at quit the list must not lose what the files have.
    if (saveTask_.isPending()) {
        saveTask_.cancel();
        if (storage_->saveMetadata(items_))
            for (const Uuid& id : awaitingSave_) storage_->forgetTransfer(id);
    }
}

// The pointer leads into items_ and is valid only until the list next grows, shrinks or is
// replaced. Null means that there is no such entry.
const ShelfItem* ShelfDataSource::item(const Uuid& id) const {
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&](const ShelfItem& i) { return i.id == id; });
    return found == items_.end() ? nullptr : &*found;
}

// Casting away const is allowed because this object is not const here; the lookup is written once
// for both uses.
ShelfItem* ShelfDataSource::findItem(const Uuid& id) {
    return const_cast<ShelfItem*>(std::as_const(*this).item(id));
}

void ShelfDataSource::setDragHovering(bool hovering) {
    if (isDragHovering_ == hovering) return;
    isDragHovering_ = hovering;
    emit changed();
}

// Signals at once but saves late. Each call cancels the save still pending and starts the delay
// again, so ten changes in quick succession lead to one write.
void ShelfDataSource::itemsChanged() {
    emit changed();
    saveTask_.cancel();
    std::weak_ptr<bool> alive = alive_;
    saveTask_ = scheduler_.schedule(kSaveDelay, [this, alive] {
        if (alive.lock()) saveList();
    });
}

void ShelfDataSource::postItemsDidChange() {
    (c_.notifications ? *c_.notifications : platform::NotificationCenter::shared()).post(kItemsDidChange);
}

void ShelfDataSource::log(std::string_view event, const std::string& details) const {
    c_.files.syncLog().log(event, details);
}

std::string ShelfDataSource::kindText() const {
    return std::string(toRaw(scope_.kind));
}

// The names of all entries count, including those whose files are still on the way.
std::string ShelfDataSource::uniqueName(const std::string& name) const {
    std::set<std::string> taken;
    for (const ShelfItem& item : items_) taken.insert(item.originalName);
    return uniqueName(name, taken);
}

// Counts up from 2 until a name is free. With "a.txt" and "a (2).txt" taken, "a.txt" becomes "a
// (3).txt"; a free name is returned unchanged.
std::string ShelfDataSource::uniqueName(const std::string& name, const std::set<std::string>& names) {
    const auto taken = [&names](const std::string& candidate) { return names.contains(candidate); };
    if (!taken(name)) return name;
    // The last extension only: "archive.tar.gz" gives "archive.tar (2).gz"; ".profile" has none.
    const auto dot = name.rfind('.');
    // A dot at position 0 starts a hidden file's name and not an extension, so ".profile" becomes
    // ".profile (2)".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    for (long n = 2;; ++n) {
        std::string candidate = base + " (" + std::to_string(n) + ")" + extension;
        if (!taken(candidate)) return candidate;
    }
}

// Filesystem errors derive from system_error, so the code can be read from them too. Only
// not_supported gets its own sentence; other errors are described in general terms.
std::string shelfTransferFailureText(const std::exception& error) {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    if (system && system->code() == std::errc::not_supported)
        return "the Shelf keeps files and folders only, and this is (or leads to) a pipe, socket or device.";
    return failureDescription(error) + ".";
}

// With nobody to ask, the answer is cancel, so nothing is replaced unasked.
ShelfDuplicateResolution ShelfDataSource::askDuplicateResolution(const std::string& name) {
    if (!c_.alerts) return ShelfDuplicateResolution::cancel;
    // Replace gives the shelf's copy away: no key alone chooses it.
    DockAlert alert = DockAlert::destructive("\"" + visibleName(name) + "\" already exists in the Shelf",
                                             "Would you like to replace the existing file or keep both?",
                                             {"Replace", "Keep Both"});
    alert.style = DockAlert::Style::informational;
    // The numbers are positions in the button list above: 0 is Replace and 1 is Keep Both. Any
    // other result is a cancel, so a change in the button order must be made here as well.
    switch (c_.alerts->runModal(alert)) {
        case 0:
            return ShelfDuplicateResolution::replace;
        case 1:
            return ShelfDuplicateResolution::keepBoth;
        default:
            return ShelfDuplicateResolution::cancel;
    }
}

// Shared by all files of one drop. Workers only carry the pointer along; the fields are read and
// changed on the main thread, so they need no lock.
struct ShelfDataSource::DropReport {
    // The transfers under way, and the drop itself until every file is handed out: a question about
    // a duplicate lets earlier transfers finish meanwhile.
    int pending = 1;
    // Gives each file its place, counted from 0 in the order the files were handed out.
    int handedOut = 0;
    // By their place in the drop: the transfers end in any order.
    std::map<int, ItemFailure> failures;
};

// Collects all that addFiles needs to know from the disk, using nothing but its argument, so it
// can run away from the main thread.
std::vector<ShelfDataSource::DroppedFile> ShelfDataSource::lookAtDrop(
    const std::vector<std::filesystem::path>& urls) {
    std::vector<DroppedFile> files;
    for (const auto& url : urls)
        files.push_back({url, itemExists(url), ShelfStorageService::typeOf(url.filename().string(), url)});
    return files;
}

// Calls `done` with the number of files taken in, not the number that arrived: a transfer can
// still fail afterwards. Missing files and cancelled duplicates are not counted.
void ShelfDataSource::dropFiles(const std::vector<std::filesystem::path>& urls, ShelfAction action,
                                std::function<void(int)> done) {
    // An empty drop has no path to ask about, so it goes straight on and reports 0.
    if (urls.empty()) {
        const int added = addFiles({}, action);
        if (done) done(added);
        return;
    }
    const fs::path first = urls.front();
    // The deadline grows by 2 ms per file: 300 files add 600 ms. From 10000 files on the addition
    // stays at 20000 ms, which also keeps the cast within int. If the disk does not answer in
    // time, the whole drop is given up and `done` gets 0.
    platform::askAboutPath<std::vector<DroppedFile>>(
        c_.paths ? *c_.paths : platform::PathQuestions::shared(), this, {first.string()},
        [urls] { return lookAtDrop(urls); },
        [this, action, done](std::vector<DroppedFile> files) {
            const int added = addFiles(files, action);
            if (done) done(added);
        },
        [this, first, count = urls.size(), done] {
            log("datasource.add_files.skip", "reason=not_answering count=" + std::to_string(count));
            if (c_.alerts)
                presentActionAlert(*c_.alerts, DockAlert{"Cannot Add to Shelf",
                                                         platform::diskDoesNotAnswer(first) +
                                                             " Nothing of the drop was added.",
                                                         {"OK"},
                                                         DockAlert::Style::warning});
            if (done) done(0);
        },
        platform::kPathDeadlineMilliseconds +
            static_cast<int>(std::min<std::size_t>(urls.size(), 10000) * 2));
}

// Takes the files one after another and may stop at a question for each duplicate. The disk is not
// asked here; existence and type were found beforehand.
int ShelfDataSource::addFiles(const std::vector<DroppedFile>& files, ShelfAction action) {
    const auto report = std::make_shared<DropReport>();
    const std::string actionText(toRaw(action));
    log("datasource.add_files.start", "count=" + std::to_string(files.size()) + " action=" + actionText +
                                          " cloudSyncEnabled=" + flag(cloudSyncEnabled_));
    int added = 0;
    for (const auto& file : files) {
        const auto& url = file.url;
        const std::string name = url.filename().string();
        if (!file.exists) {
            log("datasource.add_files.skip", "reason=file_missing " + desc(name));
            continue;
        }
        // Compares names, not paths, so "a.txt" from two folders is a duplicate. Files taken
        // earlier in the same drop count too, because addItem has already put them in the list.
        const auto existing = std::find_if(items_.begin(), items_.end(),
                                           [&](const ShelfItem& item) { return item.originalName == name; });
        if (existing == items_.end()) {
            addItem(file, name, action, std::nullopt, report);
            ++added;
            continue;
        }
        // Copied before the question: while the alert is open a transfer can finish and change
        // items_, and the iterator would no longer be valid.
        const Uuid existingID = existing->id;
        log("datasource.duplicate", desc(name) + " existingItemID=" + existingID.toString());
        switch (askDuplicateResolution(name)) {
            case ShelfDuplicateResolution::replace:
                addItem(file, name, action, existingID, report);
                ++added;
                break;
            case ShelfDuplicateResolution::keepBoth:
                // The free name is sought after the answer, against the list as it is by then.
                addItem(file, uniqueName(name), action, std::nullopt, report);
                ++added;
                break;
            case ShelfDuplicateResolution::cancel:
                log("datasource.duplicate.cancel", desc(name));
                break;
        }
    }
    if (added > 0) postItemsDidChange();
    log("datasource.add_files.finish", "requested=" + std::to_string(files.size()) +
                                           " added=" + std::to_string(added) +
                                           " totalItems=" + std::to_string(items_.size()));
    // Gives back the count that stood for the drop itself; from here on the last transfer to end
    // shows the report.
    settleDropReport(*report);
    return added;
}

// Only the call that brings the count to zero shows anything. For two files the count goes from 1
// to 3 as they are handed out, to 2 when addFiles ends, and to 1 and 0 as the transfers end. So
// one drop gives at most one alert.
void ShelfDataSource::settleDropReport(DropReport& report) {
    if (--report.pending > 0 || report.failures.empty() || !c_.alerts) return;
    // The drop was taken at once; what the shelf could not keep is told where the user dropped it.
    std::vector<ItemFailure> failures;
    // The map is ordered by place, so the failures are listed in the order of the drop. Their
    // contents are moved out, as the report is not used again.
    for (auto& [place, failure] : report.failures) failures.push_back(std::move(failure));
    presentActionAlert(
        *c_.alerts,
        failures.size() == 1
            ? DockAlert{"Cannot Add to Shelf",
                        "\"" + visibleName(failures[0].name) + "\" was not added: " + failures[0].reason,
                        {"OK"},
                        DockAlert::Style::warning}
            : failureAlert("Cannot Add to Shelf", "could not be added to the Shelf", failures));
}

// Puts the entry in the list before its file has arrived, then starts the transfer. Every path
// through the worker ends in one queued answer, which matches the count added here.
void ShelfDataSource::addItem(const DroppedFile& dropped, const std::string& name, ShelfAction action,
                              std::optional<Uuid> replacing, std::shared_ptr<DropReport> report) {
    ++report->pending;
    const int place = report->handedOut++;
    const std::filesystem::path& source = dropped.url;
    const ShelfItem entry = newEntry(source, name, dropped.type);
    items_.push_back(entry);
    // A copy is kept because the entry can be removed while its file is on the way, and the file
    // that arrives must still be found and deleted.
    inFlight_.emplace(entry.id, entry);
    // Maps the new entry to the one it replaces. The old entry stays untouched until the new file
    // is in, so a failed transfer loses nothing.
    if (replacing) pendingReplacements_[entry.id] = *replacing;
    postItemsDidChange();
    itemsChanged();

    const std::string id = entry.id.toString();
    // The worker uses copies of everything it needs. `this` serves only as the target of the
    // queued call, because the list belongs to the main thread.
    transfers_.start(
        [this, storage = storage_, files = c_.files, source, entry, name, id, action, report, place] {
            const auto& log = files.syncLog();
            log.log("local.pending.start",
                    "itemID=" + id + " action=" + std::string(toRaw(action)) + " " + desc(name));
            // Together these give three outcomes: done without text is a success, done with text
            // means stored although the original stayed, and not done means that nothing was
            // stored.
            bool done = false;
            std::string failure;
            try {
                // Looked at here, off the main thread: the source may lie on a disk that is slow to answer.
                const ShelfTransfer transfer{entry, action, source, ShelfSourceState::of(source)};
                // A returned text is no failure of the transfer: the file is in the store, only
                // the move's last step did not work. The entry is therefore completed and the text
                // is still reported.
                if (const auto stayed = storage->transferIntoStore(transfer))
                    failure = "it is on the Shelf, but the original could not be removed: " + *stayed + ".";
                log.log("local.pending.success", "itemID=" + id + " " + desc(name));
                done = true;
            } catch (const std::exception& error) {
                log.log("local.pending.error",
                        "itemID=" + id + " " + desc(name) + " error=" + ShelfCloudSyncLog::describe(error));
                failure = shelfTransferFailureText(error);
                // Nothing was stored and the source was not touched: the record has nothing to tell.
                storage->forgetTransfer(entry.id);
            }
            // The source outlives its workers (its end waits for them); the answer is dropped if it has
            // gone by the time the main loop takes it.
            QMetaObject::invokeMethod(
                this,
                [this, itemID = entry.id, done, name, failure, report, place] {
                    if (done)
                        completePendingTransfer(itemID);
                    else
                        failPendingTransfer(itemID, ItemFailure{name, failure}, place, *report);
                    // Only the case of an original left behind is added here; failPendingTransfer
                    // reports full failures itself. Either must happen before settleDropReport,
                    // which may show the report.
                    if (done && !failure.empty()) report->failures.emplace(place, ItemFailure{name, failure});
                    settleDropReport(*report);
                },
                Qt::QueuedConnection);
        });
}

// The name shown and the name in the store are separate: the first may have been made unique, and
// the second is derived from it by the storage.
ShelfItem ShelfDataSource::newEntry(const std::filesystem::path& source, const std::string& name,
                                    ShelfItemType type) const {
    ShelfItem entry;
    entry.id = Uuid::generate();
    entry.originalPath = source.string();
    entry.originalName = name;
    entry.storedFileName = ShelfStorageService::storedNameFor(name);
    entry.dateAdded = c_.files.now().now();
    entry.fileType = type;
    entry.shelfKind = scope_.kind;
    entry.shelfWidgetID = sharedWidgetID(scope_.kind);
    return entry;
}

// Settles a transfer whose file is in the store. The bookkeeping is taken out first, so nothing is
// left over whichever way this ends.
void ShelfDataSource::completePendingTransfer(const Uuid& id) {
    const auto replaced = pendingReplacements_.extract(id);
    // Noted even if the entry has gone. Before this point a save may already have written the
    // entry, but its file was still on the way, so the record had to stay.
    awaitingSave_.insert(id);
    const auto arrived = inFlight_.extract(id);
    ShelfItem* entry = findItem(id);
    // A removed newcomer replaces nothing: the old entry keeps its place, since its replacement is
    // not carried out.
    if (!entry) {
        // Removed while its file was on the way: what it stored goes as its removal would have taken it.
        if (!arrived.empty()) storage_->removeFile(arrived.mapped());
        return;
    }
    if (isCloud(scope_.kind)) entry->cloudSyncStatus = ShelfCloudSyncStatus::localOnly;
    // Copied because discardItem below erases from the list, after which `entry` may point at
    // another element or past the end.
    const ShelfItem done = *entry;
    // The new file is in: only now may the entry it replaces, its file and remote copy go.
    if (!replaced.empty())
        if (const ShelfItem* old = item(replaced.mapped())) {
            // A copy again, because the entry is erased while its id is still in use. The remote
            // deletion is asked for first, as it needs the entry's cloud data.
            const ShelfItem oldItem = *old;
            deleteCloudCopyIfNeeded(oldItem);
            discardItem(oldItem.id);
        }
    postItemsDidChange();
    itemsChanged();
    // Cloud entries wait for a delay before their upload. On a personal shelf enqueueUpload only
    // logs that it was skipped.
    if (isCloud(scope_.kind))
        scheduleDeferredUpload(done.id);
    else
        enqueueUpload(done);
}

// An entry that has been removed meanwhile is not reported: nobody is waiting for its file any
// more.
void ShelfDataSource::failPendingTransfer(const Uuid& id, const ItemFailure& failure, int place,
                                          DropReport& report) {
    pendingReplacements_.erase(id);
    inFlight_.erase(id);
    ShelfItem* entry = findItem(id);
    if (!entry) return;
    // A cloud shelf keeps the entry and marks it failed; a personal shelf drops it. The distance
    // from the start of the data gives the index: the third entry is 2 away.
    if (isCloud(scope_.kind))
        entry->cloudSyncStatus = ShelfCloudSyncStatus::failed;
    else
        items_.erase(items_.begin() + (entry - items_.data()));
    postItemsDidChange();
    itemsChanged();
    report.failures.emplace(place, failure);
}

void ShelfDataSource::scheduleDeferredUpload(const Uuid& id) {
    // Clears out tasks that have run or been cancelled, so the list does not grow with every
    // upload.
    std::erase_if(deferredUploads_, [](const platform::Scheduler::Task& task) { return !task.isPending(); });
    std::weak_ptr<bool> alive = alive_;
    deferredUploads_.push_back(scheduler_.schedule(kDeferredUploadDelay, [this, alive, id] {
        if (alive.lock()) startDeferredUpload(id);
    }));
}

// Looks the entry up again, since during the delay it may have been removed, uploaded or started
// by another task for the same id.
void ShelfDataSource::startDeferredUpload(const Uuid& id) {
    const ShelfItem* entry = item(id);
    if (!entry || entry->cloudFileID || entry->cloudSyncStatus == ShelfCloudSyncStatus::syncing) return;
    log("datasource.upload.deferred_start", "scope=" + kindText() + " itemID=" + id.toString());
    enqueueUpload(*entry);
}

// Hands the upload over only on a cloud shelf with syncing on; otherwise it leaves a log line.
void ShelfDataSource::enqueueUpload(const ShelfItem& item) {
    if (isCloud(scope_.kind) && cloudSyncEnabled_) {
        log("datasource.upload.enqueue", "itemID=" + item.id.toString() + " " + desc(item.originalName));
        if (c_.sync) c_.sync->enqueueUpload(item, scope_);
        return;
    }
    log("datasource.upload.skip",
        "reason=cloud_sync_disabled itemID=" + item.id.toString() + " " + desc(item.originalName));
}

// The file must belong to the account and server connected now. An entry of another account is
// only taken off this shelf, and its remote copy stays.
bool ShelfDataSource::qualifiesForRemoteDeletion(const ShelfItem& item) const {
    return isCloud(scope_.kind) && cloudSyncEnabled_ && item.cloudFileID &&
           item.isSyncedCloudItem(cloudOwnerUserID_, cloudServer_);
}

// Without a sync service `done` gets false at once, within this call. Otherwise it comes later,
// and is dropped if this object has gone by then.
void ShelfDataSource::deleteRemote(const std::string& cloudFileID, std::function<void(bool)> done) {
    if (!c_.sync) return done(false);
    std::weak_ptr<bool> alive = alive_;
    c_.sync->deleteRemoteFile(cloudFileID, [alive, done = std::move(done)](bool deleted) {
        if (alive.lock()) done(deleted);
    });
}

// With a remote copy the entry stays, marked syncing, until the deletion is confirmed. Dropped
// earlier, its id would be missing from cloudFileIDs, and the remote file could be downloaded as a
// new entry. If the deletion fails, the entry stays as failed.
void ShelfDataSource::removeItem(const ShelfItem& item) {
    if (!qualifiesForRemoteDeletion(item)) return discardItem(item.id);
    markCloudSyncing(item.id);
    // The id is copied for the callback, because `item` may refer into the list and the answer can
    // come much later.
    const Uuid id = item.id;
    deleteRemote(*item.cloudFileID, [this, id](bool deleted) {
        if (deleted) return discardItem(id);
        if (ShelfItem* entry = findItem(id)) {
            entry->cloudSyncStatus = ShelfCloudSyncStatus::failed;
            itemsChanged();
        }
        postItemsDidChange();
    });
}

void ShelfDataSource::clearAll() {
    // Removing an entry without a remote copy erases it from items_ at once, so the loop runs over
    // a copy.
    const std::vector<ShelfItem> snapshot = items_;
    for (const auto& item : snapshot) removeItem(item);
}

// Takes file and entry away on this side only; an id that is not in the list is ignored. The file
// goes first because the storage needs the entry. `id` may lie inside the erased entry, so it is
// not read afterwards.
void ShelfDataSource::discardItem(const Uuid& id) {
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&](const ShelfItem& i) { return i.id == id; });
    if (found == items_.end()) return;
    storage_->removeFile(*found);
    items_.erase(found);
    postItemsDidChange();
    itemsChanged();
}

// Unlike removeItem, this does not hold the entry back for the answer. If the deletion fails, a
// sync is asked for instead of marking an entry that is no longer listed.
void ShelfDataSource::deleteCloudCopyIfNeeded(const ShelfItem& item) {
    if (!qualifiesForRemoteDeletion(item)) return;
    deleteRemote(*item.cloudFileID, [this](bool deleted) {
        if (!deleted && c_.sync) c_.sync->syncNow(scope_);
    });
}

// Switching on also plans uploads for entries that never reached the cloud, including failed ones.
// The sync service is configured first, so it knows the scope before the uploads come.
void ShelfDataSource::applyCloudConfiguration(bool enabled) {
    cloudSyncEnabled_ = isCloud(scope_.kind) && enabled;
    log("datasource.cloud_config",
        "scope=" + kindText() + " widgetID=" + sharedWidgetID(scope_.kind).toString() +
            " enabled=" + flag(cloudSyncEnabled_) + " itemCount=" + std::to_string(items_.size()));
    emit changed();
    if (c_.sync) c_.sync->configure(scope_, cloudSyncEnabled_);
    if (!cloudSyncEnabled_) return;
    const std::vector<ShelfItem> snapshot = items_;
    for (const auto& entry : snapshot)
        if (!entry.cloudFileID && entry.cloudSyncStatus != ShelfCloudSyncStatus::syncing)
            scheduleDeferredUpload(entry.id);
}

// Brings the status of uploaded entries into line with the account. Signing out turns synced
// entries into disconnected; signing in to the same account and server turns them back to synced;
// under another account they stay disconnected. Entries without a cloudFileID are not touched.
void ShelfDataSource::updateCloudConnection(const std::optional<std::string>& userID,
                                            const std::optional<std::string>& server, bool isAuthenticated) {
    // Both are cleared when signed out, so no entry can count as belonging to the current
    // connection.
    cloudOwnerUserID_ = isAuthenticated ? userID : std::nullopt;
    cloudServer_ = isAuthenticated ? server : std::nullopt;
    const auto backed =
        std::count_if(items_.begin(), items_.end(), [](const ShelfItem& i) { return i.cloudFileID; });
    log("datasource.cloud_connection",
        std::string("isAuthenticated=") + flag(isAuthenticated) + " server=" + server.value_or("missing") +
            " userPresent=" + flag(userID.has_value()) + " cloudBackedItems=" + std::to_string(backed));
    emit changed();
    if (items_.empty()) return;
    bool touched = false;
    for (auto& entry : items_) {
        if (!entry.cloudFileID) continue;
        const bool current =
            cloudOwnerUserID_ && cloudServer_ && entry.cloudOwnerUserID == cloudOwnerUserID_ &&
            entry.cloudServer == cloudServer_ && entry.cloudSyncStatus == ShelfCloudSyncStatus::synced;
        if (current) continue;
        touched = true;
        const bool ours = entry.cloudOwnerUserID == cloudOwnerUserID_ && entry.cloudServer == cloudServer_;
        if (isAuthenticated && ours && entry.cloudSyncStatus == ShelfCloudSyncStatus::disconnected)
            entry.cloudSyncStatus = ShelfCloudSyncStatus::synced;
        else if (entry.cloudSyncStatus != ShelfCloudSyncStatus::disconnected)
            entry.cloudSyncStatus = ShelfCloudSyncStatus::disconnected;
    }
    if (!touched) return;
    itemsChanged();
    postItemsDidChange();
}

// Compares the connection noted here with the account as it is now. Between a change of account
// and the next updateCloudConnection the two differ, and the shelf counts as inactive.
bool ShelfDataSource::isCloudShelfActive() const {
    if (!isCloud(scope_.kind) || !cloudSyncEnabled_) return false;
    const ShelfAccount account = c_.account ? c_.account() : ShelfAccount{};
    if (!account.isAuthenticated || !account.userID) return false;
    if (!cloudOwnerUserID_ || *cloudOwnerUserID_ != *account.userID) return false;
    if (!cloudServer_ || *cloudServer_ != account.server) return false;
    return c_.sync && c_.sync->isEnabled(scope_);
}

std::set<std::string> ShelfDataSource::cloudFileIDs() const {
    std::set<std::string> ids;
    for (const auto& entry : items_)
        if (entry.cloudFileID) ids.insert(*entry.cloudFileID);
    return ids;
}

void ShelfDataSource::markCloudSyncing(const Uuid& id) {
    log("datasource.cloud_status", "itemID=" + id.toString() + " status=syncing");
    if (ShelfItem* entry = findItem(id)) {
        entry->cloudSyncStatus = ShelfCloudSyncStatus::syncing;
        itemsChanged();
    }
}

// Owner and server are stored with the file's id, so that a later change of account can tell whose
// file it is.
void ShelfDataSource::markCloudSynced(const Uuid& id, const std::string& cloudFileID) {
    log("datasource.cloud_status", "itemID=" + id.toString() + " status=synced cloudFilePresent=true");
    if (ShelfItem* entry = findItem(id)) {
        entry->cloudFileID = cloudFileID;
        entry->cloudOwnerUserID = cloudOwnerUserID_;
        entry->cloudServer = cloudServer_;
        entry->cloudSyncStatus = ShelfCloudSyncStatus::synced;
        itemsChanged();
    }
    postItemsDidChange();
}

// A failed first upload leaves the entry without a cloudFileID, so a later applyCloudConfiguration
// tries it again.
void ShelfDataSource::markCloudFailed(const Uuid& id, const std::exception& error) {
    log("datasource.cloud_status",
        "itemID=" + id.toString() + " status=failed error=" + ShelfCloudSyncLog::describe(error));
    platform::writeConsoleLine(std::string("[ShelfDataSource] Cloud upload failed: ") + error.what());
    if (ShelfItem* entry = findItem(id)) {
        entry->cloudSyncStatus = ShelfCloudSyncStatus::failed;
        itemsChanged();
    }
}

void ShelfDataSource::markCloudDisconnected(const Uuid& id) {
    log("datasource.cloud_status", "itemID=" + id.toString() + " status=disconnected");
    if (ShelfItem* entry = findItem(id)) {
        entry->cloudSyncStatus = ShelfCloudSyncStatus::disconnected;
        itemsChanged();
    }
    postItemsDidChange();
}

// Takes `listed` as the full set of remote files. With entries A and B uploaded and only A listed,
// A becomes synced and B disconnected; an empty set disconnects every uploaded entry. Without a
// known connection nothing is changed.
void ShelfDataSource::applyRemoteCloudFileIDs(const std::set<std::string>& listed) {
    if (!cloudOwnerUserID_ || !cloudServer_ || items_.empty()) return;
    bool changedAny = false;
    for (auto& entry : items_) {
        if (!entry.cloudFileID) continue;
        // Notes a change only where the value differs, so a listing that brings nothing new causes
        // no save and no notification.
        const auto assign = [&changedAny](auto& field, const auto& value) {
            if (field == value) return;
            field = value;
            changedAny = true;
        };
        if (listed.count(*entry.cloudFileID)) {
            assign(entry.cloudOwnerUserID, cloudOwnerUserID_);
            assign(entry.cloudServer, cloudServer_);
            assign(entry.cloudSyncStatus, ShelfCloudSyncStatus::synced);
        } else {
            assign(entry.cloudSyncStatus, ShelfCloudSyncStatus::disconnected);
        }
    }
    if (!changedAny) return;
    itemsChanged();
    postItemsDidChange();
}

// Ignores a file whose id is already on the shelf, so the same listing can be worked through
// repeatedly without doubles. It also needs a connection, since the entry is stored with its owner
// and server.
void ShelfDataSource::addDownloadedCloudFile(const std::filesystem::path& file, const std::string& name,
                                             const std::string& cloudFileID) {
    if (cloudFileIDs().count(cloudFileID) || !cloudOwnerUserID_ || !cloudServer_) return;
    auto imported =
        storage_->importCloudFile(file, uniqueName(name), cloudFileID, *cloudOwnerUserID_, *cloudServer_);
    if (!imported) return;
    // The id must be read before the entry is moved into the list on the next line. Its record is
    // then forgotten after the next save, as with dropped files.
    awaitingSave_.insert(imported->id);
    items_.push_back(std::move(*imported));
    itemsChanged();
    postItemsDidChange();
}

// Adds only stored entries whose id is not yet in the list. For those already present the version
// in memory is kept, as it may hold changes not yet saved.
void ShelfDataSource::adoptStoredItems() {
    bool adopted = false;
    for (auto& stored : storage_->loadMetadata())
        if (!item(stored.id)) {
            items_.push_back(std::move(stored));
            adopted = true;
        }
    if (!adopted) return;
    itemsChanged();
    postItemsDidChange();
}

// Waits for the file work only. The results are queued to the main loop, so the list shows them
// after that loop has run again.
void ShelfDataSource::waitForTransfers() {
    transfers_.waitForDone();
}

}  // namespace wharfside
