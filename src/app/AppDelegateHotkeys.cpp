// The delegate's part of the docks' global hot keys: which docks listen, and what a press does.
#include <fmt/format.h>

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/AppDelegateLog.h"
#include "app/HotkeyManager.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "platform/Notification.h"

namespace wharfside {

namespace {
const platform::Log delegateTrace{"AppDelegate"};
}  // namespace

// Registers docks whose state has the hot key enabled and leaves the others untouched;
// unregistering is done in updateHotkeyRegistration.
void AppDelegate::registerHotkeysForAllDocks() {
    long enabled = 0;
    for (const auto& window : docks_) {
        auto& state = window->dockState();
        if (!state.hotkeyEnabled()) continue;
        ++enabled;
        // The hot key service is optional: with a null pointer the loop still counts the dock but
        // registers nothing.
        if (auto* hotkeys = c_.services.hotkeys) hotkeys->registerHotkey(state.id(), state);
    }
    appDelegateLog().info(fmt::format("Registered hotkeys for {} docks", enabled));
}

// Brings one dock's registration in line with its current state, so the state must be changed
// before this is called.
void AppDelegate::updateHotkeyRegistration(const Uuid& dock) {
    const auto window = std::find_if(docks_.begin(), docks_.end(),
                                     [&dock](const auto& w) { return w->dockState().id() == dock; });
    if (window == docks_.end()) {
        appDelegateLog().error("Cannot update hotkey - dock not found: " + dock.toString());
        return;
    }
    auto& state = (*window)->dockState();
    if (auto* hotkeys = c_.services.hotkeys) {
        if (state.hotkeyEnabled())
            hotkeys->registerHotkey(dock, state);
        else
            hotkeys->unregisterHotkey(dock);
    }
    appDelegateLog().info(fmt::format("Updated hotkey registration for dock: {}, enabled: {}",
                                      dock.toString(), state.hotkeyEnabled() ? "true" : "false"));
}

void AppDelegate::handleHotkeyTrigger(const platform::Notification& notification) {
    std::optional<Uuid> dock;
    if (const auto& info = notification.userInfo(); info.is_object()) {
        const auto value = info.find("dockId");
        // The id stays empty when the payload is no object, lacks the key or holds something other
        // than a string; the press is then logged and dropped.
        if (value != info.end() && value->is_string()) dock = Uuid::parse(value->get<std::string>());
    }
    if (!dock) {
        delegateTrace.info("Hotkey triggered but no dock ID provided");
        return;
    }
    delegateTrace.info("Hotkey triggered for dock: " + dock->toString());
    // Only the docks' own windows are searched. Replicas on other screens are kept in
    // allScreenReplicaDocks_ and take their visibility from this window when reconciled.
    const auto window = std::find_if(docks_.begin(), docks_.end(),
                                     [&dock](const auto& w) { return w->dockState().id() == *dock; });
    if (window == docks_.end()) return;
    // Read before the toggle, which may change it: the choice of timer below depends on what the
    // press found. A hidden dock gives false, so its auto-hide is scheduled; a visible one gives
    // true, so a pending timer is stopped.
    const bool wasVisible = (*window)->isDockVisible;
    c_.dock.settings().toggleVisibility(*dock);
    auto& state = (*window)->dockState();
    if (wasVisible)
        state.stopHotkeyAutoHideTimer();
    else
        state.scheduleHotkeyAutoHide();
}

}  // namespace wharfside
