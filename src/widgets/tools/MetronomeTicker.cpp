/*
 * Runs a callback on a thread of its own at deadlines measured on the clock passed in. The loop in
 * run() and the calls from other threads share the flags, interval and deadline under mutex_, and
 * restart(), cancel() and the destructor notify wake_ so that a waiting loop looks again. The
 * clock is kept by reference and has to outlive the ticker.
 */
#include "widgets/tools/MetronomeTicker.h"

#include <chrono>

namespace wharfside {

double SteadyMetronomeClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyMetronomeClock::waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                     double deadline) {
    const auto at =
        std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(deadline)));
    wake.wait_until(lock, at);
}

SteadyMetronomeClock& SteadyMetronomeClock::shared() {
    static SteadyMetronomeClock clock;
    return clock;
}

MetronomeTicker::MetronomeTicker(MetronomeClock& clock, std::function<void()> tick)
    : clock_(clock), tick_(std::move(tick)) {
    // Taking the lock before waking makes sure a waiting thread sees the new time.
    clock_.subscribe(this, [this] {
        { const std::lock_guard lock(mutex_); }
        wake_.notify_all();
    });
    thread_ = std::thread([this] { run(); });
}

MetronomeTicker::~MetronomeTicker() {
    clock_.unsubscribe(this);
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // Waits for a callback still running, so the ticker must not be destroyed from within its own
    // callback.
    thread_.join();
}

void MetronomeTicker::restart(double interval) {
    {
        const std::lock_guard lock(mutex_);
        running_ = true;
        // Zero or less would make the loop in run() spin, so it counts as one second.
        interval_ = interval > 0 ? interval : 1;
        deadline_ = clock_.now() + interval_;
    }
    wake_.notify_all();
}

void MetronomeTicker::cancel() {
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
}

std::optional<double> MetronomeTicker::nextDeadline() const {
    const std::lock_guard lock(mutex_);
    if (!running_) return std::nullopt;
    return deadline_;
}

void MetronomeTicker::run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!running_) {
            wake_.wait(lock);
            continue;
        }
        const double now = clock_.now();
        if (now < deadline_) {
            clock_.waitUntil(wake_, lock, deadline_);
            continue;
        }
        const double next = deadline_ + interval_;
        // With an interval of 0.5 and a deadline of 10.0, waking at 10.02 sets 10.5; waking at
        // 13.2 finds 10.5 past and sets 13.7.
        deadline_ = next > now ? next : now + interval_;
        // Unlocked, so that the callback may itself call restart() or cancel(), which take the
        // same mutex.
        lock.unlock();
        tick_();
        lock.lock();
    }
}

}  // namespace wharfside
