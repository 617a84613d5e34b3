#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string_view>

#include "dock/context/WidgetMenuServices.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/tools/ClickerConfiguration.h"

namespace wharfside {

// The live count of one clicker widget: the one writer of the count while the widget is in its dock,
// shared by its views, its menu and the assistant. Every change is written back into the widget's
// configuration once changes have paused for 0.4 s. Main thread.
class ClickerWidgetStore final : public QObject, public ClickerCounterStore, public WidgetRuntimeObject {
    Q_OBJECT
  public:
    static constexpr double kPersistDelay = 0.4;
    // Hands a configuration to the dock that holds the widget; does nothing before the program is ready.
    using WriteBack =
        std::function<void(const ClickerConfiguration& configuration, const Uuid& widget, const Uuid& dock)>;

    ClickerWidgetStore(const ClickerConfiguration& configuration, const Uuid& widget, const Uuid& dock,
                       platform::Scheduler& scheduler, WriteBack writeBack);
    ~ClickerWidgetStore() override;

    std::int64_t count() const override { return count_; }
    std::int64_t step() const override { return latest_.step; }
    // -1 after a decrease, +1 after an increase; 0 before the first change.
    std::int64_t lastDirection() const { return lastDirection_; }
    // Raised each time a positive step gives the count another digit.
    std::int64_t celebrationToken() const { return celebrationToken_; }
    // The widget's latest configuration with the store's count: what is written back.
    const ClickerConfiguration& latest() const { return latest_; }
    const Uuid& widgetId() const { return widgetId_; }
    const Uuid& dockId() const { return dockId_; }
    bool hasPendingPersist() const { return persist_.isPending(); }

    // Adds a signed amount, the sum held within ±(2^63 − 1).
    void increment(std::int64_t by) override;
    void reset() override;
    // A newer configuration of the widget from the dock that shows it. Its count is never taken: an
    // older copy (a settings page's) cannot roll the count back; a different one is written over.
    void update(const ClickerConfiguration& configuration, const Uuid& dock);
    void schedulePersist();
    // The widget left its dock: a write-back still waiting would put an old count over a newer one.
    void cancelPendingPersist() { persist_.cancel(); }

    bool offers(std::string_view action) const override {
        return action != "decrement" || latest_.allowDecrement;
    }

  signals:
    void countChanged();
    void celebrationTokenChanged();

  private:
    void setCount(std::int64_t count, std::int64_t direction);

    platform::Scheduler& scheduler_;
    WriteBack writeBack_;
    std::int64_t count_;
    std::int64_t lastDirection_ = 0;
    std::int64_t celebrationToken_ = 0;
    ClickerConfiguration latest_;
    Uuid widgetId_;
    Uuid dockId_;
    platform::Scheduler::Task persist_;
};

}  // namespace wharfside
