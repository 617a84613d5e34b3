#pragma once

#include <string>

namespace wharfside::platform::PlatformInfo {

// The platform generation that version-dependent behaviour compares against ("13 and later",
// "26 and later"): the user default "platformMajorVersion" when it holds a number, else 26.
int majorVersion();
inline constexpr int kDefaultMajorVersion = 26;

// The operating system in words, for reports: "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
std::string operatingSystemVersionString();

}  // namespace wharfside::platform::PlatformInfo
