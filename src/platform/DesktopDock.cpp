#include "platform/DesktopDock.h"

#include <QString>
#include <QUrl>

#include "platform/FileURLs.h"

namespace wharfside::platform {

namespace {

std::string tileUrl(const std::filesystem::path& path) {
    return fileURLText(path);
}

// Where an ID's file may lie in one applications folder: as named, or with one "-" standing for a
// subfolder.
std::vector<std::filesystem::path> candidates(const std::filesystem::path& folder, const std::string& id) {
    std::vector<std::filesystem::path> paths{folder / id};
    for (auto dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1))
        paths.push_back(folder / id.substr(0, dash) / id.substr(dash + 1));
    return paths;
}

}  // namespace

Json DesktopDockTiles::application(const std::filesystem::path& entryFile, const std::string& desktopId,
                                   const std::string& name) {
    Json data = {{"file-data", {{"_CFURLString", tileUrl(entryFile)}}}, {"bundle-identifier", desktopId}};
    if (!name.empty()) data["file-label"] = name;
    return {{"tile-type", "file-tile"}, {"tile-data", std::move(data)}};
}

Json DesktopDockTiles::file(const std::filesystem::path& path, bool folder) {
    return {{"tile-type", folder ? "directory-tile" : "file-tile"},
            {"tile-data", {{"file-data", {{"_CFURLString", tileUrl(path)}}}}}};
}

std::shared_ptr<DesktopDock> findDesktopDock(const DesktopDockSearch& search) {
    const auto found = [](const auto& find) { return find ? find() : nullptr; };
    if (search.gnomeDesktop)
        if (auto gnome = found(search.gnome)) return gnome;
    if (auto other = found(search.otherDock)) return other;
    return search.gnomeDesktop ? nullptr : found(search.gnome);
}

bool desktopListNames(std::string_view desktops, std::string_view name) {
    const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    for (const auto& desktop : QString::fromUtf8(desktops.data(), qsizetype(desktops.size())).split(':'))
        if (desktop.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::optional<DesktopEntry> installedEntry(const std::string& desktopId,
                                           const std::vector<std::filesystem::path>& folders) {
    const std::string id = desktopId.ends_with(".desktop") ? desktopId : desktopId + ".desktop";
    if (id.find('/') != std::string::npos || id.starts_with('.')) return std::nullopt;
    for (const auto& folder : folders)
        for (const auto& path : candidates(folder, id)) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            // The first file of an ID decides, also when it hides the application.
            auto entry = readDesktopEntryFile(path, id);
            if (!entry || entry->value("Type") != "Application" || entry->value("Hidden") == "true")
                return std::nullopt;
            return entry;
        }
    return std::nullopt;
}

}  // namespace wharfside::platform
