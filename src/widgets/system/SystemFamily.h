#pragma once

namespace wharfside {

class WidgetRegistry;

// The CPU, memory, GPU and battery gauges, in this order.
void registerSystemGaugeWidgets(WidgetRegistry& registry);
// Their views in a dock and their shared settings page.
void registerSystemGaugeWidgetViews();

}  // namespace wharfside
