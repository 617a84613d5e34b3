#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "FolderOpenerPreference.h"

namespace wharfside {

namespace platform {
class DesktopEntries;
}

// Opens folders with the chosen application and falls back to the file manager ("Finder") when
// that application is missing or fails. Its three operations can be replaced.
struct FolderOpeningRouter {
    // Why the folder did not open, in words for the user; nothing when it opened.
    using Failure = std::optional<std::string>;
    using Completion = std::function<void(const Failure& failure)>;
    using ResolveApplication =
        std::function<std::optional<std::filesystem::path>(const FolderOpenerPreference& preference)>;
    // Both report once, later, on the main queue.
    using OpenInFinder = std::function<void(const std::filesystem::path& folder, Completion done)>;
    using OpenWithApplication = std::function<void(
        const std::filesystem::path& folder, const std::filesystem::path& application, Completion done)>;

    static constexpr const char* kNoFolderOpener =
        "No application on this computer is set up to open folders. Install a file manager, then try again.";
    // How long the desktop's opener program may run before the folder counts as opened: some
    // openers keep it waiting until the window they opened is closed, and finding that nothing
    // opens folders can take it several seconds on a busy machine.
    static constexpr double kOpenerVerdictSeconds = 15.0;

    ResolveApplication resolveApplicationURL;
    OpenInFinder openInFinder;
    OpenWithApplication openWithApplication;

    // The desktop's own operations: the installed applications, the default folder handler (else
    // "xdg-open"), and the application's Exec line with the folder as one argument.
    FolderOpeningRouter();
    FolderOpeningRouter(ResolveApplication resolve, OpenInFinder finder, OpenWithApplication openWith);

    void openFolder(const std::filesystem::path& folder, const FolderOpenerPreference& preference,
                    Completion completion = {}) const;

    static void defaultOpenInFinder(const std::filesystem::path& folder, Completion done);
    // The default folder handler among `applications`; without one the `opener` program, whose
    // failure to open the folder within `verdictSeconds` is reported.
    static void openInFileManager(const std::filesystem::path& folder,
                                  const platform::DesktopEntries& applications, const std::string& opener,
                                  double verdictSeconds, Completion done);
    static void defaultOpenWithApplication(const std::filesystem::path& folder,
                                           const std::filesystem::path& application, Completion done);
};

}  // namespace wharfside
