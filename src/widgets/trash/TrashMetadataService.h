#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "widgets/trash/TrashMetadata.h"

namespace wharfside {

// The records of the own trash folder, in "trashMetadata.json" (and its copy ".backup") of the
// application's support folder. Reads are strict; every change goes through `update`, so writers on
// different threads never drop each other's records.
class TrashMetadataService {
  public:
    // The application's own folder; tests give a private one. Makes the folder when it is missing;
    // a failure shows at the first save.
    explicit TrashMetadataService(std::filesystem::path folder = defaultFolder(),
                                  const platform::Clock& clock = platform::Clock::system());
    virtual ~TrashMetadataService() = default;

    static std::filesystem::path defaultFolder();

    const std::filesystem::path& fileURL() const { return fileURL_; }
    const std::filesystem::path& backupURL() const { return backupURL_; }

    // Nothing when there is no file or it is of another version. Throws DecodeError when the file
    // cannot be decoded, platform::UnreadableFileError (saying why: "it is a named pipe") when it
    // cannot be read; the file is left as it is.
    virtual std::optional<TrashMetadata> loadMetadata() const;
    // Writes the document whole (the previous file is copied to the backup first). A file that is
    // not a readable document of this version is first moved aside, never overwritten. Throws
    // EncodeError or std::system_error; the previous file then stays.
    virtual void saveMetadata(const TrashMetadata& document) const;
    // Removes the file and its copy; never fails.
    virtual void clearMetadata() const;

    // Loads the document (a new one when there is none usable: an unreadable file or one of another
    // version is moved aside), lets `change` edit it, recounts its header and saves it, all under one
    // lock. Gives the saved document. Throws what the save throws; an exception from `change` saves
    // nothing.
    TrashMetadata update(const std::function<void(TrashMetadata&)>& change) const;

    // Drops the records `gone` accepts from the file and from its copy alike, so that neither keeps a
    // trace of what was deleted; with `clearWhenEmpty` and no record left, both files go. Gives the
    // document that remains. Throws what a save throws.
    TrashMetadata forgetRecords(const std::function<bool(const TrashedFileMetadata&)>& gone,
                                bool clearWhenEmpty) const;

  private:
    enum class FileState { absent, usable, otherVersion, unreadable };
    struct Loaded {
        FileState state = FileState::absent;
        std::optional<TrashMetadata> document;
    };
    Loaded read() const;
    void moveUnusableAside() const;
    // Loads as `update` does: a new document when there is no usable one.
    TrashMetadata loadForChange() const;
    // With `backupToo`, the copy gets the new document rather than the one it replaces.
    void write(const TrashMetadata& document, bool backupToo = false) const;

    std::filesystem::path fileURL_;
    std::filesystem::path backupURL_;
    const platform::Clock& clock_;
    platform::Log logger_;
    mutable std::recursive_mutex mutex_;
};

}  // namespace wharfside
