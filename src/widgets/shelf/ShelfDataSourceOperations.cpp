// What assistants do with a shelf's data source: add, remove, export and ask for a cloud pass; the
// file work of an addition and an export on any thread.

#include <algorithm>
#include <system_error>

#include "bridge/MCPHostError.h"
#include "widgets/shelf/ShelfCloudSyncing.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace fs = std::filesystem;
using bridge::JSONValue;

namespace {

constexpr const char* kOutsideStorage = "Select an existing file outside Shelf storage";
constexpr const char* kLocalItemGone = "Local shelf item no longer exists";
constexpr const char* kNotAvailableLocally = "Shelf item is not available locally";

// The path with its links and dots resolved as far as it exists.
fs::path resolvedShelfPath(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : resolved;
}

bool liesWithin(const fs::path& path, const fs::path& folder) {
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    (void)unused;
    return end == folder.end();
}

}  // namespace

void ShelfDataSource::requestCloudSync() {
    if (!isCloudShelfActive())
        throw MCPHostError::invalidArgument(
            "Cloud Shelf is not enabled for the current signed-in account and server");
    c_.sync->syncNow(scope_);
}

void ShelfDataSource::saveNow(const char* resultKey, const Uuid& id) {
    // The write below stands for any save still waiting.
    saveTask_.cancel();
    emit changed();
    try {
        storage_->writeMetadata(items_);
        listSaved();
    } catch (const std::exception& error) {
        throw MCPHostError::persistenceFailed(
            JSONValue::object({{resultKey, JSONValue::string(id.toString())},
                               {"appliedInMemory", JSONValue::boolean(true)}}),
            error.what());
    }
}

ShelfItem ShelfDataSource::addFile(const fs::path& path, ShelfAction action) {
    ShelfAddition addition = beginAddition(path, action);
    addition.transfer();
    return completeAddition(std::move(addition));
}

ShelfAddition ShelfDataSource::beginAddition(const fs::path& path, ShelfAction action) const {
    const std::string text = path.string();
    if (text.empty() || text.front() != '/') throw MCPHostError::invalidArgument(kOutsideStorage);
    ShelfAddition addition;
    addition.storage_ = storage_;
    addition.path_ = path;
    addition.action_ = action;
    for (const ShelfItem& item : items_) addition.taken_.insert(item.originalName);
    ShelfItem& entry = addition.entry_;
    entry.id = Uuid::generate();
    entry.originalPath = text;
    entry.shelfKind = scope_.kind;
    entry.shelfWidgetID = sharedWidgetID(scope_.kind);
    return addition;
}

void ShelfAddition::transfer() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path_, ec))) throw MCPHostError::invalidArgument(kOutsideStorage);
    // Every shelf's files, whichever scope asks, and whatever link or ".." leads there.
    const fs::path source = resolvedShelfPath(path_);
    if (liesWithin(source, resolvedShelfPath(storage_->supportDirectory() / "shelves")))
        throw MCPHostError::invalidArgument(kOutsideStorage);
    const std::string original = path_.lexically_normal().filename().string();
    const std::string name = original.empty() ? source.filename().string() : original;
    if (!ShelfStorageService::isPlainName(name)) throw MCPHostError::invalidArgument(kOutsideStorage);

    entry_.originalName = ShelfDataSource::uniqueName(name, taken_);
    entry_.storedFileName = ShelfStorageService::storedNameFor(entry_.originalName);
    // Of the file as it is before a move takes it away.
    entry_.fileType = ShelfStorageService::typeOf(path_.filename().string(), path_);
    try {
        storage_->transferIntoStore({entry_, action_, path_, ShelfSourceState::of(path_)});
    } catch (...) {
        storage_->forgetTransfer(entry_.id);
        throw;
    }
}

ShelfItem ShelfDataSource::completeAddition(ShelfAddition addition) {
    ShelfItem entry = std::move(addition.entry_);
    // Another addition or a drop may have taken the name while the file was on its way; the stored
    // name stays, being unique by its own id.
    entry.originalName = uniqueName(entry.originalName);
    entry.dateAdded = c_.files.now().now();
    items_.push_back(entry);
    awaitingSave_.insert(entry.id);
    postItemsDidChange();
    saveNow("added_content_id", entry.id);
    if (isCloud(scope_.kind)) scheduleDeferredUpload(entry.id);
    return entry;
}

void ShelfDataSource::removeItem(const Uuid& id) {
    if (isCloud(scope_.kind)) throw MCPHostError::invalidArgument(kLocalItemGone);
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&](const ShelfItem& item) { return item.id == id; });
    if (found == items_.end()) throw MCPHostError::invalidArgument(kLocalItemGone);
    if (storage_->fileExists(*found) && !storage_->removeFile(*found))
        throw MCPHostError::invalidArgument("Could not remove the shelf file");
    items_.erase(found);
    postItemsDidChange();
    saveNow("removed_content_id", id);
}

fs::path ShelfDataSource::exportItem(const Uuid& id, const fs::path& directory) {
    return beginExport(id, directory).transfer();
}

ShelfExport ShelfDataSource::beginExport(const Uuid& id, const fs::path& directory) const {
    const ShelfItem* entry = item(id);
    const auto stored = entry ? storage_->fileURL(*entry) : std::nullopt;
    if (!stored) throw MCPHostError::invalidArgument(kNotAvailableLocally);
    ShelfExport exporting;
    exporting.stored_ = *stored;
    exporting.directory_ = directory;
    exporting.name_ = entry->originalName;
    return exporting;
}

fs::path ShelfExport::transfer() const {
    if (!itemExists(stored_)) throw MCPHostError::invalidArgument(kNotAvailableLocally);
    std::error_code ec;
    const std::string folder = directory_.string();
    if (folder.empty() || folder.front() != '/' || !fs::is_directory(directory_, ec))
        throw MCPHostError::invalidArgument("Select an existing export directory");
    // The name is a list entry anyone of this user may edit: the copy never leaves the folder.
    const auto target = ShelfStorageService::childOf(directory_, name_);
    if (!target) throw MCPHostError::invalidArgument(kNotAvailableLocally);
    if (itemExists(*target)) throw MCPHostError::invalidArgument("Export destination already exists");
    copyItemWithoutReplacing(stored_, *target);
    return *target;
}

void ShelfDataSource::perform(std::function<void()> work, std::function<void()> done) {
    assistantWork_.start([this, work = std::move(work), done = std::move(done)] {
        work();
        // The source outlives its worker (its end waits for it); the answer is dropped if it has
        // gone by the time the main loop takes it.
        QMetaObject::invokeMethod(
            this,
            [done] {
                if (done) done();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace wharfside
