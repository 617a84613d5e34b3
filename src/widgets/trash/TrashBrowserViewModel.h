#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Uuid.h"
#include "widgets/trash/TrashMetadata.h"

namespace wharfside {

class TrashFileManager;
class TrashMetadataService;

// What the own trash's browser lists and does: what the folder holds (`readOwnTrash`: each entry with
// its record, or described from the folder), newest first, and restoring, deleting and emptying. Each
// operation returns at once; its disk work runs on a worker of the global pool and its result lands on the
// main thread (`changed`). Work still running when the model goes away does nothing more. Main thread.
class TrashBrowserViewModel : public QObject {
    Q_OBJECT

  public:
    // The services are the program's own and outlive the model; either may be missing, which every
    // operation reports.
    TrashBrowserViewModel(TrashFileManager* fileManager, TrashMetadataService* metadataService,
                          QObject* parent = nullptr);
    ~TrashBrowserViewModel() override;

    const std::vector<TrashedFileMetadata>& files() const { return files_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    void clearErrorMessage();
    // Why the last load could not read the trash at all (its folder refused); none once one could.
    const std::optional<std::string>& loadFailure() const { return loadFailure_; }

    void loadFiles();
    // Act on the first listed record of the id; only that record (id and stored name) leaves the
    // metadata file.
    void restoreFile(const Uuid& id);
    void deleteFile(const Uuid& id);
    // Removes the folder's entries; the records of entries that stayed are kept and reported.
    void emptyTrash();

  signals:
    void changed();

  private:
    enum class Operation { restore, remove };
    void act(const Uuid& id, Operation operation);
    void begin();
    // Runs `work` on a worker unless the model is gone by then; `apply` follows on the main thread.
    void submit(std::function<std::function<void(TrashBrowserViewModel&)>()> work);

    TrashFileManager* fileManager_;
    TrashMetadataService* metadataService_;
    std::vector<TrashedFileMetadata> files_;
    bool isLoading_ = false;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> loadFailure_;
    std::shared_ptr<std::atomic<bool>> alive_;
};

// The records of a metadata document newest first; records of one date keep the file's order.
std::vector<TrashedFileMetadata> trashRecordsNewestFirst(std::vector<TrashedFileMetadata> records);

}  // namespace wharfside
