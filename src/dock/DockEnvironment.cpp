/*
 * Supplies the process-wide dock environment and the scheduler for delayed dock work, falling back
 * to main queue timers when none is installed.
 */
#include "DockEnvironment.h"

#include <QElapsedTimer>

#include "platform/MainQueue.h"

namespace wharfside {

DockScheduler::~DockScheduler() = default;

namespace {

class MainQueueScheduler final : public DockScheduler {
  public:
    MainQueueScheduler() { clock_.start(); }
    double now() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
    Handle after(double seconds, std::function<void()> work) override {
        auto handle = std::make_shared<Work>();
        platform::MainQueue::asyncAfter(seconds, [handle, work = std::move(work)] {
            // Cancelling does not withdraw the timer: it still fires and finds the flag set, so
            // the work's captures may live until then.
            if (!handle->isCancelled()) work();
        });
        return handle;
    }

  private:
    QElapsedTimer clock_;
};

}  // namespace

DockEnvironment& dockEnvironment() {
    static DockEnvironment environment;
    return environment;
}

DockScheduler& dockScheduler() {
    static MainQueueScheduler mainQueue;
    auto* installed = dockEnvironment().scheduler;
    return installed ? *installed : mainQueue;
}

}  // namespace wharfside
