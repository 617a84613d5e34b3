#pragma once

#include <functional>

#include "bridge/JSONValue.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/shelf/ShelfModel.h"

namespace wharfside {

class ShelfDataSource;
namespace platform {
class Applications;
}  // namespace platform

// What an assistant's shelf control acts on.
struct ShelfControlContext {
    ShelfKind kind = ShelfKind::personal;
    // The scope's data source while a widget of it is shown; none otherwise.
    ShelfDataSource* dataSource = nullptr;
    // The desktop's opener, for revealing stored files.
    platform::Applications* applications = nullptr;
    // Opens the shelf panel beside the call's dock.
    std::function<void(ShelfDataSource&)> showPanel;
};

// Runs one of a shelf widget's runtime controls ("list_items", "show_panel", "sync_now",
// "add_file", "export_item", "reveal_item", "remove_item", "clear_items") and gives its answer.
// On the cloud shelf removals go through the synchronisation and finish later. Throws MCPHostError,
// or the file system's errors of an addition or an export. Main thread.
bridge::JSONValue performShelfControl(const WidgetRuntimeCall& call, const ShelfControlContext& context);

// The two shelf widgets' handler for the program's registry, over the shared shelves.
void registerShelfRuntimeControls();

}  // namespace wharfside
