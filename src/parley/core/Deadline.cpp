/*
 * Turns waiting into one-shot timers that a caller can cancel. One detached thread sleeps until
 * the earliest due time and runs that timer's callback; DeadlineTimer makes a single resume out of
 * the callback or a cancellation. wait blocks its caller until that resume, while runWithTimeout
 * runs the operation on the calling thread and uses the expiry to request a stop. Where locks
 * nest, a timer's own comes first and the source's second, and callbacks run with neither held.
 */
#include "parley/core/Deadline.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <thread>

#include "parley/core/ParleyError.h"

namespace wharfside::parley {

namespace {

// The process's timer thread: armed timers in due order, fired one at a time outside the lock.
class SystemTimerSource final : public TimerSource {
  public:
    SystemTimerSource() : thread_([this] { run(); }) { thread_.detach(); }

    std::uint64_t arm(double seconds, std::function<void()> fire) override {
        const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(std::max(seconds, 0.0)));
        std::lock_guard guard(lock_);
        const std::uint64_t handle = ++next_;
        // A timer sits in both maps under the same handle. Equal due times fire in the order they
        // were armed, since a multimap inserts behind equal keys.
        const auto position = due_.emplace(due, handle);
        timers_.emplace(handle, Armed{std::move(fire), position});
        // The thread may be asleep until a later timer: with one due in 60 seconds and this one in
        // 5, the wake-up makes it look at the front again.
        changed_.notify_one();
        return handle;
    }

    void disarm(std::uint64_t handle) override {
        std::lock_guard guard(lock_);
        const auto found = timers_.find(handle);
        if (found == timers_.end()) return;
        due_.erase(found->second.position);
        timers_.erase(found);
    }

  private:
    using Clock = std::chrono::steady_clock;
    struct Armed {
        std::function<void()> fire;
        std::multimap<Clock::time_point, std::uint64_t>::iterator position;
    };

    [[noreturn]] void run() {
        std::unique_lock guard(lock_);
        for (;;) {
            if (due_.empty()) {
                changed_.wait(guard);
                continue;
            }
            const auto first = due_.begin();
            // A copy: the timer may be disarmed, and its entry freed, while this waits.
            const Clock::time_point due = first->first;
            if (due > Clock::now()) {
                changed_.wait_until(guard, due);
                continue;
            }
            const auto armed = timers_.find(first->second);
            auto fire = std::move(armed->second.fire);
            timers_.erase(armed);
            due_.erase(first);
            guard.unlock();
            // Without the lock, so the callback may arm or disarm timers. It must not throw, as an
            // exception leaving the thread's function ends the process, and a slow one delays the
            // timers behind it.
            fire();
            guard.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::uint64_t next_ = 0;
    std::multimap<Clock::time_point, std::uint64_t> due_;
    std::map<std::uint64_t, Armed> timers_;
    // Declared last because members are initialised in this order and the thread uses the ones
    // above as soon as it starts.
    std::thread thread_;
};

}  // namespace

TimerSource& TimerSource::system() {
    // Never destroyed: its thread may still run while the process ends.
    static auto* source = new SystemTimerSource;
    return *source;
}

std::shared_ptr<DeadlineTimer> DeadlineTimer::make(TimerSource& source) {
    return std::shared_ptr<DeadlineTimer>(new DeadlineTimer(source));
}

void DeadlineTimer::schedule(double seconds, Continuation continuation) {
    std::unique_lock guard(lock_);
    if (finished_) {
        guard.unlock();
        continuation(std::make_exception_ptr(CancellationError()));
        return;
    }
    continuation_ = std::move(continuation);
    // Armed under the lock, so a timer that fires at once waits in complete until armed_ is
    // stored. The weak pointer lets a dropped timer go; its expiry then does nothing.
    armed_ = source_.arm(seconds, [weak = weak_from_this()] {
        if (auto timer = weak.lock()) timer->expire();
    });
}

void DeadlineTimer::cancel() {
    complete(std::make_exception_ptr(CancellationError()));
}

void DeadlineTimer::expire() {
    complete(nullptr);
}

void DeadlineTimer::complete(std::exception_ptr error) {
    std::optional<std::uint64_t> armed;
    Continuation continuation;
    {
        std::lock_guard guard(lock_);
        if (finished_) return;
        finished_ = true;
        armed = std::exchange(armed_, std::nullopt);
        continuation = std::exchange(continuation_, nullptr);
    }
    if (armed) source_.disarm(*armed);
    if (continuation) continuation(error);
}

void checkTimeLimit(double seconds) {
    // The negated form also catches not-a-number, for which both comparisons are false.
    if (!(seconds > 0 && seconds <= kMaximumWaitSeconds)) fail(ParleyError::invalidMessage);
}

void wait(double seconds, std::stop_token cancellation, TimerSource& timers) {
    checkTimeLimit(seconds);
    struct Outcome {
        std::mutex lock;
        std::condition_variable resumed;
        bool done = false;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto timer = DeadlineTimer::make(timers);
    // A stop requested earlier runs this callback right here, before schedule, which then finds
    // the timer finished and resumes with the cancellation. Declared after the timer because it
    // refers to it and must be destroyed first.
    const std::stop_callback onStop(cancellation, [&timer] { timer->cancel(); });
    timer->schedule(seconds, [outcome](std::exception_ptr error) {
        std::lock_guard guard(outcome->lock);
        outcome->done = true;
        outcome->error = std::move(error);
        outcome->resumed.notify_all();
    });
    // Locked only after schedule, which may run the continuation on this thread and so take this
    // same mutex. The predicate covers a resume that came before the wait.
    std::unique_lock guard(outcome->lock);
    outcome->resumed.wait(guard, [&] { return outcome->done; });
    if (outcome->error) std::rethrow_exception(outcome->error);
}

namespace detail {

void runWithTimeout(double seconds, const std::function<void(std::stop_token)>& operation,
                    std::stop_token cancellation, TimerSource& timers) {
    checkTimeLimit(seconds);
    // Shared with the timer's thread, which may still hold it after this call returned.
    struct Race {
        std::mutex lock;
        bool finished = false;
        bool expired = false;
        std::stop_source operation;
    };
    auto race = std::make_shared<Race>();
    const std::stop_callback onStop(cancellation, [race] { race->operation.request_stop(); });
    auto timer = DeadlineTimer::make(timers);
    timer->schedule(seconds, [race](std::exception_ptr error) {
        if (error) return;
        {
            std::lock_guard guard(race->lock);
            if (race->finished) return;
            race->expired = true;
        }
        race->operation.request_stop();
    });

    std::exception_ptr failure;
    try {
        // Runs even when cancellation was requested beforehand; the token is then already stopped.
        // An operation that ignores its token holds the call past the limit.
        operation(race->operation.get_token());
    } catch (...) {
        failure = std::current_exception();
    }
    bool expired = false;
    {
        std::lock_guard guard(race->lock);
        race->finished = true;
        expired = race->expired;
    }
    timer->cancel();
    // The limit was the first outcome: whatever the stopped operation then gave is not the result.
    if (expired) fail(ParleyError::timedOut);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace detail

}  // namespace wharfside::parley
