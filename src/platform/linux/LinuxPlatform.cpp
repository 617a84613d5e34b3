/*
 * Builds the table of Linux services that the rest of the program uses through `Platform`. Most
 * services are created on the spot and stand alone. A few are tied together: screens and dock
 * windows share one record of reserved space, the system dock and its commands are one object, and
 * the screen recording permission borrows the window list. The desktop's own dock is not created
 * here; a function to find it is stored instead.
 */
#include "LinuxPlatform.h"

#include <cstdlib>

#include "platform/Paths.h"
#include "platform/linux/AutostartLoginItems.h"
#include "platform/linux/AvahiServiceDirectory.h"
#include "platform/linux/BlueZBluetoothService.h"
#include "platform/linux/DBusLauncherEntries.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/linux/GnomeFavoriteApps.h"
#include "platform/linux/LogindPowerEvents.h"
#include "platform/linux/PlankLaunchers.h"
#include "platform/linux/ProcMountEvents.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/linux/SecretServiceKeychainItems.h"
#include "platform/linux/SessionBluetoothAccess.h"
#include "platform/linux/SystemDockPreferencesFile.h"
#include "platform/linux/SystemTimeEvents.h"
#include "platform/linux/X11AccessibilityManager.h"
#include "platform/linux/X11Applications.h"
#include "platform/linux/X11DisplayReconfigurations.h"
#include "platform/linux/X11DockWindow.h"
#include "platform/linux/X11FullscreenWindows.h"
#include "platform/linux/X11KeyGrabs.h"
#include "platform/linux/X11Pointer.h"
#include "platform/linux/X11WindowActions.h"
#include "platform/linux/X11WindowCapture.h"
#include "platform/linux/X11WindowList.h"
#include "platform/linux/X11WindowListChanges.h"
#include "platform/linux/X11WindowMover.h"
#include "platform/linux/X11WindowObserver.h"
#include "platform/linux/X11WindowReader.h"
#include "platform/linux/X11WorkspaceEvents.h"

namespace wharfside::platform {

Platform makeLinuxPlatform() {
    Platform platform;
    // The dock windows' strips are in the window manager's work area; screens read around them.
    auto ownSpaces = std::make_shared<OwnReservedSpaces>();
    // Both this and the dock window factory below hold `ownSpaces`. Giving each its own object
    // would leave the screens unaware of the strips the dock windows reserve.
    platform.screens = std::make_unique<QtScreens>("/sys/class/drm", nullptr, ownSpaces);
    platform.dockWindows = std::make_unique<X11DockWindowFactory>(ownSpaces);
    platform.applications = std::make_unique<X11Applications>(X11Applications::defaultOptions());
    platform.pointer = std::make_unique<X11Pointer>();
    platform.power = std::make_unique<LogindPowerEvents>();
    platform.displayReconfigurations = std::make_unique<X11DisplayReconfigurations>();
    platform.workspaces = std::make_unique<X11WorkspaceEvents>();
    platform.clipboard = std::make_unique<QtClipboard>();
    platform.fullscreenWindows = std::make_unique<X11FullscreenWindows>();
    platform.keyGrabs = std::make_unique<X11KeyGrabs>();
    platform.accessibility = std::make_unique<X11AccessibilityManager>();
    platform.applicationBadges = std::make_unique<DBusLauncherEntries>();
    platform.loginItems = std::make_shared<AutostartLoginItems>(AutostartLoginItems::forThisProgram());
    // One object serves as both `systemDock` and `systemDockCommands`, so it is kept in a shared
    // pointer and assigned twice.
    auto systemDock = std::make_shared<SystemDockPreferencesFile>();
    platform.systemDock = systemDock;
    // The search runs each time this is called, so a dock that becomes available later can still
    // be found. It captures nothing and doesn't depend on the local `platform`, which is gone by
    // then.
    platform.findDesktopDock = [] {
        // The variable is a colon-separated list such as "ubuntu:GNOME", so it can't simply be
        // compared with one name. When unset it is null, and empty text is passed in its place.
        const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
        return findDesktopDock({desktopListNames(desktops ? desktops : "", "GNOME"),
                                [] { return GnomeFavoriteApps::find(); },
                                [] { return PlankLaunchers::find(Paths::configHome()); }});
    };
    platform.systemDockCommands = systemDock;
    platform.windowReader = std::make_unique<X11WindowReader>();
    platform.windowActions = std::make_unique<X11WindowActions>();
    platform.windowList = std::make_unique<X11WindowList>();
    platform.windowListChanges = std::make_unique<X11WindowListChanges>();
    // Takes a plain pointer, so `windowList` must be assigned before this line and must not be
    // replaced while the permission object is in use. Returning `platform` is fine: moving a
    // unique_ptr leaves the object it points to where it is.
    platform.screenRecording = std::make_unique<X11ScreenRecordingPermission>(platform.windowList.get());
    platform.windowObserver = std::make_unique<X11WindowObserver>();
    platform.windowMover = std::make_unique<X11WindowMover>();
    platform.windowCapture = std::make_unique<X11WindowCapture>();
    // A second observer, separate from `windowObserver`, so the previews and the other user of
    // window events don't share one instance.
    platform.previewWindowObserver = std::make_unique<X11WindowObserver>();
    platform.keychain = std::make_shared<SecretServiceKeychain>();
    platform.keychainItems = std::make_shared<SecretServiceKeychainItems>();
    platform.bluetooth = std::make_unique<SessionBluetoothAccess>();
    platform.bluetoothDevices = std::make_unique<BlueZBluetoothService>();
    platform.time = std::make_unique<SystemTimeEvents>();
    platform.applicationBundles =
        std::make_shared<DesktopEntryBundles>(DesktopEntryBundles::defaultOptions());
    // Default options mean the keys in /etc/parley/teams, owned by user 0. The digest cache
    // belongs to the instance, so whoever shares this pointer also shares the hashes already
    // computed.
    platform.codeSignatures = std::make_shared<DesktopEntrySignatures>(DesktopEntrySignatures::Options{});
    platform.serviceDirectory = std::make_unique<AvahiServiceDirectory>(AvahiServiceDirectory::Options{});
    platform.mounts = std::make_unique<ProcMountEvents>();
    return platform;
}

}  // namespace wharfside::platform
