#include "widgets/clock/ClockFamily.h"

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/clock/ClockConfigView.h"
#include "widgets/clock/ClockWidget.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetViews.h"

namespace wharfside {

void registerClockWidget(WidgetRegistry& registry) {
    registry.registerWidget<ClockWidget>([](const ClockConfiguration& c) {
        return c.clockSize >= 32 && c.clockSize <= 256 && c.transitionSpeed >= 0.1 &&
               c.transitionSpeed <= 1.0;
    });
}

void registerClockWidgetViews() {
    registerWidgetView<ClockWidget>();
    WidgetConfigFamilies::shared().add(clockConfigFamily());
}

}  // namespace wharfside
