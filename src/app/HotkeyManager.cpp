/*
 * Ties each dock's global shortcut to a posted notification. `registeredDocks_` records which
 * docks have a handler installed, which makes registering and unregistering repeatable without
 * effect. A dock's shortcut name is derived from its id alone, so installing, removing and looking
 * up agree on it.
 */
#include "HotkeyManager.h"

#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Log.h"
#include "platform/Notification.h"

namespace wharfside {

namespace {
const platform::Log hotkeyLog("HotkeyManager");
}  // namespace

HotkeyManager::HotkeyManager(platform::KeyboardShortcuts& shortcuts,
                             platform::NotificationCenter& notifications)
    : shortcuts_(shortcuts), notifications_(notifications) {
    hotkeyLog.info("Initialized");
}

HotkeyManager::~HotkeyManager() {
    // The handlers capture `this`, so none may outlast the manager.
    for (const auto& dock : registeredDocks_) shortcuts_.removeHandlers(shortcutName(dock));
}

std::string HotkeyManager::shortcutName(const Uuid& dock) {
    return "dock_" + dock.toString();
}

void HotkeyManager::registerHotkey(const Uuid& dock, const DockState& state) {
    if (!state.hotkeyEnabled()) {
        unregisterHotkey(dock);
        return;
    }
    // A second handler under the same name could post the notification twice for one press.
    if (registeredDocks_.contains(dock)) return;
    shortcuts_.onKeyDown(shortcutName(dock), [this, dock] {
        hotkeyLog.info("Hotkey triggered for dock: " + dock.toString());
        notifications_.post(DockNotifications::dockHotkeyTriggered, nullptr, {{"dockId", dock.toString()}});
    });
    registeredDocks_.insert(dock);
    hotkeyLog.info("Registered hotkey for dock: " + dock.toString());
}

void HotkeyManager::unregisterHotkey(const Uuid& dock) {
    // `erase` returns 0 for a dock without a handler, and then there is nothing to remove or log.
    if (!registeredDocks_.erase(dock)) return;
    shortcuts_.removeHandlers(shortcutName(dock));
    hotkeyLog.info("Unregistered hotkey for dock: " + dock.toString());
}

std::optional<std::string> HotkeyManager::shortcutName(const DockState& state) const {
    const auto shortcut = shortcuts_.shortcut(shortcutName(state.id()));
    if (!shortcut) return std::nullopt;
    return platform::displayText(*shortcut);
}

}  // namespace wharfside
