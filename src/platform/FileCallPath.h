#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/MainThreadFileCalls.h"

namespace wharfside::platform {

// Whether the text holds a NUL byte: then it is no path, since the system reads a path only up to
// its first NUL, and "/etc/hostname\0.png" would name "/etc/hostname".
constexpr bool holdsNul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

// The text every system file call of the program is given for a path. A path holding a NUL byte
// becomes the empty path, which each of them refuses with ENOENT (none of ours is told to take an
// empty path as its descriptor's own file), so it names no file rather than another one. A call on the
// main thread about a user's path is a fault the program catches here (platform/MainThreadFileCalls.h).
inline const char* fileCallPath(const std::string& path) noexcept {
    if (holdsNul(path)) return "";
    MainThreadFileCalls::check(path.c_str());
    return path.c_str();
}
inline const char* fileCallPath(const std::filesystem::path& path) noexcept {
    return fileCallPath(path.native());
}

}  // namespace wharfside::platform
