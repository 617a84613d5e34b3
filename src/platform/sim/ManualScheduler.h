#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "../Scheduler.h"

namespace wharfside::platform::sim {

// A scheduler whose time moves only when a test says so. Work runs inside `advance`, in due-time
// order and, for equal times, in the order it was scheduled; work scheduled meanwhile runs too when
// it falls due before the end of the step.
class ManualScheduler final : public Scheduler {
  public:
    Task schedule(double seconds, std::function<void()> work) override {
        auto state = std::make_shared<Task::State>();
        const double due = now_ + (seconds > 0 ? seconds : 0);
        const auto key = std::make_pair(due, next_++);
        state->onCancel = [queue = std::weak_ptr<Queue>(queue_), key] {
            if (auto alive = queue.lock()) alive->erase(key);
        };
        queue_->emplace(key, Entry{state, std::move(work)});
        return Task(state);
    }
    double uptime() const override { return now_; }

    // Seconds since the scheduler was made.
    double now() const { return now_; }
    // Moves time forwards, running what falls due on the way.
    void advance(double seconds) {
        const double end = now_ + seconds;
        while (!queue_->empty() && queue_->begin()->first.first <= end) {
            auto node = queue_->extract(queue_->begin());
            now_ = std::max(now_, node.key().first);
            node.mapped().state->finished = true;
            node.mapped().state->onCancel = nullptr;
            node.mapped().work();
        }
        now_ = end;
    }
    // Runs what is due now, without moving time.
    void runPending() { advance(0); }
    std::size_t pendingCount() const { return queue_->size(); }

  private:
    struct Entry {
        std::shared_ptr<Task::State> state;
        std::function<void()> work;
    };
    using Queue = std::map<std::pair<double, std::uint64_t>, Entry>;
    double now_ = 0;
    std::uint64_t next_ = 0;
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace wharfside::platform::sim
