// The preview cache's observers of other applications' windows: one per eligible application, the
// notices registered on it and on each of its windows, and what each notice sets off.
#include <QSocketNotifier>
#include <algorithm>
#include <chrono>

#include "dock/items/AppWindowToggleService.h"
#include "dock/previews/PreviewWindowCacheService.h"
#include "model/PerformanceDiagnostics.h"

namespace wharfside {

namespace {

constexpr const char* kCategory = "PreviewCache";

using platform::WindowObserver;

}  // namespace

// The applications are listed now, on the calling thread, and travel to the registration worker as
// a copy; the sync itself then runs there.
void PreviewWindowCacheService::scheduleAXObserverSync() {
    onAXQueue([this, applications = eligibleRunningApplications()] { syncAXObservers(applications); });
}

// Brings the observers in line with the list: those of unlisted applications go first, then each
// listed one is ensured. Without trust all of them go, so a sync after trust is granted starts
// from nothing.
void PreviewWindowCacheService::syncAXObservers(
    const std::vector<platform::RunningApplication>& applications) {
    if (!isTrusted()) {
        removeAllAXObservers();
        return;
    }
    std::set<int> listed;
    for (const auto& application : applications) listed.insert(application.pid);
    // A copy, because `removeAXObserver` erases from the set itself and would invalidate the
    // iterator of a loop running over it.
    const auto observed = axObserversByPID_;
    for (const int pid : observed)
        if (!listed.contains(pid)) removeAXObserver(pid);
    for (const auto& application : applications) ensureAXObserver(application);
}

void PreviewWindowCacheService::ensureAXObserver(const platform::RunningApplication& application) {
    if (!c_.observer || !isTrusted()) return;
    const int pid = application.pid;
    // An observer already exists, so this pass is for the windows: those opened since the last one
    // get their notices now.
    if (axObserversByPID_.contains(pid)) {
        PerformanceDiagnostics::logPreviewAXObserverReused(pid, application);
        registerWindowNotifications(pid);
        return;
    }
    // An application that cannot be observed now is tried again at its next launch or activation.
    if (!c_.observer->createObserver(pid)) return;
    axObserversByPID_.insert(pid);
    // All observers are read through one descriptor, so it is handed over once, with the first
    // observer created. The flag also opens `dispatchObserverNotices`, which returns early until
    // it is set. The notifier is made on the main queue, since a QSocketNotifier needs a thread
    // with an event loop.
    if (!observerWatched_) {
        observerWatched_ = true;
        const int descriptor = c_.observer->fileDescriptor();
        onMainQueue([this, descriptor] { watchObserver(descriptor); });
    }
    PerformanceDiagnostics::logPreviewAXObserverCreated(pid, application,
                                                        static_cast<std::int64_t>(axObserversByPID_.size()));
    for (const char* name : WindowObserver::previewApplicationNotifications) {
        // Window 0 in a key means the application itself, as opposed to one of its windows.
        AXNotificationRegistrationKey key{pid, 0, name};
        if (axNotificationRegistrations_.contains(key)) {
            PerformanceDiagnostics::logAXNotificationRegistrationSkipped(pid, name, kCategory);
            continue;
        }
        // Any other failure leaves the key out, so that a later pass tries again.
        if (WindowObserver::registered(c_.observer->addNotification(pid, 0, name)))
            axNotificationRegistrations_.insert(std::move(key));
    }
    registerWindowNotifications(pid);
}

// Can be repeated at will: keys already in the tracker are skipped, so a second pass adds just
// what is new or failed before, and then drops what belongs to windows no longer listed.
void PreviewWindowCacheService::registerWindowNotifications(int pid) {
    if (!c_.observer || !axObserversByPID_.contains(pid)) {
        PerformanceDiagnostics::logAXObserverEvent("axWindowNotifications.missingObserver", pid, kCategory);
        return;
    }
    const bool diagnostics = PerformanceDiagnostics::isEnabled();
    const auto start = std::chrono::steady_clock::now();
    const auto windows = c_.windowReader ? c_.windowReader->windows(pid) : std::nullopt;
    // No answer differs from an empty one: an empty list goes on and reaches the pruning with
    // nothing in `seen`.
    if (!windows) {
        // The keys stay as they are until the windows can be read again.
        PerformanceDiagnostics::logAXObserverEvent("axWindowNotifications.noWindows", pid, kCategory);
        return;
    }
    int attempts = 0;
    int skipped = 0;
    std::set<platform::WindowHandle> seen;
    for (const auto window : *windows) {
        // Noted whether or not a registration succeeds, so pruning goes by which windows exist and
        // not by which could be registered.
        seen.insert(window);
        for (const char* name : WindowObserver::previewWindowNotifications) {
            AXNotificationRegistrationKey key{pid, window, name};
            if (axNotificationRegistrations_.contains(key)) {
                ++skipped;
                PerformanceDiagnostics::logAXNotificationRegistrationSkipped(pid, name, kCategory);
                continue;
            }
            ++attempts;
            if (WindowObserver::registered(c_.observer->addNotification(pid, window, name)))
                axNotificationRegistrations_.insert(std::move(key));
        }
    }
    // Keys left behind by a closed window would make a later window with the same handle look
    // registered already, and it would be skipped above.
    axNotificationRegistrations_.pruneWindowRegistrations(pid, seen);
    if (diagnostics)
        PerformanceDiagnostics::recordDuration(
            "axWindowNotifications.register", kCategory, 10,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), [&] {
                return "pid=" + std::to_string(pid) + " windows=" + std::to_string(windows->size()) +
                       " notificationAttempts=" + std::to_string(attempts) +
                       " skippedRegistrations=" + std::to_string(skipped) +
                       " registeredNotifications=" + std::to_string(axNotificationRegistrations_.count());
            });
}

void PreviewWindowCacheService::removeAXObserver(int pid) {
    // A process that is not observed, or was removed before, ends here, so repeated calls do
    // nothing more.
    if (!axObserversByPID_.erase(pid)) return;
    // Ending the observer ends its registrations.
    if (c_.observer) c_.observer->removeObserver(pid);
    axNotificationRegistrations_.removeRegistrations(pid);
}

void PreviewWindowCacheService::removeAllAXObservers() {
    // Logged before the loop, which empties the set; afterwards the count would be zero.
    PerformanceDiagnostics::logAXObserversRemoved(static_cast<std::int64_t>(axObserversByPID_.size()));
    const auto observed = axObserversByPID_;
    for (const int pid : observed) removeAXObserver(pid);
    axNotificationRegistrations_.removeAll();
}

std::set<int> PreviewWindowCacheService::observedPIDs() const {
    return axObserversByPID_;
}

AXNotificationRegistrationTracker PreviewWindowCacheService::registrations() const {
    return axNotificationRegistrations_;
}

// ---- Notices ----

void PreviewWindowCacheService::dispatchObserverNotices() {
    // Always drained, so that a readable descriptor does not wake the main thread again and again.
    if (!c_.observer || !observerWatched_) return;
    // Name and element are copied into the queued work, because the references are only good
    // during the callback. The handler then runs on the main queue, while the draining stays on
    // the caller's thread.
    c_.observer->dispatch([this](const std::string& name, const platform::ObservedElement& element) {
        onMainQueue([this, name, element] { handleAXNotification(element, name); });
    });
}

void PreviewWindowCacheService::watchObserver(int fileDescriptor) {
    // An invalid descriptor gets no notifier, and an existing notifier is kept.
    if (fileDescriptor < 0 || observerNotifier_) return;
    observerNotifier_ = std::make_unique<QSocketNotifier>(fileDescriptor, QSocketNotifier::Read);
    QObject::connect(observerNotifier_.get(), &QSocketNotifier::activated, observerNotifier_.get(), [this] {
        // Read on the registration worker, which owns the observer; watched again once drained.
        observerNotifier_->setEnabled(false);
        // Posted straight to the worker and not through `onAXQueue`, which would drain a second
        // time after the work.
        c_.axRegistrationQueue([this, alive = std::weak_ptr<int>(alive_)] {
            const auto held = alive.lock();
            if (!held) return;
            dispatchObserverNotices();
            // Back to the main queue, because a notifier may only be switched from the thread it
            // lives on.
            onMainQueue([this] {
                if (observerNotifier_) observerNotifier_->setEnabled(true);
            });
        });
    });
}

void PreviewWindowCacheService::handleAXNotification(const platform::ObservedElement& element,
                                                     const std::string& name) {
    // A notice can arrive after its application has ended. It is then dropped, so it starts no
    // refresh for a process that is gone.
    const int pid = element.pid;
    const auto running = c_.applications.runningApplications();
    const auto application =
        std::find_if(running.begin(), running.end(),
                     [pid](const platform::RunningApplication& r) { return r.pid == pid; });
    if (pid == 0 || application == running.end()) return;
    // The notice carries just a window handle, so the element is read afresh. For a notice about
    // the application itself, or when no element comes back, nothing is cached.
    const auto cacheElement = [&] {
        if (element.window == 0 || !c_.windowReader) return;
        if (const auto current = c_.windowReader->windowElement(element.window))
            c_.windows.cacheAXWindowElement(*current, element.window, pid);
    };
    if (name == WindowObserver::windowCreated) {
        onAXQueue([this, pid] { registerWindowNotifications(pid); });
        cacheElement();
    } else if (name == WindowObserver::focusedWindowChanged || name == WindowObserver::mainWindowChanged) {
        // Registering again on a change of focus also catches a window whose creation was missed
        // or whose notices failed earlier.
        onAXQueue([this, pid] { registerWindowNotifications(pid); });
        c_.windows.recordFocusedWindow(pid);
        cacheElement();
    } else if (name == WindowObserver::windowDeminiaturized) {
        cacheElement();
    } else if (name == WindowObserver::elementDestroyed && element.window != 0) {
        // Queued, because the tracker is changed on the registration worker. Passes already
        // waiting there are thus done before the keys go.
        onAXQueue([this, pid, window = element.window] {
            axNotificationRegistrations_.removeRegistrations(pid, window);
        });
    }
    // Reached by each notice of a running application, also by names without a branch above. Both
    // refreshes are delayed, and a new request replaces the waiting one, so a burst of notices
    // ends in one refresh of each kind.
    scheduleShareableRefresh(false);
    scheduleDescriptorRefresh(*application, false);
}

}  // namespace wharfside
