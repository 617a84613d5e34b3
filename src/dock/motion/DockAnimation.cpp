/*
 * Drives one value from 0 to 1 over time, along a timing curve or a damped spring solved in closed
 * form. Both start overloads wrap their curve as a function of linear progress and pass the new
 * object to run, which notes the start time and makes the first tick. A tick derives progress from
 * the scheduler's clock, not from a frame count, so late frames skip ahead instead of slowing the
 * animation. The animation ends through finish, which steps to 1 first, or through interrupt,
 * which leaves the value where it is.
 */
#include "dock/motion/DockAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wharfside {

namespace {

constexpr double kFrameInterval = 1.0 / 60;

// The y of a cubic Bézier timing curve from (0, 0) to (1, 1) at the given x.
double bezier(double x1, double y1, double x2, double y2, double x) {
    // One coordinate of the curve at parameter t. The end points 0 and 1 are built in, so only the
    // two inner control values are passed.
    const auto at = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // Bisection for the parameter whose x matches: 40 halvings narrow it to about 1e-12. It relies
    // on x growing with t, which holds for control x values within 0 to 1.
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

double DockSpring::stiffness() const {
    const double omega = 2 * std::numbers::pi / response;
    return omega * omega;
}

double DockSpring::damping() const {
    return 4 * std::numbers::pi * dampingFraction / response;
}

double DockSpring::progress(double t) const {
    // Written as a negation so that a NaN time also gives 0.
    if (!(t > 0)) return 0;
    // x'' = -k (x - 1) - c x', x(0) = 0, x'(0) = 0.
    const double omega = std::sqrt(stiffness());
    const double zeta = dampingFraction;
    if (zeta < 1) {
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) *
                       (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
    }
    // Needs its own case: the formula below would divide by zero here, since root is 0 and both
    // rates are equal.
    if (zeta == 1) return 1 - (1 + omega * t) * std::exp(-omega * t);
    const double root = omega * std::sqrt(zeta * zeta - 1);
    // Both rates are negative; the slow one decides how long the approach takes.
    const double fast = -zeta * omega - root, slow = -zeta * omega + root;
    return 1 - (fast * std::exp(slow * t) - slow * std::exp(fast * t)) / (fast - slow);
}

double DockSpring::settlingSeconds() const {
    const double omega = std::sqrt(stiffness());
    const double zeta = dampingFraction;
    // A spring without damping would swing for ever. The 0 makes run finish at once instead.
    if (!(omega > 0) || !(zeta > 0)) return 0;
    if (zeta < 1) {
        // The displacement's envelope, phase included, falls below a thousandth.
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double ratio = zeta * omega / omegaD;
        // For a response of 0.35 and a damping fraction of 0.78, omega is about 17.95 and ratio
        // about 1.25, which gives about 0.53 s.
        return std::log(1000 * std::sqrt(1 + ratio * ratio)) / (zeta * omega);
    }
    // Without overshoot the spring only comes closer: the first time within a thousandth.
    double t = 0;
    while (t < 10 && 1 - progress(t) >= 0.001) t += 0.001;
    // The search stops at 10 s; finish then steps a slower spring to 1. The default spring gives
    // about 0.73 s.
    return t;
}

double DockAnimation::ease(Timing timing, double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    // The ends are returned exactly, where the bisection would only come close.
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

DockAnimation::DockAnimation(platform::Scheduler& scheduler, double seconds,
                             std::function<double(double)> curve, std::function<void(double)> step,
                             std::function<void()> completion)
    : scheduler_(scheduler),
      seconds_(seconds),
      curve_(std::move(curve)),
      step_(std::move(step)),
      completion_(std::move(completion)) {}

std::shared_ptr<DockAnimation> DockAnimation::start(platform::Scheduler& scheduler, double seconds,
                                                    Timing timing, std::function<void(double)> step,
                                                    std::function<void()> completion) {
    return run(std::shared_ptr<DockAnimation>(new DockAnimation(
        scheduler, seconds, [timing](double x) { return ease(timing, x); }, std::move(step),
        std::move(completion))));
}

std::shared_ptr<DockAnimation> DockAnimation::start(platform::Scheduler& scheduler, const DockSpring& spring,
                                                    std::function<void(double)> step,
                                                    std::function<void()> completion) {
    const double seconds = spring.settlingSeconds();
    // The curve turns linear progress back into seconds, so the spring runs in real time and is
    // cut off at its settling time.
    return run(std::shared_ptr<DockAnimation>(new DockAnimation(
        scheduler, seconds, [spring, seconds](double x) { return spring.progress(x * seconds); },
        std::move(step), std::move(completion))));
}

std::shared_ptr<DockAnimation> DockAnimation::run(std::shared_ptr<DockAnimation> animation) {
    animation->start_ = animation->scheduler_.uptime();
    if (!(animation->seconds_ > 0)) {
        animation->finish();
        return animation;
    }
    // The first step runs before start returns, so the caller does not hold the animation yet when
    // its step is called.
    animation->tick();
    return animation;
}

void DockAnimation::tick() {
    // Also stops a frame that was queued after a step interrupted the animation.
    if (!running_) return;
    const double progress = (scheduler_.uptime() - start_) / seconds_;
    if (progress >= 1) {
        finish();
        return;
    }
    if (step_) step_(curve_(progress));
    // The queued frame does not keep the animation alive: once its owner drops it, it stops
    // without a last step or a completion.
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
    // Cleared before the completion runs, so an interrupt from inside the completion returns at
    // once.
    running_ = false;
    next_.cancel();
    if (auto completion = std::move(completion_)) completion();
}

}  // namespace wharfside
