#include "widgets/trash/OwnTrashContents.h"

#include <map>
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
        if (auto document = service->loadMetadata()) loaded.records = std::move(document->files);
    } catch (const std::exception& error) {
        loaded.failure = error.what();
    }
    return loaded;
}

OwnTrashContents readOwnTrash(const TrashFileManager& files, const TrashMetadataService* service) {
    const OwnTrashRecords loaded = loadOwnTrashRecords(service);
    std::map<std::string, const TrashedFileMetadata*> byName;
    for (const TrashedFileMetadata& record : loaded.records)
        byName.try_emplace(record.trashedFileName, &record);

    OwnTrashContents contents;
    contents.recordsFailure = loaded.failure;
    for (const std::string& name : files.storedNames(loaded.storedNames())) {
        if (const auto found = byName.find(name); found != byName.end()) {
            contents.items.push_back(*found->second);
            continue;
        }
        try {
            contents.items.push_back(files.unrecordedEntry(name));
        } catch (const std::system_error&) {
            // Gone between the listing and its reading: not there any more.
        }
    }
    return contents;
}

}  // namespace wharfside
