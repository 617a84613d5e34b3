#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/Uuid.h"

namespace wharfside {

class DockState;

namespace platform {
class KeyboardShortcuts;
class NotificationCenter;
}  // namespace platform

// Turns the presses of the docks' global shortcuts into "DockHotkeyTriggered" (user info "dockId":
// the dock's id), which the application delegate answers by showing or hiding the dock. Each dock's
// shortcut is kept by the shortcut store under "dock_" and its id. Main thread.
class HotkeyManager {
  public:
    HotkeyManager(platform::KeyboardShortcuts& shortcuts, platform::NotificationCenter& notifications);
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    static std::string shortcutName(const Uuid& dock);

    // Installs the dock's one handler when its hot key is on (also for a shortcut recorded later),
    // else removes it.
    void registerHotkey(const Uuid& dock, const DockState& state);
    void unregisterHotkey(const Uuid& dock);
    // The display text of the dock's recorded shortcut; none when none is recorded.
    std::optional<std::string> shortcutName(const DockState& state) const;

    const std::set<Uuid>& registeredDocks() const { return registeredDocks_; }

  private:
    platform::KeyboardShortcuts& shortcuts_;
    platform::NotificationCenter& notifications_;
    std::set<Uuid> registeredDocks_;
};

}  // namespace wharfside
