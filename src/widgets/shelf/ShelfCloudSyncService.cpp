/*
 * Keeps cloud shelves in step with the account's storage. A pass lists every remote file, tells
 * the shelf which ids exist and downloads the ones it lacks, one after another; an upload
 * fingerprints the file, sends it and, after an error, searches the listing before calling it
 * failed. Slow work is waited for on the pool, and its outcome returns to the main loop, where
 * shelf and service state are touched. Passes and uploads remember the owner and server they began
 * with and compare them before crediting results to the shelf.
 */
#include "widgets/shelf/ShelfCloudSyncService.h"

#include <QCoreApplication>
#include <QString>
#include <cctype>
#include <stdexcept>
#include <system_error>

#include "platform/Paths.h"
#include "services/AuthDebugLog.h"
#include "services/BrindleServicesCoordinator.h"
#include "services/ShelfCloudSyncLog.h"
#include "services/kit/BrindleServices.h"
#include "services/kit/KitTasks.h"
#include "services/kit/StorageManager.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfDataSourceStore.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCloudScopeField = "scope=shelf-cloud";

const char* syncFlag(bool value) {
    return value ? "true" : "false";
}

std::string syncName(const std::string& name) {
    return ShelfCloudSyncLog::nameDescriptor(name);
}

// Rethrowing is the way to reach the exception behind the pointer. The pointer must not be null,
// so callers pass one from a catch block or one they have tested.
std::string syncError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return ShelfCloudSyncLog::describe(caught);
    } catch (...) {
        return ShelfCloudSyncLog::describe(std::runtime_error("unknown error"));
    }
}

// "01234567-89ab-CDEF-0123-456789abcdef_": the prefix uploads from other devices carry.
bool hasUuidPrefix(const std::string& name) {
    // Hex digits per group; with the four dashes and the closing underscore the prefix takes 32 +
    // 5 = 37 characters, the number displayName cuts off.
    static constexpr int groups[] = {8, 4, 4, 4, 12};
    std::size_t at = 0;
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < groups[g]; ++i, ++at)
            if (at >= name.size() || !std::isxdigit(static_cast<unsigned char>(name[at]))) return false;
        const char separator = g < 4 ? '-' : '_';
        if (at >= name.size() || name[at] != separator) return false;
        ++at;
    }
    // The name behind it: at least one character, and no line break (a pattern's "." takes none).
    return at < name.size() && name.find_first_of("\n\r", at) == std::string::npos;
}

// An accented letter may be stored as one code point or as a letter plus a combining mark;
// composing both makes the two spellings equal.
QString canonicalName(const std::string& name) {
    return QString::fromStdString(name).normalized(QString::NormalizationForm_C);
}

// Hex digits may come in either case, so "ab3F" and "AB3f" are the same checksum.
bool sameChecksum(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// What one sync pass carries from its listing to its last download, shared by the callbacks in
// between. The ids, owner and server are snapshots from the start; `next` is the index in
// `missing` of the file to download.
struct ShelfCloudSyncService::Pass {
    ShelfScope scope;
    std::shared_ptr<kit::StorageManager> storage;
    std::set<std::string> localIDs;
    std::optional<std::string> owner;
    std::optional<std::string> server;
    std::vector<kit::StorageFile> missing;
    std::size_t next = 0;
    fs::path folder;
};

// What one upload carries through its callbacks. `status` is the item's state before this attempt
// and decides whether the storage is searched before sending; `file` may be empty, which ends as a
// failed upload.
struct ShelfCloudSyncService::Upload {
    ShelfScope scope;
    std::shared_ptr<kit::StorageManager> storage;
    std::optional<std::string> owner;
    std::optional<std::string> server;
    Uuid id;
    std::string name;
    ShelfCloudSyncStatus status = ShelfCloudSyncStatus::localOnly;
    std::optional<fs::path> file;
    // The error that sent the upload into reconciliation, reported if the listing shows no match.
    std::exception_ptr firstError;

    std::string itemField() const { return "itemID=" + id.toString(); }
};

ShelfCloudSyncService::ShelfCloudSyncService() : ShelfCloudSyncService(Collaborators{}) {}

ShelfCloudSyncService::ShelfCloudSyncService(Collaborators collaborators)
    : c_(std::move(collaborators)), scheduler_(c_.scheduler ? *c_.scheduler : platform::Scheduler::main()) {}

ShelfCloudSyncService::~ShelfCloudSyncService() {
    *alive_ = false;
    // Periodic tasks are cancelled, while work already on the pool runs on; its callbacks find the
    // flag cleared or gone and drop their results.
    for (auto& [scope, task] : syncTasks_) task.cancel();
}

template <class T>
void ShelfCloudSyncService::whenReady(std::future<T> future, std::function<void(std::future<T>&)> done) {
    // The kit's futures may wait for the main thread: they are waited for on the kit's pool and
    // their outcome handed back to the main loop.
    auto shared = std::make_shared<std::future<T>>(std::move(future));
    // A weak pointer, so that a waiting job does not prolong the flag's life: once the service is
    // destroyed the lock fails and `done` is not called.
    std::weak_ptr<bool> alive = alive_;
    kit::kitPool().start([shared, alive, done = std::move(done)] {
        // Waiting leaves the result in the future; the value or exception comes out when `done`
        // calls get on the main loop, which is why each such get stands in a try block.
        shared->wait();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shared, alive, done] {
                if (const auto living = alive.lock(); living && *living) done(*shared);
            },
            Qt::QueuedConnection);
    });
}

template <class T>
void ShelfCloudSyncService::inBackground(std::function<T()> work, std::function<void(std::future<T>&)> done) {
    whenReady(kit::runInBackground(std::move(work)), std::move(done));
}

ShelfCloudAccountState ShelfCloudSyncService::account() const {
    if (c_.account) return c_.account();
    const auto& coordinator = BrindleServicesCoordinator::shared();
    ShelfCloudAccountState state;
    state.isAuthenticated = coordinator.isAuthenticated();
    state.server = std::string(toRaw(coordinator.selectedServer()));
    if (coordinator.user()) state.userID = coordinator.user()->id;
    if (coordinator.account()) state.accountID = coordinator.account()->id;
    state.hasStoragePlan = !coordinator.storagePackageRequired();
    return state;
}

ShelfDataSource& ShelfCloudSyncService::dataSource(ShelfScope scope) const {
    return c_.dataSource ? c_.dataSource(scope) : ShelfDataSourceStore::shared().dataSource(scope.kind);
}

std::shared_ptr<kit::StorageManager> ShelfCloudSyncService::storage() const {
    return c_.storage ? c_.storage() : kit::BrindleServices::storage();
}

void ShelfCloudSyncService::log(std::string_view event, const std::string& details) const {
    (c_.log ? *c_.log : ShelfCloudSyncLog::standard()).log(event, details);
}

bool ShelfCloudSyncService::hasPeriodicSync(ShelfScope scope) const {
    // An entry alone is not enough: its task must still be waiting to run.
    const auto found = syncTasks_.find(scope);
    return found != syncTasks_.end() && found->second.isPending();
}

// --- Names and fingerprints

std::string ShelfCloudSyncService::displayName(const std::string& remoteName) {
    // The name becomes a path later (import, copies, export): it stays one plain name.
    return kit::plainFileName(hasUuidPrefix(remoteName) ? remoteName.substr(37) : remoteName);
}

ShelfCloudSyncService::Fingerprint ShelfCloudSyncService::fileFingerprint(const fs::path& file) {
    const auto status = fs::status(file);
    // Asking for the status of a missing file gives "not found" without throwing, so the error is
    // raised here.
    if (!fs::exists(status))
        throw fs::filesystem_error("Cannot read the file's attributes", file,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    Fingerprint fingerprint;
    // Only a regular file has a size that means its content; for anything else the fingerprint
    // keeps its initial size.
    if (fs::is_regular_file(status)) fingerprint.size = static_cast<std::int64_t>(fs::file_size(file));
    fingerprint.checksum = kit::fileSHA256(file);
    return fingerprint;
}

std::optional<kit::StorageFile> ShelfCloudSyncService::findRemoteMatch(
    const std::vector<kit::StorageFile>& listed, const std::string& name, std::int64_t size,
    const std::string& checksum) {
    // Equal name and size alone is another file: adopting it would let a later removal delete it.
    const QString wanted = canonicalName(name);
    // The size is compared first as the cheapest test. A remote name made of a UUID prefix and
    // "report.pdf" matches a local "report.pdf" if size and checksum agree too; the first match in
    // the listing wins.
    for (const auto& file : listed)
        if (file.size == size && sameChecksum(file.checksum, checksum) &&
            canonicalName(displayName(file.name)) == wanted)
            return file;
    return std::nullopt;
}

// --- Configuration and passes

void ShelfCloudSyncService::configure(ShelfScope scope, bool enabled) {
    // A shelf that is not a cloud one is never enabled, whatever the caller asks, and loses any
    // timer it had.
    if (!isCloud(scope.kind)) {
        enabledScopes_.erase(scope);
        stopPeriodicSync(scope);
        return;
    }
    if (enabled)
        enabledScopes_.insert(scope);
    else
        enabledScopes_.erase(scope);
    const ShelfCloudAccountState state = account();
    // The storage plan is only logged; whether passes start depends on `enabled` and the sign-in.
    log("config", std::string(kCloudScopeField) + " enabled=" + syncFlag(enabled) +
                      " hasStoragePlan=" + syncFlag(state.hasStoragePlan) +
                      " auth=" + syncFlag(state.isAuthenticated) + " server=" + state.server +
                      " user=" + logDigest(state.userID ? state.userID : state.accountID));
    // The first pass runs at once and the timer brings the later ones. Configuring again runs
    // another pass but leaves the existing timer's rhythm alone.
    if (enabled && state.isAuthenticated) {
        startPeriodicSync(scope);
        syncNow(scope);
        return;
    }
    // A scope enabled without a sign-in stays in enabledScopes_ but gets no timer; another
    // configure call after the sign-in starts one.
    stopPeriodicSync(scope);
}

void ShelfCloudSyncService::startPeriodicSync(ShelfScope scope) {
    if (syncTasks_.count(scope)) return;
    schedulePeriodicPass(scope);
}

void ShelfCloudSyncService::schedulePeriodicPass(ShelfScope scope) {
    std::weak_ptr<bool> alive = alive_;
    syncTasks_[scope] = scheduler_.schedule(kSyncInterval, [this, alive, scope] {
        if (const auto living = alive.lock(); !living || !*living) return;
        // The next round is booked before this pass, so the chain goes on even if syncNow returns
        // early.
        schedulePeriodicPass(scope);
        syncNow(scope);
    });
}

void ShelfCloudSyncService::stopPeriodicSync(ShelfScope scope) {
    const auto found = syncTasks_.find(scope);
    if (found == syncTasks_.end()) return;
    found->second.cancel();
    // The entry has to go as well: startPeriodicSync takes any entry as a running timer. A pass
    // already under way is not interrupted.
    syncTasks_.erase(found);
}

void ShelfCloudSyncService::syncNow(ShelfScope scope) {
    if (!isCloud(scope.kind) || !isEnabled(scope) || !signedIn()) return;
    ShelfDataSource& source = dataSource(scope);
    auto pass = std::make_shared<Pass>();
    pass->scope = scope;
    // The pass keeps this storage manager, so its listing and all its downloads go through the
    // same one.
    pass->storage = storage();
    pass->localIDs = source.cloudFileIDs();
    pass->owner = source.cloudOwnerUserID();
    pass->server = source.cloudServer();
    log("sync.start",
        std::string(kCloudScopeField) + " localCloudFiles=" + std::to_string(pass->localIDs.size()));
    listAllRemoteFiles(
        pass->storage, [this, pass](std::vector<kit::StorageFile> files, std::exception_ptr error) {
            // A failed listing ends the pass before the shelf hears of it; otherwise the empty
            // list that comes with the error would read as an account without files.
            if (error) return log("sync.error", std::string(kCloudScopeField) + " error=" + syncError(error));
            // With remote files a, b and c and only b on the shelf, a and c are missing.
            for (auto& file : files)
                if (!pass->localIDs.count(file.id)) pass->missing.push_back(file);
            log("sync.remote_listed", std::string(kCloudScopeField) +
                                          " remoteFiles=" + std::to_string(files.size()) +
                                          " missingLocal=" + std::to_string(pass->missing.size()));
            // The listing took time, and the shelf may belong to another account or server by now.
            if (!passIsCurrent(*pass)) return;
            std::set<std::string> remote;
            for (const auto& file : files) remote.insert(file.id);
            dataSource(pass->scope).applyRemoteCloudFileIDs(remote);
            passListed(pass);
        });
}

bool ShelfCloudSyncService::passIsCurrent(const Pass& pass) const {
    // A listing of the account the pass began with says nothing about another one's files.
    const ShelfDataSource& source = dataSource(pass.scope);
    // Both are optional values, so an unset owner or server matches only an unset one.
    return source.cloudOwnerUserID() == pass.owner && source.cloudServer() == pass.server;
}

void ShelfCloudSyncService::listAllRemoteFiles(std::shared_ptr<kit::StorageManager> storage, Listed done) {
    // No cursor means the first page; the shared vector collects the pages until `done` receives
    // them.
    listPage(std::move(storage), std::nullopt, std::make_shared<std::vector<kit::StorageFile>>(),
             std::move(done));
}

// Fetches one page and calls itself for the next from the callback. Each callback runs in a later
// turn of the main loop, so a long listing does not deepen the stack. While the service lives,
// `done` is called once, with all the files or with an error and none of those collected so far.
void ShelfCloudSyncService::listPage(std::shared_ptr<kit::StorageManager> storage,
                                     std::optional<std::string> cursor,
                                     std::shared_ptr<std::vector<kit::StorageFile>> files, Listed done) {
    std::future<kit::StorageFilePage> page;
    try {
        page = storage->listFiles(kit::AppIdentifier::wharfside, std::nullopt, std::string(kFeature), false,
                                  kPageSize, cursor);
    } catch (...) {
        // A call that throws before it returns a future reports the same way as one that fails
        // later, though `done` then runs within this call.
        return done({}, std::current_exception());
    }
    whenReady<kit::StorageFilePage>(
        std::move(page), [this, storage, files, done](std::future<kit::StorageFilePage>& ready) {
            kit::StorageFilePage received;
            try {
                received = ready.get();
            } catch (...) {
                return done({}, std::current_exception());
            }
            // Appended before the cursor is looked at, since the last page has files but no next
            // cursor.
            files->insert(files->end(), received.files.begin(), received.files.end());
            if (!received.nextCursor) return done(std::move(*files), nullptr);
            listPage(storage, received.nextCursor, files, done);
        });
}

std::optional<fs::path> ShelfCloudSyncService::downloadFolder() const {
    const auto base = c_.downloadBase ? c_.downloadBase() : platform::Paths::privateRuntimeFolder();
    if (!base) return std::nullopt;
    // Private to this user: what the downloads hold is the account's files.
    return platform::Paths::privateFolderAt(*base / kDownloadFolderName);
}

void ShelfCloudSyncService::passListed(const std::shared_ptr<Pass>& pass) {
    // With nothing to download the folder is not even created.
    if (pass->missing.empty()) return;
    const auto folder = downloadFolder();
    if (!folder) {
        const std::system_error error(std::make_error_code(std::errc::permission_denied),
                                      "Cannot make the private download folder");
        return log("sync.error",
                   std::string(kCloudScopeField) + " error=" + ShelfCloudSyncLog::describe(error));
    }
    pass->folder = *folder;
    downloadNext(pass);
}

// Downloads the file at `next` and goes on from its callback, so one download runs at a time. An
// error ends the pass; the files left over are still missing locally, and a later pass finds them
// again by its own listing.
void ShelfCloudSyncService::downloadNext(const std::shared_ptr<Pass>& pass) {
    if (pass->next >= pass->missing.size()) return;
    const kit::StorageFile& file = pass->missing[pass->next];
    const std::string name = displayName(file.name);
    log("sync.download.start",
        "cloudFilePresent=true " + syncName(name) + " size=" + std::to_string(file.size));
    std::future<fs::path> download;
    try {
        download = pass->storage->downloadFile(file.id, pass->folder);
    } catch (...) {
        return log("sync.error",
                   std::string(kCloudScopeField) + " error=" + syncError(std::current_exception()));
    }
    whenReady<fs::path>(std::move(download), [this, pass, name, id = file.id](std::future<fs::path>& ready) {
        fs::path local;
        try {
            local = ready.get();
        } catch (...) {
            return log("sync.error",
                       std::string(kCloudScopeField) + " error=" + syncError(std::current_exception()));
        }
        // Checked after the download, since the account can change while it runs; the file is then
        // not added and is removed below.
        if (passIsCurrent(*pass)) dataSource(pass->scope).addDownloadedCloudFile(local, name, id);
        // What the shelf did not take leaves no copy of the account's file behind.
        std::error_code ignored;
        // The link itself is examined, not its target, so a dangling link is cleaned up too.
        // Errors in the clean-up are ignored and do not end the pass.
        if (fs::exists(fs::symlink_status(local, ignored))) fs::remove_all(local, ignored);
        // Checked again before going on: the remaining files belong to the account the pass began
        // with.
        if (!passIsCurrent(*pass)) return;
        log("sync.download.success", "cloudFilePresent=true " + syncName(local.filename().string()));
        ++pass->next;
        downloadNext(pass);
    });
}

// --- Uploads

void ShelfCloudSyncService::enqueueUpload(const ShelfItem& handed, ShelfScope scope) {
    // The item as handed in: the caller's may be the data source's own, which the steps below change.
    const ShelfItem item = handed;
    const std::string itemField = "itemID=" + item.id.toString();
    // A disabled scope leaves the item as it is; the missing sign-in below marks it as
    // disconnected.
    if (!isEnabled(scope))
        return log("upload.skipped", std::string(kCloudScopeField) + " reason=cloud_sync_disabled " +
                                         itemField + " " + syncName(item.originalName));
    ShelfDataSource& source = dataSource(scope);
    if (!signedIn()) {
        log("upload.skipped", std::string(kCloudScopeField) + " reason=not_authenticated " + itemField + " " +
                                  syncName(item.originalName) + " server=" + account().server);
        source.markCloudDisconnected(item.id);
        return;
    }
    // An item with a cloud id is already stored; sending it again would make a second remote copy.
    if (item.cloudFileID)
        return log("upload.skipped", std::string(kCloudScopeField) + " reason=already_cloud_backed " +
                                         itemField + " cloudFilePresent=true " + syncName(item.originalName));
    source.markCloudSyncing(item.id);
    auto job = std::make_shared<Upload>();
    job->scope = scope;
    job->storage = storage();
    job->owner = source.cloudOwnerUserID();
    job->server = source.cloudServer();
    job->id = item.id;
    job->name = item.originalName;
    // Read from the copy made at the top, so it is still the state before markCloudSyncing.
    // `failed` marks a retry.
    job->status = item.cloudSyncStatus;
    job->file = source.storage().fileURL(item);
    upload(job);
}

// Fingerprints the file, then sends it at once or, on a retry, searches the storage first. While
// the service lives, each route ends in credit or fail, so the item does not stay in its syncing
// state.
void ShelfCloudSyncService::upload(const std::shared_ptr<Upload>& job) {
    const auto file = job->file;
    // Hashing reads the whole file, so it runs in the background; the work gets a copy of the path
    // and touches nothing of the service.
    inBackground<Fingerprint>(
        [file] {
            if (!file)
                throw std::system_error(std::make_error_code(std::errc::invalid_argument), "No stored file");
            return fileFingerprint(*file);
        },
        [this, job](std::future<Fingerprint>& ready) {
            Fingerprint fingerprint;
            try {
                fingerprint = ready.get();
            } catch (...) {
                return uploadFailed(job, std::current_exception());
            }
            log("upload.start", std::string(kCloudScopeField) + " " + job->itemField() + " " +
                                    syncName(job->name) + " size=" + std::to_string(fingerprint.size));
            // Kept as a closure because it is needed at two points: directly on a first attempt,
            // or from the listing's callback on a retry.
            const auto send = [this, job] {
                std::future<kit::StorageFile> sent;
                try {
                    sent = job->storage->upload(*job->file, kit::AppIdentifier::wharfside, job->name,
                                                std::string(kFeature));
                } catch (...) {
                    return uploadFailed(job, std::current_exception());
                }
                whenReady<kit::StorageFile>(
                    std::move(sent), [this, job](std::future<kit::StorageFile>& done) {
                        kit::StorageFile stored;
                        try {
                            stored = done.get();
                        } catch (...) {
                            return uploadFailed(job, std::current_exception());
                        }
                        log("upload.success", std::string(kCloudScopeField) + " " + job->itemField() +
                                                  " cloudFilePresent=true " + syncName(stored.name) +
                                                  " size=" + std::to_string(stored.size));
                        credit(*job, stored.id);
                    });
            };
            if (job->status != ShelfCloudSyncStatus::failed) return send();
            // A retry: the first attempt may have reached the storage after all.
            listAllRemoteFiles(job->storage, [this, job, fingerprint, send](
                                                 std::vector<kit::StorageFile> files,
                                                 std::exception_ptr error) {
                // Without a listing it is unknown whether the earlier attempt left a copy, so
                // nothing is sent; uploadFailed tries the listing once more.
                if (error) return uploadFailed(job, error);
                const auto match = findRemoteMatch(files, job->name, fingerprint.size, fingerprint.checksum);
                if (!match) return send();
                log("upload.preflight_reconciled", std::string(kCloudScopeField) + " " + job->itemField() +
                                                       " cloudFilePresent=true " + syncName(match->name));
                // The earlier attempt did store the file, so its id is credited and no second copy
                // is sent.
                credit(*job, match->id);
            });
        });
}

// An error does not prove that the file was not stored: the connection may break after the last
// byte arrived. The file is fingerprinted again and looked for in the listing before the item is
// marked as failed.
void ShelfCloudSyncService::uploadFailed(const std::shared_ptr<Upload>& job, std::exception_ptr error) {
    log("upload.error", std::string(kCloudScopeField) + " " + job->itemField() + " " + syncName(job->name) +
                            " error=" + syncError(error));
    job->firstError = error;
    const auto file = job->file;
    inBackground<Fingerprint>(
        [file] {
            if (!file)
                throw std::system_error(std::make_error_code(std::errc::invalid_argument), "No stored file");
            return fileFingerprint(*file);
        },
        [this, job](std::future<Fingerprint>& ready) {
            Fingerprint fingerprint;
            try {
                fingerprint = ready.get();
            } catch (...) {
                const auto again = std::current_exception();
                log("upload.reconcile_error", std::string(kCloudScopeField) + " " + job->itemField() + " " +
                                                  syncName(job->name) + " error=" + syncError(again));
                // Without a fingerprint there is nothing to search for, so this later error is
                // reported in place of the first.
                return fail(*job, again);
            }
            reconcile(job, fingerprint);
        });
}

// Settles a failed upload by the listing: a match is credited as a success, a miss fails with the
// upload's own error, and a listing that fails reports its own error instead.
void ShelfCloudSyncService::reconcile(const std::shared_ptr<Upload>& job, const Fingerprint& fingerprint) {
    listAllRemoteFiles(job->storage, [this, job, fingerprint](std::vector<kit::StorageFile> files,
                                                              std::exception_ptr error) {
        if (error) {
            log("upload.reconcile_error", std::string(kCloudScopeField) + " " + job->itemField() + " " +
                                              syncName(job->name) + " error=" + syncError(error));
            return fail(*job, error);
        }
        if (const auto match = findRemoteMatch(files, job->name, fingerprint.size, fingerprint.checksum)) {
            log("upload.reconciled", std::string(kCloudScopeField) + " " + job->itemField() +
                                         " cloudFilePresent=true " + syncName(match->name));
            return credit(*job, match->id);
        }
        log("upload.reconcile_miss", std::string(kCloudScopeField) + " " + job->itemField() + " " +
                                         syncName(job->name) + " size=" + std::to_string(fingerprint.size));
        // The listing worked and merely lacks the file, so the cause worth showing is the error
        // that stopped the upload.
        fail(*job, job->firstError);
    });
}

// The counterpart of passIsCurrent for uploads, asked when the outcome is written to the shelf.
bool ShelfCloudSyncService::uploadIsCurrent(const Upload& job) const {
    const ShelfDataSource& source = dataSource(job.scope);
    return source.cloudOwnerUserID() == job.owner && source.cloudServer() == job.server;
}

void ShelfCloudSyncService::credit(const Upload& job, const std::string& cloudFileID) {
    ShelfDataSource& source = dataSource(job.scope);
    // The file went to the account the upload began with; another one signed in since owns nothing of it.
    if (!uploadIsCurrent(job)) return source.markCloudDisconnected(job.id);
    source.markCloudSynced(job.id, cloudFileID);
}

void ShelfCloudSyncService::fail(const Upload& job, std::exception_ptr error) {
    ShelfDataSource& source = dataSource(job.scope);
    // After a change of account the item is marked as disconnected, not failed: the error
    // concerned the earlier account.
    if (!uploadIsCurrent(job)) return source.markCloudDisconnected(job.id);
    // markCloudFailed takes a std::exception, so the pointer is opened here; anything of another
    // type is replaced by a general error.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        source.markCloudFailed(job.id, caught);
    } catch (...) {
        source.markCloudFailed(job.id, std::runtime_error("unknown error"));
    }
}

// --- Deletions

void ShelfCloudSyncService::deleteRemoteFile(const std::string& cloudFileID, std::function<void(bool)> done) {
    // Here, and when the call below throws at once, `done` runs before this method returns;
    // otherwise it runs later on the main loop, and not at all if the service is gone by then.
    if (!signedIn()) return done(false);
    const std::string field = std::string(kCloudScopeField) + " cloudFileID=" + cloudFileID;
    log("delete.start", field);
    std::future<void> deleted;
    try {
        deleted = storage()->deleteFile(cloudFileID);
    } catch (...) {
        log("delete.error", field + " error=" + syncError(std::current_exception()));
        return done(false);
    }
    whenReady<void>(std::move(deleted), [this, field, done](std::future<void>& ready) {
        try {
            // There is no value to fetch; get is called because it rethrows the error of a failed
            // deletion.
            ready.get();
        } catch (...) {
            log("delete.error", field + " error=" + syncError(std::current_exception()));
            return done(false);
        }
        log("delete.success", field);
        done(true);
    });
}

}  // namespace wharfside
