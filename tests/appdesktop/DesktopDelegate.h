#pragma once

#include <memory>

#include "../app/AppDelegateTestSupport.h"
#include "app/DesktopServices.h"
#include "platform/linux/LinuxPlatform.h"

namespace wharfside::testing {

// The application delegate with the desktop's own platform, screens and services, around the
// settings and the private store of a simulated harness (whose own delegate stays unmade). Make it
// only once the X session runs.
struct DesktopDelegate {
    DesktopDelegate(AppHarness& store, DockAlertPresenter& alerts)
        : desktop(platform::makeLinuxPlatform()),
          screens(std::make_unique<DisplayScreenResolving>(*desktop.screens, platform::Clock::system())) {
        dock.environment.screens = screens.get();
        dock.environment.pointer = desktop.pointer.get();
        dock.services = DockServices::standard(desktop.applications.get());
        services = std::make_unique<DesktopServices>(desktop, platform::Scheduler::main(), dock);
        AppDelegate::Collaborators c{desktop,
                                     store.store.defaults,
                                     platform::NotificationCenter::shared(),
                                     platform::Scheduler::main(),
                                     platform::Clock::system(),
                                     store.persistence,
                                     [&store]() -> AppSettings& { return store.settings(); },
                                     alerts,
                                     WidgetRegistry::shared(),
                                     *screens,
                                     dock,
                                     services->services()};
        c.isUITesting = [] { return false; };
        delegate = std::make_unique<AppDelegate>(std::move(c));
    }

    platform::Platform desktop;
    std::unique_ptr<DisplayScreenResolving> screens;
    DockContext dock;
    std::unique_ptr<DesktopServices> services;
    // Made last, so it goes first.
    std::unique_ptr<AppDelegate> delegate;
};

}  // namespace wharfside::testing
