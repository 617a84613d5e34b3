#pragma once

#include <exception>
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
// On the cloud shelf removals go through the synchronisation and finish later. Throws MCPHostError:
// "invalid_argument" with the reason where the disk refused an addition or an export,
// "persistence_failed" where the list could not be written. Everything on the caller's thread (the
// main thread).
bridge::JSONValue performShelfControl(const WidgetRuntimeCall& call, const ShelfControlContext& context);
// The same with the file work of an addition or an export (looking at the file, copying or moving
// it) on the shelf's own worker: the checks, the entry taken in and the answer, `answer` or `fail`,
// once, on the main thread, which never waits for the disk. Main thread.
void performShelfControlAway(const WidgetRuntimeCall& call, const ShelfControlContext& context,
                             std::function<void(bridge::JSONValue)> answer,
                             std::function<void(std::exception_ptr)> fail);

// The two shelf widgets' handlers for the program's registry, over the shared shelves: the one
// answering at once and the one working away from the main thread.
void registerShelfRuntimeControls();

}  // namespace wharfside
