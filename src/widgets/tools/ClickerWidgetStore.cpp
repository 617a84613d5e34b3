/*
 * Holds a clicker's count, announces its changes and saves them after a pause. Steps and resets
 * meet in setCount, while a newer configuration replaces all but the count.
 */
#include "widgets/tools/ClickerWidgetStore.h"

#include <utility>

namespace wharfside {

ClickerWidgetStore::ClickerWidgetStore(const ClickerConfiguration& configuration, const Uuid& widget,
                                       const Uuid& dock, platform::Scheduler& scheduler, WriteBack writeBack)
    : scheduler_(scheduler),
      writeBack_(std::move(writeBack)),
      count_(configuration.count),
      latest_(configuration),
      widgetId_(widget),
      dockId_(dock) {}

ClickerWidgetStore::~ClickerWidgetStore() {
    persist_.cancel();
}

// Direction, count and configuration are set before the signal, so its listeners read the new
// state. A count already at its limit signals nothing.
void ClickerWidgetStore::setCount(std::int64_t count, std::int64_t direction) {
    lastDirection_ = direction;
    const bool changed = count != count_;
    count_ = count;
    latest_.count = count;
    schedulePersist();
    if (changed) emit countChanged();
}

void ClickerWidgetStore::increment(std::int64_t by) {
    const std::int64_t old = count_;
    const std::int64_t next = saturatedCount(old, by);
    // From 9 to 10 celebrates; from -9 to -10 does not, as the step is negative.
    if (by >= 1 && countDigits(next) > countDigits(old)) {
        ++celebrationToken_;
        emit celebrationTokenChanged();
    }
    setCount(next, by < 0 ? -1 : 1);
}

void ClickerWidgetStore::reset() {
    if (count_ == 0) return;
    // Resetting from -3 counts as upward.
    setCount(0, count_ >= 1 ? -1 : 1);
}

void ClickerWidgetStore::update(const ClickerConfiguration& configuration, const Uuid& dock) {
    dockId_ = dock;
    latest_ = configuration;
    latest_.count = count_;
    if (configuration.count != count_) schedulePersist();
}

void ClickerWidgetStore::schedulePersist() {
    // Restarts the wait: changes at 0 and 0.3 s make one write, at 0.7 s.
    persist_.cancel();
    persist_ = scheduler_.schedule(
        kPersistDelay, [writeBack = writeBack_, snapshot = latest_, widget = widgetId_, dock = dockId_] {
            if (writeBack) writeBack(snapshot, widget, dock);
        });
}

}  // namespace wharfside
