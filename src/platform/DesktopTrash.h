#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Date.h"

namespace wharfside::platform {

class Clock;

// One mounted file system as the kernel's mount table lists it.
struct MountedVolume {
    std::filesystem::path root;
    bool readOnly = false;
    std::string type = {};
    std::string source = {};
};
// The volumes of a table in the form of "/proc/self/mounts", with its octal escapes (of blanks,
// tabs, line breaks and backslashes) read back. Lines that are not of that form are passed over.
std::vector<MountedVolume> parseMountTable(std::string_view table);
// This process's volumes, every one the kernel lists (memory file systems under /dev and /run
// included); none when the table cannot be read.
std::vector<MountedVolume> mountedVolumes();

// Where an item went in the desktop's trash: the "files" folder and its name there, beside which
// "info" holds "<name>.trashinfo".
struct TrashedLocation {
    std::filesystem::path filesFolder;
    std::string name;
};

// This user's trash as the freedesktop.org specification lays it out, which every file manager and
// trash tool of the desktop reads: the home trash ("Trash" in the data folder) and, on each other
// volume, the user's own (".Trash/<uid>" inside a real, sticky ".Trash" the volume's owner made, else
// ".Trash-<uid>"), each with "files" and "info". An item goes to the trash of its own volume, so that
// trashing never copies; only where its volume has no trash this user may make (read-only, no room
// for a folder) is it copied into the home trash. Its information file, "[Trash Info]" with the
// original path and the deletion date, is made first and exclusively, so no other program's item is
// ever replaced; "Path=" holds the path percent-encoded byte by byte, so that any name (a space, a
// "%", a line break, a byte that is no UTF-8) reads back exactly. Trash folders are never reached
// through a link, and another user's are refused. Any thread; blocks on the disk.
class DesktopTrash {
  public:
    struct Options {
        // The home trash; "Trash" in the data folder when empty.
        std::filesystem::path homeTrash = {};
        // The user whose trash it is; the process's when unset.
        std::optional<uid_t> userID = {};
        // The mounted volumes; the process's when not given.
        std::function<std::vector<MountedVolume>()> volumes = {};
        // Of the deletion date; the system's when not given.
        const Clock* clock = nullptr;
    };

    DesktopTrash();
    explicit DesktopTrash(Options options);

    const std::filesystem::path& homeTrash() const { return options_.homeTrash; }

    // Moves the item (a link as itself, never what it leads to) into the trash and gives where it
    // went. Throws std::system_error with the reason (std::filesystem::filesystem_error naming the
    // item); nothing moved and no information file left then.
    TrashedLocation moveToTrash(const std::filesystem::path& item) const;

    // How long a volume (the home trash's included) may take to say whether it holds a trash: a hung
    // network share or removable media gone to sleep may never answer.
    static constexpr std::chrono::milliseconds kVolumeDeadline{1500};

    // The trash folders of the volumes that answered, and the volumes that did not.
    struct Folders {
        std::vector<std::filesystem::path> folders;
        std::vector<std::filesystem::path> unanswered;
    };
    // The "files" folders that exist: the home trash's, then each writable volume's own, each a real
    // folder (not a link) of this user; the same folder once. Each volume is looked at on a question
    // thread of its own (platform/DiskQuestions.h), all at once, and waited for until `deadline`
    // after the start: one that has not answered by then is left out and named. Not on the main
    // thread.
    Folders findTrashFolders(std::chrono::milliseconds deadline = kVolumeDeadline) const;
    // The folders `findTrashFolders` found.
    std::vector<std::filesystem::path> trashFolders() const;

    // "Path=" as the specification writes it: every byte but the unreserved letters, digits, "-",
    // "_", ".", "~" and the "/" between names as "%XX".
    static std::string escapedPath(std::string_view path);
    // "DeletionDate=" in local time, "YYYY-MM-DDThh:mm:ss".
    static std::string deletionDate(Date date);

  private:
    Options options_;
};

}  // namespace wharfside::platform
