#pragma once

#include "dock/context/WidgetMenuServices.h"

namespace wharfside {

class WidgetRegistry;

// The IP address widget's type, with its metadata and configuration.
void registerIPWidgetType(WidgetRegistry& registry);
// Its view in the docks and its controls for assistants.
void registerIPWidgetViews();

// The rows of the IP widgets, as their context menus copy them.
IPAddressRows& ipWidgetAddressRows();

}  // namespace wharfside
