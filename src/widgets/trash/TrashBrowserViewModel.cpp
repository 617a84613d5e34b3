/*
 * Every operation here is split into a function that does the disk work on a worker and returns a
 * second function, which changes the model on the main thread. begin marks the model busy and
 * submit carries the two functions, so the state needs no lock. A restore or delete that worked
 * ends in loadFiles, which reads the list again instead of editing it. The workers hold the
 * services as plain pointers.
 */
#include "widgets/trash/TrashBrowserViewModel.h"

#include <QPointer>
#include <algorithm>

#include "platform/DiskQuestions.h"
#include "platform/Log.h"
#include "platform/VisibleName.h"
#include "widgets/trash/OwnTrashContents.h"
#include "widgets/trash/TrashCanActions.h"
#include "widgets/trash/TrashDataSource.h"
#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside {

namespace {

void trashBrowserLine(const std::string& text) {
    platform::writeConsoleLine("[TrashBrowserViewModel] " + text);
}

// What the folder holds, newest first, with why its records could not be read. Throws what the
// reading throws.
OwnTrashContents loadTrashContents(const TrashFileManager* files, const TrashMetadataService* service) {
    // Throwing here lets a missing folder take the same path as a failed read, so loadFiles needs
    // only one catch.
    if (!files) throw std::runtime_error("The Wharfside Trash folder could not be set up.");
    OwnTrashContents contents = readOwnTrash(*files, service);
    contents.items = trashRecordsNewestFirst(std::move(contents.items));
    return contents;
}

}  // namespace

std::vector<TrashedFileMetadata> trashRecordsNewestFirst(std::vector<TrashedFileMetadata> records) {
    // Records dated 3, 5, 3 in the order A, B, C come out as B, A, C. The comparison must stay
    // strict, since a sort may not be given one that holds for equal dates.
    std::stable_sort(records.begin(), records.end(),
                     [](const TrashedFileMetadata& a, const TrashedFileMetadata& b) {
                         return a.trashedDate > b.trashedDate;
                     });
    return records;
}

// The flag is shared with the queued work, so a worker can still read it after the model has been
// destroyed.
TrashBrowserViewModel::TrashBrowserViewModel(TrashFileManager* fileManager,
                                             TrashMetadataService* metadataService, QObject* parent)
    : QObject(parent),
      fileManager_(fileManager),
      metadataService_(metadataService),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

// Work that has not begun sees the flag and returns. Work already past that check finishes on the
// disk, and only its result is dropped.
TrashBrowserViewModel::~TrashBrowserViewModel() {
    *alive_ = false;
}

void TrashBrowserViewModel::clearErrorMessage() {
    if (!errorMessage_) return;
    errorMessage_.reset();
    emit changed();
}

// The old list and loadFailure_ stay in place while the work runs; only the last message goes, so
// one seen afterwards belongs to this operation.
void TrashBrowserViewModel::begin() {
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
}

void TrashBrowserViewModel::submit(std::function<std::function<void(TrashBrowserViewModel&)>()> work) {
    // The trash folder may lie on a disk that stopped answering: never on a pool the quit waits for.
    const std::string about = fileManager_ ? fileManager_->trashFolderURL().string() : std::string();
    platform::runPathWork(
        about, [alive = alive_, guard = QPointer<TrashBrowserViewModel>(this), work = std::move(work)] {
            // The worker asks the atomic flag, while the QPointer is tested only on the main
            // thread, where the model lives. The returned function has to reset isLoading_ for
            // failures too, as nothing here does.
            if (!*alive) return;
            auto apply = work();
            platform::answerOnMainThread([guard, apply = std::move(apply)] {
                if (guard) apply(*guard);
            });
        });
}

void TrashBrowserViewModel::loadFiles() {
    begin();
    submit(
        [files = fileManager_, service = metadataService_]() -> std::function<void(TrashBrowserViewModel&)> {
            try {
                // The read happens in the capture, while this lambda is being built on the worker,
                // so what it throws still reaches the catch below.
                return [contents = loadTrashContents(files, service)](TrashBrowserViewModel& model) {
                    model.files_ = contents.items;
                    model.loadFailure_.reset();
                    // Listed all the same, described from the folder: the reason is still the user's to know.
                    if (contents.recordsFailure)
                        model.errorMessage_ =
                            "Failed to load trash contents: " + visibleName(*contents.recordsFailure);
                    model.isLoading_ = false;
                    emit model.changed();
                };
            } catch (const std::exception& error) {
                return [why = visibleName(error.what())](TrashBrowserViewModel& model) {
                    model.errorMessage_ = "Failed to load trash contents: " + why;
                    // Kept apart from errorMessage_, without the prefix: clearing the message
                    // leaves this reason standing until a load succeeds.
                    model.loadFailure_ = why;
                    model.files_.clear();
                    model.isLoading_ = false;
                    emit model.changed();
                };
            }
        });
}

void TrashBrowserViewModel::restoreFile(const Uuid& id) {
    act(id, Operation::restore);
}

void TrashBrowserViewModel::deleteFile(const Uuid& id) {
    act(id, Operation::remove);
}

void TrashBrowserViewModel::act(const Uuid& id, Operation operation) {
    const auto found = std::find_if(files_.begin(), files_.end(),
                                    [&](const TrashedFileMetadata& record) { return record.id == id; });
    // Returns before begin, so an unknown id starts no work and leaves isLoading_ as it was.
    if (found == files_.end()) {
        errorMessage_ = "File not found";
        emit changed();
        return;
    }
    begin();
    // The record is copied because files_ may be replaced by another result while the worker runs.
    submit([record = *found, operation, files = fileManager_,
            service = metadataService_]() -> std::function<void(TrashBrowserViewModel&)> {
        const bool restoring = operation == Operation::restore;
        try {
            if (!files) throw std::runtime_error("The Wharfside Trash folder could not be set up.");
            restoring ? files->restore(record) : files->deletePermanently(record);
        } catch (const std::exception& error) {
            // Returning here leaves the records untouched, since the file was not restored or
            // deleted.
            return [why = visibleName(error.what()), restoring](TrashBrowserViewModel& model) {
                model.errorMessage_ =
                    (restoring ? "Failed to restore file: " : "Failed to delete file: ") + why;
                model.isLoading_ = false;
                emit model.changed();
            };
        }
        // Only the record acted on leaves, from the copy too: another of the same id names a file
        // that is still here. An unreadable records file stays as it is rather than being set aside.
        try {
            // If loadMetadata throws or gives nothing, forgetRecords is not reached.
            if (service && service->loadMetadata())
                service->forgetRecords(
                    [&](const TrashedFileMetadata& other) {
                        return other.id == record.id && other.trashedFileName == record.trashedFileName;
                    },
                    false);
        } catch (const std::exception& error) {
            // Only logged, because the file itself has already been restored or deleted and the
            // operation did what was asked.
            trashBrowserLine(std::string("Failed to update metadata after ") +
                             (restoring ? "restore" : "delete") + ": " + error.what());
        }
        // loadFiles calls begin again, so the model stays busy without a gap until the new list
        // arrives.
        return [](TrashBrowserViewModel& model) { model.loadFiles(); };
    });
}

void TrashBrowserViewModel::emptyTrash() {
    begin();
    // emptyOwnTrash uses only the first two services, and reports either one missing as a failure.
    submit([services = TrashServices{fileManager_, metadataService_,
                                     nullptr}]() -> std::function<void(TrashBrowserViewModel&)> {
        const OwnTrashEmptied outcome = emptyOwnTrash(services);
        if (!outcome.failure) {
            return [removed = outcome.removed.size()](TrashBrowserViewModel& model) {
                model.files_.clear();
                model.isLoading_ = false;
                emit model.changed();
                trashBrowserLine("Emptied trash: deleted " + std::to_string(removed) + " files");
            };
        }
        // What stayed is listed again.
        std::optional<std::vector<TrashedFileMetadata>> records;
        // Without a listing, or when this second read throws, records stays unset and the old list
        // is kept; an empty vector would clear it. The emptying's own failure is the one reported.
        if (outcome.listed) {
            try {
                records = loadTrashContents(services.fileManager, services.metadataService).items;
            } catch (const std::exception&) {
            }
        }
        return [records, why = *outcome.failure](TrashBrowserViewModel& model) {
            if (records) model.files_ = *records;
            model.errorMessage_ = "Failed to empty trash: " + why;
            model.isLoading_ = false;
            emit model.changed();
        };
    });
}

}  // namespace wharfside
