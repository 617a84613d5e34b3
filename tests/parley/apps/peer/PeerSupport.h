#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"

// What the test peers share: their settings from the environment and the lines they write.
namespace wharfside::testing::peer {

inline std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// One line to PARLEY_PEER_LOG, else to the standard output; whole lines from any thread.
inline void say(const std::string& line) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (const auto file = setting("PARLEY_PEER_LOG"); !file.empty()) {
        std::ofstream(file, std::ios::app) << line << std::endl;
    } else {
        std::cout << line << std::endl;
    }
}

// The applications folders of PARLEY_PEER_APPLICATIONS (joined by ":"), and no search folders.
inline platform::DesktopEntryBundles::Options bundleFolders() {
    std::vector<std::filesystem::path> folders;
    for (const auto& folder : split(setting("PARLEY_PEER_APPLICATIONS"), ':')) folders.emplace_back(folder);
    return {folders, {}};
}

// The trust folder of PARLEY_PEER_TRUST, owned by this user.
inline platform::DesktopEntrySignatures::Options trustFolder() {
    return {setting("PARLEY_PEER_TRUST"), ::geteuid()};
}

}  // namespace wharfside::testing::peer
