#pragma once

#include "dock/context/DockEnvironment.h"
#include "dock/context/DockServices.h"

namespace wharfside {

class DockAppDelegate;

// Everything the dock code reaches beyond its own objects: the application delegate, the desktop's
// environment and the services of the views. The program makes one and hands it to every dock
// window, view and service it builds; each test makes its own. Outlives every window made with it.
// Main thread only.
struct DockContext {
    DockContext() = default;
    DockContext(const DockContext&) = delete;
    DockContext& operator=(const DockContext&) = delete;

    // The application delegate; none before it exists, and in tests that install none.
    DockAppDelegate* delegate = nullptr;
    DockEnvironment environment;
    DockServices services;

    // Every delayed step of the dock code, and every step "on a later turn of the main queue" that
    // starts on the main thread: the environment's scheduler, else the main thread's event loop.
    platform::Scheduler& scheduler() const;
};

}  // namespace wharfside
