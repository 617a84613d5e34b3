/*
 * Copies entries of two older shelf layouts into the shared shelf of their kind.
 * migrateLegacyShelves picks the shelf widgets out of the docks, runs the one-time copy of the
 * oldest layout, then merges each per-widget folder. Both steps go in the same order: files first,
 * then the list that names them, then the marker that stops later runs. A failed copy or save is
 * logged or leaves the marker unwritten, so the next run tries again.
 */
#include "widgets/shelf/ShelfLegacyMigration.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "services/ShelfCloudSyncLog.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

namespace {

constexpr const char* kPersonalIdentifier = "com.wharfside.widget.shelf";
constexpr const char* kCloudIdentifier = "com.wharfside.widget.shelf.cloud";

// Only that a marker exists counts; a failure to write one is retried by the next run's work.
void writeMarker(const std::filesystem::path& file, const char* text) {
    try {
        platform::writeFileAtomically(file, text, 0600);
    } catch (const std::exception&) {
    }
}

// An error while looking counts as not there. Links are followed, so a dangling link is not there
// either.
bool pathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void removeIfPresent(const std::filesystem::path& path) {
    if (itemExists(path)) std::filesystem::remove_all(path);
}

// The copy of an older entry in a shared shelf: its identity and file, no cloud identity.
ShelfItem sharedCopy(const ShelfItem& item, ShelfKind kind) {
    // The cloud file ID, owner and server stay unset, so the copy cannot pass isSyncedCloudItem.
    ShelfItem copy;
    copy.id = item.id;
    copy.originalPath = item.originalPath;
    copy.originalName = item.originalName;
    copy.storedFileName = item.storedFileName;
    copy.dateAdded = item.dateAdded;
    copy.fileType = item.fileType;
    copy.cloudSyncStatus = ShelfCloudSyncStatus::localOnly;
    // Binds the copy to the shared widget of its kind in place of whatever widget the older entry
    // named.
    copy.shelfKind = kind;
    copy.shelfWidgetID = sharedWidgetID(kind);
    return copy;
}

}  // namespace

ShelfLegacyMigration::ShelfLegacyMigration(ShelfFiles files) : files_(std::move(files)) {}

void ShelfLegacyMigration::migrateLegacyShelves(
    const std::vector<DockDataV5::DockConfiguration>& docks) const {
    std::vector<std::pair<ShelfKind, Uuid>> widgets;
    for (const auto& dock : docks)
        for (const auto& element : dock.elements)
            if (const auto* widget = element.widget()) {
                if (widget->widgetIdentifier == kPersonalIdentifier)
                    widgets.emplace_back(ShelfKind::personal, widget->id);
                else if (widget->widgetIdentifier == kCloudIdentifier)
                    widgets.emplace_back(ShelfKind::cloud, widget->id);
            }
    // The oldest layout has to come before the merges. A merge saves the shared list, and
    // copyLegacyPersonalShelfIfNeeded takes an existing list as a sign that there is nothing to
    // copy.
    if (std::any_of(widgets.begin(), widgets.end(),
                    [](const auto& w) { return w.first == ShelfKind::personal; })) {
        ShelfStorageService(ShelfScope{ShelfKind::personal}, files_).ensureDirectories();
        copyLegacyPersonalShelfIfNeeded();
    }
    for (const auto& [kind, id] : widgets) mergeScopedLegacyShelf(kind, id);
}

void ShelfLegacyMigration::writeLegacyCopyMarker() const {
    const ShelfStorageService storage(ShelfScope{ShelfKind::personal}, files_);
    std::error_code ignored;
    // The folder may not exist yet when this is called on its own. If it can't be made, writing
    // the marker fails quietly as well.
    std::filesystem::create_directories(storage.scopeDirectory(), ignored);
    writeMarker(storage.scopeDirectory() / kCopyMarker, "copied\n");
}

std::vector<ShelfItem> ShelfLegacyMigration::readLegacyList(const std::filesystem::path& file) const {
    try {
        const auto text = platform::readWholeFile(file);
        // Missing text becomes an exception so that unreadable and undecodable lists share the one
        // logged path below.
        if (!text) throw std::system_error(std::make_error_code(std::errc::io_error));
        return decodeJsonText<std::vector<ShelfItem>>(*text);
    } catch (const std::exception& error) {
        files_.syncLog().log("legacy.metadata.load_error", "error=" + ShelfCloudSyncLog::describe(error));
        return {};
    }
}

std::vector<ShelfItem> ShelfLegacyMigration::loadLegacyMetadata() const {
    const ShelfStorageService storage(ShelfScope{ShelfKind::personal}, files_);
    const auto file = storage.legacyDirectory() / ShelfStorageService::kMetadataFileName;
    if (!pathExists(file)) return {};
    return readLegacyList(file);
}

void ShelfLegacyMigration::copyLegacyPersonalShelfIfNeeded() const {
    const ShelfStorageService storage(ShelfScope{ShelfKind::personal}, files_);
    const auto scope = storage.scopeDirectory();
    if (pathExists(scope / kCopyMarker)) return;
    // A shelf that already has a list of its own was made after the oldest layout.
    if (pathExists(storage.metadataFile())) return writeLegacyCopyMarker();

    std::vector<ShelfItem> kept;
    // Entries whose stored file is gone are left out, so the new list names only files that can be
    // copied.
    for (const auto& item : loadLegacyMetadata())
        if (storage.fileExists(item)) kept.push_back(item);

    const std::string widget = "widgetID=" + sharedWidgetID(ShelfKind::personal).toString();
    // Ends the attempt with a line in the sync log and one on the console. Neither marker nor list
    // exists on these paths, so the next run starts the copy afresh.
    const auto fail = [&](const std::string& error, const std::string& console) {
        files_.syncLog().log("legacy.copy.error", widget + " error=" + error);
        platform::writeConsoleLine("[ShelfStorage] Failed to copy legacy shelf for " +
                                   sharedWidgetID(ShelfKind::personal).toString() + ": " + console);
    };
    const auto staging = scope / kCopyFolder;
    std::vector<ShelfItem> copies;
    try {
        std::filesystem::create_directories(scope);
        // An interrupted or failed run leaves its staging folder behind; it is cleared so that old
        // files don't mix with this run's.
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
        std::filesystem::create_directories(staging / "files");
        for (const auto& item : kept) {
            const auto staged = staging / "files" / item.storedFileName;
            removeIfPresent(staged);
            copyItemWithoutReplacing(*storage.fileURL(item), staged);
            copies.push_back(sharedCopy(item, ShelfKind::personal));
        }
        // Moving begins only once every kept entry is staged, so a failed copy leaves the shelf's
        // own folder untouched. The shelf has no list at this point, so a file already there under
        // the same name belongs to no listed entry and makes way.
        const platform::OwnFolder files = storage.filesFolder();
        for (const auto& copy : copies) {
            if (files.hasEntry(copy.storedFileName)) files.removeEntry(copy.storedFileName);
            platform::moveFileItem(staging / "files" / copy.storedFileName,
                                   {files.descriptor(), copy.storedFileName});
        }
    } catch (const std::exception& error) {
        return fail(ShelfCloudSyncLog::describe(error), error.what());
    }
    // The marker says the copies have a list: without one they would be lost to the shelf.
    if (!storage.saveMetadata(copies)) return fail("metadata_not_saved", "the list could not be saved");
    // If the program stops between saving the list and this line, the next run finds the list and
    // writes the marker without copying again.
    writeLegacyCopyMarker();
    std::error_code ignored;
    // The files have been moved out by now, so a failure here leaves only the staging folders and
    // does not matter.
    std::filesystem::remove_all(staging, ignored);
    files_.syncLog().log("legacy.copy.success", widget + " items=" + std::to_string(copies.size()));
}

void ShelfLegacyMigration::mergeScopedLegacyShelf(ShelfKind kind, const Uuid& widgetID) const {
    // A widget with the shared ID stands for the target shelf itself, so there is nothing to bring
    // over.
    if (widgetID == sharedWidgetID(kind)) return;
    const ShelfStorageService storage(ShelfScope{kind}, files_);
    const auto folder = storage.scopeDirectory(kind, widgetID);
    const auto list = folder / ShelfStorageService::kMetadataFileName;
    // A folder without a list is passed over but not marked, so it is looked at again on later
    // runs.
    if (!pathExists(list) || pathExists(folder / kMergeMarker)) return;

    storage.ensureDirectories();
    // Starts from the shared shelf's present entries; merged ones are added after them and the
    // whole list is saved once at the end.
    std::vector<ShelfItem> merged = storage.loadMetadata();
    const std::vector<ShelfItem> entries = readLegacyList(list);
    if (entries.empty()) return writeMarker(folder / kMergeMarker, "merged\n");

    bool changed = false;
    bool failed = false;
    for (const auto& entry : entries) {
        // The name is joined to folder paths below, so only a plain one may pass. Entries skipped
        // here or for a missing file don't count as failures and don't hold back the marker.
        if (!ShelfStorageService::isPlainName(entry.storedFileName)) continue;
        const auto source = folder / "files" / entry.storedFileName;
        if (!itemExists(source)) continue;
        // Entries are matched by stored file name, not by ID, since that name is what would
        // collide in the shared folder. The search covers entries added earlier in this loop, so a
        // name listed twice is copied once.
        const bool known = std::any_of(merged.begin(), merged.end(), [&](const ShelfItem& item) {
            return item.storedFileName == entry.storedFileName;
        });
        if (known) continue;
        try {
            // Opened inside the try, so that a folder that can't be opened is logged for this
            // entry like a failed copy.
            const platform::OwnFolder files = storage.filesFolder();
            // No listed entry uses this name, as checked above, so a file found here is a
            // leftover, such as a copy whose list was not saved.
            if (files.hasEntry(entry.storedFileName)) files.removeEntry(entry.storedFileName);
            platform::copyFileItem(source, {files.descriptor(), entry.storedFileName});
            merged.push_back(sharedCopy(entry, kind));
            changed = true;
        } catch (const std::exception& error) {
            files_.syncLog().log("scoped.merge.error", "kind=" + std::string(toRaw(kind)) +
                                                           " widgetID=" + widgetID.toString() +
                                                           " error=" + ShelfCloudSyncLog::describe(error));
            // The loop goes on with the other entries. If b fails among a, b and c, then a and c
            // are still saved and the folder stays unmarked; the next run finds a and c known and
            // copies only b.
            failed = true;
        }
    }
    // Merged copies without a saved list would be lost: the folder stays unmarked to be merged again.
    if (changed && !storage.saveMetadata(merged)) failed = true;
    if (!failed) writeMarker(folder / kMergeMarker, "merged\n");
}

}  // namespace wharfside
