#pragma once

#include "bridge/JSONValue.h"

namespace wharfside {

struct WidgetRuntimeCall;

namespace platform {
class Applications;
}

// What the launcher and stack controls open things with; the program fills it at start.
struct LauncherControlServices {
    platform::Applications* applications = nullptr;
    static LauncherControlServices& shared();
};

// The assistant's controls of the widgets that open things, worked from the saved configuration
// alone: the file manager's and the clock's tap ("open_finder", "open_date_time_settings") and the
// app stack's entries ("list_items", "open_item", "reveal_item", "show_panel") and the folder
// stack's folders ("list_items", "open_folder", "reveal_folder", "show_panel").
bridge::JSONValue widgetTapRuntimeAction(const WidgetRuntimeCall& call);
bridge::JSONValue appStackRuntimeAction(
    const WidgetRuntimeCall& call, LauncherControlServices& services = LauncherControlServices::shared());

bridge::JSONValue folderStackRuntimeAction(
    const WidgetRuntimeCall& call, LauncherControlServices& services = LauncherControlServices::shared());

// Registers them with the program's widget runtime registry, once.
void registerLauncherControls();

}  // namespace wharfside
