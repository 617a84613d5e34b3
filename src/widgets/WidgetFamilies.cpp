#include "widgets/WidgetFamilies.h"

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/livedock/LiveDockWidget.h"

namespace wharfside {

void registerWidgetTypes(WidgetRegistry& registry) {
    registerBuiltInWidgets(registry);
    registry.registerWidget<LiveDockWidget>();
}

void registerWidgetViews() {
    registerBuiltInWidgetViews();
}

}  // namespace wharfside
