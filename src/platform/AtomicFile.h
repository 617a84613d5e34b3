#pragma once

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

// The whole file, or nothing when it is not a regular file or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Renames the file to its name followed by the suffix (and "-1", "-2", ... when that is taken), so an
// unreadable file is kept, never overwritten. Gives the new path, or nothing when it could not move.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix);

}  // namespace wharfside::platform
