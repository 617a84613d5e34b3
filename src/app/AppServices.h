#pragma once

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "dock/views/BadgeValue.h"
#include "dock/context/ItemIcons.h"
#include "model/DockDataV5.h"
#include "model/DockOptions.h"
#include "model/DockState.h"
#include "platform/Applications.h"
#include "platform/NotificationCenter.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
class DockState;
class HotkeyManager;

// The long-lived services the application delegate starts, stops and calls, each seen through the
// few operations the delegate needs. A service that is absent is skipped: the application runs
// without it until the part that builds it plugs it in here. Tests hand in recording fakes.

// The status-bar item and its menu.
class StatusMenuService {
  public:
    virtual ~StatusMenuService() = default;
    virtual void setupStatusItem() = 0;
};

// Display-change monitoring of the screen configuration service.
class ScreenConfigurationMonitoring {
  public:
    virtual ~ScreenConfigurationMonitoring() = default;
    virtual void startMonitoring() = 0;
    virtual void stopMonitoring() = 0;
    // The start-up banner of every connected display's identity, in the log.
    virtual void logDisplayFingerprintBanner() = 0;
};

// The running-applications tracker that keeps the docks' running indicators current.
class RunningAppsTracking {
  public:
    virtual ~RunningAppsTracking() = default;
    virtual void startTracking(double intervalSeconds) = 0;
    virtual void stopTracking() = 0;
    virtual void applicationDidLaunch(const platform::RunningApplication& application) = 0;
    virtual void applicationDidTerminate(const platform::RunningApplication& application) = 0;
};

// The cache of application windows for hover previews.
class PreviewWindowCache {
  public:
    virtual ~PreviewWindowCache() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Observation of the applications' badge counts.
class BadgeCoordination {
  public:
    virtual ~BadgeCoordination() = default;
    virtual void setupBadgeSystem() = 0;
    // (Re)computes what is observed from the docks' contents.
    virtual void startBadgeObservation() = 0;
    // The last badge read for an application (its desktop file ID without ".desktop"). Any thread.
    virtual std::optional<BadgeValue> cachedBadge(const std::string& bundleID) const = 0;
};

// The post-launch position validation: passes at fixed delays, then the end of the start-up
// visibility deferral (the delegate's `performPostDeferredReveal`).
class PostLaunchValidation {
  public:
    virtual ~PostLaunchValidation() = default;
    virtual void schedulePostLaunchValidation() = 0;
};

// The management window's mirror of the docks.
class ManagementMirror {
  public:
    virtual ~ManagementMirror() = default;
    virtual void updateDocksList() = 0;
};

// Publishes the dock list for the companion application.
class CompanionDataPublisher {
  public:
    virtual ~CompanionDataPublisher() = default;
    virtual void publishDocks() = 0;
};

// A service started after launch and stopped at quit: the companion messaging provider, the
// assistant bridge.
class BackgroundService {
  public:
    virtual ~BackgroundService() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Detection of full-screen applications per screen.
class FullscreenDetection {
  public:
    virtual ~FullscreenDetection() = default;
    virtual void setupDetection() = 0;
    // A detection pass, unless one ran very recently.
    virtual void scheduleDetection() = 0;
};

// The service that keeps other windows out of fixed docks' strips.
class SpaceReservation {
  public:
    virtual ~SpaceReservation() = default;
    virtual bool isStarted() const = 0;
    // Marks it started and installs its dock and workspace observers.
    virtual void start() = 0;
    virtual void refresh(double afterSeconds) = 0;
    virtual void stop(const std::string& reason) = 0;
    // The part of the screen fixed docks leave free; none while nothing is reserved there.
    virtual std::optional<Rect> availableFrame(const platform::ScreenInfo&) const { return std::nullopt; }
};

// Merges the legacy per-widget shelves of a loaded configuration into the shared shelves.
class ShelfMigration {
  public:
    virtual ~ShelfMigration() = default;
    virtual void migrateLegacyShelves(const DockDataV5& data) = 0;
};

// The run-time objects stateful widgets keep outside their dock, each registry keyed by the widget's
// id. Releasing an entry that does not exist is harmless.
class WidgetRuntimes {
  public:
    virtual ~WidgetRuntimes() = default;
    // Invalidates a timer widget's tick and alert timers, then forgets its run state.
    virtual void releaseTimerRunState(const Uuid& widget) = 0;
    // Stops the sampler of a CPU, memory, GPU or battery gauge, then forgets it.
    virtual void releaseUsageSampler(const Uuid& widget) = 0;
    // Stops a metronome's engine, then forgets it.
    virtual void releaseMetronomeEngine(const Uuid& widget) = 0;
    // Forgets a clicker's counter store.
    virtual void releaseClickerStore(const Uuid& widget) = 0;
    // Ends a Bluetooth battery widget's subscription to the device monitor.
    virtual void unsubscribeBluetoothBattery(const Uuid& widget) = 0;
};

// The persistent registry of known displays.
class ScreenRegistryService {
  public:
    virtual ~ScreenRegistryService() = default;
    // Matches the restored docks' assignments with the registry; true when the registry changed.
    virtual bool restoreAssignments(const std::vector<DockState*>& docks) = 0;
};

// Window layout and position updates of the dock code.
class DockLayoutUpdates {
  public:
    virtual ~DockLayoutUpdates() = default;
    virtual void applyLayout(CustomWindow& window, bool animated) = 0;
    // Moves a dock to a mode and pinned edge (queued on the main loop by the settings service).
    virtual void updatePosition(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge) = 0;
    // Rewrites a dock's layout settings for the notch layout.
    virtual void normalizeForNotch(DockState& state, bool allowBottomEdge) = 0;
};

// The performance diagnostics of the launch (the process-wide ones unless a test says otherwise).
class LaunchDiagnostics {
  public:
    virtual ~LaunchDiagnostics() = default;
    virtual bool isEnabled() = 0;
    virtual void logEvent(const std::string& category, const std::string& event,
                          const std::string& details) = 0;
    virtual void recordDuration(const std::string& event, const std::string& category, double seconds,
                                const std::string& details) = 0;
    virtual void installUncaughtExceptionReporter() = 0;
};

struct AppServices {
    LaunchDiagnostics* diagnostics = nullptr;
    // Shows and hides docks for their own timers (the hot key's auto-hide).
    DockVisibilitySetting* dockVisibility = nullptr;
    StatusMenuService* statusMenu = nullptr;
    ScreenConfigurationMonitoring* screenConfiguration = nullptr;
    RunningAppsTracking* runningApps = nullptr;
    PreviewWindowCache* previewCache = nullptr;
    BadgeCoordination* badges = nullptr;
    PostLaunchValidation* positionValidation = nullptr;
    ManagementMirror* dockManager = nullptr;
    CompanionDataPublisher* companionData = nullptr;
    BackgroundService* parleyProvider = nullptr;
    BackgroundService* assistant = nullptr;
    FullscreenDetection* fullscreenDetection = nullptr;
    SpaceReservation* spaceReservation = nullptr;
    // The docks' global shortcuts.
    HotkeyManager* hotkeys = nullptr;
    ShelfMigration* shelves = nullptr;
    WidgetRuntimes* widgetRuntimes = nullptr;
    ScreenRegistryService* screenRegistry = nullptr;
    ItemIcons* icons = nullptr;
    DockLayoutUpdates* layout = nullptr;
    // What dock states call when a change of theirs changes what they reserve.
    DockSpaceReservationRefreshing* spaceReservationRefresh = nullptr;
};

}  // namespace wharfside
