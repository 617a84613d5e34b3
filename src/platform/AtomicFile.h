#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Bytes.h"

namespace wharfside::platform {

// Writes a whole file or nothing: a private temporary file beside the target is flushed to disk
// and renamed over it. Throws std::system_error on failure; the target is then left as it was.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents, int mode = 0600);

// The whole file, or nothing when it is not a regular file or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Renames the file to its name followed by the suffix (and "-1", "-2", ... when that is taken), so an
// unreadable file is kept, never overwritten. Gives the new path, or nothing when it could not move.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, const std::string& suffix);

}  // namespace wharfside::platform
