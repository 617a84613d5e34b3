#pragma once

#include <QMetaObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/reservation/DockSpaceReservationSnapshot.h"
#include "dock/reservation/DockSpaceReservationWorker.h"
#include "model/DockState.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace platform {
class AccessibilityManager;
class Applications;
class Screens;
class WorkspaceEvents;
struct RunningApplication;
struct ScreenInfo;
}  // namespace platform

class AppSettings;
class CustomWindow;
struct DockContext;

// Keeps other applications' windows out of the strips of visible fixed docks while "Reserve Dock
// Space" is on. After every relevant change (docks, screens, applications, the workspace) it builds
// a new snapshot of the strips under a higher revision and hands it to its worker, and it gives each
// eligible dock window the window manager's reservation of its own strip, so that maximised windows
// stop at it. It reports its state in the log: "disabled" (no snapshot), "untrusted" (other windows
// cannot be read; looked at again every 1.5 s) or "active". Main thread only.
class DockSpaceReservationService final : public DockSpaceReservationRefreshing {
  public:
    static constexpr double adjustmentDebounce = 0.15;
    static constexpr double configurationRefreshCoalescing = 0.12;
    static constexpr double stabilizationDelay = 0.25;
    static constexpr double startupSyncDelay = 0.25;
    static constexpr double permissionPollInterval = 1.5;
    static constexpr double frameTolerance = 1.0;
    static constexpr double minimumAvailableDimension = 80.0;

    struct Collaborators {
        DockContext& dock;
        // Read at every build: "Reserve Dock Space" and its correction while dragging.
        std::function<const AppSettings&()> settings;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        platform::AccessibilityManager& accessibility;
        // Each absent source is not observed.
        platform::Screens* screens = nullptr;
        platform::Applications* applications = nullptr;
        platform::WorkspaceEvents* workspaces = nullptr;
        // Where the commands go; without one they are dropped and only the strips are kept.
        DockSpaceReservationWorker* worker = nullptr;
        // This process, whose own windows are never adjusted.
        int ownPid = 0;
    };

    explicit DockSpaceReservationService(Collaborators collaborators);
    ~DockSpaceReservationService() override;
    DockSpaceReservationService(const DockSpaceReservationService&) = delete;
    DockSpaceReservationService& operator=(const DockSpaceReservationService&) = delete;

    bool isStarted() const { return isStarted_; }
    // Installs the observers once and refreshes soon.
    void start();
    // Rebuilds the snapshot under the next revision and tells the worker; `afterSeconds` is how long
    // the worker waits before its next full pass. Nothing before `start()`.
    void refresh(std::optional<double> afterSeconds) override;
    void cancelPendingRefresh() override;
    // Forgets the snapshot, gives the strips back, stops the worker and removes the observers.
    void stop();

    // The free part of the screen as the docks leave it now; none while the setting is off or the
    // screen has nothing reserved. Changes nothing.
    std::optional<Rect> availableFrame(const platform::ScreenInfo& screen) const;
    std::optional<DockSpaceReservationSnapshot> makeSnapshot(std::int64_t revision) const;
    // The inputs of the dock windows that may reserve, in the delegate's window order.
    std::vector<DockInput> collectDockInputs() const;
    DockInput dockInput(const CustomWindow& window) const;
    std::optional<platform::ScreenInfo> screenForReservation(const CustomWindow& window) const;
    double currentCoordinateReferenceMaxY() const;

    std::int64_t snapshotRevision() const { return snapshotRevision_; }
    const std::optional<DockSpaceReservationSnapshot>& latestSnapshot() const { return latestSnapshot_; }
    bool isPollingPermission() const { return permissionPollTimer_.isPending(); }
    bool hasPendingRefresh() const { return pendingConfigurationRefresh_.isPending(); }

    // One line in the category "DockSpaceReservation": the event, a space, the message.
    static void logReservationEvent(const std::string& event, const std::string& message);

  private:
    struct KeptWindow {
        std::shared_ptr<CustomWindow> window;
        DockInput input;
    };
    std::vector<KeptWindow> collectKeptWindows() const;
    void startDockObservers();
    void startWorkspaceObservers();
    void removeObservers();
    void handleDockNotification(bool screenChange);
    void handleApplicationLaunchedOrActivated(const platform::RunningApplication& application);
    void handleApplicationTerminated(const platform::RunningApplication& application);
    void startPermissionPolling();
    void stopPermissionPolling();
    void logEpochState(const std::string& state, std::int64_t revision, const std::string& reason);
    std::set<int> runningApplicationPIDs() const;
    void raiseRequestedRevision(std::int64_t revision);
    void post(reservation::Command command);
    // Each kept window that reserves carries its own strip; every other one carries none.
    void applyWindowStrips(bool reserving);

    Collaborators c_;
    bool isStarted_ = false;
    std::int64_t snapshotRevision_ = 0;
    std::optional<DockSpaceReservationSnapshot> latestSnapshot_;
    std::optional<std::string> lastLoggedEpochState_;
    std::vector<platform::ObserverRegistration> dockObservers_;
    std::vector<QMetaObject::Connection> connections_;
    platform::Scheduler::Task permissionPollTimer_;
    platform::Scheduler::Task pendingConfigurationRefresh_;
    std::shared_ptr<DockSpaceReservationService*> self_;
};

}  // namespace wharfside
