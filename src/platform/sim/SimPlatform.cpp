#include "SimPlatform.h"

namespace wharfside::platform {

SimPlatform makeSimPlatform() {
    SimPlatform sim;
    auto screens = std::make_unique<SimScreens>(
        std::vector{simScreen(1, "Built-in Display", Rect(0, 0, 1920, 1080), true)});
    sim.screens = screens.get();
    sim.platform.screens = std::move(screens);
    auto windows = std::make_unique<SimDockWindowFactory>();
    sim.dockWindows = windows.get();
    sim.platform.dockWindows = std::move(windows);
    auto applications = std::make_unique<SimApplications>();
    sim.applications = applications.get();
    sim.platform.applications = std::move(applications);
    auto pointer = std::make_unique<SimPointer>();
    sim.pointer = pointer.get();
    sim.platform.pointer = std::move(pointer);
    auto power = std::make_unique<SimPowerEvents>();
    sim.power = power.get();
    sim.platform.power = std::move(power);
    auto workspaces = std::make_unique<SimWorkspaceEvents>();
    sim.workspaces = workspaces.get();
    sim.platform.workspaces = std::move(workspaces);
    auto pasteboard = std::make_unique<SimPasteboard>();
    sim.pasteboard = pasteboard.get();
    sim.platform.pasteboard = std::move(pasteboard);
    return sim;
}

}  // namespace wharfside::platform
