/*
 * Runs the storage requests through `runInBackground` and returns futures. The tasks capture
 * copies and a shared pointer to the API client, never the manager itself, so they do not depend
 * on its lifetime. An upload measures and hashes the file, asks for a slot, sends the content to
 * it and then finalizes it; a download needs the file's record and a link first. Change records
 * are mapped to typed events, and those that fit no known kind are dropped. `StorageEventBuffer`
 * is a separate bounded queue with its own lock.
 */
#include "StorageManager.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMimeDatabase>
#include <algorithm>
#include <system_error>

#include "AuthManager.h"
#include "KitTasks.h"

namespace wharfside::kit {

namespace {

// Bytes read at a time while hashing, 1024 * 1024, so a large file is not held in memory whole.
constexpr qint64 kChunkSize = 1048576;

// Inner blanks stay: in "  a b \n" the first kept index is 2 and the last 4, so 4 - 2 + 1 = 3
// characters remain, "a b". Text of blanks alone gives an empty string, which `upload` takes as no
// name.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

StorageFile fetchFileRecord(APIClientProtocol& api, const std::string& id) {
    return api.send<DataEnvelope<StorageFile>>({HTTPMethod::get, pathSegment("/storage/files/", id)}).data;
}

}  // namespace

// The oldest events give way when the buffer is full: with a capacity of 3 holding A, B, C,
// publishing D leaves B, C, D.
void StorageEventBuffer::publish(StorageEvent event) {
    const std::lock_guard guard(lock_);
    events_.push_back(std::move(event));
    while (events_.size() > capacity_) events_.pop_front();
}

// Copying and clearing happen under one lock, so an event published meanwhile is neither lost nor
// handed out twice.
std::vector<StorageEvent> StorageEventBuffer::take() {
    const std::lock_guard guard(lock_);
    std::vector<StorageEvent> taken(events_.begin(), events_.end());
    events_.clear();
    return taken;
}

// An absent argument adds no query item, so the request is then not narrowed by it.
APIRoute changesRoute(std::optional<AppIdentifier> app, std::optional<Date> since) {
    APIRoute route{HTTPMethod::get, "/storage/changes"};
    if (app) route.queryItems.push_back({"app", std::string(toRaw(*app))});
    if (since) route.queryItems.push_back({"since", since->iso8601()});
    return route;
}

// A kind counts only together with the fields its event cannot do without: "file.deleted" without
// `deletedAt` gives `std::nullopt`, just like an unknown type. A created file's name and size may
// be absent, and are passed on that way.
std::optional<StorageEvent> storageEvent(const StorageChangeDTO& change) {
    if (change.type == "file.created" && change.createdAt)
        return FileCreatedChange{change.type, change.fileId, change.app,
                                 change.name, change.size,   *change.createdAt};
    if (change.type == "file.deleted" && change.deletedAt)
        return FileDeletedChange{change.type, change.fileId, change.app, *change.deletedAt};
    if (change.type == "file.scan.completed" && change.status && change.scannedAt)
        return FileScanCompletedChange{change.type, change.fileId, change.app, *change.status,
                                       *change.scannedAt};
    return std::nullopt;
}

// Keeps what follows the last slash: in "a/b/report.pdf" that slash is at 3, so the name starts at
// 4, "report.pdf". "docs/" leaves nothing and becomes "download".
std::string plainFileName(const std::string& storedName) {
    std::string name = storedName.substr(
        storedName.find_last_of('/') == std::string::npos ? 0 : storedName.find_last_of('/') + 1);
    // Must come before the checks below: removing a NUL can turn a longer name into ".." or into
    // an empty one.
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    // "." and ".." name directories, so they cannot serve as the name of a file in the download
    // directory.
    if (name.empty() || name == "." || name == "..") return "download";
    return name;
}

// Goes by the extension alone and does not open the file. An unknown extension gives the general
// binary type.
std::string mimeTypeForFileName(const std::string& fileName) {
    static const QMimeDatabase database;
    const QMimeType type =
        database.mimeTypeForFile(QString::fromStdString(fileName), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return "application/octet-stream";
    return type.name().toStdString();
}

// Gives lower-case hexadecimal text. An empty file is no error: its digest is that of zero bytes.
std::string fileSHA256(const std::filesystem::path& file) {
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly))
        throw std::filesystem::filesystem_error("Cannot open the file to upload", file,
                                                std::make_error_code(std::errc::io_error));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (;;) {
        const QByteArray chunk = input.read(kChunkSize);
        // `read` returns an empty array both at the end and on failure, and `error` tells them
        // apart. Without the check, a failed read would yield the digest of just the part read so
        // far.
        if (chunk.isEmpty()) {
            if (input.error() != QFileDevice::NoError)
                throw std::filesystem::filesystem_error("Cannot read the file to upload", file,
                                                        std::make_error_code(std::errc::io_error));
            break;
        }
        digest.addData(chunk);
    }
    return digest.result().toHex().toStdString();
}

StorageManager::StorageManager(std::shared_ptr<APIClientProtocol> apiClient)
    : api_(std::move(apiClient)), events_(std::make_shared<StorageEventBuffer>(kEventCapacity)) {}

std::future<StorageFile> StorageManager::upload(std::filesystem::path file, AppIdentifier app,
                                                std::optional<std::string> name,
                                                std::optional<std::string> feature,
                                                TransferProgress progress) {
    return runInBackground<StorageFile>([api = api_, file = std::move(file), app, name = std::move(name),
                                         feature = std::move(feature), progress = std::move(progress)] {
        // Throws before anything is sent when the file is not there.
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
        // A missing, empty or blank name falls back to the file's own name.
        std::string sentName = name ? trimmed(*name) : std::string();
        if (sentName.empty()) sentName = file.filename().string();
        // The type comes from the file on disk, not from the name sent: "a.pdf" uploaded as
        // "Notes" is still typed by ".pdf". Hashing reads the whole file before the first request.
        CreateUploadRequest request{
            app, sentName, size, mimeTypeForFileName(file.filename().string()), fileSHA256(file), feature};
        const auto slot =
            api->send<UploadSlot>({HTTPMethod::post, "/storage/uploads", {}, RequestBody(request)});
        // Comes between the two service calls: it needs the slot's URL and headers, and an
        // exception here skips the finalize call.
        api->upload(slot.presignedPutUrl, file, slot.headers, progress);
        return api
            ->send<DataEnvelope<StorageFile>>(
                {HTTPMethod::post, pathSegment("/storage/uploads/", slot.uploadId) + "/finalize"})
            .data;
    });
}

std::future<StorageFilePage> StorageManager::listFiles(std::optional<AppIdentifier> app,
                                                       std::optional<std::string> search,
                                                       std::optional<std::string> feature,
                                                       bool includeUnscoped, int perPage,
                                                       std::optional<std::string> cursor) {
    APIRoute route{HTTPMethod::get, "/storage/files"};
    // Kept within 1 to 100: 0 is sent as 1, and 500 as 100.
    route.queryItems.push_back({"per_page", std::to_string(std::clamp(perPage, 1, 100))});
    if (app) route.queryItems.push_back({"app", std::string(toRaw(*app))});
    // Empty text counts as no filter, here and for `feature` and `cursor`.
    if (search && !search->empty()) route.queryItems.push_back({"search", *search});
    if (feature && !feature->empty()) route.queryItems.push_back({"feature", *feature});
    if (includeUnscoped) route.queryItems.push_back({"include_unscoped", "true"});
    if (cursor && !cursor->empty()) route.queryItems.push_back({"cursor", *cursor});
    // The route is finished before the task is made, so the task needs none of the arguments.
    return runInBackground<StorageFilePage>([api = api_, route = std::move(route)] {
        auto envelope = api->send<StorageFileCollectionEnvelope>(route);
        return StorageFilePage{std::move(envelope.data), envelope.meta.nextCursor, envelope.meta.prevCursor};
    });
}

std::future<StorageFile> StorageManager::fetchFile(std::string id) {
    return runInBackground<StorageFile>(
        [api = api_, id = std::move(id)] { return fetchFileRecord(*api, id); });
}

std::future<std::filesystem::path> StorageManager::downloadFile(std::string id,
                                                                std::filesystem::path directory,
                                                                TransferProgress progress) {
    return runInBackground<std::filesystem::path>(
        [api = api_, id = std::move(id), directory = std::move(directory), progress = std::move(progress)] {
            // Fetched for its stored name, which `plainFileName` reduces to a plain one for the
            // target directory.
            const StorageFile record = fetchFileRecord(*api, id);
            const auto link = api->send<DownloadURL>(
                {HTTPMethod::post, pathSegment("/storage/files/", id) + "/download-url"});
            return api->download(link.downloadUrl, directory, plainFileName(record.name), progress);
        });
}

std::future<void> StorageManager::deleteFile(std::string id) {
    return runInBackground<void>([api = api_, id = std::move(id)] {
        api->send({HTTPMethod::delete_, pathSegment("/storage/files/", id)});
    });
}

std::future<StorageChangesPage> StorageManager::fetchChanges(std::optional<AppIdentifier> app,
                                                             std::optional<Date> since) {
    return runInBackground<StorageChangesPage>([api = api_, route = changesRoute(app, since)] {
        const auto envelope = api->send<StorageChangesEnvelope>(route);
        // The cursor is taken from the answer even if every record is dropped below, so a caller
        // who continues from it can still move on.
        StorageChangesPage page{{}, envelope.meta.cursor};
        // Events keep the order of the records in the answer.
        for (const auto& change : envelope.data)
            if (auto event = storageEvent(change)) page.events.push_back(std::move(*event));
        return page;
    });
}

}  // namespace wharfside::kit
