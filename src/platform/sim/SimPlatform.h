#pragma once

#include "platform/Platform.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimDockWindow.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimPointer.h"
#include "platform/sim/SimPowerEvents.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimWorkspaceEvents.h"

namespace wharfside::platform {

// The stand-ins, owned by `platform`; the other members let tests script them.
struct SimPlatform {
    Platform platform;
    SimScreens* screens = nullptr;
    SimDockWindowFactory* dockWindows = nullptr;
    SimApplications* applications = nullptr;
    SimPointer* pointer = nullptr;
    SimPowerEvents* power = nullptr;
    SimWorkspaceEvents* workspaces = nullptr;
    SimPasteboard* pasteboard = nullptr;
};

// One primary screen of 1920 x 1080 and nothing else.
SimPlatform makeSimPlatform();

}  // namespace wharfside::platform
