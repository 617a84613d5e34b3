#pragma once

#include <functional>
#include <map>
#include <utility>

#include "../Scheduler.h"

namespace wharfside::platform::sim {

// Time that moves only when a test advances it; due work runs in order of its time, then of its
// scheduling, on the calling thread.
class ManualScheduler final : public Scheduler {
  public:
    double now() const override { return now_; }
    void after(double seconds, std::function<void()> work) override {
        pending_.emplace(std::make_pair(now_ + (seconds > 0 ? seconds : 0), next_++), std::move(work));
    }

    // Moves time forward, running everything that falls due on the way (also work scheduled by it).
    void advance(double seconds) {
        const double end = now_ + seconds;
        while (!pending_.empty() && pending_.begin()->first.first <= end + 1e-9) {
            auto first = pending_.begin();
            now_ = std::max(now_, first->first.first);
            auto work = std::move(first->second);
            pending_.erase(first);
            work();
        }
        now_ = end;
    }
    // Runs what is due now, as an event-loop turn would.
    void runDue() { advance(0); }
    std::size_t pendingCount() const { return pending_.size(); }

  private:
    double now_ = 1000.0;
    unsigned long next_ = 0;
    std::map<std::pair<double, unsigned long>, std::function<void()>> pending_;
};

}  // namespace wharfside::platform::sim
