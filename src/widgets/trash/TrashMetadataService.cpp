/*
 * Stores the trash records as one JSON document with a copy beside it. A change loads the
 * document, edits it in memory, recounts its header and writes it whole. The private read sorts
 * the file into absent, usable or of another version, or throws; the methods that write turn a
 * DecodeError into the unreadable state and move such a file aside first. Loading, saving,
 * changing and clearing take the mutex, and the private helpers rely on their caller holding it.
 */
#include "widgets/trash/TrashMetadataService.h"

#include <system_error>

#include "model/DockPersistenceManager.h"
#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "platform/Paths.h"
#include "platform/ReadableFile.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// Far beyond the records of any trash a person keeps.
constexpr std::int64_t kMaximumRecordsBytes = std::int64_t(1) << 30;

}  // namespace

// The clock is kept by reference, so it must outlive the service.
TrashMetadataService::TrashMetadataService(fs::path folder, const platform::Clock& clock)
    : fileURL_(folder / "trashMetadata.json"),
      backupURL_(folder / "trashMetadata.json.backup"),
      clock_(clock),
      logger_("com.wharfSide", "TrashMetadata") {
    std::error_code ec;
    if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
    logger_.info("Initialized");
}

fs::path TrashMetadataService::defaultFolder() {
    return platform::Paths::applicationSupport();
}

TrashMetadataService::Loaded TrashMetadataService::read() const {
    std::error_code ec;
    // The status is that of the name itself, not of a link's target: a dangling link counts as
    // present and goes on to the read instead of passing for an absent file.
    if (!fs::exists(fs::symlink_status(fileURL_, ec))) return {};
    // A pipe, a device or a folder in the file's place is refused by its kind and named so.
    const std::string text = platform::ReadableFile(fileURL_).readAll(kMaximumRecordsBytes);
    TrashMetadata document = decodeJsonText<TrashMetadata>(text);
    // The version is checked after decoding, so a file of another version that also fails to
    // decode ends as a DecodeError, not as otherVersion.
    if (document.metadata.version != TrashMetadata::kVersion) {
        logger_.error("Version mismatch (expected " + std::to_string(TrashMetadata::kVersion) + ", got " +
                      std::to_string(document.metadata.version) + "), discarding metadata");
        return {FileState::otherVersion, std::nullopt};
    }
    return {FileState::usable, std::move(document)};
}

std::optional<TrashMetadata> TrashMetadataService::loadMetadata() const {
    std::lock_guard lock(mutex_);
    const Loaded loaded = read();
    if (loaded.state == FileState::absent) {
        logger_.info("No metadata file exists");
        return std::nullopt;
    }
    if (loaded.document)
        logger_.info("Loaded metadata: " + std::to_string(loaded.document->metadata.totalFiles) + " files");
    return loaded.document;
}

void TrashMetadataService::moveUnusableAside() const {
    // A failed move throws, which ends the save before the write could replace the file.
    const std::string suffix = ".unreadable-" + backupTimeStamp(clock_.now());
    if (const auto aside = platform::moveAside(fileURL_, suffix))
        logger_.error("Kept unusable " + fileURL_.filename().string() + " as " + aside->filename().string());
    else
        throw std::system_error(
            std::make_error_code(std::errc::io_error),
            "The unusable trash metadata file cannot be moved aside: " + fileURL_.string());
}

void TrashMetadataService::write(const TrashMetadata& document, bool backupToo) const {
    // Encoding comes before either file is touched, so a document that cannot be encoded changes
    // neither.
    const std::string text = writeJson(encodeJson(document), {.pretty = true, .escapeSlashes = true});
    if (backupToo) {
        platform::writeFileAtomically(fileURL_, text);
        try {
            platform::writeFileAtomically(backupURL_, text);
        } catch (const std::system_error&) {
            // A copy that cannot be rewritten must not keep what was forgotten.
            std::error_code ignored;
            fs::remove(backupURL_, ignored);
        }
        logger_.info("Saved metadata: " + std::to_string(document.metadata.totalFiles) + " files");
        return;
    }
    // The copy always holds the document this save replaces.
    if (const auto previous = platform::readWholeFile(fileURL_)) {
        try {
            platform::writeFileAtomically(backupURL_, *previous);
        } catch (const std::system_error&) {
        }
    }
    platform::writeFileAtomically(fileURL_, text);
    logger_.info("Saved metadata: " + std::to_string(document.metadata.totalFiles) + " files");
}

void TrashMetadataService::saveMetadata(const TrashMetadata& document) const {
    std::lock_guard lock(mutex_);
    FileState state;
    try {
        // The present file is read only to judge it. A DecodeError leads to moving it aside;
        // another exception passes to the caller before anything is written.
        state = read().state;
    } catch (const DecodeError&) {
        state = FileState::unreadable;
    }
    if (state == FileState::otherVersion || state == FileState::unreadable) moveUnusableAside();
    write(document);
}

void TrashMetadataService::clearMetadata() const {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::remove(fileURL_, ec);
    fs::remove(backupURL_, ec);
    logger_.info("Cleared metadata");
}

TrashMetadata TrashMetadataService::loadForChange() const {
    Loaded loaded;
    try {
        loaded = read();
    } catch (const DecodeError&) {
        loaded.state = FileState::unreadable;
    }
    if (loaded.state == FileState::otherVersion || loaded.state == FileState::unreadable) moveUnusableAside();
    // A file that was absent or has just been moved aside yields an empty document dated now, so
    // callers need not tell the cases apart.
    return loaded.document ? std::move(*loaded.document) : TrashMetadata::empty(clock_.now());
}

TrashMetadata TrashMetadataService::update(const std::function<void(TrashMetadata&)>& change) const {
    // The lock spans load, edit and save: of two threads adding a record each, the second loads
    // what the first saved, and both records stay.
    std::lock_guard lock(mutex_);
    TrashMetadata document = loadForChange();
    change(document);
    document.restamp(clock_.now());
    write(document);
    return document;
}

TrashMetadata TrashMetadataService::forgetRecords(const std::function<bool(const TrashedFileMetadata&)>& gone,
                                                  bool clearWhenEmpty) const {
    std::lock_guard lock(mutex_);
    TrashMetadata document = loadForChange();
    std::erase_if(document.files, gone);
    document.restamp(clock_.now());
    if (clearWhenEmpty && document.files.empty()) {
        // Takes the mutex a second time on the same thread, which works only because it is
        // recursive.
        clearMetadata();
        return document;
    }
    // The usual write would copy the previous document, with the dropped records, to the backup.
    // With three records and two dropped, both files now hold the one that remains.
    write(document, true);
    return document;
}

}  // namespace wharfside
