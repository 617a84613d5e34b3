/*
 * Keeps the window service's descriptors and its listing of capturable windows up to date while
 * previews are switched on. Events of applications, desktops and screens, and the observers'
 * notices, schedule two kinds of refresh: descriptors per application, and one listing for all.
 * Workers carry them out and write the results into the window service; a finished listing returns
 * to the main queue and asks for fresh descriptors of the applications in it. Queued work holds
 * `alive_` weakly and so does nothing once the service is gone, and the scheduled refreshes also
 * give up when `isStarted_` is false.
 */
#include "dock/previews/PreviewWindowCacheService.h"

#include <QSocketNotifier>
#include <QThreadPool>
#include <chrono>

#include "dock/items/AppWindowToggleService.h"
#include "model/DockNotifications.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/AccessibilityManager.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/WorkspaceEvents.h"

namespace wharfside {

namespace {

constexpr const char* kCacheCategory = "PreviewCache";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// One thread that lives as long as the worker, so that the observer is always polled from it.
class PreviewWindowCacheService::OwnWorker {
  public:
    OwnWorker() {
        // One thread means that work runs one piece at a time, in the order it was queued.
        pool_.setMaxThreadCount(1);
        // A negative timeout keeps the idle thread. With the pool's default it would end after a
        // while, and the next work would run on a new thread.
        pool_.setExpiryTimeout(-1);
    }
    ~OwnWorker() {
        // Work that has not begun is thrown away, then the running piece is waited for, so none
        // outlives what it points to.
        pool_.clear();
        pool_.waitForDone();
    }
    Worker worker() {
        // The function holds a plain pointer to this object, so it must not be called after the
        // object is gone.
        return [this](std::function<void()> work) { pool_.start(std::move(work)); };
    }

  private:
    QThreadPool pool_;
};

PreviewWindowCacheService::PreviewWindowCacheService(Collaborators collaborators)
    : c_(std::move(collaborators)) {
    // Fills in a worker only where the caller supplied none. The slot stays empty otherwise, and
    // resetting it in the destructor then does nothing.
    const auto own = [](std::unique_ptr<OwnWorker>& slot, Worker& worker) {
        if (worker) return;
        slot = std::make_unique<OwnWorker>();
        worker = slot->worker();
    };
    own(ownRefreshQueue_, c_.refreshQueue);
    own(ownShareableQueue_, c_.shareableRefreshQueue);
    own(ownAXQueue_, c_.axRegistrationQueue);
    if (!c_.mainQueue)
        c_.mainQueue = [](std::function<void()> work) { platform::MainQueue::async(std::move(work)); };
}

PreviewWindowCacheService::~PreviewWindowCacheService() {
    // Cleared first, so that a refresh already running gives up at its next check and the waiting
    // below is shorter. The notifier follows, which stops new reads from being queued.
    isStarted_ = false;
    observerNotifier_.reset();
    // Work that has not begun finds the service gone; the own workers wait for what runs.
    alive_.reset();
    ownRefreshQueue_.reset();
    ownShareableQueue_.reset();
    ownAXQueue_.reset();
}

void PreviewWindowCacheService::onAXQueue(std::function<void()> work) {
    c_.axRegistrationQueue([alive = std::weak_ptr<int>(alive_), work = std::move(work), this] {
        // Locked for the length of the work and not just tested, so `alive_` stays lockable for
        // anything nested that checks it meanwhile.
        const auto held = alive.lock();
        if (!held) return;
        work();
        // Replies read meanwhile may have brought notices along that the descriptor no longer shows.
        dispatchObserverNotices();
    });
}

void PreviewWindowCacheService::onMainQueue(std::function<void()> work) {
    // Tested when the work runs, not when it is posted, so work posted before the service ended is
    // dropped.
    c_.mainQueue([alive = std::weak_ptr<int>(alive_), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

// ---- Starting and stopping ----

void PreviewWindowCacheService::start() {
    // Calling this again adds no second observer. The setting is still applied each time, because
    // the notification tells of changes and not of the value at the start.
    if (!previewConsumerObserver_) {
        const auto token = c_.notifications.addObserver(
            DockNotifications::dockHoverPreviewsSettingChanged,
            [this, alive = std::weak_ptr<int>(alive_)](const platform::Notification&) {
                if (alive.lock()) applySetting();
            });
        previewConsumerObserver_.emplace(c_.notifications, token);
    }
    applySetting();
}

void PreviewWindowCacheService::stop() {
    // The observer goes first, so that a later change of the setting does not start the service
    // again.
    previewConsumerObserver_.reset();
    deactivate();
}

void PreviewWindowCacheService::applySetting() {
    // Without a way to ask, previews count as switched off.
    const bool enabled = c_.previewsEnabled && c_.previewsEnabled();
    if (!enabled) {
        deactivate();
        return;
    }
    // A service already running is left alone, since activating again would repeat the whole
    // warm-up.
    if (!isStarted_) activate();
}

void PreviewWindowCacheService::activate() {
    // Set before anything is scheduled: refreshes test this flag on their worker and would
    // otherwise return without doing their work.
    isStarted_ = true;
    PerformanceDiagnostics::logEvent("service.start", kCacheCategory, {});
    // Has to come before the refreshes are scheduled. They look the process up in this list, and
    // one that is missing there gets its caches invalidated instead of refreshed.
    rememberRunningApplications();
    addWorkspaceObservers();
    addScreenObservers();
    scheduleAXObserverSync();
    scheduleShareableRefresh(true);
    warmUpRunningApplications();
}

void PreviewWindowCacheService::deactivate() {
    if (!isStarted_) return;
    // Lowered before the cancelling, so that a refresh which slips past its cancelled item still
    // stops at this flag.
    isStarted_ = false;
    PerformanceDiagnostics::logEvent("service.stop", kCacheCategory, {});
    removeWorkspaceObservers();
    removeScreenObservers();
    // Goes through the worker that makes the registrations, so on a worker with a single thread it
    // follows those already queued.
    onAXQueue([this] { removeAllAXObservers(); });
    std::map<int, std::shared_ptr<WorkItem>> pending;
    {
        const std::lock_guard lock(pendingRefreshLock_);
        // The entries are taken out under the lock and cancelled outside it, as refresh workers
        // need the same lock to remove their own entries.
        pending.swap(pendingRefreshWorkItems_);
    }
    for (auto& [pid, item] : pending) item->cancel();
    if (pendingShareableRefreshWorkItem_) pendingShareableRefreshWorkItem_->cancel();
    pendingShareableRefreshWorkItem_.reset();
    {
        const std::lock_guard lock(pendingShareableRefreshTaskLock_);
        // A fetch under way is not interrupted; it sees the flag when it returns and discards its
        // result.
        if (pendingShareableRefreshTask_) pendingShareableRefreshTask_->cancelled = true;
        pendingShareableRefreshTask_.reset();
    }
    // The descriptors stay: they describe windows also without previews (the items' menus).
    c_.windows.replaceCachedShareableWindows({});
}

// ---- Observers of applications, desktops and screens ----

void PreviewWindowCacheService::addWorkspaceObservers() {
    // Serves as the context of the connections below, so destroying this one object ends them all.
    workspaceObservers_ = std::make_unique<QObject>();
    QObject* context = workspaceObservers_.get();
    QObject::connect(&c_.applications, &platform::Applications::applicationLaunched, context,
                     [this](const platform::RunningApplication& application) {
                         // The list is read again before the event is handled, so that the refresh
                         // scheduled next finds the new process in it.
                         rememberRunningApplications();
                         handleApplicationEvent(application, true);
                     });
    QObject::connect(&c_.applications, &platform::Applications::applicationTerminated, context,
                     [this](const platform::RunningApplication& application) {
                         rememberRunningApplications();
                         handleApplicationTerminated(application);
                     });
    QObject::connect(&c_.applications, &platform::Applications::applicationActivated, context,
                     [this](const platform::RunningApplication& application) {
                         handleApplicationEvent(application, false);
                     });
    if (c_.workspaces)
        QObject::connect(c_.workspaces, &platform::WorkspaceEvents::activeWorkspaceChanged, context,
                         [this] { refreshVisibleApplications(); });
}

void PreviewWindowCacheService::addScreenObservers() {
    screenObservers_ = std::make_unique<QObject>();
    if (c_.screens)
        QObject::connect(c_.screens, &platform::Screens::screensChanged, screenObservers_.get(),
                         [this] { refreshVisibleApplications(); });
}

void PreviewWindowCacheService::removeWorkspaceObservers() {
    workspaceObservers_.reset();
}

void PreviewWindowCacheService::removeScreenObservers() {
    screenObservers_.reset();
}

// ---- Applications ----

void PreviewWindowCacheService::rememberRunningApplications() {
    // Built before the lock is taken, so readers wait only for the move. Workers look processes up
    // in this copy instead of asking the application list themselves.
    std::map<int, platform::RunningApplication> running;
    for (auto& application : c_.applications.runningApplications())
        running.emplace(application.pid, application);
    const std::lock_guard lock(runningLock_);
    running_ = std::move(running);
}

std::optional<platform::RunningApplication> PreviewWindowCacheService::runningApplication(int pid) const {
    const std::lock_guard lock(runningLock_);
    const auto found = running_.find(pid);
    if (found == running_.end()) return std::nullopt;
    return found->second;
}

bool PreviewWindowCacheService::isEligible(const platform::RunningApplication& application) const {
    if (application.pid <= 0 || application.pid == c_.ownPid) return false;
    // Asks the live list and not the remembered copy, so an application that has just ended is
    // refused even if the copy still has it.
    const auto running = c_.applications.runningApplications();
    return std::any_of(running.begin(), running.end(),
                       [&](const platform::RunningApplication& r) { return r.pid == application.pid; });
}

std::vector<platform::RunningApplication> PreviewWindowCacheService::eligibleRunningApplications() const {
    auto running = c_.applications.runningApplications();
    // The same rule for process numbers as in `isEligible`; the lookup is left out because the
    // list is the live one already.
    std::erase_if(running, [this](const platform::RunningApplication& application) {
        return application.pid <= 0 || application.pid == c_.ownPid;
    });
    return running;
}

bool PreviewWindowCacheService::isTrusted() const {
    return !c_.accessibility || c_.accessibility->isTrusted();
}

void PreviewWindowCacheService::warmUpRunningApplications() {
    for (const auto& application : eligibleRunningApplications()) {
        onAXQueue([this, application] { ensureAXObserver(application); });
        scheduleDescriptorRefresh(application, true);
    }
}

void PreviewWindowCacheService::handleApplicationEvent(const platform::RunningApplication& application,
                                                       bool immediate) {
    // An activation comes with `immediate` false and waits for the delay, so quick switching
    // between applications does not refresh at each step. A launch does not wait.
    if (!isEligible(application)) return;
    onAXQueue([this, application] { ensureAXObserver(application); });
    scheduleShareableRefresh(immediate);
    scheduleDescriptorRefresh(application, immediate);
}

void PreviewWindowCacheService::handleApplicationTerminated(const platform::RunningApplication& application) {
    const int pid = application.pid;
    std::shared_ptr<WorkItem> pending;
    {
        const std::lock_guard lock(pendingRefreshLock_);
        if (const auto found = pendingRefreshWorkItems_.find(pid); found != pendingRefreshWorkItems_.end()) {
            pending = found->second;
            pendingRefreshWorkItems_.erase(found);
        }
    }
    // Cancelled before the service forgets the application, so that a waiting refresh does not
    // bring back what is dropped below.
    if (pending) pending->cancel();
    onAXQueue([this, pid] { removeAXObserver(pid); });
    // Its remembered windows, cached elements, descriptors and listed windows.
    c_.windows.forgetApplication(pid);
    scheduleShareableRefresh(true);
}

void PreviewWindowCacheService::refreshVisibleApplications() {
    const auto applications = eligibleRunningApplications();
    PerformanceDiagnostics::logVisibleAppsRefreshRequested(applications.size());
    scheduleShareableRefresh(false);
    // A change of desktop or screen concerns no single application, so all are refreshed, after
    // the usual delay.
    for (const auto& application : applications) scheduleDescriptorRefresh(application, false);
}

// ---- Descriptor refreshes ----

void PreviewWindowCacheService::submit(const Worker& worker, const std::shared_ptr<WorkItem>& item,
                                       double delay, std::function<void()> work) {
    // The flag is tested twice, when the delay ends and when the worker gets to the work, because
    // an item can be cancelled while it waits in either place. The work is moved out on the way,
    // so this function is good for one call.
    auto run = [worker, item, work = std::move(work)]() mutable {
        if (item->cancelled) return;
        worker([item, work = std::move(work)] {
            if (!item->cancelled) work();
        });
    };
    // Without a delay the work still goes to the worker and is not done in place.
    if (delay <= 0) {
        run();
        return;
    }
    item->delay = c_.scheduler.schedule(delay, std::move(run));
}

void PreviewWindowCacheService::scheduleDescriptorRefresh(const platform::RunningApplication& application,
                                                          bool immediate) {
    if (!isEligible(application)) return;
    // One refresh serves every process of an application: it is kept under its first.
    const int pid = c_.windows.applicationKey(application.pid);
    std::shared_ptr<WorkItem> previous;
    {
        const std::lock_guard lock(pendingRefreshLock_);
        if (const auto found = pendingRefreshWorkItems_.find(pid); found != pendingRefreshWorkItems_.end()) {
            // Each request replaces the one still waiting and starts the delay anew, so a run of
            // requests ends in one refresh after the last of them. An immediate request replaces a
            // delayed one in the same way.
            previous = found->second;
            pendingRefreshWorkItems_.erase(found);
        }
    }
    if (previous) previous->cancel();
    PerformanceDiagnostics::logDescriptorRefreshScheduled(pid, application, immediate);
    auto item = std::make_shared<WorkItem>();
    {
        const std::lock_guard lock(pendingRefreshLock_);
        // Entered before the work is submitted. An immediate refresh could otherwise finish first,
        // find no entry to remove, and leave a finished item behind.
        pendingRefreshWorkItems_[pid] = item;
    }
    std::weak_ptr<WorkItem> weakItem = item;
    submit(c_.refreshQueue, item, immediate ? 0 : refreshDebounce,
           [this, alive = std::weak_ptr<int>(alive_), pid, weakItem] {
               const auto held = alive.lock();
               if (!held || !isStarted_) return;
               // Looked up when the refresh runs, as the application may have ended during the
               // delay; in that case its caches are dropped instead.
               if (const auto running = runningApplication(pid)) {
                   c_.windows.refreshPreviewDescriptors(*running);
                   // Taken after the refresh, so that reading the windows of one application does
                   // not block the scheduling of others.
                   const std::lock_guard lock(pendingRefreshLock_);
                   // Only this item's own entry: a newer one stays cancellable.
                   const auto found = pendingRefreshWorkItems_.find(pid);
                   if (found != pendingRefreshWorkItems_.end() && found->second == weakItem.lock())
                       pendingRefreshWorkItems_.erase(found);
               } else {
                   c_.windows.invalidatePreviewCaches(pid);
               }
           });
}

// Refreshes the descriptors at once, without the delay and without asking whether the service is
// started, so it also works while previews are off. The throttle per process keeps repeated calls
// from queueing the same reading again and again.
void PreviewWindowCacheService::warmUpOnDemand(const platform::RunningApplication& application) {
    if (!isEligible(application)) return;
    const int pid = application.pid;
    const double now = c_.scheduler.uptime();
    {
        const std::lock_guard lock(pendingRefreshLock_);
        const auto last = lastOnDemandWarmupByPID_.find(pid);
        // A time ahead of now counts as too recent as well.
        if (last != lastOnDemandWarmupByPID_.end() && now - last->second < onDemandWarmupThrottle) return;
        // Noted before the work is queued, so a second call is turned away even while the first
        // still waits.
        lastOnDemandWarmupByPID_[pid] = now;
    }
    // The list the workers read may not know an application that just started.
    if (!runningApplication(pid)) rememberRunningApplications();
    c_.refreshQueue([this, alive = std::weak_ptr<int>(alive_), pid] {
        const auto held = alive.lock();
        if (!held) return;
        if (const auto running = runningApplication(pid))
            c_.windows.refreshPreviewDescriptors(*running);
        else
            c_.windows.invalidatePreviewCaches(pid);
    });
}

// ---- The listing of capturable windows ----

void PreviewWindowCacheService::scheduleShareableRefresh(bool immediate) {
    // There is one listing for all applications, so a new request replaces both the item still
    // waiting and, below, a fetch that has already begun.
    if (pendingShareableRefreshWorkItem_) pendingShareableRefreshWorkItem_->cancel();
    {
        const std::lock_guard lock(pendingShareableRefreshTaskLock_);
        if (pendingShareableRefreshTask_) pendingShareableRefreshTask_->cancelled = true;
        pendingShareableRefreshTask_.reset();
    }
    PerformanceDiagnostics::logShareableRefreshScheduled(immediate);
    // Without capture an old listing would name windows that can no longer be pictured, so it is
    // emptied. No fetch follows, and with it goes the descriptor refresh that a fetch sets off.
    if (!c_.capture || !c_.capture->isCaptureUsable()) {
        c_.windows.replaceCachedShareableWindows({});
        return;
    }
    auto item = std::make_shared<WorkItem>();
    pendingShareableRefreshWorkItem_ = item;
    submit(c_.shareableRefreshQueue, item, immediate ? 0 : shareableRefreshDebounce,
           [this, alive = std::weak_ptr<int>(alive_)] {
               const auto held = alive.lock();
               if (!held || !isStarted_) return;
               // Made once the work really begins, and published under the lock, so that the next
               // request or a stop can flag this fetch.
               auto task = std::make_shared<FetchTask>();
               {
                   const std::lock_guard lock(pendingShareableRefreshTaskLock_);
                   pendingShareableRefreshTask_ = task;
               }
               performShareableRefresh(task);
           });
}

void PreviewWindowCacheService::performShareableRefresh(const std::shared_ptr<FetchTask>& task) {
    if (task->cancelled || !isStarted_) return;
    const auto start = std::chrono::steady_clock::now();
    const auto windows = c_.capture->fetchShareableWindowsByPID();
    // A failed fetch leaves the cached listing as it was. An empty but successful one goes on and
    // replaces it.
    if (!windows) {
        PerformanceDiagnostics::recordShareableRefreshFailure(secondsSince(start));
        return;
    }
    std::size_t count = 0;
    for (const auto& [pid, list] : *windows) count += list.size();
    PerformanceDiagnostics::recordShareableRefreshFetch(
        static_cast<std::int64_t>(windows->size()), static_cast<std::int64_t>(count), secondsSince(start));
    // Tested again because things may have changed during the fetch: a result that was overtaken
    // must not overwrite a newer listing, nor fill one that a stop has emptied.
    if (task->cancelled || !isStarted_) return;
    // The fetch lists windows by process, the cache by application. If processes 40 and 41 both
    // have the key 40, their windows end up together under 40.
    auto byApplication = WindowImageCapture::groupedByApplication(
        *windows, [this](int pid) { return c_.windows.applicationKey(pid); });
    // The keys are copied out now, because the map itself is moved away in the call that follows.
    std::vector<int> pids;
    for (const auto& [pid, list] : byApplication) pids.push_back(pid);
    c_.windows.replaceCachedShareableWindows(std::move(byApplication));
    // Scheduling belongs on the main queue, and the service may have stopped by the time this
    // runs, hence the second look at the flag. A descriptor refresh asks for no new listing, so
    // the two do not set each other off endlessly.
    onMainQueue([this, pids] {
        if (!isStarted_) return;
        for (const int pid : pids)
            if (const auto running = runningApplication(pid); running && isEligible(*running))
                scheduleDescriptorRefresh(*running, true);
    });
}

}  // namespace wharfside
