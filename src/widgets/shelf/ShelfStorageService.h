#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/OwnFolder.h"
#include "widgets/shelf/ShelfModel.h"

namespace wharfside {

class ShelfCloudSyncLog;
namespace platform {
class Clock;
}  // namespace platform

// Where the shelves live and what their files work logs with. The program's shelves lie in
// "Wharfside" of the data home, which WHARFSIDE_SUPPORT_DIR does not move; tests pass a folder of
// their own.
struct ShelfFiles {
    std::filesystem::path supportDirectory;
    // The program's sync log and the system clock when none.
    const ShelfCloudSyncLog* log = nullptr;
    const platform::Clock* clock = nullptr;

    // The data home as the environment names it now.
    static ShelfFiles standard();
    const ShelfCloudSyncLog& syncLog() const;
    const platform::Clock& now() const;
};

// The stored copies and the item list of one shelf scope: below the support folder, "shelves",
// the kind, and the scope's fixed id, holding "files" and "metadata.json". Holds no list of its
// own; several services of one scope share only the disk. Every operation is synchronous.
class ShelfStorageService {
  public:
    static constexpr const char* kMetadataFileName = "metadata.json";

    explicit ShelfStorageService(ShelfScope scope, ShelfFiles files = ShelfFiles::standard());

    const ShelfScope& scope() const { return scope_; }
    const ShelfFiles& files() const { return files_; }

    const std::filesystem::path& supportDirectory() const { return files_.supportDirectory; }
    std::filesystem::path scopeDirectory(ShelfKind kind, const Uuid& widgetID) const;
    std::filesystem::path scopeDirectory() const;
    std::filesystem::path filesDirectory() const;
    std::filesystem::path metadataFile() const { return scopeDirectory() / kMetadataFileName; }
    // The oldest layout's folder, "shelf".
    std::filesystem::path legacyDirectory() const { return supportDirectory() / "shelf"; }

    // Where the entry's file is, by the entry's own kind and folder id (the oldest layout's folder
    // when either is missing); none when its stored name is not a plain name of that folder.
    std::optional<std::filesystem::path> fileURL(const ShelfItem& item) const;
    bool fileExists(const ShelfItem& item) const;
    // 0 when there is nothing to measure.
    static std::int64_t fileSize(const std::filesystem::path& path);
    // Neither empty, ".", "..", nor holding "/" or NUL: a name that stays in its folder.
    static bool isPlainName(const std::string& name);
    // The entry of that name in the folder; none when the name would lead elsewhere.
    static std::optional<std::filesystem::path> childOf(const std::filesystem::path& folder,
                                                        const std::string& name);

    // Makes the files folder with its parents; failures show later, as failed transfers or saves.
    void ensureDirectories() const;
    // The files folder, made when missing, opened without following a link and checked to be this
    // user's own. Throws platform::UnsafeFolderError or std::system_error.
    platform::OwnFolder filesFolder() const;
    // Copy or move a dropped file or folder in under its stored name, through the checked files
    // folder; never replaces what is there. A link is stored as a copy of what it leads to (moving
    // one removes the link). A pipe, socket or device, or a link to one, is refused either way
    // (std::errc::not_supported) and stays where it was. Throw std::system_error or
    // platform::UnsafeFolderError.
    void copyFileIntoStore(const std::filesystem::path& source, const std::string& storedFileName) const;
    void moveFileIntoStore(const std::filesystem::path& source, const std::string& storedFileName) const;

    // The list as one compact array, written whole or not at all. Throws.
    void writeMetadata(const std::vector<ShelfItem>& items) const;
    // The same with its log lines; whether it was written.
    bool saveMetadata(const std::vector<ShelfItem>& items) const;
    // The stored list without the entries whose file is gone. Nothing when there is no list; a list
    // that cannot be read is logged and set aside (its name with ".unreadable-" and the time), so
    // that the next save cannot write over it.
    std::vector<ShelfItem> loadMetadata() const;

    // Moves a downloaded remote file in as a new synced entry; none (and the download left where it
    // was) when it cannot be moved.
    std::optional<ShelfItem> importCloudFile(const std::filesystem::path& downloaded,
                                             const std::string& originalName, const std::string& cloudFileID,
                                             const std::string& ownerUserID, const std::string& server) const;
    // Removes the entry's file or folder; whether it went.
    bool removeFile(const ShelfItem& item) const;

    // A new stored name: a fresh UUID, "_" and the display name.
    static std::string storedNameFor(const std::string& originalName);
    // What a new entry of that display name and source is: an application's launcher, a folder or a file.
    static ShelfItemType typeOf(const std::string& name, const std::filesystem::path& source);

  private:
    void log(std::string_view event, const std::string& details) const;

    ShelfScope scope_;
    ShelfFiles files_;
};

}  // namespace wharfside
