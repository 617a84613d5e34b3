#pragma once

#include "platform/Platform.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimBluetoothAccess.h"
#include "platform/sim/SimBluetoothService.h"
#include "platform/sim/SimClipboard.h"
#include "platform/sim/SimDisplayReconfigurations.h"
#include "platform/sim/SimDockWindow.h"
#include "platform/sim/SimKeyGrabs.h"
#include "platform/sim/SimKeychain.h"
#include "platform/sim/SimKeychainItems.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimPointer.h"
#include "platform/sim/SimPowerEvents.h"
#include "platform/sim/SimScreenRecordingPermission.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimTimeEvents.h"
#include "platform/sim/SimWindowActions.h"
#include "platform/sim/SimWindowCapture.h"
#include "platform/sim/SimWindowList.h"
#include "platform/sim/SimWindowListChanges.h"
#include "platform/sim/SimWindowObserver.h"
#include "platform/sim/SimWindowReader.h"
#include "platform/sim/SimWorkspaceEvents.h"

namespace wharfside::platform {

// The stand-ins, owned by `platform`; the other members let tests script them.
struct SimPlatform {
    // Keep this alive as long as the pointers below are used. They point at heap objects, so
    // moving the whole struct leaves them valid, but putting another object in a slot does not
    // update the pointer here.
    Platform platform;
    SimScreens* screens = nullptr;
    SimDockWindowFactory* dockWindows = nullptr;
    SimApplications* applications = nullptr;
    SimPointer* pointer = nullptr;
    SimPowerEvents* power = nullptr;
    SimDisplayReconfigurations* displayReconfigurations = nullptr;
    SimWorkspaceEvents* workspaces = nullptr;
    SimClipboard* clipboard = nullptr;
    SimKeyGrabs* keyGrabs = nullptr;
    SimLoginItems* loginItems = nullptr;
    SimAccessibilityManager* accessibility = nullptr;
    // One object behind both `platform.systemDock` and `platform.systemDockCommands`.
    sim::RecordingSystemDock* systemDock = nullptr;
    SimWindowReader* windowReader = nullptr;
    SimScreenRecordingPermission* screenRecording = nullptr;
    // Acts on `windowReader`'s windows.
    SimWindowActions* windowActions = nullptr;
    SimWindowList* windowList = nullptr;
    SimWindowListChanges* windowListChanges = nullptr;
    SimWindowObserver* windowObserver = nullptr;
    // Applies its writes to `windowReader`'s windows.
    SimWindowMover* windowMover = nullptr;
    SimWindowCapture* windowCapture = nullptr;
    // Same type as `windowObserver` but another instance, so a notification queued on one is not
    // delivered by the other.
    SimWindowObserver* previewWindowObserver = nullptr;
    SimKeychain* keychain = nullptr;
    SimKeychainItems* keychainItems = nullptr;
    SimBluetoothAccess* bluetooth = nullptr;
    sim::SimBluetoothService* bluetoothDevices = nullptr;
    SimTimeEvents* time = nullptr;
};

// One primary screen of 1920 x 1080 and nothing else, not trusted for Accessibility; the system dock's
// preferences are the file in the home folder.
SimPlatform makeSimPlatform();

}  // namespace wharfside::platform
