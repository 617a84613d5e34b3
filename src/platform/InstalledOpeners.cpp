/*
 * Looks a name up among installed applications or desktop entries through one shared template, and
 * decides what a setting without a match means. `settingOpener` tries the lookup first; only when
 * it fails do the form of the name and the path state given by the caller choose between no opener
 * and the exception that `refusedOpener` builds.
 */
#include "platform/InstalledOpeners.h"

#include <filesystem>
#include <vector>

#include "platform/VisibleName.h"

namespace wharfside::platform {

namespace {

std::string withDesktopEnding(const std::string& id) {
    return id.ends_with(".desktop") ? id : id + ".desktop";
}

// One rule for both lists of installed entries: each has its desktop file ID and its entry file.
template <class Entry>
std::optional<Entry> namedAmong(const std::vector<Entry>& installed, const std::string& named) {
    // Must come first: front() on an empty string is undefined.
    if (named.empty()) return std::nullopt;
    if (named.front() == '/') {
        // Normalising works on the text alone: "/a/./b/../x.desktop" matches "/a/x.desktop", but a
        // symbolic link to the entry file does not match.
        const auto wanted = std::filesystem::path(named).lexically_normal();
        for (const Entry& entry : installed)
            if (entry.file.lexically_normal() == wanted) return entry;
        return std::nullopt;
    }
    // An ID is a file name, never a path of folders.
    if (named.find('/') != std::string::npos) return std::nullopt;
    const std::string id = withDesktopEnding(named);
    for (const Entry& entry : installed)
        if (entry.id == id) return entry;
    return std::nullopt;
}

}  // namespace

std::optional<InstalledApplication> installedOpener(const Applications& applications,
                                                    const std::string& named) {
    return namedAmong(applications.installedApplications(), named);
}

std::optional<DesktopEntry> installedOpener(const DesktopEntries& installed, const std::string& named) {
    return namedAmong(installed.entries(), named);
}

LaunchError refusedOpener(std::string_view setting, const std::string& named) {
    return LaunchError(LaunchError::Code::unknownApplication,
                       "The " + std::string(setting) + " " + quotedName(named) +
                           " is not an application installed on this computer, so it was not started.");
}

std::optional<InstalledApplication> settingOpener(const Applications& applications, std::string_view setting,
                                                  const std::string& named, PathState namedState) {
    if (auto application = installedOpener(applications, named)) return application;
    const bool isPath = !named.empty() && named.front() == '/';
    // A name without a slash can only be an ID that is not installed; an empty name ends here too.
    if (!isPath && named.find('/') == std::string::npos) return std::nullopt;
    if (isPath && namedState == PathState::missing) return std::nullopt;
    // Reached by an absolute path in whichever state but missing, and by a relative one such as
    // "apps/x.desktop", for which `namedState` is not consulted.
    throw refusedOpener(setting, named);
}

}  // namespace wharfside::platform
