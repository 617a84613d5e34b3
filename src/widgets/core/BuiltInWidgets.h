#pragma once

namespace wharfside {

class WidgetRegistry;

// Registers every widget type the application ships. Called once at start, before docks are read.
void registerBuiltInWidgets(WidgetRegistry& registry);

}  // namespace wharfside
