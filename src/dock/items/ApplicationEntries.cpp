/*
 * Classifies paths as desktop entries and builds the list of applications to pick from. To find an
 * installed counterpart, a path is reduced to an entry file name, which is then looked for folder
 * by folder on disk. The list instead comes from the catalogue already loaded, without hidden
 * entries and sorted by name. Nothing is kept between calls.
 */
#include "dock/items/ApplicationEntries.h"

#include <QString>
#include <algorithm>

#include "dock/items/ApplicationResolution.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopEntriesCatalogue.h"

namespace wharfside {

namespace fs = std::filesystem;

bool isApplicationBundle(const fs::path& path) {
    return ApplicationResolution::isApplicationFile(path.string());
}

std::string applicationDisplayName(const fs::path& path) {
    const auto entry = platform::readDesktopEntryFile(path);
    return entry && !entry->name().empty() ? entry->name() : path.stem().string();
}

std::string desktopEntryIdentifier(const std::string& path) {
    return fs::path(path).stem().string();
}

bool isPackageDirectory(const fs::path&) {
    return false;
}

std::string applicationBundleName(const fs::path& path) {
    const std::string component = path.filename().string();
    // A name such as "Files.DESKTOP" is returned with its own spelling, while "Notes.app" becomes
    // "Notes.desktop".
    if (QString::fromStdString(component).toLower().endsWith(".desktop")) return component;
    const std::string stem = path.stem().string();
    return stem.empty() ? std::string() : stem + ".desktop";
}

std::vector<fs::path> standardApplicationFolders() {
    return platform::DesktopEntries::applicationFolders();
}

std::optional<fs::path> installedApplicationMatching(const fs::path& path) {
    const std::string name = applicationBundleName(path);
    if (name.empty()) return std::nullopt;
    for (const auto& folder : standardApplicationFolders()) {
        const fs::path candidate = (folder / name).lexically_normal();
        std::error_code error;
        // The overload with an error code does not throw, so a folder that cannot be read counts
        // as lacking the entry and the search goes on.
        if (fs::exists(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::vector<ApplicationEntry> installedApplications() {
    std::vector<ApplicationEntry> result;
    // The entries the session's catalogue has read: none is read here.
    const auto installed = platform::DesktopEntriesCatalogue::shared().entries();
    for (const auto& entry : installed->entries()) {
        if (entry.value("NoDisplay") == "true") continue;
        // An entry without a name is listed under its identifier's stem, so no row is left blank
        // for want of a Name.
        const std::string name = entry.name().empty() ? fs::path(entry.id).stem().string() : entry.name();
        result.push_back({name, entry.file});
    }
    // Names that differ only in case compare as equal, and the stable sort leaves them in
    // catalogue order.
    std::stable_sort(result.begin(), result.end(), [](const ApplicationEntry& a, const ApplicationEntry& b) {
        return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) <
               0;
    });
    return result;
}

std::vector<ApplicationEntry> filterApplications(const std::vector<ApplicationEntry>& applications,
                                                 const std::string& text) {
    const QString wanted = QString::fromStdString(text).trimmed();
    if (wanted.isEmpty()) return applications;
    std::vector<ApplicationEntry> result;
    for (const auto& application : applications)
        if (QString::fromStdString(application.name).contains(wanted, Qt::CaseInsensitive))
            result.push_back(application);
    return result;
}

}  // namespace wharfside
