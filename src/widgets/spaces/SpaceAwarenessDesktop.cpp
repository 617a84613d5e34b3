#include "widgets/spaces/SpaceAwarenessDesktop.h"

#include <QImage>

#include "platform/FileIcons.h"
#include "platform/Platform.h"

namespace wharfside {

SpaceAwarenessDataSource::Collaborators spaceAwarenessDesktopCollaborators(
    platform::Platform& desktop, const ScreenResolving& screens,
    std::function<std::optional<BadgeValue>(const std::string&)> cachedBadge,
    std::function<bool()> badgesEnabled) {
    SpaceAwarenessDataSource::Collaborators c;
    c.applications = desktop.applications.get();
    c.workspaces = desktop.workspaces.get();
    c.accessibility = desktop.accessibility.get();
    c.screens = &screens;
    // A desktop switch on X11 switches every screen at once.
    c.screensHaveSeparateSpaces = [] { return false; };
    c.snapshot = std::make_shared<SpaceAwarenessApplicationSnapshot>();
    c.cachedBadge = std::move(cachedBadge);
    c.badgesEnabled = std::move(badgesEnabled);
    c.loadIcon = [](const std::string& path) {
        return platform::FileIcons::shared().highResolutionIcon(path);
    };
    return c;
}

namespace {

SpaceFetchResults spaceApplicationResults(const SpaceAwarenessSnapshotRequest& request) {
    const auto lookup = SpaceAwarenessApplications::runningAppLookup(request.runningApplications);
    SpaceFetchResults results;
    for (const auto& key : request.screenContextKeys) results[key];
    for (const auto& [key, snapshots] : request.retainedMinimizedAppsByContext) {
        SpaceFetchResult& result = results[key];
        for (const auto& [stableID, snapshot] : snapshots) {
            const SpaceAwarenessRunningApplication* app = nullptr;
            const auto find = [&](const auto& map, const auto& key) {
                if (app) return;
                if (const auto it = map.find(key); it != map.end()) app = &it->second;
            };
            if (snapshot.processIdentifier) find(lookup.appsByPID, *snapshot.processIdentifier);
            find(lookup.appsByStableID, snapshot.stableID);
            if (snapshot.bundleID) find(lookup.appsByBundleID, *snapshot.bundleID);
            find(lookup.appsByResolvedPath, snapshot.resolvedPath);
            // Retained applications that quit are left out.
            if (!app) continue;
            if (auto item = SpaceAwarenessApplications::makeItem(*app, std::nullopt, false, &snapshot,
                                                                 request.itemSources))
                result.items.push_back(std::move(*item));
        }
    }
    for (auto& [key, result] : results) {
        sortSpaceAwarenessItems(result.items);
        lookup.fillProcessMaps(result);
    }
    return results;
}

}  // namespace

SpaceFetchResults SpaceAwarenessApplicationSnapshot::fastSnapshot(
    const SpaceAwarenessSnapshotRequest& request) {
    return spaceApplicationResults(request);
}

SpaceFetchResults SpaceAwarenessApplicationSnapshot::legacySnapshot(
    const SpaceAwarenessSnapshotRequest& request) {
    return spaceApplicationResults(request);
}

}  // namespace wharfside
