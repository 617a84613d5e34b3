#pragma once

#include <functional>

namespace wharfside::platform {

// Later work on the main thread and the monotonic time it is measured against. Services that wait,
// poll or animate take one, so tests move time by hand (sim/ManualScheduler.h).
class Scheduler {
  public:
    virtual ~Scheduler() = default;
    // Seconds on a clock that only moves forward; its origin means nothing.
    virtual double now() const = 0;
    // Runs the work on the main thread once the delay (seconds) has passed.
    virtual void after(double seconds, std::function<void()> work) = 0;

    // The main event loop's timers and the steady clock.
    static Scheduler& main();
};

}  // namespace wharfside::platform
