#pragma once

#include <memory>

#include "dock/context/DockEnvironment.h"
#include "dock/context/DockServices.h"
#include "dock/screens/DockScreens.h"

namespace wharfside {

class DockAppDelegate;
class DockLifecycleService;
class DockPositionValidationService;
class DockSettingsService;

// Everything the dock code reaches beyond its own objects: the application delegate, the desktop's
// environment, the services of the views, and the dock services made on them (settings, layout,
// position validation). The program makes one and hands it to every dock window, view and service it
// builds; each test makes its own. Outlives every window made with it. Main thread only.
struct DockContext {
    DockContext();
    ~DockContext();
    DockContext(const DockContext&) = delete;
    DockContext& operator=(const DockContext&) = delete;

    // The application delegate; none before it exists, and in tests that install none.
    DockAppDelegate* delegate = nullptr;
    DockEnvironment environment;
    DockServices services;

    // Every delayed step of the dock code, and every step "on a later turn of the main queue" that
    // starts on the main thread: the environment's scheduler, else the main thread's event loop.
    platform::Scheduler& scheduler() const;
    // The connected screens through the environment's screen service.
    DockScreens screens() const { return DockScreens(environment.screens); }

    // The one interface through which other code changes a dock.
    DockSettingsService& settings() const { return *settings_; }
    // Re-lays dock windows out.
    DockLifecycleService& lifecycle() const { return *lifecycle_; }
    // Puts docks back on their screens after launch and display changes.
    DockPositionValidationService& validation() const { return *validation_; }

  private:
    std::unique_ptr<DockSettingsService> settings_;
    std::unique_ptr<DockLifecycleService> lifecycle_;
    std::unique_ptr<DockPositionValidationService> validation_;
};

}  // namespace wharfside
