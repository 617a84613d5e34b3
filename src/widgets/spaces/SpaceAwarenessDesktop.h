#pragma once

#include "widgets/spaces/SpaceAwarenessDataSource.h"

namespace wharfside {

namespace platform {
struct Platform;
}

// The data source's services on this desktop: its applications and desktop switches, its windows, trust while
// the window manager's list can be read, the screens' identities, the icon theme, and desktops shared by
// every screen. The badges and their switch come from the program's badge system.
SpaceAwarenessDataSource::Collaborators spaceAwarenessDesktopCollaborators(
    platform::Platform& desktop, const ScreenResolving& screens,
    std::function<std::optional<BadgeValue>(const std::string&)> cachedBadge,
    std::function<bool()> badgesEnabled);

}  // namespace wharfside
