#pragma once

#include <functional>
#include <memory>

#include "platform/Scheduler.h"

namespace wharfside {

// A timed animation of one value from 0 to 1, stepped about sixty times a second on the scheduler it
// is given (the dock context's), so tests that move the scheduler's time move it too.
class DockAnimation : public std::enable_shared_from_this<DockAnimation> {
  public:
    enum class Timing { linear, easeIn, easeOut, easeInEaseOut };

    // step receives the eased progress; the completion runs once, when the animation ends or is
    // interrupted. A duration of 0 or less steps to 1 and completes at once.
    static std::shared_ptr<DockAnimation> start(platform::Scheduler& scheduler, double seconds, Timing timing,
                                                std::function<void(double)> step,
                                                std::function<void()> completion = {});

    // Stops where it is and runs the completion, as an interrupted animation does.
    void interrupt();
    bool isRunning() const { return running_; }

    // The eased value of a timing curve at a linear progress in 0...1.
    static double ease(Timing timing, double progress);

  private:
    DockAnimation(platform::Scheduler& scheduler, double seconds, Timing timing,
                  std::function<void(double)> step, std::function<void()> completion);
    void tick();
    void finish();

    platform::Scheduler& scheduler_;
    double seconds_;
    Timing timing_;
    std::function<void(double)> step_;
    std::function<void()> completion_;
    double start_ = 0;
    bool running_ = true;
    platform::Scheduler::Task next_;
};

}  // namespace wharfside
