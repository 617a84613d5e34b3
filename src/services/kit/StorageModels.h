#pragma once

#include <QUrl>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "AppIdentifier.h"
#include "BrindleJSONValue.h"
#include "KitJson.h"
#include "platform/RawEnum.h"

// The account service's records of stored files: the files, their upload slots and download links,
// the change feed's records and the answers to the export and deletion requests.
namespace wharfside::kit {

// The malware scan of a stored file.
enum class StorageScanStatus { pending, scanning, clean, infected, failed };

using BrindleJSONObject = std::map<std::string, BrindleJSONValue>;

struct StorageFile {
    std::string id;
    AppIdentifier app = AppIdentifier::wharfside;
    std::optional<std::string> feature;
    std::string name;
    std::string mime;       // also sent as "mimeType"
    std::int64_t size = 0;  // bytes; also sent as "sizeBytes"
    std::string checksum;   // also sent as "checksumSha256"
    StorageScanStatus scanStatus = StorageScanStatus::pending;
    std::optional<Date> scannedAt;
    std::optional<BrindleJSONObject> metadata;
    std::optional<Date> createdAt;
    std::optional<Date> updatedAt;
    friend bool operator==(const StorageFile&, const StorageFile&) = default;
};

// Where a file's bytes go: PUT to the address with these header fields.
struct UploadSlot {
    std::string uploadId;
    QUrl presignedPutUrl;
    Date expiresAt;
    std::map<std::string, std::string> headers;  // sent exactly as named
    friend bool operator==(const UploadSlot&, const UploadSlot&) = default;
};

struct DownloadURL {
    QUrl downloadUrl;
    Date expiresAt;
    friend bool operator==(const DownloadURL&, const DownloadURL&) = default;
};

// One page of a file listing, in the service's order.
struct StorageFilePage {
    std::vector<StorageFile> files;
    std::optional<std::string> nextCursor;
    std::optional<std::string> prevCursor;
    friend bool operator==(const StorageFilePage&, const StorageFilePage&) = default;
};

struct FileCreatedChange {
    std::string type;
    std::string fileId;
    AppIdentifier app = AppIdentifier::wharfside;
    std::optional<std::string> name;
    std::optional<std::int64_t> size;
    Date createdAt;
    friend bool operator==(const FileCreatedChange&, const FileCreatedChange&) = default;
};

struct FileDeletedChange {
    std::string type;
    std::string fileId;
    AppIdentifier app = AppIdentifier::wharfside;
    Date deletedAt;
    friend bool operator==(const FileDeletedChange&, const FileDeletedChange&) = default;
};

struct FileScanCompletedChange {
    std::string type;
    std::string fileId;
    AppIdentifier app = AppIdentifier::wharfside;
    StorageScanStatus status = StorageScanStatus::pending;
    Date scannedAt;
    friend bool operator==(const FileScanCompletedChange&, const FileScanCompletedChange&) = default;
};

// One change of the stored files: created, deleted or scanned.
using StorageEvent = std::variant<FileCreatedChange, FileDeletedChange, FileScanCompletedChange>;

struct StorageChangesPage {
    std::vector<StorageEvent> events;
    Date cursor;
    friend bool operator==(const StorageChangesPage&, const StorageChangesPage&) = default;
};

struct ScheduledExport {
    std::string id;
    std::string jobId;
    std::string status;  // free form
    std::optional<Date> requestedAt;
    friend bool operator==(const ScheduledExport&, const ScheduledExport&) = default;
};

struct ScheduledDeletion {
    std::string id;
    std::string status;  // free form
    std::optional<Date> scheduledFor;
    std::optional<QUrl> cancelUrl;
    friend bool operator==(const ScheduledDeletion&, const ScheduledDeletion&) = default;
};

WHARFSIDE_KIT_CODER(StorageFile);
WHARFSIDE_KIT_CODER(UploadSlot);
WHARFSIDE_KIT_CODER(DownloadURL);
WHARFSIDE_KIT_CODER(FileCreatedChange);
WHARFSIDE_KIT_CODER(FileDeletedChange);
WHARFSIDE_KIT_CODER(FileScanCompletedChange);
WHARFSIDE_KIT_CODER(ScheduledExport);
WHARFSIDE_KIT_CODER(ScheduledDeletion);

}  // namespace wharfside::kit

namespace wharfside {

template <>
struct EnumTraits<kit::StorageScanStatus> {
    static constexpr std::string_view name = "StorageScanStatus";
    static constexpr std::pair<kit::StorageScanStatus, std::string_view> cases[] = {
        {kit::StorageScanStatus::pending, "pending"}, {kit::StorageScanStatus::scanning, "scanning"},
        {kit::StorageScanStatus::clean, "clean"},     {kit::StorageScanStatus::infected, "infected"},
        {kit::StorageScanStatus::failed, "failed"},
    };
};

}  // namespace wharfside
