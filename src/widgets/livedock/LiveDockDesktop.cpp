#include "widgets/livedock/LiveDockDesktop.h"

#include <QImage>

#include "platform/DesktopEntries.h"
#include "platform/DesktopEntriesCatalogue.h"
#include "platform/FileIcons.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

namespace wharfside {

std::optional<LiveDockFileManager> desktopFileManager() {
    const auto entry = platform::DesktopEntriesCatalogue::shared().entries()->defaultApplicationFor(
        platform::DesktopEntries::kFolderType);
    if (!entry) return std::nullopt;
    std::string id = entry->id;
    // An id "files.desktop" becomes "files"; one without the suffix stays as it is.
    if (id.ends_with(".desktop")) id.resize(id.size() - std::string_view(".desktop").size());
    return LiveDockFileManager{entry->file.string(), id, entry->name()};
}

LiveDockDataSource::Collaborators liveDockDesktopCollaborators(
    platform::Platform& desktop, platform::DistributedNotificationCenter* notifications,
    std::function<std::optional<BadgeValue>(const std::string&)> cachedBadge,
    std::function<bool()> badgesEnabled) {
    // The scheduler, the on-screen order and the two thread runners are not set here, so they keep
    // their empty defaults and the fallbacks described for them apply.
    LiveDockDataSource::Collaborators c;
    c.applications = desktop.applications.get();
    c.preferences = desktop.systemDock;
    c.preferenceFile = platform::UserDefaults::domainFile(platform::SystemDockPreferences::kDomain);
    c.findDesktopDock = desktop.findDesktopDock;
    c.distributedNotifications = notifications;
    // Has to come before the icon loader, which copies this field when it is created.
    c.fileManager = desktopFileManager();
    c.cachedBadge = std::move(cachedBadge);
    c.badgesEnabled = std::move(badgesEnabled);
    // Files' pictures are read on a file reader.
    c.loadIcon = [fileManager = c.fileManager](const std::string& path, LiveDockItemType type,
                                               QObject* context, std::function<void(QImage)> arrived) {
        switch (type) {
            case LiveDockItemType::spacer:
                return arrived({});
            case LiveDockItemType::url: {
                QImage link = platform::desktopEntryIcon("insert-link", 512);
                // With a theme picture, or with no file manager to fall back on, the answer is
                // given within the call, even if the picture is null.
                if (!link.isNull() || !fileManager) return arrived(link);
                return platform::FileIcons::shared().requestIcon(fileManager->path, context,
                                                                 std::move(arrived));
            }
            default:
                return platform::FileIcons::shared().requestIcon(path, context, std::move(arrived));
        }
    };
    return c;
}

}  // namespace wharfside
