#pragma once

#include <memory>

#include "platform/Applications.h"
#include "platform/DockWindow.h"
#include "platform/Pasteboard.h"
#include "platform/Pointer.h"
#include "platform/PowerEvents.h"
#include "platform/Screens.h"
#include "platform/WorkspaceEvents.h"

namespace wharfside::platform {

// The desktop services, chosen once at start-up (linux/LinuxPlatform.h or sim/SimPlatform.h) and
// handed to the code that needs them.
struct Platform {
    std::unique_ptr<Screens> screens;
    std::unique_ptr<DockWindowFactory> dockWindows;
    std::unique_ptr<Applications> applications;
    std::unique_ptr<Pointer> pointer;
    std::unique_ptr<PowerEvents> power;
    std::unique_ptr<WorkspaceEvents> workspaces;
    std::unique_ptr<Pasteboard> pasteboard;
};

}  // namespace wharfside::platform
