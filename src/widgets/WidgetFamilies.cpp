#include "widgets/WidgetFamilies.h"

#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/ip/IPWidgetFamily.h"

namespace wharfside {

void registerWidgetTypes(WidgetRegistry& registry) {
    registerBuiltInWidgets(registry);
    registerIPWidgetType(registry);
}

void registerWidgetViews() {
    registerBuiltInWidgetViews();
    registerIPWidgetViews();
}

}  // namespace wharfside
