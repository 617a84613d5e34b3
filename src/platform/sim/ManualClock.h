#pragma once

#include <atomic>

#include "../Clock.h"

namespace wharfside::platform::sim {

// A clock that moves only when told to.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(Date start = Date{0}) : now_(start.secondsSinceReferenceDate) {}
    Date now() const override { return Date{now_.load()}; }
    void set(Date date) { now_.store(date.secondsSinceReferenceDate); }
    void advance(double seconds) { now_.store(now_.load() + seconds); }

  private:
    std::atomic<double> now_;
};

}  // namespace wharfside::platform::sim
