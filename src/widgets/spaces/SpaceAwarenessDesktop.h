#pragma once

#include "widgets/spaces/SpaceAwarenessDataSource.h"

namespace wharfside {

namespace platform {
struct Platform;
}

// The data source's services on this desktop: its applications and desktop switches, trust while the
// window manager's list can be read, the screens' identities, the icon theme, and desktops shared by
// every screen. The badges and their switch come from the program's badge system.
SpaceAwarenessDataSource::Collaborators spaceAwarenessDesktopCollaborators(
    platform::Platform& desktop, const ScreenResolving& screens,
    std::function<std::optional<BadgeValue>(const std::string&)> cachedBadge,
    std::function<bool()> badgesEnabled);

// What a snapshot knows before windows are read: every screen's context with the running
// applications, and the retained applications that still run, each in its context.
class SpaceAwarenessApplicationSnapshot final : public SpaceAwarenessSnapshotting {
  public:
    SpaceFetchResults fastSnapshot(const SpaceAwarenessSnapshotRequest& request) override;
    SpaceFetchResults legacySnapshot(const SpaceAwarenessSnapshotRequest& request) override;
};

}  // namespace wharfside
