#pragma once

#include <optional>
#include <string>

namespace wharfside::platform::PlatformInfo {

// The operating system in words, for reports: "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
std::string operatingSystemVersionString();

// The major version the design's version checks ("13 and later") compare with. This desktop offers
// what the newest versions do, so every check takes its newest branch unless a test sets another.
inline constexpr int kDefaultMajorVersion = 26;
int majorVersion();
// Nothing goes back to the default.
void setMajorVersion(std::optional<int> version);

}  // namespace wharfside::platform::PlatformInfo
