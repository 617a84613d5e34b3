#pragma once

#include <filesystem>
#include <string>

namespace wharfside {

// Moving and copying that never replace what is at the target, even when another program makes
// it between a check and the act: renames ask the kernel not to replace, copies create every file,
// folder and link exclusively. Copies keep what the file has (platform/FileCopy.h). Failures throw
// std::system_error (EEXIST when the target is taken). Any thread.

// Whether the file system has an item at the path itself; a symbolic link counts whether or not
// its target exists.
bool itemExists(const std::filesystem::path& path);

// Renames in place; across file systems copies, then removes the source only once the copy is
// complete on the disk (a failed copy leaves the source and removes the partial target).
void moveItemWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& target);
// Copies a file, folder (recursively) or symbolic link (as a link) with its holes, mode, times,
// extended attributes and access lists; a failure removes what it made.
void copyItemWithoutReplacing(const std::filesystem::path& source, const std::filesystem::path& target);

// The path made absolute and without ".", ".." or doubled or trailing separators; links stay.
std::filesystem::path standardizedPath(const std::filesystem::path& path);
// The path with symbolic links resolved, then standardised; the missing tail as written.
std::filesystem::path resolvedStandardizedPath(const std::filesystem::path& path);

// The description of a failure as a person reads it: "Permission denied".
std::string failureDescription(const std::exception& error);

}  // namespace wharfside
