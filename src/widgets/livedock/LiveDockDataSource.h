#pragma once

#include <QObject>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/views/BadgeValue.h"
#include "platform/DistributedNotifications.h"
#include "platform/FileState.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetIconCache.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/livedock/LiveDockDockOrder.h"
#include "widgets/livedock/LiveDockLists.h"

class QFileSystemWatcher;
class QImage;
class QThreadPool;

namespace wharfside {

namespace platform {
class Applications;
class DesktopDock;
class SystemDockPreferences;
struct RunningApplication;
}  // namespace platform

// Which widget views are on screen; a widget shown in two docks counts twice.
struct WidgetLifecycleTracker {
    int activeWidgetCount = 0;
    std::map<Uuid, int> activeInstancesByWidgetID;

    friend bool operator==(const WidgetLifecycleTracker&, const WidgetLifecycleTracker&) = default;
};

// Launched applications that no published list showed yet, by process, with their retry step.
struct LaunchSettleTracker {
    static constexpr std::array<double, 3> retryDelays = {0.75, 2.0, 5.0};
    std::map<std::int32_t, int> attemptsByProcessIdentifier;

    // Forgets the processes the list shows and, when advancing, moves the others a step on, giving
    // up after the last; the delay of the next retry, none when nothing is left to wait for.
    std::optional<double> nextDelay(const std::set<std::int32_t>& renderedProcessIdentifiers, bool advance);

    friend bool operator==(const LaunchSettleTracker&, const LaunchSettleTracker&) = default;
};

// The one list behind every Live Dock widget: the system dock's entries or the running
// applications, rebuilt off the main thread when they change, but only while a widget view is on
// screen. Keeps the list each widget shows, for its size and for assistants. Main thread.
class LiveDockDataSource final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kRunningApplicationDebounce = 0.075;
    static constexpr double kDockContentDebounce = 0.3;
    static constexpr double kPollingInterval = 10.0;
    static constexpr const char* kPreferencesChangedNotification = "com.apple.dock.prefchanged";

    struct Collaborators {
        // The main thread's event loop when none.
        platform::Scheduler* scheduler = nullptr;
        // The running applications and their launches, ends and activations.
        platform::Applications* applications = nullptr;
        // The system dock's domain; none when it cannot be opened.
        std::shared_ptr<platform::SystemDockPreferences> preferences;
        // Where the dock's domain is stored, watched while monitoring.
        std::filesystem::path preferenceFile;
        // The dock the desktop keeps of its own, looked for once, when first needed: what Full Dock
        // mirrors in place of the domain, and watched in place of its file. None: the domain.
        std::function<std::shared_ptr<platform::DesktopDock>()> findDesktopDock;
        platform::DistributedNotificationCenter* distributedNotifications = nullptr;
        // None: no on-screen order.
        std::shared_ptr<LiveDockDockOrder> dockOrder;
        std::optional<LiveDockFileManager> fileManager;
        // The badge observer's cached badge; called on the fetch's thread.
        std::function<std::optional<BadgeValue>(const std::string& bundleID)> cachedBadge;
        // The application-wide badge switch; read on the main thread when a fetch starts.
        std::function<bool()> badgesEnabled;
        // Asks for an item's picture, for what the icon cache lacks: `arrived` gets it on the main
        // thread (within the call when it is known), unless `context` went first.
        std::function<void(const std::string& path, LiveDockItemType type, QObject* context,
                           std::function<void(QImage)> arrived)>
            loadIcon;
        // When a process started; /proc when none.
        std::function<std::optional<double>(std::int32_t pid)> launchDate;
        // Runs a fetch off the main thread (one worker of its own when none) and hands its result
        // back to the main thread (its event loop when none).
        std::function<void(std::function<void()> work)> runInBackground;
        std::function<void(std::function<void()> work)> runOnMain;
    };

    explicit LiveDockDataSource(Collaborators collaborators);
    ~LiveDockDataSource() override;
    LiveDockDataSource(const LiveDockDataSource&) = delete;
    LiveDockDataSource& operator=(const LiveDockDataSource&) = delete;

    // The program's instance, installed at start (`setShared`); a data source without services when
    // none was installed. Offered to assistants through the widget runtime registry.
    static LiveDockDataSource& shared();
    static void setShared(LiveDockDataSource* source);
    // The latest data source made, if it still exists; never makes one.
    static LiveDockDataSource* current();

    void widgetAppeared(const std::optional<Uuid>& widgetID, LiveDockMode mode);
    void widgetDisappeared(const std::optional<Uuid>& widgetID);
    void requestRefresh();
    void configurePollingFallback(LiveDockMode mode);
    // Sets the mode of the next fetches; while monitoring, a change reconfigures polling and refreshes.
    void setCurrentMode(LiveDockMode mode);

    void setVisibleItems(const Uuid& widgetID, std::vector<LiveDockItem> items);
    std::vector<LiveDockItem> visibleItems(const Uuid& widgetID) const;
    bool hasVisibleItems(const Uuid& widgetID) const;

    const std::vector<LiveDockItem>& items() const { return items_; }
    bool isLoading() const { return isLoading_; }
    bool isMonitoring() const { return isMonitoring_; }
    LiveDockMode currentMode() const { return currentMode_; }
    const WidgetLifecycleTracker& lifecycleTracker() const { return lifecycleTracker_; }
    const LaunchSettleTracker& launchSettleTracker() const { return launchSettleTracker_; }
    bool isPolling() const { return pollingTask_.isPending(); }
    bool isWatchingPreferences() const { return watcher_ != nullptr || desktopDockWatch_ != nullptr; }
    // Which dock Full Dock mirrors, as the widget's page says it: the desktop's own dock where it has
    // one ("GNOME's favorite apps"), else the dock file. Looks for the desktop's dock the first time.
    std::string mirroredDockDescription();

    // The running applications as the lists see them, one per application.
    std::vector<LiveDockRunningApplication> runningApplications() const;
    // The running application standing for each visible item of a widget, as assistants read it.
    std::optional<std::vector<std::pair<LiveDockItem, std::optional<std::int32_t>>>>
    visibleItemsWithRunningPids(const Uuid& widgetID) const;

  signals:
    void itemsChanged();
    void loadingChanged(bool loading);

  private:
    void observeApplications();
    void dockPrefsChanged();
    void signalRunningApplicationChange();
    void signalDockContentChange();
    void startPlistMonitoring();
    void stopPlistMonitoring();
    // The watch saw the file (`fileItself`) or its folder change: follows a replaced file and
    // refreshes when it was the file itself or the file is not the one it was.
    void preferenceFileMayHaveChanged(bool fileItself);
    void stopPollingFallback();
    void schedulePoll();
    void performFetch(LiveDockMode mode, std::uint64_t revision, double startTime);
    void applyRefreshResult(std::vector<LiveDockItem> items, std::uint64_t revision, LiveDockMode mode,
                            double startTime);
    void updateLaunchSettle(const std::vector<LiveDockItem>& items);
    void launchSettleRetryFired();
    void fillIcons(std::vector<LiveDockItem>& items);
    // A picture read after its items were shown: they show it now.
    void iconArrived(const std::string& path, const std::shared_ptr<const QImage>& icon);
    LiveDockSources makeSources() const;
    // The desktop's own dock, looked for the first time it is asked for; none when it has none.
    const std::shared_ptr<platform::DesktopDock>& desktopDock();

    Collaborators c_;
    platform::Scheduler& scheduler_;
    std::unique_ptr<QThreadPool> worker_;
    std::shared_ptr<WidgetIconCache> iconCache_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::vector<LiveDockItem> items_;
    bool isLoading_ = false;
    LiveDockMode currentMode_ = LiveDockMode::runningApps;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::shared_ptr<platform::DesktopDock> desktopDock_;
    bool desktopDockSought_ = false;
    std::shared_ptr<void> desktopDockWatch_;
    // The preference file as last seen.
    platform::FileState preferenceState_;
    // No watch could be set up: every mode polls.
    bool preferenceWatchFailed_ = false;
    platform::Scheduler::Task runningChangeTask_;
    platform::Scheduler::Task dockContentChangeTask_;
    platform::Scheduler::Task pollingTask_;
    std::uint64_t refreshRevision_ = 0;
    bool isRefreshInFlight_ = false;
    bool needsRefreshAfterCurrent_ = false;
    WidgetLifecycleTracker lifecycleTracker_;
    bool isMonitoring_ = false;
    std::set<std::int32_t> renderedProcessIdentifiers_;
    LaunchSettleTracker launchSettleTracker_;
    platform::Scheduler::Task launchSettleTask_;
    bool isSettleDrivenRefresh_ = false;
    std::map<Uuid, std::vector<LiveDockItem>> visibleItemsByWidgetID_;
    platform::DistributedNotificationCenter::Token prefsObserver_ = 0;
    QObject applicationConnections_;
};

// The running applications of the desktop, one per application under its first process: regular
// when matched to an installed entry, whose file is the application's path.
std::vector<LiveDockRunningApplication> liveDockRunningApplications(
    const platform::Applications& applications,
    const std::function<std::optional<double>(std::int32_t)>& launchDate);

// When the process started, in seconds since the machine booted (/proc/<pid>/stat); none when it
// cannot be read.
std::optional<double> processStartSeconds(std::int32_t pid);

}  // namespace wharfside
