#include "widgets/livedock/LiveDockDesktop.h"

#include <QImage>

#include "platform/DesktopEntries.h"
#include "platform/FileIcons.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

namespace wharfside {

std::optional<LiveDockFileManager> desktopFileManager() {
    const auto entry = platform::DesktopEntries::fromEnvironment().defaultApplicationFor(
        platform::DesktopEntries::kFolderType);
    if (!entry) return std::nullopt;
    std::string id = entry->id;
    if (id.ends_with(".desktop")) id.resize(id.size() - std::string_view(".desktop").size());
    return LiveDockFileManager{entry->file.string(), id, entry->name()};
}

LiveDockDataSource::Collaborators liveDockDesktopCollaborators(
    platform::Platform& desktop, platform::DistributedNotificationCenter* notifications,
    std::function<std::optional<BadgeValue>(const std::string&)> cachedBadge,
    std::function<bool()> badgesEnabled) {
    LiveDockDataSource::Collaborators c;
    c.applications = desktop.applications.get();
    c.preferences = desktop.systemDock;
    c.preferenceFile = platform::UserDefaults::domainFile(platform::SystemDockPreferences::kDomain);
    c.findDesktopDock = desktop.findDesktopDock;
    c.distributedNotifications = notifications;
    c.fileManager = desktopFileManager();
    c.cachedBadge = std::move(cachedBadge);
    c.badgesEnabled = std::move(badgesEnabled);
    c.loadIcon = [fileManager = c.fileManager](const std::string& path, LiveDockItemType type) -> QImage {
        switch (type) {
            case LiveDockItemType::spacer:
                return {};
            case LiveDockItemType::url: {
                QImage link = platform::desktopEntryIcon("insert-link", 512);
                if (!link.isNull() || !fileManager) return link;
                return platform::FileIcons::shared().highResolutionIcon(fileManager->path);
            }
            default:
                return platform::FileIcons::shared().highResolutionIcon(path);
        }
    };
    return c;
}

}  // namespace wharfside
