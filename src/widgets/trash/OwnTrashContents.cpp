/*
 * Matches the records file against the trash folder: the folder decides what is present, and the
 * records supply the descriptions and the first part of the order. Loading turns a missing service
 * or a thrown std::exception into a failure text, which the reading passes on beside the items it
 * could still find.
 */
#include "widgets/trash/OwnTrashContents.h"

#include <system_error>

#include "widgets/trash/TrashFileManager.h"
#include "widgets/trash/TrashMetadataService.h"

namespace wharfside {

std::set<std::string> OwnTrashRecords::storedNames() const {
    std::set<std::string> names;
    for (const TrashedFileMetadata& record : records) names.insert(record.trashedFileName);
    return names;
}

OwnTrashRecords loadOwnTrashRecords(const TrashMetadataService* service) {
    OwnTrashRecords loaded;
    if (!service) {
        loaded.failure = "The Wharfside Trash records are unavailable.";
        return loaded;
    }
    try {
        // An empty optional leaves the records empty without a failure, so having no document does
        // not count as an error.
        if (auto document = service->loadMetadata()) loaded.records = std::move(document->files);
    } catch (const std::exception& error) {
        loaded.failure = error.what();
    }
    return loaded;
}

OwnTrashContents readOwnTrash(const TrashFileManager& files, const TrashMetadataService* service) {
    return readOwnTrash(files, loadOwnTrashRecords(service));
}

OwnTrashContents readOwnTrash(const TrashFileManager& files, const OwnTrashRecords& records) {
    const std::vector<std::string> names = files.storedNames(records.storedNames());
    const std::set<std::string> present(names.begin(), names.end());

    OwnTrashContents contents;
    contents.recordsFailure = records.failure;
    std::set<std::string> shown;
    // Records a, b, a with a folder holding a and c give a, then c: b is not present, and the
    // second a fails to insert into `shown`.
    for (const TrashedFileMetadata& record : records.records)
        if (present.contains(record.trashedFileName) && shown.insert(record.trashedFileName).second)
            contents.items.push_back(record);
    for (const std::string& name : names) {
        if (shown.contains(name)) continue;
        try {
            contents.items.push_back(files.unrecordedEntry(name));
        } catch (const std::system_error&) {
            // Gone between the listing and its reading: not there any more.
        }
    }
    return contents;
}

}  // namespace wharfside
