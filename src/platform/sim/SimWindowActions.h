#pragma once

#include <algorithm>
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
        if (!accepts || found == windows_.windowsByHandle.end() || !found->second.managed) return accepts;
        auto& window = found->second;
        if (window.state) window.state->minimized = false;
        window.mapped = true;
        if (window.desktop && !window.sticky) windows_.current = window.desktop;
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

    bool accepts = true;
    std::vector<WindowHandle> activated;
    std::vector<int> desktopSwitches;

  private:
    SimWindowReader& windows_;
};

}  // namespace wharfside::platform
