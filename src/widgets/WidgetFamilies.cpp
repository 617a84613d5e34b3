#include "widgets/WidgetFamilies.h"

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/trash/TrashWidget.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside {

void registerWidgetTypes(WidgetRegistry& registry) {
    registerBuiltInWidgets(registry);
    registry.registerWidget<TrashWidget>();
    registerStripeWidget(registry);
}

void registerWidgetViews() {
    registerBuiltInWidgetViews();
}

}  // namespace wharfside
