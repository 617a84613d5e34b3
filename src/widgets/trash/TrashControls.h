#pragma once

#include <functional>
#include <memory>

#include "bridge/JSONValue.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/trash/TrashDataSource.h"

namespace wharfside {

class TrashFileManager;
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
// answer. The own trash is read and emptied as the can and its browser do (`readOwnTrash`,
// `emptyOwnTrash`); records whose stored name is not a bare name are never acted on. Throws
// MCPHostError, or the services' own errors. Main thread; the disk work runs on it.
bridge::JSONValue performTrashControl(const WidgetRuntimeCall& call, const TrashControlContext& context);

// The own trash as assistants see it, for the approval of an action: each entry the can counts as its
// record in the stored JSON form (an entry without one as the record its browser shows), then the
// records that name no entry of the folder; none without the folder's manager. A refused folder or
// unreadable records throw MCPHostError with why.
std::shared_ptr<WidgetRuntimeObject> trashRecordsRuntimeObject(const TrashFileManager* files,
                                                               const TrashMetadataService& service);

// The trash family's handler for the program's registry, over the program's services and cans.
void registerTrashRuntimeControls();

}  // namespace wharfside
