#include "widgets/folders/DockFolderListing.h"

#include <sys/stat.h>
#include <algorithm>
#include <numeric>
#include <system_error>

#include "dock/items/ApplicationEntries.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

std::optional<Date> modificationDate(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return Date::fromUnixSeconds(static_cast<double>(status.st_mtim.tv_sec) +
                                 static_cast<double>(status.st_mtim.tv_nsec) / 1e9);
}

bool isDesktopEntryName(const fs::path& path) {
    return path.extension() == ".desktop";
}

// Whether `a` is listed before `b`, with their modification dates.
bool dockFolderEntryPrecedes(const DockFolderItem& a, const std::optional<Date>& aModified,
                             const DockFolderItem& b, const std::optional<Date>& bModified, bool pinned,
                             const FolderBrowserSettings& settings) {
    const bool aFolder = a.kind == DockFolderItemKind::folder;
    const bool bFolder = b.kind == DockFolderItemKind::folder;
    if (pinned)
        return settings.areInIncreasingOrder({a.name, aFolder, aModified}, {b.name, bFolder, bModified});
    if (aFolder != bFolder) return aFolder;
    return localizedStandardCompare(a.name, b.name) < 0;
}

}  // namespace

DockFolderListing listDockFolder(const fs::path& folder, bool pinned, const FolderBrowserSettings& settings,
                                 Date now) {
    DockFolderListing listing;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        listing.error = error.message();
        return listing;
    }
    const bool showHidden = pinned && settings.showHiddenFiles;
    std::vector<std::optional<Date>> dates;
    for (const auto& entry : entries) {
        const fs::path& path = entry.path();
        const std::string name = path.filename().string();
        if (!showHidden && name.starts_with('.')) continue;
        std::error_code status;
        // A dangling link, or an entry gone meanwhile, is left out.
        if (!fs::exists(path, status) || status) continue;
        DockFolderItem item;
        item.path = path.string();
        item.addedAt = now;
        if (isDesktopEntryName(path) && isApplicationBundle(path)) {
            item.kind = DockFolderItemKind::application;
            item.name = applicationDisplayName(path);
        } else {
            item.kind =
                fs::is_directory(path, status) ? DockFolderItemKind::folder : DockFolderItemKind::file;
            item.name = name;
        }
        listing.items.push_back(std::move(item));
        dates.push_back(modificationDate(path));
    }
    std::vector<std::size_t> order(listing.items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return dockFolderEntryPrecedes(listing.items[a], dates[a], listing.items[b], dates[b], pinned,
                                       settings);
    });
    std::vector<DockFolderItem> sorted;
    sorted.reserve(order.size());
    for (const std::size_t index : order) sorted.push_back(std::move(listing.items[index]));
    listing.items = std::move(sorted);
    return listing;
}

}  // namespace wharfside
