#pragma once

#include "widgets/livedock/LiveDockDataSource.h"

namespace wharfside {

namespace platform {
struct Platform;
}

// The data source's services on this desktop: its applications, the desktop's own dock (else the
// system dock's preferences file),
// the file manager of the desktop's folder default, the icon theme and no on-screen order. The
// badges and their switch come from the program's badge system.
LiveDockDataSource::Collaborators liveDockDesktopCollaborators(
    platform::Platform& desktop, platform::DistributedNotificationCenter* notifications,
    std::function<std::optional<BadgeValue>(const std::string&)> cachedBadge,
    std::function<bool()> badgesEnabled);

// The desktop's default file manager; none when nothing opens folders.
std::optional<LiveDockFileManager> desktopFileManager();

}  // namespace wharfside
