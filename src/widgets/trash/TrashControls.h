#pragma once

#include <cstddef>
#include <exception>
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
    // What an emptying's answer lists at most of the ids it deleted and of its failures; beyond it
    // the answer adds "deleted_count", "failure_count" and "lists_truncated", so that it stays well
    // inside the bridge's 1 MiB per answer however large the trash was.
    std::size_t answeredEntries = 10000;
};

// Runs one of a trash can's runtime controls ("refresh", "trash_file", "empty_trash",
// "open_native_trash", "list_items", "restore_item", "delete_item", "reveal_trash") and gives its
// answer. The own trash is read and emptied as the can and its browser do (`readOwnTrash`,
// `emptyOwnTrash`); records whose stored name is not a bare name are never acted on. Throws
// MCPHostError: "invalid_argument" with the reason of a move, a restore or a removal the file system
// or the trash refused (a trash folder that is a pipe: "... is not a folder"), "persistence_failed"
// where the records could not be written. Everything on the caller's thread.
bridge::JSONValue performTrashControl(const WidgetRuntimeCall& call, const TrashControlContext& context);
// The same with its file work (every reading, move, restore, removal and emptying) on the can's own
// worker, behind what the can handed it before: the checks and the answer, `answer` or `fail`, once,
// on the main thread, which never waits for the disk. Main thread.
void performTrashControlAway(const WidgetRuntimeCall& call, const TrashControlContext& context,
                             std::function<void(bridge::JSONValue)> answer,
                             std::function<void(std::exception_ptr)> fail);

// The own trash as assistants see it, for the approval of an action: each entry the can counts as its
// record in the stored JSON form (an entry without one as the record its browser shows), then the
// records that name no entry of the folder; none without the folder's manager. A refused folder or
// unreadable records throw MCPHostError with why.
std::shared_ptr<WidgetRuntimeObject> trashRecordsRuntimeObject(const TrashFileManager* files,
                                                               const TrashMetadataService& service);

// The trash family's handlers for the program's registry, over the program's services and cans: the
// one answering at once and the one working away from the main thread.
void registerTrashRuntimeControls();

}  // namespace wharfside
