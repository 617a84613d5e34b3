#include "Scheduler.h"

#include <chrono>

#include "MainQueue.h"

namespace wharfside::platform {

namespace {

class MainLoopScheduler final : public Scheduler {
  public:
    double now() const override {
        using namespace std::chrono;
        return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
    }
    void after(double seconds, std::function<void()> work) override {
        MainQueue::asyncAfter(seconds, std::move(work));
    }
};

}  // namespace

Scheduler& Scheduler::main() {
    static MainLoopScheduler scheduler;
    return scheduler;
}

}  // namespace wharfside::platform
