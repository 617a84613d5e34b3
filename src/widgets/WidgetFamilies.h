#pragma once

namespace wharfside {

class WidgetRegistry;

// Every widget type the application ships: the built-in ones and each family's. Called once at
// start, before docks are read; tests call it on a registry of their own.
void registerWidgetTypes(WidgetRegistry& registry);

// The views in a dock, the settings pages and the runtime controls of every widget type the
// application ships. Called once at start, before any dock shows.
void registerWidgetViews();

}  // namespace wharfside
