#pragma once

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace wharfside::platform {

// The one way the program copies and moves files. A copy is the item as it was: its data with its
// holes left as holes, its mode, access and modification times, its extended attributes of the
// user namespace (tags, the trash's original path) and its access lists. Attributes the target's
// file system does not take are left behind and logged once per copy; the copy stands. Folders
// are copied with everything in them, opened relative to their parent without following links;
// links are copied as links. Pipes, sockets and devices are refused (ENOTSUP), never opened.
// Nothing is ever replaced: the target must not exist (EEXIST). The copy is made under a private
// name beside the target and renamed to it only when whole, so a copy cut off part way never looks
// complete. Failures throw std::system_error and remove what the copy made. Any thread; blocks on
// the disk.

// How the private name of a copy under way begins: what a copy cut off by the end of the process
// leaves behind, and only that, is named so.
inline constexpr const char* kPartialCopyPrefix = ".wharfside-partial-";

// An item named relative to a folder open as a descriptor, or AT_FDCWD and a path.
struct FileLocation {
    int directory = AT_FDCWD;
    std::string name;

    FileLocation(const std::filesystem::path& path) : name(path.string()) {}  // NOLINT: a path is a place
    FileLocation(int folder, std::string entry) : directory(folder), name(std::move(entry)) {}
};

struct FileCopyOptions {
    // Copy what a link at the top leads to, not the link (links further down stay links).
    bool followTopLink = false;
    // Flush each copied file to the disk before it counts as made: a move removes its source next.
    bool durable = false;
    // Give each file a second name (a hard link: no data copied, no space taken) where the file
    // system allows it, and copy only where it does not; folders are made anew either way.
    bool linkFiles = false;
    // A move across file systems: told once the copy stands whole under its name, before the source
    // goes (what a caller that keeps a record of the move writes there).
    std::function<void()> copied = nullptr;
};

void copyFileItem(const FileLocation& source, const FileLocation& target,
                  const FileCopyOptions& options = {});

// The copy of a move is complete and the source could not be removed (all of it, or part of a
// folder): the item is at both places now, whole at the target.
class SourceNotRemoved : public std::system_error {
  public:
    using std::system_error::system_error;
};

// Renames without replacing; across file systems, makes a durable copy and only then removes the
// source (throwing SourceNotRemoved when that fails). A failed copy leaves the source as it was.
void moveFileItem(const FileLocation& source, const FileLocation& target,
                  const FileCopyOptions& options = {});

}  // namespace wharfside::platform
