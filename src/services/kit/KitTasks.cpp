/*
 * Provides the kit's thread pool, the waiting between its threads and the switch that stops it.
 * One lock and one condition variable serve every hand-over: handOver changes state and wakes the
 * waiters, and waitForHandOver tests its condition again under the same lock. runOnMainThread is
 * built on that pair, and stopKitWork uses it to release waiters.
 */
#include "KitTasks.h"

#include <condition_variable>
#include <mutex>

#include "HTTPTransport.h"
#include "platform/MainQueue.h"

namespace wharfside::kit {

namespace {

struct HandOvers {
    std::mutex lock;
    std::condition_variable changed;
    bool stopped = false;
};

HandOvers& handOvers() {
    static auto* const state = new HandOvers;  // used by threads that may outlive the statics
    return *state;
}

}  // namespace

QThreadPool& kitPool() {
    static auto* const pool = [] {
        auto* created = new QThreadPool;
        // Many of its threads only wait (for the network, or for another operation's end).
        created->setMaxThreadCount(64);
        created->setExpiryTimeout(30000);
        return created;
    }();
    return *pool;
}

// `finished` runs with the lock held, so it must not call handOver or isKitStopped: the mutex is
// not recursive.
void waitForHandOver(const std::function<bool(bool stopped)>& finished) {
    auto& state = handOvers();
    std::unique_lock guard(state.lock);
    state.changed.wait(guard, [&] { return finished(state.stopped); });
}

void handOver(const std::function<void()>& change) {
    auto& state = handOvers();
    {
        const std::lock_guard guard(state.lock);
        change();
    }
    // Waiters with different conditions share this variable, so waking just one could wake the
    // wrong one.
    state.changed.notify_all();
}

void runOnMainThread(const std::function<void()>& work) {
    if (platform::MainQueue::isMainThread()) {
        work();
        return;
    }
    // `work` refers to the caller's frame: it runs only while the caller still waits.
    struct Run {
        bool started = false;
        bool done = false;
        bool abandoned = false;
        std::exception_ptr error;
    };
    auto run = std::make_shared<Run>();
    platform::MainQueue::async([run, &work] {
        bool go = false;
        // One lock decides between started and abandoned. If the caller has left, `work` dangles
        // and is not touched; `run` is shared and still valid.
        handOver([&] { go = run->started = !run->abandoned; });
        if (!go) return;
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        handOver([&] {
            run->done = true;
            run->error = error;
        });
    });
    waitForHandOver([&](bool stopped) {
        if (run->done) return true;
        // Once started, a stop no longer ends the wait, since `work` is using the caller's frame.
        if (stopped && !run->started) run->abandoned = true;
        return run->abandoned;
    });
    if (!run->done) throw TransferError(TransferError::Kind::cancelled, "The request was cancelled.");
    if (run->error) std::rethrow_exception(run->error);
}

void stopKitWork(std::chrono::milliseconds grace) {
    handOver([] { handOvers().stopped = true; });
    HTTPSession::cancelEverySession();
    // Operations still running after the grace period carry on in the pool.
    kitPool().waitForDone(static_cast<int>(grace.count()));
}

bool isKitStopped() {
    auto& state = handOvers();
    const std::lock_guard guard(state.lock);
    return state.stopped;
}

void resumeKitWork() {
    handOver([] { handOvers().stopped = false; });
    HTTPSession::resumeEverySession();
}

}  // namespace wharfside::kit
