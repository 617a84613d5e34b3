#include "widgets/WidgetFamilies.h"

#include "widgets/clock/ClockFamily.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/WidgetViews.h"

namespace wharfside {

void registerWidgetTypes(WidgetRegistry& registry) {
    registerBuiltInWidgets(registry);
    registerClockWidget(registry);
}

void registerWidgetViews() {
    registerBuiltInWidgetViews();
    registerClockWidgetViews();
}

}  // namespace wharfside
