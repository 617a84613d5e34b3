#pragma once

#include <functional>

namespace wharfside::platform {
class NotificationCenter;
class Scheduler;
}  // namespace wharfside::platform

namespace wharfside {

class DockAlertPresenter;
class DockManager;
struct DockContext;

// What the management window's views reach beyond themselves: the mirror of the docks, the dock
// context (the application delegate, the settings service, the desktop's services), notifications,
// time and the choosers.
struct ManagementContext {
    DockManager& dockManager;
    DockContext& dock;
    platform::NotificationCenter& notifications;
    platform::Scheduler& scheduler;
    DockAlertPresenter& alerts;
    // The application's other windows; a missing one hides its button.
    std::function<void()> showAbout = {};
    std::function<void()> showSettings = {};
};

}  // namespace wharfside
