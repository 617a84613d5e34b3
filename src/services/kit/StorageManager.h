#pragma once

#include <QUrl>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "APIClient.h"
#include "ResponseEnvelopes.h"
#include "StorageModels.h"

namespace wharfside::kit {

// Storage events waiting for their reader; only the newest `capacity` are kept.
class StorageEventBuffer {
  public:
    explicit StorageEventBuffer(std::size_t capacity) : capacity_(capacity) {}

    void publish(StorageEvent event);
    // Every waiting event, oldest first.
    std::vector<StorageEvent> take();
    std::size_t capacity() const { return capacity_; }

  private:
    std::mutex lock_;
    std::deque<StorageEvent> events_;
    std::size_t capacity_;
};

// The route of the change feed: "app", then "since" (whole seconds, UTC, "Z"), each only when given.
APIRoute changesRoute(std::optional<AppIdentifier> app, std::optional<Date> since);
// The event a change record stands for; none for an unknown type or a record without the time (and,
// for a scan, the status) its event needs.
std::optional<StorageEvent> storageEvent(const StorageChangeDTO& change);
// A stored file's name as one plain file name: its last "/"-separated part, without NUL; "download"
// when nothing usable is left ("", "." or "..").
std::string plainFileName(const std::string& storedName);
// The MIME type of a file name's extension; "application/octet-stream" when none is known.
std::string mimeTypeForFileName(const std::string& fileName);
// The SHA-256 of the file's bytes in lower-case hexadecimal, read 1,048,576 bytes at a time.
// Throws filesystem_error when the file cannot be opened or read.
std::string fileSHA256(const std::filesystem::path& file);

// The cloud file storage: uploads in three steps (slot, bytes, finalize), listing, reading,
// downloading and deleting files, and the change feed. Every operation runs on the shared pool; ids
// go into paths as one segment.
class StorageManager {
  public:
    static constexpr std::size_t kEventCapacity = 100;

    explicit StorageManager(std::shared_ptr<APIClientProtocol> apiClient);

    std::future<StorageFile> upload(std::filesystem::path file, AppIdentifier app,
                                    std::optional<std::string> name, std::optional<std::string> feature,
                                    TransferProgress progress = {});
    std::future<StorageFilePage> listFiles(std::optional<AppIdentifier> app,
                                           std::optional<std::string> search,
                                           std::optional<std::string> feature, bool includeUnscoped,
                                           int perPage, std::optional<std::string> cursor);
    std::future<StorageFile> fetchFile(std::string id);
    // Into `directory`, under the record's name reduced to one plain file name.
    std::future<std::filesystem::path> downloadFile(std::string id, std::filesystem::path directory,
                                                    TransferProgress progress = {});
    std::future<void> deleteFile(std::string id);
    std::future<StorageChangesPage> fetchChanges(std::optional<AppIdentifier> app, std::optional<Date> since);

    // Nothing here publishes to it yet; readers of the feed may.
    StorageEventBuffer& events() { return *events_; }

  private:
    std::shared_ptr<APIClientProtocol> api_;
    std::shared_ptr<StorageEventBuffer> events_;
};

}  // namespace wharfside::kit
