#pragma once

#include "dock/context/WidgetMenuServices.h"

namespace wharfside {

namespace platform {
class Applications;
class FileIcons;
class KeyboardShortcuts;
class PathQuestions;
class Scheduler;
}  // namespace platform

class DockAlertPresenter;
class AppSettings;
class AppWindowToggleService;
class CustomIconManager;
class DockItemDropService;
class DynamicAppIconScheduler;
class FolderBrowserPresenting;
class IconPickerPresenting;
class ItemIcons;
struct FolderOpeningRouter;
class NetworkVolumeService;
class NotificationSettings;

// The services the dock's views reach: the desktop's applications and icons, time, alerts, the
// window service, the folder browser and opener, network shares and the settings. Part of the dock
// context: the program fills it at start-up; tests fill their own. A missing member is a missing
// service: what needs it reports a failure instead. Main thread.
struct DockServices {
    platform::Applications* applications = nullptr;
    platform::FileIcons* icons = nullptr;
    platform::Scheduler* scheduler = nullptr;
    // Where clicks and drops ask about paths, never on the main thread (none: the disk's own).
    platform::PathQuestions* paths = nullptr;
    DockAlertPresenter* alerts = nullptr;
    AppWindowToggleService* windowToggle = nullptr;
    // The browser a folder item opens beside its icon; the program installs it (none: folders open
    // in the file manager).
    FolderBrowserPresenting* folderBrowser = nullptr;
    const FolderOpeningRouter* folderRouter = nullptr;
    NetworkVolumeService* networkVolumes = nullptr;
    DockItemDropService* itemDrops = nullptr;
    AppSettings* appSettings = nullptr;
    NotificationSettings* notificationSettings = nullptr;
    // The global shortcuts the docks' hot keys are recorded in.
    platform::KeyboardShortcuts* keyboardShortcuts = nullptr;
    // Custom icons of items: the icon library and a path's own icon, and the picker that chooses one.
    ItemIcons* itemIcons = nullptr;
    IconPickerPresenting* iconPicker = nullptr;
    // The custom icon library itself, for the views that list and choose its icons.
    CustomIconManager* customIcons = nullptr;
    // The run-time objects and settings the widgets' context menus act on.
    WidgetMenuServices widgetMenus;
    // Keeps the live clock and calendar faces of application items current; without it those
    // items show their icons.
    DynamicAppIconScheduler* dynamicIcons = nullptr;

    // A complete set around the desktop's applications: the shared icons, main-loop time, Qt alerts,
    // the shared settings and the services built on them.
    static DockServices standard(platform::Applications* applications);
};

}  // namespace wharfside
