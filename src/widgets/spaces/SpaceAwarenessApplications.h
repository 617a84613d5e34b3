#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/views/BadgeValue.h"
#include "widgets/spaces/SpaceAwarenessModel.h"

namespace wharfside {

class WidgetIconCache;

namespace platform {
class Applications;
}

// A running application as the widget sees it: one per application (its first process), read on the
// main thread and handed to snapshots as a value.
struct SpaceAwarenessRunningApplication {
    std::int32_t processIdentifier = 0;
    // The desktop file ID without ".desktop"; none when the process matched no installed entry.
    std::optional<std::string> bundleIdentifier;
    // The installed entry file.
    std::optional<std::string> bundlePath;
    std::optional<std::string> localizedName;
    // Matched to an installed entry: the applications a dock lists.
    bool isRegular = false;
    // This program's own process, which the widget never shows.
    bool isThisApplication = false;
    // Every process of the application: its windows are all of theirs.
    std::vector<std::int32_t> processes;

    friend bool operator==(const SpaceAwarenessRunningApplication&,
                           const SpaceAwarenessRunningApplication&) = default;
};

// The desktop's running applications, one per application, this program marked.
std::vector<SpaceAwarenessRunningApplication> spaceAwarenessRunningApplications(
    const platform::Applications& applications);

// An application the user minimized through a widget, kept in its display context while it runs and
// has no window on screen there. Times are seconds on the data source's scheduler.
struct RetainedAppSnapshot {
    std::string stableID;
    std::string name;
    std::string path;
    std::string resolvedPath;
    std::optional<std::string> bundleID;
    std::optional<std::int32_t> processIdentifier;
    std::optional<double> firstSeenOnScreenAt;

    friend bool operator==(const RetainedAppSnapshot&, const RetainedAppSnapshot&) = default;
};

// Context key -> stable id -> retained application.
using RetainedAppsByContext = std::map<std::string, std::map<std::string, RetainedAppSnapshot>>;

// What one snapshot found in one display context.
struct SpaceFetchResult {
    // One per application, by name.
    std::vector<SpaceAwarenessItem> items;
    // The applications with a window on screen in this context.
    std::set<std::string> onScreenStableIDs;
    // The regular running applications but this one (the same in every context), and their
    // processes by stable id, bundle identifier and resolved entry path.
    std::set<std::int32_t> runningProcessIDs;
    std::map<std::string, std::int32_t> processIDByStableID;
    std::map<std::string, std::int32_t> processIDByBundleID;
    std::map<std::string, std::int32_t> processIDByResolvedPath;
};

// Context key -> its result.
using SpaceFetchResults = std::map<std::string, SpaceFetchResult>;

// The regular running applications but this one, by process, stable id, bundle identifier and
// resolved entry path; a later application replaces an earlier one under the same key.
struct SpaceAwarenessRunningAppLookup {
    std::map<std::int32_t, SpaceAwarenessRunningApplication> appsByPID;
    std::map<std::string, SpaceAwarenessRunningApplication> appsByStableID;
    std::map<std::string, SpaceAwarenessRunningApplication> appsByBundleID;
    std::map<std::string, SpaceAwarenessRunningApplication> appsByResolvedPath;

    // The process maps of a `SpaceFetchResult`, made from this lookup.
    void fillProcessMaps(SpaceFetchResult& result) const;
};

// What item making reads besides the application: the shared icon cache and the badges. Any thread.
struct SpaceAwarenessItemSources {
    std::shared_ptr<WidgetIconCache> iconCache;
    // The badge observer's cached badge of a bundle identifier.
    std::function<std::optional<BadgeValue>(const std::string& bundleID)> cachedBadge;
    // The application-wide badge switch, read on the main thread when the refresh began.
    bool badgesEnabled = false;
};

// Ties running applications to items: how an application is known across launches, how the running
// ones are indexed, how an item is made, and how the lists of a snapshot merge and compare.
struct SpaceAwarenessApplications {
    // The bundle identifier when not empty, else the entry file, else the fallback.
    static std::optional<std::string> stableID(const SpaceAwarenessRunningApplication& app,
                                               const std::optional<std::string>& fallbackPath);
    static SpaceAwarenessRunningAppLookup runningAppLookup(
        const std::vector<SpaceAwarenessRunningApplication>& apps);
    // The running application of an item: by stable id, bundle identifier, then resolved path;
    // its process id is not used, so a relaunched application is found again.
    static std::optional<SpaceAwarenessRunningApplication> runningApplication(
        const SpaceAwarenessItem& item, const std::vector<SpaceAwarenessRunningApplication>& apps);
    // None for this program, and for an application without an entry file unless the retained
    // snapshot names one. The icon comes from the cache; a missing one is loaded on the main thread
    // before the result is published.
    static std::optional<SpaceAwarenessItem> makeItem(const SpaceAwarenessRunningApplication& app,
                                                      std::optional<std::int64_t> preferredWindowNumber,
                                                      bool isMinimized, const RetainedAppSnapshot* retained,
                                                      const SpaceAwarenessItemSources& sources);
    // 0 unless badges are on and the application has a badge with a number.
    static std::int64_t notificationCount(const std::optional<std::string>& bundleID,
                                          const SpaceAwarenessItemSources& sources);
    // One item per application over all contexts (the first context's wins), by name.
    static std::vector<SpaceAwarenessItem> mergedItems(
        const std::map<std::string, std::vector<SpaceAwarenessItem>>& byContext);
    // Ids, paths, bundle identifiers, processes and icons do not count.
    static bool itemListsMatch(const std::vector<SpaceAwarenessItem>& a,
                               const std::vector<SpaceAwarenessItem>& b);
    static bool itemsByContextMatch(const std::map<std::string, std::vector<SpaceAwarenessItem>>& a,
                                    const std::map<std::string, std::vector<SpaceAwarenessItem>>& b);
};

}  // namespace wharfside
