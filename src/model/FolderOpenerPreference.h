#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/JsonFwd.h"

namespace wharfside {

namespace platform {
class DesktopEntries;
}

// The application chosen to open folders. Applications are desktop entries: the identifier is
// the desktop file ID without ".desktop" ("org.example.Files") and the path that of the entry's
// file. The identifier "com.apple.finder" stands for the desktop's file manager, labelled "Finder".
struct FolderOpenerPreference {
    static constexpr const char* kFinderIdentifier = "com.apple.finder";
    static constexpr const char* kFinderPath = "/System/Library/CoreServices/Finder.app";
    // What the file manager's choice is called while the desktop names no file manager.
    static constexpr const char* kFileManagerName = "File Manager";

    std::string displayName;
    std::string bundleIdentifier;
    std::optional<std::string> applicationPath;

    // Every value passes through here: texts trimmed and never empty (the identifier falls back
    // to the file manager's, the name to "Finder" or "Selected App"), the path absent or a
    // standardised, tilde-expanded absolute path.
    FolderOpenerPreference(std::string displayName, std::string bundleIdentifier,
                           std::optional<std::string> applicationPath);

    static const FolderOpenerPreference& finder();
    // A preference for the desktop entry file at the path (its ending "desktop" in any case),
    // or nothing when it is none or has no identifier.
    static std::optional<FolderOpenerPreference> fromApplication(const std::filesystem::path& entryFile);
    // Always a value: the file manager for a blank identifier or "com.apple.finder", the
    // installed application with that identifier, else "Selected App" without a path.
    static FolderOpenerPreference forBundleIdentifier(const std::string& identifier,
                                                      const platform::DesktopEntries& applications);

    // The entry file of the application that opens folders, or nothing.
    std::optional<std::filesystem::path> resolvedApplicationURL(
        const platform::DesktopEntries& applications) const;
    std::string resolvedDisplayName(const platform::DesktopEntries& applications) const;

    static std::optional<std::string> normalizedApplicationPath(const std::optional<std::string>& path);

    friend bool operator==(const FolderOpenerPreference&, const FolderOpenerPreference&) = default;
};

// {"displayName", "bundleIdentifier", "applicationPath" (only when present)}. Reading: each key
// may be missing (empty text, no path), then the normalising constructor runs; a key of the wrong
// type fails. Writing fails (EncodeError) for texts that are not valid UTF-8.
template <>
struct Coder<FolderOpenerPreference> {
    static FolderOpenerPreference decode(JsonView v, const CodingPath& path);
    static Json encode(const FolderOpenerPreference& v);
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::FolderOpenerPreference> {
    std::size_t operator()(const wharfside::FolderOpenerPreference& p) const noexcept;
};
