#pragma once

#include <QString>
#include <vector>

#include "platform/sim/ManualScheduler.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/ClickerWidgetStore.h"

namespace wharfside::testing {

// Clicker stores keep time on a manual scheduler and write back to the given delegate while this
// lives; texts measure 0.6 of their size per character, so lengths do not depend on the fonts
// installed. The stores it saw made are released when it goes.
class ClickerTestEnvironment {
  public:
    explicit ClickerTestEnvironment(DockAppDelegate* delegate = nullptr) {
        ClickerWidget::setEnvironment(
            &scheduler, [this] { return this->delegate; },
            [](const QString& text, double points, bool) { return text.size() * points * 0.6; });
        this->delegate = delegate;
    }
    ~ClickerTestEnvironment() {
        for (const Uuid& id : widgets) ClickerWidget::releaseStore(id);
        ClickerWidget::setEnvironment(nullptr, {});
    }
    ClickerTestEnvironment(const ClickerTestEnvironment&) = delete;
    ClickerTestEnvironment& operator=(const ClickerTestEnvironment&) = delete;

    // A widget id whose store goes with the environment.
    Uuid widget() { return widgets.emplace_back(Uuid::generate()); }

    platform::sim::ManualScheduler scheduler;
    DockAppDelegate* delegate = nullptr;
    std::vector<Uuid> widgets;
};

inline ClickerConfiguration clickerWith(std::int64_t count, std::int64_t step = 1) {
    ClickerConfiguration c;
    c.count = count;
    c.step = step;
    return c;
}

}  // namespace wharfside::testing
