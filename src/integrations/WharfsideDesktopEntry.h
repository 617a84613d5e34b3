#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wharfside {

// The program's own desktop entry: launchers list Wharfside with its four dock shortcuts as
// actions, each asking for the dock in a chooser and showing the answer in a message window. It also
// handles "wharfside" links, which a start hands to the running copy, and is the program's bundle to
// Parley peers: the provider of connection version 1, whose contract lies in its own data folder.
struct WharfsideDesktopEntry {
    static constexpr const char* kFileName = "com.corvane.wharfSide.desktop";
    // The desktop file ID without ".desktop": the program's bundle identifier.
    static constexpr const char* kBundleIdentifier = "com.corvane.wharfSide";
    // The Parley schemes it declares.
    static constexpr const char* kParleyScheme = "parley-spike-provider";
    // The contract file the entry declares ("X-Parley-Contract"), in "<data folder>/<bundle id>".
    static constexpr const char* kContractFileName = "Contract.parley.json";

    // The entry for this executable (an absolute path).
    static std::string text(const std::filesystem::path& executable);
    // Writes the entry into the user's applications folder when it is missing or says something
    // else, unless the program is installed otherwise: a signed entry there is never rewritten, and
    // none is written in front of an entry of the program in a later folder (`laterFolders`, the
    // system's), which peers then prove the program by; an entry this program wrote there before is
    // removed. A failure is logged and changes nothing else.
    static void install(const std::filesystem::path& applicationsFolder,
                        const std::vector<std::filesystem::path>& laterFolders,
                        const std::filesystem::path& executable);
    // Writes the contract the program serves beside the entry of the same data folder, where Parley
    // consumers read it, when it is missing or says something else; a failure is logged.
    static void installContract(const std::filesystem::path& dataFolder, const std::string& contract);
};

}  // namespace wharfside
