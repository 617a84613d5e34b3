#pragma once

#include <functional>
#include <memory>

#include "bridge/JSONValue.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/trash/TrashDataSource.h"

namespace wharfside {

class TrashMetadataService;

namespace platform {
class Applications;
}

// What an assistant's trash control acts on. A service that does not exist yet is missing.
struct TrashControlContext {
    TrashServices services;
    // The can's data source while the can is shown; none otherwise.
    TrashDataSource* dataSource = nullptr;
    // The desktop's opener, for the trash folders.
    platform::Applications* applications = nullptr;
    // Recounts every shown can.
    std::function<void()> recountShownCans;
};

// Runs one of a trash can's runtime controls ("refresh", "trash_file", "empty_trash",
// "open_native_trash", "list_items", "restore_item", "delete_item", "reveal_trash") and gives its
// answer. Records whose stored name is not a bare name are never acted on. Throws MCPHostError, or
// the services' own errors. Main thread; the disk work runs on it.
bridge::JSONValue performTrashControl(const WidgetRuntimeCall& call, const TrashControlContext& context);

// The records file as assistants see it: each record in its stored JSON form; none without a usable
// file. Loading errors pass through.
std::shared_ptr<WidgetRuntimeObject> trashRecordsRuntimeObject(const TrashMetadataService& service);

// The trash family's handler for the program's registry, over the program's services and cans.
void registerTrashRuntimeControls();

}  // namespace wharfside
