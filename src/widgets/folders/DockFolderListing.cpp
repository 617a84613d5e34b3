/*
 * Reads a folder into a sorted list and later folds in single changed names without reading it all
 * again. Both readings build entries through the same helper, and both orderings use the same
 * comparison, which is what lets a merged list match a fresh one. Entries and their modification
 * dates travel in parallel vectors, so each step that moves an entry must move its date too. A
 * change is first read by name, and that reading is then merged into the shown list.
 */
#include "widgets/folders/DockFolderListing.h"

#include <sys/stat.h>
#include <algorithm>
#include <numeric>
#include <system_error>
#include <unordered_map>

#include "dock/items/ApplicationEntries.h"
#include "platform/FileCallPath.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// Follows symbolic links, so a link gets the date of its target. A failed stat gives no date
// rather than an error, and the entry is still listed. Nanoseconds become a fraction: 10 s and
// 500000000 ns give 10.5.
std::optional<Date> modificationDate(const fs::path& path) {
    struct stat status {};
    if (::stat(platform::fileCallPath(path), &status) != 0) return std::nullopt;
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
    // Applications count as non-folders here, so outside a pinned folder they are mixed with the
    // files by name.
    const bool aFolder = a.kind == DockFolderItemKind::folder;
    const bool bFolder = b.kind == DockFolderItemKind::folder;
    if (pinned)
        return settings.areInIncreasingOrder({a.name, aFolder, aModified}, {b.name, bFolder, bModified});
    if (aFolder != bFolder) return aFolder;
    return localizedStandardCompare(a.name, b.name) < 0;
}

// The entry the browser lists for the path, or none for a hidden name it does not show, a dangling
// link or an entry gone meanwhile.
std::optional<DockFolderItem> dockFolderEntry(const fs::path& path, bool showHidden, Date now) {
    const std::string name = path.filename().string();
    if (!showHidden && name.starts_with('.')) return std::nullopt;
    std::error_code status;
    // The existence test follows links, so a link whose target is missing fails it; an error while
    // testing also leaves the entry out.
    if (!fs::exists(path, status) || status) return std::nullopt;
    DockFolderItem item;
    item.path = path.string();
    item.addedAt = now;
    // Tested before the directory check; a .desktop name that is no application falls through and
    // is listed as a folder or file under its full name.
    if (isDesktopEntryName(path) && isApplicationBundle(path)) {
        item.kind = DockFolderItemKind::application;
        item.name = applicationDisplayName(path);
    } else {
        item.kind = fs::is_directory(path, status) ? DockFolderItemKind::folder : DockFolderItemKind::file;
        item.name = name;
    }
    return item;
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
    // The setting counts for pinned folders only; a folder reached from an app stack never lists
    // hidden names.
    const bool showHidden = pinned && settings.showHiddenFiles;
    std::vector<std::optional<Date>> dates;
    for (const auto& entry : entries) {
        auto item = dockFolderEntry(entry.path(), showHidden, now);
        if (!item) continue;
        // Pushed only after the entry was accepted, which keeps both vectors at the same length
        // and index.
        dates.push_back(modificationDate(entry.path()));
        listing.items.push_back(std::move(*item));
    }
    // Sorts indexes instead of entries, since the comparison needs the dates and both vectors must
    // end in the same order. An order of 2, 0, 1 takes entry 2 and date 2 first, then 0, then 1.
    std::vector<std::size_t> order(listing.items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return dockFolderEntryPrecedes(listing.items[a], dates[a], listing.items[b], dates[b], pinned,
                                       settings);
    });
    std::vector<DockFolderItem> sorted;
    sorted.reserve(order.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(listing.items[index]));
        listing.modified.push_back(dates[index]);
    }
    listing.items = std::move(sorted);
    return listing;
}

DockFolderChangeReading readDockFolderNames(const fs::path& folder, const std::set<std::string>& names,
                                            bool pinned, const FolderBrowserSettings& settings, Date now) {
    DockFolderChangeReading reading;
    const bool showHidden = pinned && settings.showHiddenFiles;
    for (const auto& name : names) {
        const fs::path path = folder / name;
        // The same filter as in the full listing, so a name that is now hidden or dangling is
        // reported as gone and leaves the shown list.
        auto item = dockFolderEntry(path, showHidden, now);
        if (!item) {
            reading.gone.push_back(path.string());
            continue;
        }
        reading.modified.push_back(modificationDate(path));
        reading.items.push_back(std::move(*item));
    }
    return reading;
}

// Works in three steps: take out every path that was read, give the found entries their old
// identities, then insert them by binary search. The shown list must already be in the order these
// settings give, or the search lands in the wrong place.
void mergeDockFolderChanges(std::vector<DockFolderItem>& items, std::vector<std::optional<Date>>& modified,
                            DockFolderChangeReading reading,
                            const std::map<std::string, std::string>& renamed, bool pinned,
                            const FolderBrowserSettings& settings) {
    // Missing dates are filled with none, so that the indexing below stays in range.
    modified.resize(items.size());
    // Every path read leaves its place; the identities of those that were shown are kept.
    using Identity = std::optional<std::pair<Uuid, Date>>;
    // A key means the path was read again; its value stays empty unless the path was among the
    // shown entries, in which case the loop below fills in the id and added date.
    std::unordered_map<std::string, Identity> identities;
    for (const auto& path : reading.gone) identities.emplace(path, std::nullopt);
    for (const auto& item : reading.items) identities.emplace(item.path, std::nullopt);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto found = identities.find(items[i].path);
        if (found != identities.end()) {
            found->second = std::pair{items[i].id, items[i].addedAt};
            continue;
        }
        // Compacts in place; the test avoids moving an element onto itself while nothing has been
        // taken out yet.
        if (kept != i) {
            items[kept] = std::move(items[i]);
            modified[kept] = std::move(modified[i]);
        }
        ++kept;
    }
    items.resize(kept);
    modified.resize(kept);

    // Turned round to new path to old path, because the lookup starts from the entry found now.
    std::unordered_map<std::string, std::string> renamedFrom;
    for (const auto& [from, to] : renamed) renamedFrom.emplace(to, from);
    std::vector<std::size_t> order(reading.items.size());
    std::iota(order.begin(), order.end(), 0);
    for (DockFolderItem& item : reading.items) {
        Identity identity = identities[item.path];
        // New at its path: the entry renamed to it, when the folder said so.
        if (!identity)
            if (const auto from = renamedFrom.find(item.path); from != renamedFrom.end())
                if (const auto old = identities.find(from->second); old != identities.end())
                    identity = old->second;
        // An entry without an earlier identity keeps the id and added date it got when it was
        // read. A rename is recognised only if its old path was part of the reading too.
        if (!identity) continue;
        item.id = identity->first;
        item.addedAt = identity->second;
    }
    const auto precedes = [&](std::size_t a, std::size_t b) {
        return dockFolderEntryPrecedes(reading.items[a], reading.modified[a], reading.items[b],
                                       reading.modified[b], pinned, settings);
    };
    std::stable_sort(order.begin(), order.end(), precedes);
    // Each entry goes after the shown ones it does not precede, as a stable sort of the whole would
    // put it; the places only grow, so one pass builds the new list.
    std::vector<std::size_t> places;
    places.reserve(order.size());
    for (const std::size_t i : order) {
        // The changes are sorted, so the search can start at the previous place. With a, c, e
        // shown and b, d found, b gets place 1 and d, searching from 1, gets place 2. On a tie the
        // search moves right, behind the shown entry.
        std::size_t low = places.empty() ? 0 : places.back(), high = items.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (dockFolderEntryPrecedes(reading.items[i], reading.modified[i], items[middle],
                                        modified[middle], pinned, settings))
                high = middle;
            else
                low = middle + 1;
        }
        places.push_back(low);
    }
    std::vector<DockFolderItem> mergedItems;
    std::vector<std::optional<Date>> mergedDates;
    mergedItems.reserve(items.size() + order.size());
    mergedDates.reserve(items.size() + order.size());
    std::size_t next = 0;
    // Places index the kept list, not the merged one. With places 1 and 2 for b and d, this copies
    // a, adds b, copies c and adds d; the loop after it copies the remaining e.
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (; next < places[k]; ++next) {
            mergedItems.push_back(std::move(items[next]));
            mergedDates.push_back(std::move(modified[next]));
        }
        mergedItems.push_back(std::move(reading.items[order[k]]));
        mergedDates.push_back(std::move(reading.modified[order[k]]));
    }
    for (; next < items.size(); ++next) {
        mergedItems.push_back(std::move(items[next]));
        mergedDates.push_back(std::move(modified[next]));
    }
    items = std::move(mergedItems);
    modified = std::move(mergedDates);
}

}  // namespace wharfside
