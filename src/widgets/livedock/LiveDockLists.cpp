/*
 * Turns dock tiles and running applications into the item lists a Live Dock shows. Tile JSON is
 * read section by section and becomes items through makeTileItem, while processes become items
 * through makeRunningApplicationItem. Both derive an application's stableID from its normalized
 * path, which is what lets a tile and a process be recognised as the same application. One list
 * holds running applications only; the other two build a whole dock row, either in an order handed
 * in or from the preferences alone. Nothing is cached here: each call reads its LiveDockSources
 * afresh.
 */
#include "widgets/livedock/LiveDockLists.h"

#include <QCollator>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/FileURLs.h"
#include "platform/Log.h"
#include "platform/SystemDockPreferences.h"

namespace wharfside::LiveDockLists {

namespace {

// Dock tiles name applications by desktop file ID, with or without ".desktop"; the lists use it
// without, as the running applications do.
std::string desktopIdentifier(std::string id) {
    // Only one suffix is cut: "org.example.Editor.desktop" gives "org.example.Editor", and an ID
    // without the suffix passes unchanged.
    if (id.ends_with(".desktop")) id.resize(id.size() - std::string_view(".desktop").size());
    return id;
}

// Null covers a non-object, a missing key and a value of another type alike, so callers need one
// check. The pointer leads into the given object and lasts only while that object lives unchanged.
const std::string* textMember(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

const Json* objectMember(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

// The path of a tile's URL text, as a file URL names it; none when it does not parse.
std::optional<std::string> urlPath(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    std::string path;
    if (!url.isLocalFile())
        path = url.path(QUrl::FullyDecoded).toStdString();
    else if (const auto local = platform::localFilePath(url))
        path = local->string();
    // Empty here means a local URL that could not be converted, or one without a path. The
    // trailing slashes go next because lastComponent would find an empty name after them:
    // "/home/a/Docs/" becomes "/home/a/Docs", while "/" alone stays.
    if (path.empty()) return std::nullopt;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Folders keep what looks like an extension, since "Photos.2024" is their whole name; for files
// "notes.txt" gives "notes".
std::string lastComponent(const std::string& path, bool keepExtension) {
    const std::filesystem::path p(path);
    return (keepExtension ? p.filename() : p.stem()).string();
}

// The icon callback may be unset; the item then simply has a null icon.
std::shared_ptr<const QImage> iconFor(const LiveDockSources& sources, const std::string& path) {
    return sources.cachedIcon ? sources.cachedIcon(path) : nullptr;
}

// Zero stands for no badge, and is also the answer without an identifier or a badge source.
std::int64_t badgeFor(const LiveDockSources& sources, const std::optional<std::string>& bundleID) {
    return bundleID && sources.badgeCount ? sources.badgeCount(bundleID) : 0;
}

// The pointers lead into sources.running, so they and the maps built from them must not outlive
// that list or a change to it.
std::vector<const LiveDockRunningApplication*> regularApplications(const LiveDockSources& sources) {
    std::vector<const LiveDockRunningApplication*> regular;
    for (const auto& application : sources.running)
        if (application.isRegular) regular.push_back(&application);
    return regular;
}

// Two ways to ask whether something runs. An application without a bundle path is missing from
// byPath and paths, but its identifier still counts in bundleIdentifiers.
struct RunningSets {
    std::map<std::string, const LiveDockRunningApplication*> byPath;
    std::set<std::string> paths;
    std::set<std::string> bundleIdentifiers;
};

RunningSets runningSets(const std::vector<const LiveDockRunningApplication*>& regular) {
    RunningSets sets;
    sets.byPath = runningApplicationsByPath(regular);
    for (const auto& [path, application] : sets.byPath) sets.paths.insert(path);
    for (const auto* application : regular)
        if (application->bundleIdentifier) sets.bundleIdentifiers.insert(*application->bundleIdentifier);
    return sets;
}

bool fileManagerInstalled(const LiveDockSources& sources) {
    // The error_code overload makes an unreadable path count as not installed instead of throwing.
    std::error_code ec;
    return sources.fileManager && std::filesystem::exists(sources.fileManager->path, ec);
}

// Requires sources.fileManager to be set, as it is dereferenced unchecked. The identity comes from
// the manager's own path, while the shown path is the caller's, which may be spelled differently
// yet normalize to the same key. The item counts as pinned even when no tile names it.
LiveDockItem fileManagerItem(const LiveDockSources& sources, const std::string& path, bool isRunning) {
    const LiveDockFileManager& manager = *sources.fileManager;
    LiveDockItem item;
    item.stableID = liveDockNormalizedPath(manager.path);
    item.id = LiveDockItem::stableUUID(item.stableID);
    item.name = manager.name.empty() ? lastComponent(path, false) : manager.name;
    item.path = path;
    item.bundleID = manager.bundleIdentifier;
    item.icon = iconFor(sources, path);
    item.notificationCount = badgeFor(sources, item.bundleID);
    item.type = LiveDockItemType::application;
    item.isRunning = isRunning;
    item.isPinned = true;
    return item;
}

}  // namespace

std::vector<Json> tiles(const LiveDockSources& sources, const char* section) {
    if (!sources.preferences) return {};
    const auto value = sources.preferences->value(section);
    if (!value || !value->is_array()) return {};
    // One entry that is not an object discards the whole section, so a list such as [{...}, 3]
    // gives no tiles rather than one. Later code can therefore treat each index as the tile's real
    // position in the preferences.
    for (const Json& tile : *value)
        if (!tile.is_object()) return {};
    return std::vector<Json>(value->begin(), value->end());
}

// When several processes share a path, emplace keeps the first in the given order, so that one's
// name and process identifier represent the application.
std::map<std::string, const LiveDockRunningApplication*> runningApplicationsByPath(
    const std::vector<const LiveDockRunningApplication*>& applications) {
    std::map<std::string, const LiveDockRunningApplication*> byPath;
    for (const auto* application : applications)
        if (application->bundlePath)
            byPath.emplace(liveDockNormalizedPath(*application->bundlePath), application);
    return byPath;
}

std::optional<LiveDockItem> makeTileItem(const LiveDockSources& sources, const Json& tile,
                                         const char* section, std::size_t index,
                                         const std::set<std::string>& runningPaths,
                                         const std::set<std::string>& runningBundleIdentifiers) {
    // Spacers are tried before the tile-data and tile-type checks and returned as they are. They
    // are built from section and index, so callers must pass the position in the full section,
    // counting tiles that yield no item.
    if (auto spacer = makeLiveDockSpacerItem(tile, section, index)) return spacer;
    const Json* data = objectMember(tile, "tile-data");
    const std::string* kind = textMember(tile, "tile-type");
    if (!data || !kind) return std::nullopt;

    LiveDockItem item;
    if (*kind == "file-tile" || *kind == "directory-tile") {
        const Json* file = objectMember(*data, "file-data");
        const std::string* urlText = file ? textMember(*file, "_CFURLString") : nullptr;
        const auto path = urlText ? urlPath(*urlText) : std::nullopt;
        if (!path) return std::nullopt;
        const bool folder = *kind == "directory-tile";
        item.path = *path;
        const std::string* label = textMember(*data, "file-label");
        item.name = label ? *label : lastComponent(*path, folder);
        // A directory tile never receives a bundle identifier, even if its data holds one, so it
        // cannot be reported as running below.
        if (!folder)
            if (const std::string* id = textMember(*data, "bundle-identifier"))
                item.bundleID = desktopIdentifier(*id);
        // The path decides between application and file, not the tile type: a file tile for
        // "/opt/a.desktop" is an application, one for "/opt/a.txt" a file.
        item.type =
            folder ? LiveDockItemType::folder
                   : (path->ends_with(".desktop") ? LiveDockItemType::application : LiveDockItemType::file);
    } else if (*kind == "url-tile") {
        // A web address is kept as written, without parsing or trimming, since the whole text is
        // what identifies and opens it.
        const Json* url = objectMember(*data, "url");
        const std::string* address = url ? textMember(*url, "_CFURLString") : nullptr;
        if (!address) return std::nullopt;
        item.path = *address;
        const std::string* label = textMember(*data, "label");
        item.name = label ? *label : "URL";
        item.type = LiveDockItemType::url;
    } else {
        return std::nullopt;
    }
    item.icon = iconFor(sources, item.path);
    // Applications match running processes by normalized path and are the only tiles with a badge.
    // Other tiles keep their raw path as identity and match by bundle identifier, which only a
    // file tile can have.
    if (item.type == LiveDockItemType::application) {
        item.stableID = liveDockNormalizedPath(item.path);
        item.isRunning = runningPaths.contains(item.stableID);
        item.notificationCount = badgeFor(sources, item.bundleID);
    } else {
        item.stableID = item.path;
        item.isRunning = item.bundleID && runningBundleIdentifiers.contains(*item.bundleID);
    }
    // The id is derived from stableID, so it has to follow both branches above.
    item.id = LiveDockItem::stableUUID(item.stableID);
    return item;
}

std::optional<LiveDockItem> makeRunningApplicationItem(const LiveDockSources& sources,
                                                       const LiveDockRunningApplication& application,
                                                       bool isPinned) {
    // Without a bundle path there is no stableID to build, so such a process gets no item.
    if (!application.bundlePath) return std::nullopt;
    LiveDockItem item;
    item.path = *application.bundlePath;
    item.name = application.localizedName ? *application.localizedName : lastComponent(item.path, false);
    item.stableID = liveDockNormalizedPath(item.path);
    item.id = LiveDockItem::stableUUID(item.stableID);
    item.icon = iconFor(sources, item.path);
    item.bundleID = application.bundleIdentifier;
    item.notificationCount = badgeFor(sources, item.bundleID);
    item.processIdentifier = application.processIdentifier;
    item.type = LiveDockItemType::application;
    item.isRunning = true;
    item.isPinned = isPinned;
    return item;
}

std::vector<LiveDockItem> runningApplicationItems(const LiveDockSources& sources) {
    const auto regular = regularApplications(sources);
    // Maps each pinned identifier to its first position in the section. Positions may have gaps
    // from tiles without an identifier; only their order matters.
    std::map<std::string, std::size_t> pinnedOrder;
    const auto apps = tiles(sources, LiveDockSources::kPersistentApps);
    for (std::size_t i = 0; i < apps.size(); ++i)
        if (const Json* data = objectMember(apps[i], "tile-data"))
            if (const std::string* id = textMember(*data, "bundle-identifier"))
                pinnedOrder.emplace(desktopIdentifier(*id), i);

    std::vector<LiveDockItem> items;
    for (const auto* application : regular) {
        // Pinning is judged by bundle identifier here, whereas fullDockItems judges it by path.
        // Processes are not merged, so two of the same application give two items.
        const bool pinned =
            application->bundleIdentifier && pinnedOrder.contains(*application->bundleIdentifier);
        if (auto item = makeRunningApplicationItem(sources, *application, pinned))
            items.push_back(std::move(*item));
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto indexOf = [&](const LiveDockItem& item) -> std::optional<std::size_t> {
        if (!item.bundleID) return std::nullopt;
        const auto found = pinnedOrder.find(*item.bundleID);
        return found != pinnedOrder.end() ? std::optional(found->second) : std::nullopt;
    };
    // Pinned items come first in tile order, the rest by name regardless of case. With B pinned at
    // 0 and A at 2, plus unpinned "zed" and "Alpha", the result is B, A, Alpha, zed. Ties keep the
    // order of sources.running.
    std::stable_sort(items.begin(), items.end(), [&](const LiveDockItem& a, const LiveDockItem& b) {
        const auto ia = indexOf(a), ib = indexOf(b);
        if (ia.has_value() != ib.has_value()) return ia.has_value();
        if (ia) return *ia < *ib;
        return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
    return items;
}

std::vector<LiveDockItem> fullDockItems(const LiveDockSources& sources,
                                        const std::vector<DockOrderedApplication>& orderedApplications) {
    const auto regular = regularApplications(sources);
    const RunningSets running = runningSets(regular);

    // pinnedList keeps every tile in order, spacers included, for the reinsertion below;
    // pinnedApplications holds only applications, for lookup by key. If two tiles share a
    // stableID, the later one wins in the map.
    std::vector<LiveDockItem> pinnedList;
    std::map<std::string, LiveDockItem> pinnedApplications;
    const auto apps = tiles(sources, LiveDockSources::kPersistentApps);
    for (std::size_t i = 0; i < apps.size(); ++i) {
        auto item = makeTileItem(sources, apps[i], LiveDockSources::kPersistentApps, i, running.paths,
                                 running.bundleIdentifiers);
        if (!item) continue;
        item->isPinned = true;
        if (item->type == LiveDockItemType::application)
            pinnedApplications.insert_or_assign(item->stableID, *item);
        pinnedList.push_back(std::move(*item));
    }

    std::vector<LiveDockItem> result;
    std::set<std::string> taken;
    const std::string fileManagerKey =
        sources.fileManager ? liveDockNormalizedPath(sources.fileManager->path) : std::string();
    // The given order decides the row. For each entry a running process is preferred, because its
    // item carries the process identifier; then a pinned tile, then the file manager. Entries
    // matching none are dropped.
    for (const DockOrderedApplication& entry : orderedApplications) {
        const std::string key = liveDockNormalizedPath(entry.path);
        if (taken.contains(key)) continue;
        if (const auto found = running.byPath.find(key); found != running.byPath.end()) {
            auto item = makeRunningApplicationItem(sources, *found->second, pinnedApplications.contains(key));
            if (!item) continue;
            if (!item->bundleID) item->bundleID = entry.bundleID;
            result.push_back(std::move(*item));
        } else if (const auto pinned = pinnedApplications.find(key); pinned != pinnedApplications.end()) {
            LiveDockItem item = pinned->second;
            item.isPinned = true;
            item.isRunning = running.paths.contains(key);
            result.push_back(std::move(item));
        } else if (!fileManagerKey.empty() && key == fileManagerKey) {
            std::error_code ec;
            if (!std::filesystem::exists(entry.path, ec)) continue;
            result.push_back(fileManagerItem(sources, entry.path, running.paths.contains(key)));
        } else {
            continue;
        }
        // Reached only after an item was added, so a skipped entry does not block a later one with
        // the same key.
        taken.insert(key);
    }
    // Done before the other section is appended, so that spacers are placed among the applications
    // only.
    result = reinsertLiveDockSpacers(
        std::move(result), pinnedList,
        sources.fileManager ? std::optional(sources.fileManager->bundleIdentifier) : std::nullopt);
    const auto others = tiles(sources, LiveDockSources::kPersistentOthers);
    for (std::size_t i = 0; i < others.size(); ++i)
        if (auto item = makeTileItem(sources, others[i], LiveDockSources::kPersistentOthers, i, running.paths,
                                     running.bundleIdentifiers)) {
            item->isPinned = true;
            result.push_back(std::move(*item));
        }
    return result;
}

std::vector<LiveDockItem> fullDockItemsFromPreferences(const LiveDockSources& sources) {
    if (!sources.preferences) {
        platform::writeConsoleLine("[LiveDockDataSource] Failed to read dock preferences");
        return {};
    }
    const auto regular = regularApplications(sources);
    const RunningSets running = runningSets(regular);
    std::vector<LiveDockItem> result;
    std::set<std::string> taken;
    // The file manager leads the row, and its key is marked as taken so that neither its tile nor
    // its process adds it again.
    if (fileManagerInstalled(sources)) {
        const std::string key = liveDockNormalizedPath(sources.fileManager->path);
        result.push_back(fileManagerItem(sources, sources.fileManager->path, running.paths.contains(key)));
        taken.insert(key);
    }
    // Only applications are checked for duplicates; spacers, files, folders and URLs are all kept.
    // Items made here come from tiles, so a running pinned application shows as running but has no
    // process identifier set.
    const auto appendTiles = [&](const char* section, bool dropTakenApplications) {
        const auto list = tiles(sources, section);
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto item = makeTileItem(sources, list[i], section, i, running.paths, running.bundleIdentifiers);
            if (!item) continue;
            if (item->type == LiveDockItemType::application && dropTakenApplications) {
                if (taken.contains(item->stableID)) continue;
                taken.insert(item->stableID);
            }
            item->isPinned = true;
            result.push_back(std::move(*item));
        }
    };
    // Must run before the loop over running applications, which relies on taken to leave out the
    // pinned ones.
    appendTiles(LiveDockSources::kPersistentApps, true);

    std::vector<std::pair<double, LiveDockItem>> unpinned;
    for (const auto* application : regular) {
        if (!application->bundlePath) continue;
        const std::string key = liveDockNormalizedPath(*application->bundlePath);
        if (taken.contains(key)) continue;
        if (auto item = makeRunningApplicationItem(sources, *application, false)) {
            taken.insert(key);
            // An application without a launch date sorts as the oldest: dates 200, none and 100
            // come out as none, 100, 200. Equal dates keep their order in sources.running.
            unpinned.emplace_back(application->launchDate.value_or(-std::numeric_limits<double>::infinity()),
                                  std::move(*item));
        }
    }
    std::stable_sort(unpinned.begin(), unpinned.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [date, item] : unpinned) result.push_back(std::move(item));

    // This section is appended whole, so an application tile in it appears even if the row already
    // shows that application.
    appendTiles(LiveDockSources::kPersistentOthers, false);
    return result;
}

}  // namespace wharfside::LiveDockLists
