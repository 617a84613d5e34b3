#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace wharfside::platform {

// What tells one state of a file from another without reading it: the file itself (its device and
// inode, new when the file was replaced), its size and the times of its last write and change in
// nanoseconds (a change of mode or links moves the latter). Two writes of the same size within one
// tick of the file system's clock look alike: a reader that must see those compares the content.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    // Where a symbolic link points; empty for anything else.
    std::string linkTarget;

    // Of the entry itself, a symbolic link as the link (`followLinks` false), or of what it names.
    static FileState of(const std::filesystem::path& path, bool followLinks = true);

    friend bool operator==(const FileState&, const FileState&) = default;
};

}  // namespace wharfside::platform
