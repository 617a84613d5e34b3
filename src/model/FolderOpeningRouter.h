#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "FolderOpenerPreference.h"

namespace wharfside {

// Opens folders with the chosen application and falls back to the file manager ("Finder") when
// that application is missing or fails. Its three operations can be replaced.
struct FolderOpeningRouter {
    using Completion = std::function<void(bool opened)>;
    using ResolveApplication =
        std::function<std::optional<std::filesystem::path>(const FolderOpenerPreference& preference)>;
    using OpenInFinder = std::function<bool(const std::filesystem::path& folder)>;
    // Reports later, on the main queue.
    using OpenWithApplication = std::function<void(
        const std::filesystem::path& folder, const std::filesystem::path& application, Completion done)>;

    ResolveApplication resolveApplicationURL;
    OpenInFinder openInFinder;
    OpenWithApplication openWithApplication;

    // The desktop's own operations: the installed applications, the default folder handler (else
    // "xdg-open"), and the application's Exec line with the folder as one argument.
    FolderOpeningRouter();
    FolderOpeningRouter(ResolveApplication resolve, OpenInFinder finder, OpenWithApplication openWith);

    void openFolder(const std::filesystem::path& folder, const FolderOpenerPreference& preference,
                    Completion completion = {}) const;

    static bool defaultOpenInFinder(const std::filesystem::path& folder);
    static void defaultOpenWithApplication(const std::filesystem::path& folder,
                                           const std::filesystem::path& application, Completion done);
};

}  // namespace wharfside
