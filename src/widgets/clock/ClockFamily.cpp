/*
 * Registers the clock's type in the registry it is given, and its view and settings page
 * separately.
 */
#include "widgets/clock/ClockFamily.h"
#include "model/StoredNumberRanges.h"

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/clock/ClockConfigView.h"
#include "widgets/clock/ClockWidget.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetViews.h"

namespace wharfside {

void registerClockWidget(WidgetRegistry& registry) {
    // Clock size and transition speed must both lie within their stored ranges; one value outside
    // is enough to make the rule fail.
    registry.registerWidget<ClockWidget>([](const ClockConfiguration& c) {
        return storedNumbers::clockSize.contains(c.clockSize) &&
               storedNumbers::clockTransitionSpeed.contains(c.transitionSpeed);
    });
}

void registerClockWidgetViews() {
    registerWidgetView<ClockWidget>();
    WidgetConfigFamilies::shared().add(clockConfigFamily());
}

}  // namespace wharfside
