#include "widgets/tools/TimerRunState.h"

#include <cmath>
#include <limits>

#include "widgets/tools/TimerSounds.h"

namespace wharfside {

namespace {

// The whole seconds from now to the end, rounded up; a distance beyond the integer's range is its
// largest (or smallest) value instead of overflowing.
std::int64_t secondsLeftRoundedUp(double seconds) {
    const double up = std::ceil(seconds);
    constexpr double top = 9223372036854774784.0;  // the largest double below 2^63
    if (std::isnan(up)) return 0;
    if (up >= top) return std::numeric_limits<std::int64_t>::max();
    if (up <= -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(up);
}

// The next firing of a repeating timer; firings missed while the loop was held up (the machine
// slept) are skipped, not caught up with.
double nextTimerFiring(double due, double interval, double now) {
    const double next = due + interval;
    return next > now ? next : now + interval;
}

}  // namespace

std::string_view phaseName(TimerPhase phase) {
    switch (phase) {
        case TimerPhase::idle:
            return "idle";
        case TimerPhase::running:
            return "running";
        case TimerPhase::finished:
            return "finished";
    }
    return "idle";
}

TimerWidgetRunState::TimerWidgetRunState(TimerConfiguration configuration, platform::Scheduler& scheduler,
                                         TimerSoundPlaying& sounds, QObject* parent)
    : QObject(parent),
      scheduler_(scheduler),
      sounds_(sounds),
      configuration_(std::move(configuration)),
      duration_(configuration_.duration()),
      remaining_(duration_) {}

TimerWidgetRunState::~TimerWidgetRunState() {
    invalidateTimers();
}

void TimerWidgetRunState::setRemaining(std::int64_t seconds) {
    setRemainingValue(seconds);
}

void TimerWidgetRunState::start() {
    alert_.cancel();
    if (remaining_ < 1) setRemainingValue(duration_);
    // Saturates: a countdown of any length ends at a finite time.
    endDate_ = scheduler_.uptime() + double(remaining_);
    setPhase(TimerPhase::running);
    tick_.cancel();
    scheduleTick(scheduler_.uptime() + kTickInterval);
}

void TimerWidgetRunState::reset() {
    invalidateTimers();
    endDate_.reset();
    setPhase(TimerPhase::idle);
    setRemainingValue(duration_);
}

void TimerWidgetRunState::toggle() {
    if (phase_ == TimerPhase::idle)
        start();
    else
        reset();
}

void TimerWidgetRunState::update(const TimerConfiguration& configuration) {
    configuration_ = configuration;
    const std::int64_t d = configuration_.duration();
    if (d != duration_) {
        duration_ = d;
        if (phase_ != TimerPhase::running) {
            if (phase_ == TimerPhase::finished) {
                alert_.cancel();
                setPhase(TimerPhase::idle);
            }
            setRemainingValue(d);
        }
    }
    if (!(configuration_.playSoundOnFinish && configuration_.repeatUntilStopped)) alert_.cancel();
}

void TimerWidgetRunState::invalidateTimers() {
    tick_.cancel();
    alert_.cancel();
}

void TimerWidgetRunState::scheduleTick(double due) {
    // Each tick is due half a second after the one before, whenever the loop ran it.
    tick_ = scheduler_.schedule(due - scheduler_.uptime(), [this, due] {
        scheduleTick(nextTimerFiring(due, kTickInterval, scheduler_.uptime()));
        tick();
    });
}

void TimerWidgetRunState::tick() {
    if (phase_ != TimerPhase::running || !endDate_) return;
    const std::int64_t r = secondsLeftRoundedUp(*endDate_ - scheduler_.uptime());
    if (r >= 1)
        setRemainingValue(r);
    else
        finish();
}

void TimerWidgetRunState::finish() {
    tick_.cancel();
    remaining_ = 0;
    phase_ = TimerPhase::finished;
    endDate_.reset();
    ++finishToken_;
    emit changed();
    if (!configuration_.playSoundOnFinish) return;
    sounds_.play(configuration_.finishSoundName);
    if (configuration_.repeatUntilStopped) scheduleAlert(scheduler_.uptime() + kAlertInterval);
}

void TimerWidgetRunState::scheduleAlert(double due) {
    alert_ = scheduler_.schedule(due - scheduler_.uptime(), [this, due] {
        scheduleAlert(nextTimerFiring(due, kAlertInterval, scheduler_.uptime()));
        // The sound of the configuration of this moment.
        if (phase_ == TimerPhase::finished) sounds_.play(configuration_.finishSoundName);
    });
}

void TimerWidgetRunState::setPhase(TimerPhase phase) {
    if (phase == phase_) return;
    phase_ = phase;
    emit changed();
}

void TimerWidgetRunState::setRemainingValue(std::int64_t seconds) {
    if (seconds == remaining_) return;
    remaining_ = seconds;
    emit changed();
}

}  // namespace wharfside
