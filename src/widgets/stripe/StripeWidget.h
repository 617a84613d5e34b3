#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/stripe/StripeConfiguration.h"

namespace wharfside {

class WidgetRegistry;

// The revenue of the user's payment account over a period, as text beside a symbol.
struct StripeWidget {
    using Configuration = StripeConfiguration;

    Uuid id;
    StripeConfiguration configuration;

    static const WidgetMetadata& metadata();
};

// Registers the revenue widget; every configuration it builds takes `hasAPIKey` from the
// application's settings, whatever was stored.
void registerStripeWidget(WidgetRegistry& registry);

}  // namespace wharfside
