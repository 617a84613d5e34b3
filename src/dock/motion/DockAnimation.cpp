#include "dock/motion/DockAnimation.h"

#include <algorithm>
#include <cmath>

namespace wharfside {

namespace {

constexpr double kFrameInterval = 1.0 / 60;

// The y of a cubic Bézier timing curve from (0, 0) to (1, 1) at the given x.
double bezier(double x1, double y1, double x2, double y2, double x) {
    const auto at = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double low = 0, high = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (low + high) / 2;
        if (at(x1, x2, t) < x)
            low = t;
        else
            high = t;
    }
    return at(y1, y2, t);
}

}  // namespace

double DockAnimation::ease(Timing timing, double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    if (x <= 0 || x >= 1) return x;
    switch (timing) {
        case Timing::linear:
            return x;
        case Timing::easeIn:
            return bezier(0.42, 0, 1, 1, x);
        case Timing::easeOut:
            return bezier(0, 0, 0.58, 1, x);
        case Timing::easeInEaseOut:
            return bezier(0.42, 0, 0.58, 1, x);
    }
    return x;
}

DockAnimation::DockAnimation(platform::Scheduler& scheduler, double seconds, Timing timing,
                             std::function<void(double)> step, std::function<void()> completion)
    : scheduler_(scheduler),
      seconds_(seconds),
      timing_(timing),
      step_(std::move(step)),
      completion_(std::move(completion)) {}

std::shared_ptr<DockAnimation> DockAnimation::start(platform::Scheduler& scheduler, double seconds,
                                                    Timing timing, std::function<void(double)> step,
                                                    std::function<void()> completion) {
    std::shared_ptr<DockAnimation> animation(
        new DockAnimation(scheduler, seconds, timing, std::move(step), std::move(completion)));
    animation->start_ = scheduler.uptime();
    if (!(seconds > 0)) {
        animation->finish();
        return animation;
    }
    animation->tick();
    return animation;
}

void DockAnimation::tick() {
    if (!running_) return;
    const double progress = (scheduler_.uptime() - start_) / seconds_;
    if (progress >= 1) {
        finish();
        return;
    }
    if (step_) step_(ease(timing_, progress));
    std::weak_ptr<DockAnimation> weak = shared_from_this();
    next_ = scheduler_.schedule(kFrameInterval, [weak] {
        if (auto animation = weak.lock()) animation->tick();
    });
}

void DockAnimation::finish() {
    if (!running_) return;
    if (step_) step_(1);
    running_ = false;
    next_.cancel();
    // The completion may start the next animation; keep this one alive meanwhile.
    auto keep = weak_from_this().lock();
    if (auto completion = std::move(completion_)) completion();
}

void DockAnimation::interrupt() {
    if (!running_) return;
    running_ = false;
    next_.cancel();
    if (auto completion = std::move(completion_)) completion();
}

}  // namespace wharfside
