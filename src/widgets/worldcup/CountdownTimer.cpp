/*
 * Turns the schedule's next kickoff into a running countdown. Each tick asks the store for the
 * match afresh, works out the seconds left and their text, and signals what differs from the last
 * tick. Ticks are single scheduled tasks that each arm the next one, so cancelling the pending
 * task ends the chain.
 */
#include "widgets/worldcup/CountdownTimer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/Clock.h"
#include "widgets/worldcup/ScheduleStore.h"

namespace wharfside {

CountdownTimer::CountdownTimer(const ScheduleStore& store, platform::Scheduler& scheduler,
                               const platform::Clock& clock)
    : store_(store), scheduler_(scheduler), clock_(clock) {}

CountdownTimer::CountdownTimer(const ScheduleStore& store)
    : CountdownTimer(store, platform::Scheduler::main(), platform::Clock::system()) {}

CountdownTimer::~CountdownTimer() {
    timer_.cancel();
}

void CountdownTimer::start(std::optional<std::string> favoriteISO) {
    favoriteISO_ = std::move(favoriteISO);
    timer_.cancel();
    tick();
    scheduleTick();
}

void CountdownTimer::stop() {
    timer_.cancel();
    timer_ = {};
}

void CountdownTimer::scheduleTick() {
    // The task is cancelled before the countdown goes, so it never outlives it.
    timer_ = scheduler_.schedule(kTickSeconds, [this] {
        // Armed before the tick, because a slot reached from the tick may call stop. Arming
        // afterwards would start the countdown again.
        scheduleTick();
        tick();
    });
}

void CountdownTimer::tick() {
    const Date now = clock_.now();
    std::optional<WCMatch> target = store_.nextMatch(favoriteISO_, now);
    const double remaining =
        target ? std::max(0.0, target->kickoffUTC.secondsSinceReferenceDate - now.secondsSinceReferenceDate)
               : 0;
    std::string display = target ? format(remaining) : std::string();
    const auto idOf = [](const std::optional<WCMatch>& match) {
        return match ? std::optional<std::string>(match->id) : std::nullopt;
    };
    // Each value is stored just before its own signal, so a slot on the target's signal still
    // reads the previous text and seconds.
    if (idOf(target) != idOf(targetMatch_)) {
        targetMatch_ = std::move(target);
        emit targetMatchChanged();
    }
    if (display != display_) {
        display_ = std::move(display);
        emit displayChanged();
    }
    if (remaining != remaining_) {
        remaining_ = remaining;
        emit remainingChanged();
    }
}

std::string CountdownTimer::format(double seconds) {
    const double whole = std::floor(seconds);
    // Also what is no number at all.
    if (!(whole >= 1)) return "0:00";
    // Infinity gets this far too. The cap keeps the value within the integer's range, outside
    // which the conversion is undefined.
    const auto n = static_cast<std::int64_t>(std::min(whole, 9.0e15));
    char text[64];
    // 90061 seconds give "1d 01:01", 3661 give "1:01:01" and 65 give "1:05".
    if (n >= 86400)
        std::snprintf(text, sizeof text, "%lldd %02lld:%02lld", static_cast<long long>(n / 86400),
                      static_cast<long long>(n % 86400 / 3600), static_cast<long long>(n % 3600 / 60));
    else if (n >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(n / 3600),
                      static_cast<long long>(n % 3600 / 60), static_cast<long long>(n % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(n / 60),
                      static_cast<long long>(n % 60));
    return text;
}

}  // namespace wharfside
