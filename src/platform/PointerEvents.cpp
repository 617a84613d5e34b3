/*
 * Shares one pointer sample among many handlers, from two sources: a steady timer for pollers, and
 * rate-limited looks after reported movements for motion watchers. Each source starts with its
 * first subscriber and stops when its last subscription ends. While handlers run, current_ holds
 * their sample, and the earlier value is put back afterwards. Timer and subscription callbacks
 * hold a weak reference to alive_, so one that runs after this object is gone does nothing.
 */
#include "PointerEvents.h"

#include <algorithm>
#include <vector>

namespace wharfside::platform {

PointerEvents::Subscription& PointerEvents::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
}

void PointerEvents::Subscription::reset() {
    // Emptied before the call, so a reset made from inside the callback, or a second one later,
    // cannot run it twice.
    if (auto end = std::exchange(end_, nullptr)) end();
}

PointerEvents::PointerEvents(Scheduler& scheduler) : scheduler_(scheduler) {}

PointerEvents::~PointerEvents() {
    tick_.cancel();
    motionTick_.cancel();
}

PointerEvents::Subscription PointerEvents::poll(PollHandler handler) {
    const std::uint64_t id = nextPoller_++;
    pollers_.emplace(id, std::make_shared<PollHandler>(std::move(handler)));
    if (!tick_.isPending()) {
        // Counting starts now and arm() adds the interval, so the first tick comes 1/60 s after
        // the first poll.
        due_ = scheduler_.uptime();
        arm();
    }
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        pollers_.erase(id);
        if (pollers_.empty()) tick_.cancel();
    });
}

PointerEvents::Subscription PointerEvents::watchMotion(PollHandler handler, bool lookFirst) {
    // Only the first watcher switches the reports on; if that is refused, no handler is stored.
    if (motionWatchers_.empty() && !reportMotion(true)) return {};
    const std::uint64_t id = nextPoller_++;
    motionWatchers_.emplace(id, std::make_shared<PollHandler>(std::move(handler)));
    auto look = std::make_shared<Scheduler::Task>();
    // Asked after the watch was made, the window system answers where the pointer went meanwhile.
    if (lookFirst)
        *look = scheduler_.schedule(0, [this, id, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.lock()) return;
            const auto found = motionWatchers_.find(id);
            if (found == motionWatchers_.end()) return;
            // This copy keeps the handler alive if it ends its own watch while running.
            const auto watcher = found->second;
            const PointerSample sample = read();
            withSample(sample, [&] { (*watcher)(sample); });
        });
    return Subscription([this, id, look, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        look->cancel();
        if (motionWatchers_.erase(id) == 0 || !motionWatchers_.empty()) return;
        motionTick_.cancel();
        reportMotion(false);
    });
}

void PointerEvents::motionOccurred() {
    if (motionWatchers_.empty() || motionTick_.isPending()) return;
    // A burst of reports becomes one look at the pointer, at most one a poll interval.
    const double wait = lastMotionTick_ < 0 ? 0 : lastMotionTick_ + kPollInterval - scheduler_.uptime();
    // With the last look at 10.000 s, a report at 10.005 waits about 0.012 s; one at 10.5 gives a
    // negative wait, raised to 0.
    motionTick_ = scheduler_.schedule(std::max(wait, 0.0), [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) motionTick();
    });
}

void PointerEvents::motionTick() {
    lastMotionTick_ = scheduler_.uptime();
    if (motionWatchers_.empty()) return;
    const PointerSample sample = read();
    const auto previous = std::exchange(current_, sample);
    std::vector<std::pair<std::uint64_t, std::weak_ptr<PollHandler>>> handlers;
    // The list is fixed before handlers run, since they may change the map: a watcher added
    // meanwhile waits for the next look, and one ended meanwhile is skipped.
    for (const auto& [id, handler] : motionWatchers_) handlers.emplace_back(id, handler);
    for (const auto& [id, weak] : handlers)
        if (const auto handler = weak.lock(); handler && motionWatchers_.contains(id)) (*handler)(sample);
    current_ = previous;
}

void PointerEvents::arm() {
    // Due times step by the interval from the first tick, so the rate stays at 60 a second whatever
    // the timer rounds; after a stall the next tick comes one interval later instead of catching up.
    const double now = scheduler_.uptime();
    due_ += kPollInterval;
    // Due at 5.000 and run at 5.002, the next tick is due at 5.017; run at 5.100, it is due at
    // 5.117.
    if (due_ < now) due_ = now + kPollInterval;
    tick_ = scheduler_.schedule(due_ - now, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) tick();
    });
}

void PointerEvents::tick() {
    if (pollers_.empty()) return;
    const PointerSample sample = read();
    const auto previous = std::exchange(current_, sample);
    // A handler may end its own or another's poll.
    std::vector<std::pair<std::uint64_t, std::weak_ptr<PollHandler>>> handlers;
    for (const auto& [id, handler] : pollers_) handlers.emplace_back(id, handler);
    for (const auto& [id, weak] : handlers)
        if (const auto handler = weak.lock(); handler && pollers_.contains(id)) (*handler)(sample);
    current_ = previous;
    // A handler that ended the last poll and began another has already armed the timer through
    // poll(); arming again would push due_ one more interval on.
    if (!pollers_.empty() && !tick_.isPending()) arm();
}

void PointerEvents::dispatch(const WatchHandler& handler, Crossing crossing, const PointerSample& sample) {
    withSample(sample, [&] { handler(crossing, sample); });
}

void PointerEvents::withSample(const PointerSample& sample, const std::function<void()>& run) {
    const auto previous = std::exchange(current_, sample);
    run();
    current_ = previous;
}

}  // namespace wharfside::platform
