// What assistants do with a shelf's data source: add, remove, export and ask for a cloud pass.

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
    } catch (const std::exception& error) {
        throw MCPHostError::persistenceFailed(
            JSONValue::object({{resultKey, JSONValue::string(id.toString())},
                               {"appliedInMemory", JSONValue::boolean(true)}}),
            error.what());
    }
}

ShelfItem ShelfDataSource::addFile(const fs::path& path, ShelfAction action) {
    const std::string text = path.string();
    std::error_code ec;
    if (text.empty() || text.front() != '/' || !fs::exists(fs::symlink_status(path, ec)))
        throw MCPHostError::invalidArgument(kOutsideStorage);
    // Every shelf's files, whichever scope asks, and whatever link or ".." leads there.
    const fs::path source = resolvedShelfPath(path);
    if (liesWithin(source, resolvedShelfPath(storage_->supportDirectory() / "shelves")))
        throw MCPHostError::invalidArgument(kOutsideStorage);
    const std::string original = path.lexically_normal().filename().string();
    const std::string name = original.empty() ? source.filename().string() : original;
    if (!ShelfStorageService::isPlainName(name)) throw MCPHostError::invalidArgument(kOutsideStorage);

    ShelfItem entry = newEntry(path, uniqueName(name));
    if (action == ShelfAction::copy)
        storage_->copyFileIntoStore(path, entry.storedFileName);
    else
        storage_->moveFileIntoStore(path, entry.storedFileName);
    items_.push_back(entry);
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
    const ShelfItem* entry = item(id);
    const auto stored = entry ? storage_->fileURL(*entry) : std::nullopt;
    if (!stored || !itemExists(*stored)) throw MCPHostError::invalidArgument(kNotAvailableLocally);
    std::error_code ec;
    const std::string folder = directory.string();
    if (folder.empty() || folder.front() != '/' || !fs::is_directory(directory, ec))
        throw MCPHostError::invalidArgument("Select an existing export directory");
    // The name is a list entry anyone of this user may edit: the copy never leaves the folder.
    const auto target = ShelfStorageService::childOf(directory, entry->originalName);
    if (!target) throw MCPHostError::invalidArgument(kNotAvailableLocally);
    if (itemExists(*target)) throw MCPHostError::invalidArgument("Export destination already exists");
    copyItemWithoutReplacing(*stored, *target);
    return *target;
}

}  // namespace wharfside
