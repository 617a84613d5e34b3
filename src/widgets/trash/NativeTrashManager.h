#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DesktopTrash.h"

namespace wharfside {

namespace platform {
class CommandRunner;
}

// What asking the desktop's trash service to empty the trash came to.
struct FinderEmptyOutcome {
    enum class Kind {
        emptied,                  // emptied; `count` items were listed before (0 when unreadable)
        itemsRemain,              // the request ran, yet `count` items (more than 0) are still listed
        disabled,                 // not attempted (only a supplied handler says so)
        failed,                   // the request could not be run or ended with an error
        verificationUnavailable,  // the request ran, but the trash could not be listed afterwards
    };
    Kind kind = Kind::failed;
    int count = 0;

    friend bool operator==(const FinderEmptyOutcome&, const FinderEmptyOutcome&) = default;
};

// Why emptying the desktop's trash failed; the description is what the user is shown.
class NativeTrashError : public std::runtime_error {
  public:
    enum class Kind { partialEmptyFailure, permissionDenied, emptyVerificationUnavailable };

    static NativeTrashError partialEmptyFailure(const std::string& underlying);
    static NativeTrashError permissionDenied(const std::string& underlying);
    static NativeTrashError emptyVerificationUnavailable();

    Kind kind() const { return kind_; }

  private:
    NativeTrashError(Kind kind, const std::string& description)
        : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
};

// The desktop's trash (the freedesktop.org Trash): the home trash under the XDG data folder and the
// user's trash on each writable volume (platform::DesktopTrash, which also moves items in). Counts and
// empties the trash folders directly; where the system refuses a folder, asks the desktop's trash
// service through `gio` for the trash:// list. Holds no state beyond its settings; every call looks
// at the disk afresh and runs on the caller's thread (never the main thread: the trash service may
// take up to its time limit).
class NativeTrashManager {
  public:
    // A mounted volume: its top folder, and whether it is mounted read-only.
    using Volume = platform::MountedVolume;

    struct Options {
        // When given, the trash folders are exactly these and nothing is discovered.
        std::optional<std::vector<std::filesystem::path>> trashDirectoryOverrides;
        // Replaces the trash service's emptying.
        std::function<FinderEmptyOutcome()> finderEmptyHandler;
        // Runs the trash service's program; the process's own runner when none is given.
        std::shared_ptr<platform::CommandRunner> commands;
        std::string trashProgram = "/usr/bin/gio";
        std::chrono::milliseconds programTimeout{10'000};
        // The home trash ("<XDG data>/Trash" when none is given) and the mounted volumes (the
        // system's when no function is given).
        std::optional<std::filesystem::path> homeTrash;
        std::function<std::vector<Volume>()> volumes;
        // The user whose trash folders these are; the process's when none is given.
        std::optional<unsigned> userID;
    };

    NativeTrashManager();
    explicit NativeTrashManager(Options options);
    virtual ~NativeTrashManager() = default;

    // "<XDG data>/Trash": the home trash, whether or not it exists yet.
    static std::filesystem::path defaultHomeTrash();

    // Moves the item to the trash of its volume, with its information file. Throws std::system_error
    // with the system's reason.
    virtual void moveToTrash(const std::filesystem::path& item);
    // Removes every entry of every trash folder with its information file; the number removed (or
    // the number the trash service listed, when it emptied more). Throws NativeTrashError.
    virtual int emptyTrash();
    // The number of entries in the trash folders of the volumes that answered (a hung share's trash
    // is left out, not waited for); asks the trash service when a folder is refused.
    virtual int itemCount();
    // The volumes (or trash folders) that did not answer at the last count.
    std::vector<std::filesystem::path> notAnswering() const;
    // The "files" folders of the trash: the home trash's, then each writable volume's own (under a
    // real, sticky ".Trash/<uid>", or ".Trash-<uid>"), user-owned and never reached through a link;
    // the same folder once.
    virtual std::vector<std::filesystem::path> trashDirectories();
    // The same, with the volumes that did not answer in time (platform::DesktopTrash::kVolumeDeadline).
    virtual platform::DesktopTrash::Folders findTrashDirectories();

    // The error, or one of the four nested inside it, is the system's refusal (EACCES, EPERM).
    static bool isPermissionError(std::exception_ptr error);

  protected:
    // The entries of one trash folder, in directory order. Throws std::filesystem::filesystem_error.
    virtual std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& folder);
    // Removes one entry and then its information file. Throws std::filesystem::filesystem_error.
    virtual void removeEntry(const std::filesystem::path& entry);

  private:
    // The entries of one folder, listed on a question thread and waited for as a volume is; none
    // when the folder did not answer in time. Throws what the listing throws.
    std::optional<std::vector<std::filesystem::path>> entriesWithin(const std::filesystem::path& folder);
    // The program's standard output, trimmed; none when it cannot run, fails or times out.
    std::optional<std::string> runTrashProgram(const std::vector<std::string>& arguments);
    // The number of items the trash service lists; none when it cannot be asked.
    std::optional<int> finderTrashItemCount();
    FinderEmptyOutcome emptyTrashViaFinder();

    Options options_;
    platform::DesktopTrash desktopTrash_;
    mutable std::mutex countMutex_;
    std::vector<std::filesystem::path> notAnswering_;
};

}  // namespace wharfside
