#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/OwnFolder.h"
#include "widgets/trash/TrashMetadata.h"

namespace wharfside {

// A failure of the own trash folder that is not the file system's own.
class TrashError : public std::runtime_error {
  public:
    enum class Kind { originalDirectoryNotFound, unsafeRecord, alreadyInTrash, originalUnknown };

    static TrashError originalDirectoryNotFound(const std::string& path) {
        return {Kind::originalDirectoryNotFound, path, "Original directory no longer exists: " + path};
    }
    // A record whose stored name is not a bare name inside the folder, or whose original path is
    // not absolute: acting on it could reach outside the trash.
    static TrashError unsafeRecord(const std::string& name) {
        return {Kind::unsafeRecord, name, "The trash record cannot be used safely: " + name};
    }
    // The item is the own trash folder or lies inside it, links resolved.
    static TrashError alreadyInTrash(const std::string& path) {
        return {Kind::alreadyInTrash, path, "The selected file is already in Wharfside Trash"};
    }

    // An entry found without its record whose original place is not known either.
    static TrashError originalUnknown(const std::string& name) {
        return {Kind::originalUnknown, name,
                "Where " + name + " came from is not known, so it cannot be restored."};
    }

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

  private:
    TrashError(Kind kind, std::string path, const std::string& description)
        : std::runtime_error(description), kind_(kind), path_(std::move(path)) {}
    Kind kind_;
    std::string path_;
};

// What emptying the folder did: the stored names of the entries removed and of those that stayed,
// with why each stayed where the removal said so.
struct TrashEmptyResult {
    std::vector<std::string> removed;
    std::vector<std::string> remaining;
    std::map<std::string, std::string> reasons;
};

// The application's own trash: the folder "Trash" beside the metadata file. Items move in under
// "<base>_<UUID>.<ext>" and carry their original path in an extended attribute; the caller keeps
// the records. Every operation opens the folder afresh without following a link and works through
// that descriptor: a link or a foreign folder in its place is refused (platform::UnsafeFolderError)
// and nothing in it is touched. Moves in make a missing folder again; reading and emptying find a
// missing folder empty. Every operation runs on the caller's thread.
class TrashFileManager {
  public:
    static constexpr const char* kOriginalPathAttribute = "user.com.wharfside.originalPath";

    // Finds or makes the folders (a new one private to the user); throws std::system_error when one
    // cannot be made.
    explicit TrashFileManager(const std::filesystem::path& supportFolder = defaultFolder(),
                              const platform::Clock& clock = platform::Clock::system());
    virtual ~TrashFileManager() = default;

    static std::filesystem::path defaultFolder();
    const std::filesystem::path& trashFolderURL() const { return trashFolderURL_; }

    // A name that stays in the folder: not empty, ".", "..", nor holding "/" or NUL. Only a record of
    // such a stored name names an entry of the folder.
    static bool isBareName(const std::string& name);
    // A record that restore and delete act on: its stored name is a bare name and its original path
    // absolute, with a name of its own.
    static bool isSafeRecord(const TrashedFileMetadata& record);
    // The stored name of `fileName` under the id: text, whatever bytes the name holds, and never longer
    // than a name may be.
    static std::string storedName(const std::string& fileName, const Uuid& id);
    // What a name of the stored form says: the id and the item's own name; none for any other name.
    struct StoredName {
        Uuid id;
        std::string fileName;
    };
    static std::optional<StoredName> parseStoredName(const std::string& name);
    // The id an entry without a record goes by: the one its name carries, else one made from the
    // name, so that every reading of the folder gives it the same.
    static Uuid entryID(const std::string& storedName);
    // Whether the program put the entry there: a name of the stored form, one a record names, or any
    // name not beginning with a dot. Hidden names of others (".DS_Store") are left alone.
    static bool isOwnEntry(const std::string& name, const std::set<std::string>& recorded);

    // Moves the item in (a rename, or a copy and removal across file systems) and gives its record.
    // Throws std::system_error; nothing moved then.
    virtual TrashedFileMetadata moveToTrash(const std::filesystem::path& item);
    // Moves the item back, as "<base> 1.<ext>", "<base> 2.<ext>", ... when its name is taken. Throws
    // TrashError (the original folder is gone, or the record is unsafe) or the move's error.
    virtual void restore(const TrashedFileMetadata& record);
    // Removes the stored item with its content. Throws TrashError for an unsafe record (a record
    // without an original path, as of an entry found without one, needs only a bare stored name),
    // else the removal's error (a missing item included).
    virtual void deletePermanently(const TrashedFileMetadata& record);
    // Removes every entry the program put there (`isOwnEntry`). Throws when the folder cannot be
    // listed or is unsafe.
    virtual TrashEmptyResult emptyTrash(const std::set<std::string>& recorded);
    // The names of the entries the program put there (`isOwnEntry`). Throws as emptyTrash does.
    std::vector<std::string> storedNames(const std::set<std::string>& recorded) const;
    // A record for an entry that has none: its name without the id, its size, its date, its
    // `entryID` and the original path its attribute keeps (else none, and it cannot be restored).
    // Throws as emptyTrash does, or for a missing entry.
    TrashedFileMetadata unrecordedEntry(const std::string& storedName) const;

  private:
    platform::OwnFolder openFolder() const;
    // None when nothing is at the folder's place.
    std::optional<platform::OwnFolder> openFolderToRead() const;

    std::filesystem::path trashFolderURL_;
    const platform::Clock& clock_;
    platform::Log logger_;
};

}  // namespace wharfside
