#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

// The steps of one file's way into a store, each of which the process may not outlive.
enum class ShelfTransferStep {
    recorded,  // the record of what is about to happen is on disk; no file is touched yet
    copied,    // a move's copy stands whole under its stored name; its source is still there
    stored,    // the file is in (and a moved source gone); the list does not show it yet
};

// Where the shelves live and what their files work logs with. The program's shelves lie in
// "Wharfside" of the data home, which WHARFSIDE_SUPPORT_DIR does not move; tests pass a folder of
// their own.
struct ShelfFiles {
    std::filesystem::path supportDirectory;
    // The program's sync log and the system clock when none.
    const ShelfCloudSyncLog* log = nullptr;
    const platform::Clock* clock = nullptr;
    // Told at each step of a transfer, on the thread doing it: tests end the process there and see
    // what the next start makes of it.
    std::function<void(ShelfTransferStep)> step = nullptr;

    // The data home as the environment names it now.
    static ShelfFiles standard();
    const ShelfCloudSyncLog& syncLog() const;
    const platform::Clock& now() const;
};

// What a file was when its transfer began: a move left half done is finished only while the
// original is still that file, unchanged since.
struct ShelfSourceState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    // Of the entry itself, a link not followed; none when it cannot be looked at.
    static std::optional<ShelfSourceState> of(const std::filesystem::path& path);
    friend bool operator==(const ShelfSourceState&, const ShelfSourceState&) = default;
};

// One file on its way into a store, as its record keeps it: the entry it becomes, what is done
// with the source, and the source.
struct ShelfTransfer {
    ShelfItem entry;
    ShelfAction action = ShelfAction::copy;
    std::filesystem::path source;
    std::optional<ShelfSourceState> sourceState;
};

// What a start found of the transfers the last run left: the moves whose originals are still to
// go (on a worker: they lie outside the program's folders), and the records to forget once the
// list is saved.
struct ShelfRecovery {
    bool changed = false;
    std::vector<ShelfTransfer> movesToFinish;
    std::vector<Uuid> settled;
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

    // The one way a file comes into the store, so that no end of the process loses it: the
    // transfer is recorded (in "transfers" of the scope folder) before anything is touched, a copy
    // takes its stored name only when whole, and a move's source goes only once its copy is whole.
    // The record stays until `forgetTransfer`, once the list holds the outcome. Throws as the copy
    // or move does; a transfer that could not be recorded touches nothing. The file is in unless it
    // throws; a moved original that could not be removed afterwards is told by the answer, why it
    // stayed (the store has it whole all the same). Any thread.
    std::optional<std::string> transferIntoStore(const ShelfTransfer& transfer) const;
    std::filesystem::path transfersDirectory() const { return scopeDirectory() / "transfers"; }
    void forgetTransfer(const Uuid& id) const;
    // The records left, in no particular order; one that cannot be read is set aside.
    std::vector<ShelfTransfer> pendingTransfers() const;
    // At a start, before anything else works on the list: every recorded transfer whose file is
    // whole in the store is on the list (its move finished by `finishMove`), one whose file is not
    // is undone (its source was never touched); copies cut off part way are removed, and a stored
    // file that no entry names is taken in as an entry of its own name. Only the program's own
    // folders are looked at.
    ShelfRecovery recoverTransfers(std::vector<ShelfItem>& items) const;
    // Removes the original of a move that the store has whole, while it is still the file that
    // was moved; whether it went. Any thread: the original lies wherever the user kept it.
    bool finishMove(const ShelfTransfer& transfer) const;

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
