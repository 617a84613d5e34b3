#pragma once

namespace wharfside {

class WidgetRegistry;

// The tool widgets: the countdown timer, the clicker, the metronome and the divider.
void registerToolWidgets(WidgetRegistry& registry);
// Their views in a dock, their settings pages and their controls for assistants.
void registerToolWidgetViews();

}  // namespace wharfside
