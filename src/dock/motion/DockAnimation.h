#pragma once

#include <functional>
#include <memory>

#include "platform/Scheduler.h"

namespace wharfside {

// A spring of unit mass from 0 to 1, at rest at the start, given as a response (the period of its
// undamped oscillation, seconds) and a damping fraction (1: critically damped).
struct DockSpring {
    double response = 0.5;
    double dampingFraction = 1;

    double stiffness() const;  // (2 pi / response)^2
    double damping() const;    // 4 pi x damping fraction / response
    // Where the spring is `seconds` after its start.
    double progress(double seconds) const;
    // From then on it stays within a thousandth of its end.
    double settlingSeconds() const;
};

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
    // The same along a spring, for as long as it takes to settle; its progress may pass 1 on the way.
    static std::shared_ptr<DockAnimation> start(platform::Scheduler& scheduler, const DockSpring& spring,
                                                std::function<void(double)> step,
                                                std::function<void()> completion = {});

    // Stops where it is and runs the completion, as an interrupted animation does.
    void interrupt();
    bool isRunning() const { return running_; }

    // The eased value of a timing curve at a linear progress in 0...1.
    static double ease(Timing timing, double progress);

  private:
    DockAnimation(platform::Scheduler& scheduler, double seconds, std::function<double(double)> curve,
                  std::function<void(double)> step, std::function<void()> completion);
    static std::shared_ptr<DockAnimation> run(std::shared_ptr<DockAnimation> animation);
    void tick();
    void finish();

    platform::Scheduler& scheduler_;
    double seconds_;
    // The progress at a linear progress in 0...1.
    std::function<double(double)> curve_;
    std::function<void(double)> step_;
    std::function<void()> completion_;
    double start_ = 0;
    bool running_ = true;
    platform::Scheduler::Task next_;
};

}  // namespace wharfside
