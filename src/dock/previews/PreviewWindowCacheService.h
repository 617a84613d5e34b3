#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dock/previews/WindowImageCapture.h"
#include "dock/reservation/AXNotificationRegistrationTracker.h"
#include "platform/Applications.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/WindowObserver.h"

class QSocketNotifier;
class QThreadPool;

namespace wharfside {

class AppWindowToggleService;

namespace platform {
class AccessibilityManager;
class Screens;
class WorkspaceEvents;
}  // namespace platform

// Keeps the running applications' preview data warm for the hover previews, while the setting
// "enableDockHoverWindowPreviews" is on: it decides when an application's preview descriptors are
// rebuilt and when the listing of capturable windows is fetched (both stored by
// `AppWindowToggleService`), debouncing launches, activations, terminations, desktop and screen
// changes and the window notices of its own observers, and throttling hover warm-ups. Its two
// halves: the scheduling here, and the window observers of each application (one per eligible
// application, with the notices registered on it and on each of its windows).
//
// Public operations run on the main thread. Descriptor refreshes and warm-ups run on one serial
// worker, the start of a listing fetch on another, the observers' bookkeeping on a third, which
// alone touches `axObserversByPID` and the registration tracker and polls the observer.
class PreviewWindowCacheService {
  public:
    // Runs work on a serial worker.
    using Worker = std::function<void(std::function<void()>)>;

    struct Collaborators {
        AppWindowToggleService& windows;
        platform::Applications& applications;
        platform::NotificationCenter& notifications;
        // Debounces and the hover throttle's time.
        platform::Scheduler& scheduler;
        // "enableDockHoverWindowPreviews", read when the service (re)applies it.
        std::function<bool()> previewsEnabled;
        // The permission and the listing of capturable windows; absent: capture is never usable.
        const WindowImageCapture* capture = nullptr;
        // The applications' windows, read for the observers' registrations; absent: none.
        const platform::WindowReader* windowReader = nullptr;
        // The cache's own observer; absent: no application is observed.
        platform::WindowObserver* observer = nullptr;
        // Absent: trusted.
        const platform::AccessibilityManager* accessibility = nullptr;
        platform::WorkspaceEvents* workspaces = nullptr;
        platform::Screens* screens = nullptr;
        // This process, never eligible.
        int ownPid = 0;
        // Absent: serial workers of the service's own.
        Worker refreshQueue = {};
        Worker shareableRefreshQueue = {};
        Worker axRegistrationQueue = {};
        // Absent: the application's main thread.
        Worker mainQueue = {};
    };

    static constexpr float axRegistrationMessagingTimeout = 2.0f;
    static constexpr double refreshDebounce = 0.15;
    static constexpr double shareableRefreshDebounce = 0.25;
    static constexpr double onDemandWarmupThrottle = 1.5;

    explicit PreviewWindowCacheService(Collaborators collaborators);
    ~PreviewWindowCacheService();
    PreviewWindowCacheService(const PreviewWindowCacheService&) = delete;
    PreviewWindowCacheService& operator=(const PreviewWindowCacheService&) = delete;

    // Observes the setting, and activates while it is on.
    void start();
    // Ends the setting's observation and the activity.
    void stop();
    // A throttled (one per application per 1.5 s), immediate descriptor refresh; also while the
    // service is not active.
    void warmUpOnDemand(const platform::RunningApplication& application);

    bool isStarted() const { return isStarted_; }

    // ---- Scheduling (main thread) ----

    void scheduleShareableRefresh(bool immediate);
    void scheduleDescriptorRefresh(const platform::RunningApplication& application, bool immediate);
    void refreshVisibleApplications();
    // A notice of the cache's observer about an element of an application.
    void handleAXNotification(const platform::ObservedElement& element, const std::string& name);

    // ---- The observers' bookkeeping (on the registration worker) ----

    // Creates or reuses the application's observer and registers what it misses.
    void ensureAXObserver(const platform::RunningApplication& application);
    void registerWindowNotifications(int pid);
    void removeAXObserver(int pid);
    void removeAllAXObservers();
    void syncAXObservers(const std::vector<platform::RunningApplication>& applications);
    // Copies for tests, read on the registration worker.
    std::set<int> observedPIDs() const;
    AXNotificationRegistrationTracker registrations() const;

  private:
    struct WorkItem {
        std::atomic<bool> cancelled = false;
        platform::Scheduler::Task delay;
        // Main thread only.
        void cancel() {
            cancelled = true;
            delay.cancel();
        }
    };
    struct FetchTask {
        std::atomic<bool> cancelled = false;
    };
    class OwnWorker;

    void applySetting();
    void activate();
    void deactivate();
    void addWorkspaceObservers();
    void addScreenObservers();
    void removeWorkspaceObservers();
    void removeScreenObservers();
    void warmUpRunningApplications();
    void scheduleAXObserverSync();
    void handleApplicationEvent(const platform::RunningApplication& application, bool immediate);
    void handleApplicationTerminated(const platform::RunningApplication& application);
    void performShareableRefresh(const std::shared_ptr<FetchTask>& task);
    // Hands the work to the worker once the delay has passed, unless the item is cancelled first.
    void submit(const Worker& worker, const std::shared_ptr<WorkItem>& item, double delay,
                std::function<void()> work);

    std::vector<platform::RunningApplication> eligibleRunningApplications() const;
    bool isEligible(const platform::RunningApplication& application) const;
    // The running application of a pid from the list the main thread last read; any thread.
    std::optional<platform::RunningApplication> runningApplication(int pid) const;
    void rememberRunningApplications();
    bool isTrusted() const;

    // The registration worker's: hands the observer's waiting notices to the main thread.
    void dispatchObserverNotices();
    void watchObserver(int fileDescriptor);
    void onAXQueue(std::function<void()> work);
    void onMainQueue(std::function<void()> work);

    Collaborators c_;
    std::atomic<bool> isStarted_ = false;
    std::unique_ptr<QObject> workspaceObservers_;
    std::unique_ptr<QObject> screenObservers_;
    std::optional<platform::ObserverRegistration> previewConsumerObserver_;

    // The registration worker's alone.
    std::set<int> axObserversByPID_;
    AXNotificationRegistrationTracker axNotificationRegistrations_;
    bool observerWatched_ = false;
    // Main thread: the observer's descriptor, read while a dispatch is not under way.
    std::unique_ptr<QSocketNotifier> observerNotifier_;

    mutable std::mutex pendingRefreshLock_;
    std::map<int, std::shared_ptr<WorkItem>> pendingRefreshWorkItems_;
    std::map<int, double> lastOnDemandWarmupByPID_;

    // Main thread.
    std::shared_ptr<WorkItem> pendingShareableRefreshWorkItem_;
    // Written by the listing worker, cancelled by the main thread.
    mutable std::mutex pendingShareableRefreshTaskLock_;
    std::shared_ptr<FetchTask> pendingShareableRefreshTask_;

    mutable std::mutex runningLock_;
    std::map<int, platform::RunningApplication> running_;

    // Deferred work holds this weakly and does nothing once the service is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // Declared last: stopped first, each waiting for its running work.
    std::unique_ptr<OwnWorker> ownRefreshQueue_, ownShareableQueue_, ownAXQueue_;
};

}  // namespace wharfside
