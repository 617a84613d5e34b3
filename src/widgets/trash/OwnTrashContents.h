#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "widgets/trash/TrashMetadata.h"

namespace wharfside {

class TrashFileManager;
class TrashMetadataService;

// The records file as the own trash reads it: its records (none without a usable file), or why it
// could not be read.
struct OwnTrashRecords {
    std::vector<TrashedFileMetadata> records;
    std::optional<std::string> failure;

    // The stored names the records give.
    std::set<std::string> storedNames() const;
};
// Never throws. Caller's thread.
OwnTrashRecords loadOwnTrashRecords(const TrashMetadataService* service);

// What the own trash holds, from one reading of its folder: one record for each entry the program put
// there (`TrashFileManager::isOwnEntry`, dot-named ones included), the first record of its stored name
// where the records file has one, else one made from the entry; the recorded in the records' order,
// then the others. The can's count, its browser, emptying and the assistant's trash tools all go by
// this, so they never disagree; a record whose file is gone is not shown.
struct OwnTrashContents {
    std::vector<TrashedFileMetadata> items;
    // The records could not be read: the entries are there, described from the folder alone.
    std::optional<std::string> recordsFailure;
};
// Throws what opening the folder throws (platform::UnsafeFolderError, std::system_error). Caller's
// thread.
OwnTrashContents readOwnTrash(const TrashFileManager& files, const TrashMetadataService* service);
// The same by records already loaded.
OwnTrashContents readOwnTrash(const TrashFileManager& files, const OwnTrashRecords& records);

}  // namespace wharfside
