#pragma once

#include <functional>
#include <memory>

#include "platform/AccessibilityManager.h"
#include "platform/ApplicationBadges.h"
#include "platform/ApplicationBundles.h"
#include "platform/Applications.h"
#include "platform/BluetoothAccess.h"
#include "platform/BluetoothService.h"
#include "platform/Clipboard.h"
#include "platform/CodeSignatures.h"
#include "platform/CommandRunner.h"
#include "platform/DesktopDock.h"
#include "platform/DisplayReconfigurations.h"
#include "platform/DockWindow.h"
#include "platform/FullscreenWindows.h"
#include "platform/KeyGrabs.h"
#include "platform/Keychain.h"
#include "platform/KeychainItems.h"
#include "platform/LoginItems.h"
#include "platform/MountEvents.h"
#include "platform/Pointer.h"
#include "platform/PowerEvents.h"
#include "platform/ScreenRecordingPermission.h"
#include "platform/Screens.h"
#include "platform/ServiceDirectory.h"
#include "platform/SystemDockPreferences.h"
#include "platform/TimeEvents.h"
#include "platform/WindowActions.h"
#include "platform/WindowCapture.h"
#include "platform/WindowList.h"
#include "platform/WindowListChanges.h"
#include "platform/WindowObserver.h"
#include "platform/WindowReader.h"
#include "platform/WorkspaceEvents.h"

namespace wharfside::platform {

// The desktop services, chosen once at start-up (linux/LinuxPlatform.h; in tests the stand-ins of
// sim/SimPlatform.h) and handed to the code that needs them.
struct Platform {
    std::unique_ptr<Screens> screens;
    std::unique_ptr<DockWindowFactory> dockWindows;
    std::unique_ptr<Applications> applications;
    std::unique_ptr<Pointer> pointer;
    std::unique_ptr<PowerEvents> power;
    // The display server's reports of display changes.
    std::unique_ptr<DisplayReconfigurations> displayReconfigurations;
    std::unique_ptr<WorkspaceEvents> workspaces;
    std::unique_ptr<Clipboard> clipboard;
    // None where full-screen windows cannot be told: then no screen counts as full screen.
    std::unique_ptr<FullscreenWindows> fullscreenWindows;
    // Keys taken for the whole desktop: the docks' global shortcuts.
    std::unique_ptr<KeyGrabs> keyGrabs;
    // Whether other applications' windows may be read and moved.
    std::unique_ptr<AccessibilityManager> accessibility;
    // Shared with the application-wide settings, which are made on first use and live to the end
    // of the process, past the bundle.
    std::shared_ptr<LoginItems> loginItems;
    // The system dock's preferences, and what carries out the commands that change them (often the
    // same object).
    std::shared_ptr<SystemDockPreferences> systemDock;
    std::shared_ptr<CommandRunner> systemDockCommands;
    // The dock the desktop keeps of its own, looked for when first asked; none where there is none.
    std::function<std::shared_ptr<DesktopDock>()> findDesktopDock;
    // Other applications' windows, read by process; none where they cannot be read.
    std::unique_ptr<WindowReader> windowReader;
    // Whether other applications' windows may be captured as images.
    std::unique_ptr<ScreenRecordingPermission> screenRecording;
    // The counts applications show on their launcher entries; none where none can be read.
    std::unique_ptr<ApplicationBadges> applicationBadges;
    // Acts on other applications' windows (activation, desktops); none where it cannot.
    std::unique_ptr<WindowActions> windowActions;
    // Other applications' windows on screen, noticed as they change, and moved: what keeps them out
    // of the docks' strips. Each is none where the desktop cannot do it.
    std::unique_ptr<WindowList> windowList;
    // Tells when the window manager's lists of those windows change; none where it cannot tell.
    std::unique_ptr<WindowListChanges> windowListChanges;
    std::unique_ptr<WindowObserver> windowObserver;
    std::unique_ptr<WindowMover> windowMover;
    // Pictures of other applications' windows, and a second observer of them on a connection of
    // its own for the window previews' cache; each none where the desktop cannot do it.
    std::unique_ptr<WindowCapture> windowCapture;
    std::unique_ptr<WindowObserver> previewWindowObserver;
    // The application's secrets in the desktop's keyring; shared with the keychain service, which
    // lives to the end of the process.
    std::shared_ptr<Keychain> keychain;
    // Items of the keyring addressed by service, account and access group, read and written without
    // ever asking the user; shared with the calls that may outlive their caller.
    std::shared_ptr<KeychainItems> keychainItems;
    // Whether the application may use Bluetooth; none where there is no Bluetooth service.
    std::unique_ptr<BluetoothAccess> bluetooth;
    // The Bluetooth devices the desktop knows, their batteries and GATT values; shared with the scans
    // that may still run while the program ends.
    std::shared_ptr<BluetoothService> bluetoothDevices;
    // Clock, time-zone, day and locale changes.
    std::unique_ptr<TimeEvents> time;
    // Applications as bundles at locations, what their signatures prove, and the services the
    // running ones announce to each other: how Parley applications find and trust each other. Each
    // none where the desktop cannot do it.
    std::shared_ptr<ApplicationBundles> applicationBundles;
    std::shared_ptr<CodeSignatures> codeSignatures;
    std::unique_ptr<ServiceDirectory> serviceDirectory;
    // Volumes mounted and unmounted.
    std::unique_ptr<MountEvents> mounts;
};

}  // namespace wharfside::platform
