/*
 * Turns the platform's process list into one value per application, indexes those values, and
 * makes, merges and compares the widget's items from them. The free function reads the processes
 * first; the static functions then work on its result and the sources handed to them, and keep no
 * state between calls. The stable id ties the steps together: the lookup, item making, merging and
 * comparing all use it, so changing how it is chosen changes which items are taken for the same
 * application.
 */
#include "widgets/spaces/SpaceAwarenessApplications.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "dock/items/ApplicationResolution.h"
#include "platform/Applications.h"
#include "widgets/core/WidgetIconCache.h"

namespace wharfside {

std::vector<SpaceAwarenessRunningApplication> spaceAwarenessRunningApplications(
    const platform::Applications& applications) {
    // Looked for in each application's whole process list further down, since this program's own
    // process need not be the leading one of its application.
    const int ownProcess = static_cast<int>(::getpid());
    std::vector<SpaceAwarenessRunningApplication> result;
    for (const auto& running : applications.runningApplications()) {
        // An application is all its processes; it is known by its first.
        if (running.pid != platform::leadProcess(running)) continue;
        SpaceAwarenessRunningApplication app;
        app.processIdentifier = running.pid;
        app.bundleIdentifier = ApplicationResolution::bundleIdentifier(running);
        // The entry file and the regular flag are set together. An application with no desktop id,
        // or with one that finds no installed entry, keeps isRegular false, and runningAppLookup
        // then leaves it out.
        const auto installed =
            running.desktopId ? applications.installedApplication(*running.desktopId) : std::nullopt;
        if (installed) {
            app.bundlePath = installed->file.string();
            app.isRegular = true;
        }
        // An empty name counts as no name, so localizedName stays unset and makeItem can go on to
        // the retained name or the file's stem.
        if (installed && !installed->name.empty())
            app.localizedName = installed->name;
        else if (!running.name.empty())
            app.localizedName = running.name;
        const auto processes = platform::applicationProcesses(running);
        app.isThisApplication = std::find(processes.begin(), processes.end(), ownProcess) != processes.end();
        app.processes.assign(processes.begin(), processes.end());
        result.push_back(std::move(app));
    }
    return result;
}

// Adds to the result's maps without clearing them first, so start from a fresh result if old
// processes must not remain.
void SpaceAwarenessRunningAppLookup::fillProcessMaps(SpaceFetchResult& result) const {
    for (const auto& [pid, app] : appsByPID) result.runningProcessIDs.insert(pid);
    for (const auto& [key, app] : appsByStableID) result.processIDByStableID[key] = app.processIdentifier;
    for (const auto& [key, app] : appsByBundleID) result.processIDByBundleID[key] = app.processIdentifier;
    for (const auto& [key, app] : appsByResolvedPath)
        result.processIDByResolvedPath[key] = app.processIdentifier;
}

std::optional<std::string> SpaceAwarenessApplications::stableID(
    const SpaceAwarenessRunningApplication& app, const std::optional<std::string>& fallbackPath) {
    // An empty identifier is passed over: with "" and the entry "/apps/x.desktop" the id is
    // "/apps/x.desktop".
    if (app.bundleIdentifier && !app.bundleIdentifier->empty()) return app.bundleIdentifier;
    if (app.bundlePath) return app.bundlePath;
    return fallbackPath;
}

SpaceAwarenessRunningAppLookup SpaceAwarenessApplications::runningAppLookup(
    const std::vector<SpaceAwarenessRunningApplication>& apps) {
    SpaceAwarenessRunningAppLookup lookup;
    for (const auto& app : apps) {
        if (!app.isRegular || app.isThisApplication) continue;
        lookup.appsByPID[app.processIdentifier] = app;
        if (const auto id = stableID(app, app.bundlePath)) lookup.appsByStableID[*id] = app;
        if (app.bundleIdentifier && !app.bundleIdentifier->empty())
            lookup.appsByBundleID[*app.bundleIdentifier] = app;
        // Resolved here and again for the item's path in runningApplication. Both sides need it,
        // or one file reached through two links would give two keys.
        if (app.bundlePath)
            lookup.appsByResolvedPath[ApplicationResolution::resolvingSymlinks(*app.bundlePath)] = app;
    }
    return lookup;
}

std::optional<SpaceAwarenessRunningApplication> SpaceAwarenessApplications::runningApplication(
    const SpaceAwarenessItem& item, const std::vector<SpaceAwarenessRunningApplication>& apps) {
    // The index is rebuilt on every call, and the match is returned as a copy because the index
    // ends with the call.
    const auto lookup = runningAppLookup(apps);
    if (const auto found = lookup.appsByStableID.find(item.stableID); found != lookup.appsByStableID.end())
        return found->second;
    // Helps when the item was keyed by a path, as makeItem does for an application without an
    // identifier, but took its bundle identifier from a retained snapshot.
    if (item.bundleID)
        if (const auto found = lookup.appsByBundleID.find(*item.bundleID);
            found != lookup.appsByBundleID.end())
            return found->second;
    const auto found = lookup.appsByResolvedPath.find(ApplicationResolution::resolvingSymlinks(item.path));
    if (found != lookup.appsByResolvedPath.end()) return found->second;
    return std::nullopt;
}

std::optional<SpaceAwarenessItem> SpaceAwarenessApplications::makeItem(
    const SpaceAwarenessRunningApplication& app, std::optional<std::int64_t> preferredWindowNumber,
    bool isMinimized, const RetainedAppSnapshot* retained, const SpaceAwarenessItemSources& sources) {
    if (app.isThisApplication) return std::nullopt;
    std::string path;
    if (app.bundlePath)
        path = *app.bundlePath;
    else if (retained)
        path = retained->path;
    else
        return std::nullopt;
    // The chosen path is the fallback, so an application with neither identifier nor entry file is
    // keyed by its retained snapshot's path.
    const auto stable = stableID(app, path);
    if (!stable) return std::nullopt;
    SpaceAwarenessItem item;
    // New on every call: two items made for the same application differ here, so comparing this
    // field would make each refresh look like a change.
    item.id = Uuid::generate();
    item.stableID = *stable;
    if (app.localizedName)
        item.name = *app.localizedName;
    else if (retained)
        item.name = retained->name;
    else
        item.name = std::filesystem::path(path).stem().string();
    item.path = path;
    item.bundleID =
        app.bundleIdentifier ? app.bundleIdentifier : (retained ? retained->bundleID : std::nullopt);
    item.processIdentifier = app.processIdentifier;
    if (sources.iconCache) item.icon = sources.iconCache->find(path);
    item.preferredWindowNumber = preferredWindowNumber;
    item.isMinimized = isMinimized;
    item.notificationCount = notificationCount(item.bundleID, sources);
    return item;
}

std::int64_t SpaceAwarenessApplications::notificationCount(const std::optional<std::string>& bundleID,
                                                           const SpaceAwarenessItemSources& sources) {
    // The callback is tested before use because calling an empty std::function throws.
    if (!sources.badgesEnabled || !bundleID || !sources.cachedBadge) return 0;
    const auto badge = sources.cachedBadge(*bundleID);
    if (!badge) return 0;
    return badge->numericCount().value_or(0);
}

// The map is walked in key order, so the first context is the one with the smallest key. With "a"
// holding x and "b" holding x and y, x comes from "a" with that context's window number and
// minimized state, and y comes from "b". Sorting comes last, so context order does not decide the
// final order.
std::vector<SpaceAwarenessItem> SpaceAwarenessApplications::mergedItems(
    const std::map<std::string, std::vector<SpaceAwarenessItem>>& byContext) {
    std::vector<SpaceAwarenessItem> merged;
    std::set<std::string> seen;
    for (const auto& [key, items] : byContext)
        for (const auto& item : items)
            if (seen.insert(item.stableID).second) merged.push_back(item);
    sortSpaceAwarenessItems(merged);
    return merged;
}

// Compares position by position, so the same items in another order do not match. The size check
// also keeps b[i] within range.
bool SpaceAwarenessApplications::itemListsMatch(const std::vector<SpaceAwarenessItem>& a,
                                                const std::vector<SpaceAwarenessItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].stableID != b[i].stableID || a[i].name != b[i].name ||
            a[i].preferredWindowNumber != b[i].preferredWindowNumber ||
            a[i].isMinimized != b[i].isMinimized || a[i].notificationCount != b[i].notificationCount)
            return false;
    return true;
}

bool SpaceAwarenessApplications::itemsByContextMatch(
    const std::map<std::string, std::vector<SpaceAwarenessItem>>& a,
    const std::map<std::string, std::vector<SpaceAwarenessItem>>& b) {
    // With equal sizes, finding each key of a in b proves that the key sets are the same, so b
    // needs no walk of its own. Keys 1, 2 against 1, 3 pass the size check and fail on looking up
    // 2.
    if (a.size() != b.size()) return false;
    for (const auto& [key, items] : a) {
        const auto other = b.find(key);
        if (other == b.end() || !itemListsMatch(items, other->second)) return false;
    }
    return true;
}

}  // namespace wharfside
