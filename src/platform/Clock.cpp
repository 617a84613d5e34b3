/*
 * Gives the current time from the system's wall clock, which can jump when it is set.
 */
#include "Clock.h"

#include <chrono>

namespace wharfside::platform {

namespace {

class SystemClock final : public Clock {
  public:
    Date now() const override {
        using namespace std::chrono;
        const auto since = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
        return Date::fromUnixSeconds(since.count());
    }
};

}  // namespace

Clock& Clock::system() {
    // Created on the first call and shared by all callers.
    static SystemClock clock;
    return clock;
}

}  // namespace wharfside::platform
