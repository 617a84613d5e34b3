#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wharfside {

// Applications on this desktop are desktop entries: an application's "bundle" is its entry file of
// type Application, its bundle identifier the file name without ".desktop". These classify paths
// that are dropped or chosen and find an installed application of the same name; the dock's drops
// and the management window's items tab share them. Any thread.

// A readable desktop entry file of type Application.
bool isApplicationBundle(const std::filesystem::path& path);
// The name the desktop shows for an application's entry file: its Name, else the file's stem.
std::string applicationDisplayName(const std::filesystem::path& path);
// The bundle identifier of an entry file: the desktop file ID without ".desktop".
std::string desktopEntryIdentifier(const std::string& path);
// Whether the folder is a package, a folder shown as one file. No folder is one on this desktop.
bool isPackageDirectory(const std::filesystem::path& path);
// The entry file name an application of the path's name would have: the last component when it
// already ends in ".desktop" (in any case), else its stem followed by ".desktop"; empty for a path
// without a stem.
std::string applicationBundleName(const std::filesystem::path& path);
// The folders installed applications' entries live in, in order of precedence:
// "$XDG_DATA_HOME/applications", then "applications" in each folder of $XDG_DATA_DIRS.
std::vector<std::filesystem::path> standardApplicationFolders();
// The entry of the same name in the first standard folder that has one; none when none has.
std::optional<std::filesystem::path> installedApplicationMatching(const std::filesystem::path& path);

// An application a person may pick from a list.
struct ApplicationEntry {
    std::string name;
    std::filesystem::path file;

    friend bool operator==(const ApplicationEntry&, const ApplicationEntry&) = default;
};
// The installed applications that want to be listed, by name; an entry file found in several
// folders is taken from the first. Main thread: the session's catalogue as it has read them.
std::vector<ApplicationEntry> installedApplications();
// Those whose name holds the text, ignoring case; all of them for an empty or blank text.
std::vector<ApplicationEntry> filterApplications(const std::vector<ApplicationEntry>& applications,
                                                 const std::string& text);

}  // namespace wharfside
