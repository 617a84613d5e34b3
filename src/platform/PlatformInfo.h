#pragma once

#include <string>

namespace wharfside::platform::PlatformInfo {

// The operating system in words, for reports: "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64".
std::string operatingSystemVersionString();

}  // namespace wharfside::platform::PlatformInfo
