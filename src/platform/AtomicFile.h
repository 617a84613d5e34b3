#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Bytes.h"

namespace wharfside::platform {

// Writes a whole file or nothing: a private temporary file beside the target is flushed to disk
// and renamed over it, and the folder is flushed after. A symbolic link stays: the file it leads to is
// the one replaced. Throws std::system_error on failure; the target is then left as it was.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, int mode = 0600);

// The file a write to `path` replaces: `path` itself, or where its symbolic links lead; nothing when
// they go round in a loop.
std::optional<std::filesystem::path> writeTarget(const std::filesystem::path& path);

// Removes the temporary files that interrupted writes left in `folder`, of the files whose names
// `isTarget` accepts. Gives the paths removed.
std::vector<std::filesystem::path> removeLeftoverTemporaryFiles(
    const std::filesystem::path& folder, const std::function<bool(std::string_view name)>& isTarget);

// What a file read whole may hold when its reader names no bound of its own: a file past it is
// refused by its size, unread, so that no file can make the program hold more than this.
inline constexpr std::int64_t kDefaultReadLimit = 64 * 1024 * 1024;

// The whole file, or nothing when it is not a regular file (a pipe, socket or device is refused by
// its kind, unopened), holds more than `limit` bytes or cannot be read. Any thread; blocks on the
// disk.
std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                         std::int64_t limit = kDefaultReadLimit);
// The same, saying why: throws UnreadableFileError (platform/ReadableFile.h).
std::string readFileWithin(const std::filesystem::path& path, std::int64_t limit);

// Renames the file to its name followed by the suffix (and "-1", "-2", ... when that is taken), so an
// unreadable file is kept, never overwritten. Gives the new path, or nothing when it could not move.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix);

}  // namespace wharfside::platform
