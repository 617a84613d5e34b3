/*
 * Gathers the desktop's services into the bundle the data source is constructed from. The services
 * and the screen resolver go in as plain pointers, so their owners must outlive the data source
 * that uses them.
 */
#include "widgets/spaces/SpaceAwarenessDesktop.h"

#include <QImage>

#include "platform/FileIcons.h"
#include "platform/Platform.h"
#include "widgets/spaces/SpaceAwarenessWindowSnapshot.h"

namespace wharfside {

SpaceAwarenessDataSource::Collaborators spaceAwarenessDesktopCollaborators(
    platform::Platform& desktop, const ScreenResolving& screens,
    std::function<std::optional<BadgeValue>(const std::string&)> cachedBadge,
    std::function<bool()> badgesEnabled) {
    SpaceAwarenessDataSource::Collaborators c;
    c.applications = desktop.applications.get();
    c.workspaces = desktop.workspaces.get();
    c.windowChanges = desktop.windowListChanges.get();
    c.accessibility = desktop.accessibility.get();
    c.screens = &screens;
    // A desktop switch on X11 switches every screen at once.
    c.screensHaveSeparateSpaces = [] { return false; };
    // The window reader is dereferenced here, so it must exist before this call; the services
    // above are passed on as pointers and may be null.
    c.snapshot = std::make_shared<SpaceAwarenessWindowSnapshot>(*desktop.windowReader);
    c.cachedBadge = std::move(cachedBadge);
    c.badgesEnabled = std::move(badgesEnabled);
    // Read on a file reader.
    c.loadIcon = [](const std::string& path, QObject* context, std::function<void(QImage)> arrived) {
        platform::FileIcons::shared().requestIcon(path, context, std::move(arrived));
    };
    return c;
}

}  // namespace wharfside
