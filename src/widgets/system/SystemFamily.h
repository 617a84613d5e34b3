#pragma once

namespace wharfside {

class WidgetRegistry;

// The CPU, memory, GPU and battery gauges, in this order, and the Bluetooth battery widget.
void registerSystemGaugeWidgets(WidgetRegistry& registry);
// Their views in a dock, their settings pages and the Bluetooth widget's assistant controls.
void registerSystemGaugeWidgetViews();

}  // namespace wharfside
