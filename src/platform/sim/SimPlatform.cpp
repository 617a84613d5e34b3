#include "SimPlatform.h"

namespace wharfside::platform {

namespace {

// Gives the platform its stand-in and keeps the stand-in's own type for the tests.
template <class Stand, class Slot>
Stand* install(std::unique_ptr<Stand> stand, Slot& slot) {
    // Read before the move: afterwards `stand` is null and the slot may know the object by its
    // interface type alone.
    Stand* kept = stand.get();
    slot = std::move(stand);
    return kept;
}

}  // namespace

SimPlatform makeSimPlatform() {
    SimPlatform sim;
    auto& p = sim.platform;
    sim.screens = install(std::make_unique<SimScreens>(
                              std::vector{simScreen(1, "Built-in Display", Rect(0, 0, 1920, 1080), true)}),
                          p.screens);
    sim.dockWindows = install(std::make_unique<SimDockWindowFactory>(), p.dockWindows);
    sim.applications = install(std::make_unique<SimApplications>(), p.applications);
    sim.pointer = install(std::make_unique<SimPointer>(), p.pointer);
    sim.power = install(std::make_unique<SimPowerEvents>(), p.power);
    sim.displayReconfigurations =
        install(std::make_unique<SimDisplayReconfigurations>(), p.displayReconfigurations);
    sim.workspaces = install(std::make_unique<SimWorkspaceEvents>(), p.workspaces);
    sim.clipboard = install(std::make_unique<SimClipboard>(), p.clipboard);
    sim.keyGrabs = install(std::make_unique<SimKeyGrabs>(), p.keyGrabs);
    sim.loginItems = install(std::make_unique<SimLoginItems>(), p.loginItems);
    sim.accessibility = install(std::make_unique<SimAccessibilityManager>(), p.accessibility);
    // Recorder and reader of the dock are the same object, so commands sent through one slot and
    // questions asked through the other meet in one place. The raw pointer is taken while
    // `systemDock` still holds it; the last use moves it.
    auto systemDock = std::make_shared<sim::RecordingSystemDock>();
    sim.systemDock = systemDock.get();
    p.systemDock = systemDock;
    p.systemDockCommands = std::move(systemDock);
    sim.windowReader = install(std::make_unique<SimWindowReader>(), p.windowReader);
    sim.screenRecording = install(std::make_unique<SimScreenRecordingPermission>(), p.screenRecording);
    // Dereferences the reader, so line order matters: before the reader is installed this pointer
    // is null.
    sim.windowActions = install(std::make_unique<SimWindowActions>(*sim.windowReader), p.windowActions);
    sim.windowList = install(std::make_unique<SimWindowList>(), p.windowList);
    sim.windowListChanges = install(std::make_unique<SimWindowListChanges>(), p.windowListChanges);
    sim.windowObserver = install(std::make_unique<SimWindowObserver>(), p.windowObserver);
    // Takes a pointer that may be null. Built before the reader, the mover would record its writes
    // but change no window.
    sim.windowMover = install(std::make_unique<SimWindowMover>(sim.windowReader), p.windowMover);
    sim.windowCapture = install(std::make_unique<SimWindowCapture>(), p.windowCapture);
    // A second observer, separate from `windowObserver`: its registrations, scripted failures and
    // queued notifications are its own.
    sim.previewWindowObserver = install(std::make_unique<SimWindowObserver>(), p.previewWindowObserver);
    sim.keychain = install(std::make_unique<SimKeychain>(), p.keychain);
    sim.keychainItems = install(std::make_unique<SimKeychainItems>(), p.keychainItems);
    sim.bluetooth = install(std::make_unique<SimBluetoothAccess>(), p.bluetooth);
    sim.bluetoothDevices = install(std::make_unique<sim::SimBluetoothService>(), p.bluetoothDevices);
    sim.time = install(std::make_unique<SimTimeEvents>(), p.time);
    return sim;
}

}  // namespace wharfside::platform
