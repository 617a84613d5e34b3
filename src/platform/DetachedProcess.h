#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wharfside::platform {

// One program to start and leave running.
struct DetachedStart {
    // The program (a path, or a name looked up in PATH) and its arguments.
    std::vector<std::string> arguments;
    // Where it starts; this process's own folder when empty.
    std::filesystem::path workingFolder;
    // Its whole environment as "NAME=value" entries; this process's own when none.
    std::optional<std::vector<std::string>> environment;
};

// The one way the program starts another and leaves it running: in a session of its own, never
// waited for, with only the standard streams shared, and with each argument exactly the bytes it
// was given. A file's path is its bytes, and a name that is no UTF-8 must reach the program as the
// file it is (a toolkit's text of it would name another). The started process's id; throws
// std::system_error when the program cannot be found or started (ENOENT, EACCES, ...), or when an
// argument holds a NUL (EINVAL), which would end it early and say something else.
int startDetachedProcess(const DetachedStart& start);

}  // namespace wharfside::platform
