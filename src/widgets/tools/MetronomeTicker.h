#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace wharfside {

// The time a metronome counts in: seconds on a monotonic clock.
class MetronomeClock {
  public:
    virtual ~MetronomeClock() = default;
    virtual double now() const = 0;
    // Waits on `wake` (with `lock` held) until the deadline on this clock or a notification; it may
    // return early.
    virtual void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                           double deadline) = 0;
    // A clock that can jump (a test's) calls `moved` after each jump; the steady clock never does.
    virtual void subscribe(const void* key, std::function<void()> moved) {
        (void)key;
        (void)moved;
    }
    virtual void unsubscribe(const void* key) { (void)key; }
};

// The system's steady clock.
class SteadyMetronomeClock final : public MetronomeClock {
  public:
    double now() const override;
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                   double deadline) override;
    static SteadyMetronomeClock& shared();
};

// Runs a callback on a thread of its own at absolute deadlines one interval apart, so that the
// time the callback takes does not add up. A deadline missed by more than an interval (the machine
// slept) is skipped, not caught up with. The callback never overlaps itself.
class MetronomeTicker {
  public:
    MetronomeTicker(MetronomeClock& clock, std::function<void()> tick);
    ~MetronomeTicker();
    MetronomeTicker(const MetronomeTicker&) = delete;
    MetronomeTicker& operator=(const MetronomeTicker&) = delete;

    // The first tick one interval from now, then every interval.
    void restart(double interval);
    // No further tick starts; one already running finishes.
    void cancel();
    // The clock time of the next tick while it runs.
    std::optional<double> nextDeadline() const;

  private:
    void run();

    MetronomeClock& clock_;
    std::function<void()> tick_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool quit_ = false;
    double interval_ = 1;
    double deadline_ = 0;
    std::thread thread_;
};

}  // namespace wharfside
