/*
 * Runs a worker thread that sleeps in `poll` until a command is posted, the window observer has
 * something to read or a timer falls due. `post` and `stop` put commands in a locked queue and
 * write to an eventfd; the thread swaps the queue out, handles the commands in order, fires due
 * timers and dispatches notifications. Commands and notifications end up as merged adjustment
 * requests, which the adjustment timer turns into a pass. Revisions tie it together: requests
 * below the latest accepted one are dropped, and `requestedRevision_`, under its own lock, lets
 * the posting side outdate work already running.
 */
#include "dock/reservation/DockSpaceAXWorker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace wharfside {

DockSpaceAXWorker::DockSpaceAXWorker(double adjustmentDebounce, double stabilizationDelay,
                                     double startupSyncDelay, double frameTolerance,
                                     Collaborators collaborators)
    : adjustmentDebounce_(adjustmentDebounce),
      stabilizationDelay_(stabilizationDelay),
      startupSyncDelay_(startupSyncDelay),
      frameTolerance_(frameTolerance),
      c_(std::move(collaborators)),
      runLoopReadyMutex_(new pthread_mutex_t),
      runLoopReadyCond_(new pthread_cond_t) {
    // The starter waits on the new thread: it inherits the starter's priority meanwhile.
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(runLoopReadyMutex_, &attributes);
    // The mutex took its settings when it was initialised, so the attributes are no longer needed.
    pthread_mutexattr_destroy(&attributes);
    pthread_cond_init(runLoopReadyCond_, nullptr);
    // Non-blocking, so that neither a read of an empty counter nor a write to a full one can
    // stall. If this fails, the descriptor stays negative and `ensureThreadStarted` starts no
    // thread.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

DockSpaceAXWorker::~DockSpaceAXWorker() {
    // Joins the thread first, because it uses the mutex, the condition and the descriptor released
    // below.
    stop();
    pthread_cond_destroy(runLoopReadyCond_);
    pthread_mutex_destroy(runLoopReadyMutex_);
    delete runLoopReadyCond_;
    delete runLoopReadyMutex_;
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

double DockSpaceAXWorker::now() const {
    if (c_.uptime) return c_.uptime();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// MARK: the thread

void DockSpaceAXWorker::raiseRequestedRevision(std::int64_t revision) {
    // Takes effect at once instead of waiting in the queue. If a pass for revision 4 is running
    // and 5 is raised here, `isRevisionCurrent(4)` turns false and the pass breaks off at its next
    // check.
    const std::lock_guard lock(revisionLock_);
    requestedRevision_ = std::max(requestedRevision_, revision);
}

std::int64_t DockSpaceAXWorker::requestedRevision() const {
    const std::lock_guard lock(revisionLock_);
    return requestedRevision_;
}

// Starts the thread on first use and returns once its loop is ready. When the thread can't be
// created, `thread_` stays unjoinable and `post` drops its command.
void DockSpaceAXWorker::ensureThreadStarted() {
    if (thread_.joinable() || wakeFd_ < 0) return;
    // Clears what an earlier stop command left behind. It has to happen before the thread exists,
    // since the loop reads the flag without a lock.
    isStopping_ = false;
    try {
        thread_ = std::thread([this] { runThreadLoop(); });
    } catch (const std::system_error&) {
        return;
    }
    // Thread names hold 15 characters.
    pthread_setname_np(thread_.native_handle(), std::string("DockSpaceAXWorker").substr(0, 15).c_str());
    // The flag decides, not the signal: the thread may have signalled before this point, and a
    // condition wait can also return without a signal.
    pthread_mutex_lock(runLoopReadyMutex_);
    while (!isRunLoopReady_) pthread_cond_wait(runLoopReadyCond_, runLoopReadyMutex_);
    pthread_mutex_unlock(runLoopReadyMutex_);
}

void DockSpaceAXWorker::wake() {
    const std::uint64_t one = 1;
    // The result can be ignored: a write refused because the counter is full leaves the descriptor
    // readable, so the poll wakes anyway.
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void DockSpaceAXWorker::post(reservation::Command command) {
    ensureThreadStarted();
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(command));
    }
    // Comes after the push, so that the thread finds the command when it wakes.
    wake();
}

// Commands queued ahead of the stop are still handled, so this waits for them too. Without a
// running thread it does nothing.
void DockSpaceAXWorker::stop() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(queueMutex_);
        queue_.push_back(reservation::Stop{});
    }
    wake();
    // The thread ends right after it handled the stop command.
    thread_.join();
    {
        const std::lock_guard lock(queueMutex_);
        queue_.clear();
    }
    {
        const std::lock_guard lock(revisionLock_);
        requestedRevision_ = 0;
    }
    pthread_mutex_lock(runLoopReadyMutex_);
    // Makes a later start wait for its own thread rather than pass on the old thread's flag.
    isRunLoopReady_ = false;
    pthread_mutex_unlock(runLoopReadyMutex_);
}

void DockSpaceAXWorker::runThreadLoop() {
    // The observer's connection belongs to this thread from the start.
    const int observerFd = c_.observer.fileDescriptor();
    if (c_.onThreadStart) c_.onThreadStart();
    pthread_mutex_lock(runLoopReadyMutex_);
    isRunLoopReady_ = true;
    pthread_cond_signal(runLoopReadyCond_);
    pthread_mutex_unlock(runLoopReadyMutex_);

    const auto notify = [this](const std::string& name, const platform::ObservedElement& element) {
        handleNotification(name, element);
    };
    while (!isStopping_) {
        std::deque<reservation::Command> commands;
        {
            const std::lock_guard lock(queueMutex_);
            // Swapping keeps the lock short: handlers run without it, and commands posted
            // meanwhile are taken in the next round.
            commands.swap(queue_);
        }
        for (const auto& command : commands) {
            handle(command);
            // Leaves before the timers and the dispatch, and commands behind the stop in this
            // batch are not handled.
            if (isStopping_) return;
        }
        runDueTimers();
        // Also hands on what the connection read while it waited for replies.
        c_.observer.dispatch(notify);
        int timeout = -1;
        // Computed after the dispatch, because notifications can arm timers. With none armed, -1
        // waits without limit. Rounding up avoids waking early and spinning: 12.3 ms left becomes
        // 13.
        if (const auto due = nextTimerDue())
            timeout = static_cast<int>(std::ceil(std::max(0.0, *due - now()) * 1000));
        {
            // A command posted since the queue was taken has already written to the wake counter.
            pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {observerFd, POLLIN, 0}};
            ::poll(fds, observerFd >= 0 ? 2 : 1, timeout);
            // The read sets the counter back to zero, however many posts added to it. Left unread,
            // it would make each later poll return at once.
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
            }
        }
    }
}

// MARK: commands

void DockSpaceAXWorker::handle(const reservation::Command& command) {
    using namespace reservation;
    std::visit(
        [this](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, UpdateSnapshot>) {
                // Stored before the observers are synced, because registering windows records
                // their frames, and that needs the snapshot's coordinates.
                latestSnapshot_ = c.snapshot;
                const std::int64_t revision = c.snapshot.revision;
                // An equal revision is accepted too. A pending stabilisation for an older one is
                // dropped; its timer stays armed but finds nothing to do.
                if (revision >= state_.latestRevision) {
                    state_.latestRevision = revision;
                    if (state_.pendingStabilization && state_.pendingStabilization->revision < revision)
                        state_.pendingStabilization.reset();
                }
                if (c.shouldResync && c.runningPIDs) syncObservers(*c.runningPIDs);
                if (c.adjustmentDelay) queueAdjustment({revision, true, {}}, *c.adjustmentDelay);
            } else if constexpr (std::is_same_v<T, ScheduleTargetedSync>) {
                if (c.revision < state_.latestRevision) return;
                // Processes that arrive close together share one sync, which carries the highest
                // of their revisions.
                pendingObserverSyncPIDs_.insert(c.pid);
                pendingObserverSyncRevision_ = std::max(pendingObserverSyncRevision_, c.revision);
                armObserverSyncTimer(startupSyncDelay_);
                queueAdjustment({c.revision, false, {c.pid}}, c.adjustmentDelay);
                scheduleStabilization({c.revision, false, {c.pid}});
            } else if constexpr (std::is_same_v<T, ScheduleAdjustment>) {
                queueAdjustment({c.revision, c.fullScan, c.affectedPIDs}, c.delay);
            } else if constexpr (std::is_same_v<T, RemoveObserver>) {
                // Otherwise a sync still waiting would create the observer again.
                pendingObserverSyncPIDs_.erase(c.pid);
                removeObserver(c.pid);
            } else if constexpr (std::is_same_v<T, DisableMonitoring>) {
                latestSnapshot_.reset();
                resetMonitoring(c.revision);
            } else {
                isStopping_ = true;
                latestSnapshot_.reset();
                resetMonitoring(state_.latestRevision);
            }
        },
        command);
}

// Keeps the newest revision and the union of the work: {4, targeted, {10}} merged with {5, full,
// {}} gives {5, full, {10}}. A full pass then ignores the process list.
void DockSpaceAXWorker::merge(std::optional<DockSpaceAXAdjustmentRequest>& into,
                              const DockSpaceAXAdjustmentRequest& request) {
    if (!into) {
        into = request;
        return;
    }
    into->revision = std::max(into->revision, request.revision);
    into->fullScan = into->fullScan || request.fullScan;
    into->affectedPIDs.insert(request.affectedPIDs.begin(), request.affectedPIDs.end());
}

void DockSpaceAXWorker::queueAdjustment(const DockSpaceAXAdjustmentRequest& request, double delay) {
    if (request.revision < state_.latestRevision) return;
    merge(state_.pendingAdjustment, request);
    // During a pass only the flag is set; the pass arms the timer itself when it ends.
    if (state_.isAdjusting)
        state_.needsAnotherPass = true;
    else
        armAdjustmentTimer(delay);
}

void DockSpaceAXWorker::scheduleStabilization(const DockSpaceAXAdjustmentRequest& request) {
    if (request.revision < state_.latestRevision) return;
    merge(state_.pendingStabilization, request);
    // Restarted by each request: it fires once after a burst.
    stabilization_ = Stabilization{now() + stabilizationDelay_, state_.pendingStabilization->revision};
}

// True only when the snapshot held is exactly this revision and nothing newer has been accepted or
// requested. Without a snapshot no revision is current.
bool DockSpaceAXWorker::isRevisionCurrent(std::int64_t revision) const {
    if (!latestSnapshot_ || latestSnapshot_->revision != revision || revision < state_.latestRevision)
        return false;
    return revision >= requestedRevision();
}

void DockSpaceAXWorker::resetMonitoring(std::int64_t revision) {
    pendingAdjustmentFireDate_.reset();
    stabilization_.reset();
    observerSyncFireDate_.reset();
    pendingObserverSyncPIDs_.clear();
    pendingObserverSyncRevision_ = 0;
    removeAllObservers();
    lastObservedFrameByWindowID_.clear();
    // The revision survives the reset and can only rise, so requests from before it are still
    // recognised as old.
    state_.latestRevision = std::max(state_.latestRevision, revision);
    state_.pendingAdjustment.reset();
    state_.pendingStabilization.reset();
    state_.isAdjusting = false;
    state_.needsAnotherPass = false;
}

// MARK: timers

void DockSpaceAXWorker::armAdjustmentTimer(double delay) {
    const double fireDate = now() + std::max(delay, 0.0);
    // An armed pass is never postponed: later requests join it.
    if (pendingAdjustmentFireDate_ && *pendingAdjustmentFireDate_ <= fireDate) return;
    // Only an earlier date replaces the armed one: with 10.5 armed, a delay of 0.1 requested at
    // 10.2 brings the pass forward to 10.3.
    pendingAdjustmentFireDate_ = fireDate;
}

void DockSpaceAXWorker::armObserverSyncTimer(double delay) {
    // Unlike the adjustment timer, this one is pushed back by each new call.
    observerSyncFireDate_ = now() + std::max(delay, 0.0);
}

std::optional<double> DockSpaceAXWorker::stabilizationFireDate() const {
    if (!stabilization_) return std::nullopt;
    return stabilization_->fireDate;
}

std::optional<double> DockSpaceAXWorker::nextTimerDue() const {
    std::optional<double> due;
    for (const auto& date : {pendingAdjustmentFireDate_, stabilizationFireDate(), observerSyncFireDate_})
        if (date && (!due || *date < *due)) due = date;
    return due;
}

void DockSpaceAXWorker::runDueTimers() {
    while (true) {
        // The clock is read again in each round, so a timer armed with no delay by the one just
        // fired runs in this same call. On equal dates the adjustment goes first, then the
        // stabilisation.
        const double t = now();
        const auto due = nextTimerDue();
        if (!due || *due > t) return;
        if (pendingAdjustmentFireDate_ == due) {
            fireAdjustmentTimer();
        } else if (stabilizationFireDate() == due) {
            fireStabilizationTimer(stabilization_->revision);
        } else {
            fireObserverSyncTimer();
        }
    }
}

void DockSpaceAXWorker::fireAdjustmentTimer() {
    pendingAdjustmentFireDate_.reset();
    performAdjustmentPass();
}

void DockSpaceAXWorker::fireStabilizationTimer(std::int64_t revision) {
    stabilization_.reset();
    const auto& pending = state_.pendingStabilization;
    if (!pending || pending->revision != revision || revision < state_.latestRevision) return;
    // Copied because `pending` refers to the very optional that is reset next.
    const auto request = *pending;
    state_.pendingStabilization.reset();
    merge(state_.pendingAdjustment, request);
    if (state_.isAdjusting)
        state_.needsAnotherPass = true;
    else
        armAdjustmentTimer(0);
}

void DockSpaceAXWorker::fireObserverSyncTimer() {
    observerSyncFireDate_.reset();
    const std::int64_t revision = std::exchange(pendingObserverSyncRevision_, 0);
    const auto pids = std::exchange(pendingObserverSyncPIDs_, {});
    if (revision < state_.latestRevision) return;
    for (const int pid : pids) {
        // Asked again for each process, since a newer revision can be requested while observers
        // are being created.
        if (!isRevisionCurrent(revision)) return;
        ensureObserver(pid);
    }
}

}  // namespace wharfside
