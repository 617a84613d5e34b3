#pragma once

#include <filesystem>
#include <string>

namespace wharfside {

// The program's own desktop entry: launchers list Wharfside with its four dock shortcuts as
// actions, each asking for the dock in a chooser and showing the answer in a message window. It also
// handles "wharfside" links, which a start hands to the running copy.
struct WharfsideDesktopEntry {
    static constexpr const char* kFileName = "com.corvane.wharfSide.desktop";

    // The entry for this executable (an absolute path).
    static std::string text(const std::filesystem::path& executable);
    // Writes the entry into the applications folder when it is missing or says something else;
    // a failure is logged and changes nothing else.
    static void install(const std::filesystem::path& applicationsFolder, const std::filesystem::path& executable);
};

}  // namespace wharfside
