#include "widgets/WidgetFamilies.h"

#include "widgets/core/BuiltInWidgets.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside {

void registerWidgetTypes(WidgetRegistry& registry) {
    registerBuiltInWidgets(registry);
    registerStripeWidget(registry);
}

void registerWidgetViews() {
    registerBuiltInWidgetViews();
}

}  // namespace wharfside
