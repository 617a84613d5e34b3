#pragma once

#include <functional>
#include <memory>

namespace wharfside::platform {

// Work for later, on the main thread. Services take one so that tests decide when time passes
// (sim/ManualScheduler.h); the application uses `Scheduler::main()`, the Qt event loop.
class Scheduler {
  public:
    // A scheduled piece of work. Copies refer to the same work; an empty task refers to none.
    class Task {
      public:
        Task() = default;
        // The work will not run. Nothing happens when it already ran or was cancelled.
        void cancel();
        // Scheduled, not yet run and not cancelled.
        bool isPending() const;

        struct State {
            bool finished = false;  // ran or was cancelled
            std::function<void()> onCancel;
        };
        explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

      private:
        std::shared_ptr<State> state_;
    };

    virtual ~Scheduler() = default;

    // Runs the work once the delay (seconds; 0 or less: on a later turn of the loop) has passed.
    // Work with the same due time runs in the order it was scheduled.
    virtual Task schedule(double seconds, std::function<void()> work) = 0;
    // The same, for work that is never cancelled.
    void after(double seconds, std::function<void()> work) { schedule(seconds, std::move(work)); }
    // Seconds on a clock that only moves forwards, for measuring durations.
    virtual double uptime() const = 0;

    // The Qt event loop of the application's main thread.
    static Scheduler& main();
};

}  // namespace wharfside::platform
