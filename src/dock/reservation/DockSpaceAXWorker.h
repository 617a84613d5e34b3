#pragma once

#include <pthread.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "dock/reservation/AXNotificationRegistrationTracker.h"
#include "dock/reservation/DockSpaceReservationWorker.h"
#include "platform/WindowList.h"
#include "platform/WindowObserver.h"
#include "platform/WindowReader.h"

namespace wharfside {

// What the next adjustment pass looks at: every window on screen, or the named processes.
struct DockSpaceAXAdjustmentRequest {
    std::int64_t revision = 0;
    bool fullScan = false;
    std::set<int> affectedPIDs;
    friend bool operator==(const DockSpaceAXAdjustmentRequest&,
                           const DockSpaceAXAdjustmentRequest&) = default;
};

struct DockSpaceAXWorkerState {
    // The highest revision accepted; never decreases.
    std::int64_t latestRevision = 0;
    std::optional<DockSpaceAXAdjustmentRequest> pendingAdjustment;
    std::optional<DockSpaceAXAdjustmentRequest> pendingStabilization;
    bool isAdjusting = false;
    bool needsAnotherPass = false;
    friend bool operator==(const DockSpaceAXWorkerState&, const DockSpaceAXWorkerState&) = default;
};

// Moves other applications' windows out of the strips of the reservation snapshot, on a thread of
// its own named "DockSpaceAXWorker". The reservation service posts commands (only `stop()` waits);
// the thread handles them one at a time in posting order, between the notifications of its window
// observer and its three timers (the adjustment pass, the stabilisation pass after it and the
// observer sync). Work for a revision older than the newest accepted or requested one is dropped,
// and a running pass notices a newer request between processes, windows and its two writes.
//
// The thread's side (`handle`, `runDueTimers`, `handleNotification`, `performAdjustmentPass`) is
// public so that tests can run it on their own thread with a clock of their own, without starting
// the thread.
class DockSpaceAXWorker final : public DockSpaceReservationWorker {
  public:
    struct Collaborators {
        const platform::WindowReader& reader;
        const platform::WindowList& windowList;
        platform::WindowObserver& observer;
        platform::WindowMover& mover;
        // This process, whose windows are never moved.
        int ownPid = 0;
        // Seconds on a clock that only moves forwards; the timers run on it. The steady clock
        // when empty.
        std::function<double()> uptime;
        // Called on the worker thread once its loop runs, before the first post returns.
        std::function<void()> onThreadStart;
    };

    DockSpaceAXWorker(double adjustmentDebounce, double stabilizationDelay, double startupSyncDelay,
                      double frameTolerance, Collaborators collaborators);
    ~DockSpaceAXWorker() override;
    DockSpaceAXWorker(const DockSpaceAXWorker&) = delete;
    DockSpaceAXWorker& operator=(const DockSpaceAXWorker&) = delete;

    // The service's side, on the main thread.
    void raiseRequestedRevision(std::int64_t revision) override;
    void post(reservation::Command command) override;
    void stop() override;
    bool isThreadRunning() const { return thread_.joinable(); }
    std::int64_t requestedRevision() const;

    // The worker thread's side.
    void handle(const reservation::Command& command);
    // Fires every timer whose time has come, earliest first.
    void runDueTimers();
    // When the earliest armed timer fires; none when no timer is armed.
    std::optional<double> nextTimerDue() const;
    void handleNotification(const std::string& name, const platform::ObservedElement& element);
    void performAdjustmentPass();
    void queueAdjustment(const DockSpaceAXAdjustmentRequest& request, double delay);
    void scheduleStabilization(const DockSpaceAXAdjustmentRequest& request);
    bool isRevisionCurrent(std::int64_t revision) const;

    // Observers, one per process.
    void ensureObserver(int pid);
    void registerWindowNotifications(int pid);
    void syncObservers(const std::set<int>& runningPIDs);
    void removeObserver(int pid);
    void removeAllObservers();

    // The window geometry of a pass, in the snapshot's coordinates (y up).
    bool needsAdjustment(const Rect& frame, const ScreenReservation& reservation) const;
    Rect targetFrame(const Rect& frame, const ScreenReservation& reservation) const;
    // Within the tolerance; for a window that sizes itself in these steps, its top-left corner within
    // the tolerance and its size within a step.
    bool framesMatch(const Rect& a, const Rect& b, std::optional<Size> increment = std::nullopt) const;
    std::set<int> fullScanCandidatePIDs(const std::vector<ScreenReservation>& reservations,
                                        double coordinateReferenceMaxY) const;

    const DockSpaceAXWorkerState& state() const { return state_; }
    const std::optional<DockSpaceReservationSnapshot>& latestSnapshot() const { return latestSnapshot_; }
    const AXNotificationRegistrationTracker& registrations() const { return registrations_; }
    const std::set<int>& observedPIDs() const { return observedPIDs_; }
    const std::map<DockSpaceAXWindowIdentifier, Rect>& lastObservedFrames() const {
        return lastObservedFrameByWindowID_;
    }
    std::optional<double> pendingAdjustmentFireDate() const { return pendingAdjustmentFireDate_; }
    std::optional<double> stabilizationFireDate() const;
    std::optional<double> observerSyncFireDate() const { return observerSyncFireDate_; }
    const std::set<int>& pendingObserverSyncPIDs() const { return pendingObserverSyncPIDs_; }

  private:
    struct Stabilization {
        double fireDate;
        std::int64_t revision;
    };
    double now() const;
    void ensureThreadStarted();
    void runThreadLoop();
    void wake();
    void armAdjustmentTimer(double delay);
    void armObserverSyncTimer(double delay);
    void fireAdjustmentTimer();
    void fireStabilizationTimer(std::int64_t revision);
    void fireObserverSyncTimer();
    void resetMonitoring(std::int64_t revision);
    static void merge(std::optional<DockSpaceAXAdjustmentRequest>& into,
                      const DockSpaceAXAdjustmentRequest& request);
    // Whether a write was attempted.
    bool adjustWindow(platform::WindowHandle window, int pid, std::int64_t revision,
                      const std::vector<ScreenReservation>& reservations, double coordinateReferenceMaxY);
    void writeFrame(platform::WindowHandle window, const Rect& target, std::int64_t revision,
                    double coordinateReferenceMaxY);
    void recordObservedFrame(const platform::ObservedElement& element);
    bool resizeExceedsTolerance(const platform::ObservedElement& element);

    const double adjustmentDebounce_;
    const double stabilizationDelay_;
    const double startupSyncDelay_;
    const double frameTolerance_;
    Collaborators c_;

    // The start handshake: the starter waits until the new thread's loop runs.
    pthread_mutex_t* runLoopReadyMutex_;
    pthread_cond_t* runLoopReadyCond_;
    bool isRunLoopReady_ = false;
    std::thread thread_;
    // Wakes the thread's poll for posted commands.
    int wakeFd_ = -1;
    std::mutex queueMutex_;
    std::deque<reservation::Command> queue_;
    bool isStopping_ = false;

    mutable std::mutex revisionLock_;
    std::int64_t requestedRevision_ = 0;

    // Worker thread only from here on.
    std::optional<DockSpaceReservationSnapshot> latestSnapshot_;
    DockSpaceAXWorkerState state_;
    std::set<int> observedPIDs_;
    AXNotificationRegistrationTracker registrations_;
    std::map<DockSpaceAXWindowIdentifier, Rect> lastObservedFrameByWindowID_;
    std::optional<double> pendingAdjustmentFireDate_;
    std::optional<Stabilization> stabilization_;
    std::optional<double> observerSyncFireDate_;
    std::set<int> pendingObserverSyncPIDs_;
    std::int64_t pendingObserverSyncRevision_ = 0;
};

}  // namespace wharfside
