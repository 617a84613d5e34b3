#pragma once

// The names of the notifications through which the application's parts tell each other about
// changes to the docks, posted on the process's notification centre. The literals are exact.
#include <optional>
#include <string_view>
#include <utility>

namespace wharfside {
class Uuid;
namespace platform {
class NotificationCenter;
}
}  // namespace wharfside

namespace wharfside::DockNotifications {

// The family every dock-related part shares.
inline constexpr const char* dockItemsChanged = "wharfSide.dockItemsChanged";
inline constexpr const char* dockAdded = "wharfSide.dockAdded";
inline constexpr const char* dockRemoved = "wharfSide.dockRemoved";
inline constexpr const char* dockConfigurationChanged = "wharfSide.dockConfigurationChanged";
inline constexpr const char* dockVisibilityChanged = "wharfSide.dockVisibilityChanged";
inline constexpr const char* dockHoverPreviewsSettingChanged = "wharfSide.dockHoverPreviewsSettingChanged";
inline constexpr const char* screenRegistryChanged = "wharfSide.screenRegistryChanged";
inline constexpr const char* managementUIOpened = "wharfSide.managementUIOpened";
inline constexpr const char* managementDockSelectionRequested = "wharfSide.managementDockSelectionRequested";
inline constexpr const char* dockDragStarted = "wharfSide.dockDragStarted";
inline constexpr const char* dockDragEnded = "wharfSide.dockDragEnded";

// Owned by single parts, listed here so every part spells them one way.
inline constexpr const char* settingsCategoryRequested = "wharfSide.settingsCategoryRequested";
inline constexpr const char* forceIconFrameRecapture = "ForceIconFrameRecapture";
inline constexpr const char* dockHotkeyTriggered = "DockHotkeyTriggered";
inline constexpr const char* fullscreenStateDidChange = "FullscreenStateDidChange";
inline constexpr const char* dockAutohideStateChanged = "DockAutohideStateChanged";
inline constexpr const char* dockCollapsedStateChanged = "DockCollapsedStateChanged";
inline constexpr const char* dockFullscreenHideStateChanged = "DockFullscreenHideStateChanged";
inline constexpr const char* badgeCountsDidChange = "com.wharfSide.badgeCountsDidChange";
inline constexpr const char* notificationSettingsDidChange = "com.wharfSide.notificationSettingsDidChange";

// Posts `name` from `sender` with the user info {"dockId": the dock's UUID text} and, when given,
// one flag beside it; the shape most dock notifications carry, without the JSON library.
void postForDock(platform::NotificationCenter& center, const char* name, const void* sender,
                 const Uuid& dockId, std::optional<std::pair<std::string_view, bool>> flag = std::nullopt);

}  // namespace wharfside::DockNotifications
