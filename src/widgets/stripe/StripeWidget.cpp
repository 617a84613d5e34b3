#include "widgets/stripe/StripeWidget.h"

#include "model/AppSettings.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"

namespace wharfside {

const WidgetMetadata& StripeWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.stripe",
                                         "Stripe Balance",
                                         "Display Stripe account balance (requires API key)",
                                         "creditcard.fill",
                                         "Finance",
                                         "1.0.0"};
    return metadata;
}

void registerStripeWidget(WidgetRegistry& registry) {
    registry.registerWidget<StripeWidget>(
        {}, [](StripeConfiguration& c) { c.hasAPIKey = AppSettings::shared().hasStripeAPIKey(); });
}

}  // namespace wharfside
