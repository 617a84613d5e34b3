#include "widgets/WidgetFamilies.h"

#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/WidgetViews.h"

namespace wharfside {

void registerWidgetTypes(WidgetRegistry& registry) {
    registerBuiltInWidgets(registry);
}

void registerWidgetViews() {
    registerBuiltInWidgetViews();
}

}  // namespace wharfside
