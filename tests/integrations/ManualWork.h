#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "integrations/WharfsideParleyProviderService.h"

namespace wharfside::testing {

// The service's blocking calls, held until the test lets them run: each job runs on the test's
// thread, then its continuation, as the main thread would take it.
class ManualWork final : public WharfsideParleyProviderService::BlockingWork {
  public:
    void run(std::function<void()> job, std::function<void()> then) override {
        queue_.emplace_back(std::move(job), std::move(then));
    }
    // Runs the oldest job and its continuation; false when none waits.
    bool finishOne() {
        if (queue_.empty()) return false;
        auto [job, then] = std::move(queue_.front());
        queue_.pop_front();
        job();
        if (then) then();
        return true;
    }
    // Runs everything, also what the continuations hand on.
    void finishAll() {
        while (finishOne()) {
        }
    }
    std::size_t pending() const { return queue_.size(); }

  private:
    std::deque<std::pair<std::function<void()>, std::function<void()>>> queue_;
};

}  // namespace wharfside::testing
