#pragma once

namespace wharfside {

class WidgetRegistry;

// The clock widget's type, with the rule an assistant's configuration must keep.
void registerClockWidget(WidgetRegistry& registry);
// The clock's view in a dock and its settings page.
void registerClockWidgetViews();

}  // namespace wharfside
