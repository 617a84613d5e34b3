/*
 * Plays the window manager for requests such as activating, minimizing or closing. A request is
 * first recorded, then, if `accepts` is true, applied to the shared `SimWindowReader`, where later
 * reads see the result. The return value tells whether the request was sent, not whether a window
 * changed.
 */
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/WindowActions.h"
#include "platform/sim/SimWindowReader.h"

namespace wharfside::platform {

// Carries out requests on the windows of a `SimWindowReader` as a window manager would, and keeps
// what was asked. With `accepts` false every request fails to be sent.
class SimWindowActions final : public WindowActions {
  public:
    explicit SimWindowActions(SimWindowReader& windows) : windows_(windows) {}

    bool activateWindow(WindowHandle handle) override {
        activated.push_back(handle);
        const auto found = windows_.windowsByHandle.find(handle);
        // An unknown or unmanaged window still gives true when requests are accepted: sending
        // worked, but there was nothing to act on.
        if (!accepts || found == windows_.windowsByHandle.end() || !found->second.managed) return accepts;
        auto& window = found->second;
        if (window.state) window.state->minimized = false;
        window.mapped = true;
        // Activation follows the window to its desktop. A sticky window, or one without a desktop,
        // leaves the current desktop as it is.
        if (window.desktop && !window.sticky) windows_.current = window.desktop;
        // Starts from the full managed order, not from `stacking`, which may be incomplete. With
        // the order 3, 5, 7, activating 7 stores 7, 3, 5.
        auto order = windows_.frontToBack();
        std::erase(order, handle);
        order.insert(order.begin(), handle);
        windows_.stacking = order;
        windows_.active = handle;
        return true;
    }
    bool switchToDesktop(int desktop) override {
        desktopSwitches.push_back(desktop);
        if (!accepts) return false;
        windows_.current = desktop;
        return true;
    }
    bool moveToCurrentDesktop(WindowHandle handle) override {
        movedToCurrentDesktop.push_back(handle);
        const auto found = windows_.windowsByHandle.find(handle);
        if (!accepts || found == windows_.windowsByHandle.end() || !found->second.managed) return accepts;
        // A sticky window is already on the current desktop, so its own value is kept.
        if (!found->second.sticky) found->second.desktop = windows_.current;
        return true;
    }

    bool minimizeWindow(WindowHandle handle) override {
        minimized.push_back(handle);
        // Changes the state alone. Stacking and the active window stay, and `windowList` then
        // derives from the state that the window is off screen.
        return change(handle, [](WindowState& state) { state.minimized = true; });
    }
    bool restoreWindow(WindowHandle handle) override {
        restored.push_back(handle);
        return change(handle, [](WindowState& state) { state.minimized = false; });
    }
    bool setMaximized(WindowHandle handle, bool maximized) override {
        maximizeRequests.emplace_back(handle, maximized);
        return change(handle, [maximized](WindowState& state) {
            state.maximizedHorizontally = state.maximizedVertically = maximized;
        });
    }
    bool setFullScreen(WindowHandle handle, bool fullScreen) override {
        fullScreenRequests.emplace_back(handle, fullScreen);
        return change(handle, [fullScreen](WindowState& state) { state.fullscreen = fullScreen; });
    }

    // Closes the window at once, as an application without unsaved work would.
    bool closeWindow(WindowHandle handle) override {
        closed.push_back(handle);
        if (!accepts) return false;
        // Erases unmanaged windows as well. `active` may still name the closed handle;
        // `focusedWindow` looks it up, finds nothing and goes on to the stacking order.
        windows_.windowsByHandle.erase(handle);
        std::erase(windows_.stacking, handle);
        return true;
    }

    bool keepFromMinimizing(WindowHandle handle) override {
        keptFromMinimizing.push_back(handle);
        return accepts;
    }

    bool accepts = true;
    std::vector<WindowHandle> activated;
    std::vector<int> desktopSwitches;
    std::vector<WindowHandle> movedToCurrentDesktop;
    std::vector<WindowHandle> minimized, restored, closed, keptFromMinimizing;
    std::vector<std::pair<WindowHandle, bool>> maximizeRequests, fullScreenRequests;

  private:
    template <class Change>
    bool change(WindowHandle handle, Change apply) {
        const auto found = windows_.windowsByHandle.find(handle);
        if (!accepts) return false;
        // Windows without a state are left without one; the request still counts as sent.
        if (found != windows_.windowsByHandle.end() && found->second.managed && found->second.state)
            apply(*found->second.state);
        return true;
    }

    // Not owned; the reader must outlive this object.
    SimWindowReader& windows_;
};

}  // namespace wharfside::platform
