#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/SystemDockPreferences.h"
#include "widgets/livedock/LiveDockModel.h"

namespace wharfside {

// One running application as the lists see it, taken on the main thread when a fetch starts. An
// application is all its windows: one entry per application, under its first process.
struct LiveDockRunningApplication {
    std::int32_t processIdentifier = 0;
    // Its desktop entry file; none when it was matched to no installed entry.
    std::optional<std::string> bundlePath;
    // The desktop file ID without ".desktop".
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    // Matched to an installed entry: the applications a dock lists.
    bool isRegular = false;
    // When it started, in seconds on a clock common to all processes; none when unknown.
    std::optional<double> launchDate;
};

// The desktop's file manager, which stands first in the system dock as its one fixed entry.
struct LiveDockFileManager {
    std::string path;  // its desktop entry file
    std::string bundleIdentifier;
    std::string name;
};

// One application of the system dock's on-screen list.
struct DockOrderedApplication {
    std::string path;
    std::optional<std::string> bundleID;

    friend bool operator==(const DockOrderedApplication&, const DockOrderedApplication&) = default;
};

// What one build reads. The preferences are re-read from disk by every build; the rest is a
// snapshot, so a build touches nothing the main thread changes and may run on any thread.
struct LiveDockSources {
    static constexpr const char* kPersistentApps = platform::SystemDockPreferences::kPersistentApps;
    static constexpr const char* kPersistentOthers = platform::SystemDockPreferences::kPersistentOthers;

    // None: the domain cannot be opened.
    std::shared_ptr<platform::SystemDockPreferences> preferences;
    std::vector<LiveDockRunningApplication> running;
    std::optional<LiveDockFileManager> fileManager;
    // The badge count of a bundle identifier, 0 without one; called on the building thread.
    std::function<std::int64_t(const std::optional<std::string>& bundleID)> badgeCount;
    // An icon already loaded for the path; none sends the item out without one, to be loaded on the
    // main thread.
    std::function<std::shared_ptr<const QImage>(const std::string& path)> cachedIcon;
};

// The three lists of the widget, built from the system dock's preferences and the running
// applications. Stateless; safe on any thread.
namespace LiveDockLists {

// "Running Apps": the regular running applications, those pinned in the dock first in its order,
// the others by name.
std::vector<LiveDockItem> runningApplicationItems(const LiveDockSources& sources);
// "Full Dock" in the dock's on-screen order.
std::vector<LiveDockItem> fullDockItems(const LiveDockSources& sources,
                                        const std::vector<DockOrderedApplication>& orderedApplications);
// "Full Dock" when no on-screen order is known: the file manager, the pinned tiles, the other
// running applications oldest first, then the tiles after the divider.
std::vector<LiveDockItem> fullDockItemsFromPreferences(const LiveDockSources& sources);

// One tile of a dock list; none for a tile that yields no item.
std::optional<LiveDockItem> makeTileItem(const LiveDockSources& sources, const Json& tile,
                                         const char* section, std::size_t index,
                                         const std::set<std::string>& runningPaths,
                                         const std::set<std::string>& runningBundleIdentifiers);
// None for an application without an entry file.
std::optional<LiveDockItem> makeRunningApplicationItem(const LiveDockSources& sources,
                                                       const LiveDockRunningApplication& application,
                                                       bool isPinned);
// Normalized entry path to application; the first listed keeps a shared path.
std::map<std::string, const LiveDockRunningApplication*> runningApplicationsByPath(
    const std::vector<const LiveDockRunningApplication*>& applications);
// The tiles of a dock list when it is a list of dictionaries; else none.
std::vector<Json> tiles(const LiveDockSources& sources, const char* section);

}  // namespace LiveDockLists

}  // namespace wharfside
