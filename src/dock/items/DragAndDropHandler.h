#pragma once

#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dock/items/ApplicationEntries.h"
#include "model/DockItem.h"
#include "model/DockState.h"

namespace wharfside {

class DockItemsModel;
struct DockContext;
struct DockServices;

// What one dropped path leads to, as the disk told it away from the main thread: the existing file
// the path leads to through symbolic links, else an installed application of the same name.
struct DroppedPath {
    std::string given;
    std::optional<std::string> resolved;
    bool isDirectory = false;
};

// Turns files, folders and applications dropped on a dock's free space, or chosen in the add-items
// panel, into new items at the end of the dock, as many as the dock takes under the layout's bound.
// A drop is one action: its paths are looked at together away from the main thread, its items join
// the dock in one change, and what it could not add is told in one alert, however many files it
// carried. Main thread.
class DragAndDropHandler {
  public:
    DragAndDropHandler(DockItemsModel& itemsModel, DockState* dockState, DockContext& context);

    // Handles the file URLs of one drop on a later turn; true when any of them is a file URL.
    bool loadURL(const std::vector<QUrl>& urls);
    // Looks at the dropped paths away from the main thread and adds what they lead to; a disk that
    // does not answer in time is told as such.
    void handleDrop(const std::vector<std::string>& paths);
    // The existing file the path leads to through symbolic links, else an installed application of
    // the same name; none when there is neither. Reads the disk: any thread.
    static std::optional<std::string> resolveDroppedPath(const std::string& path);
    std::optional<std::string> resolveDroppedURL(const std::string& path) const {
        return resolveDroppedPath(path);
    }
    // Each path resolved, gone if it went between the looks, and whether it is a folder. Reads the
    // disk: any thread but the main one.
    static std::vector<DroppedPath> lookAtDroppedPaths(const std::vector<std::string>& paths);
    // How long the looks at that many paths may take before their disk is said not to answer.
    static int dropDeadlineMilliseconds(std::size_t files);
    // Adds what a drop's paths lead to, in their order, and tells in one alert what was not added:
    // a path that leads nowhere, one the dock (or the drop) already holds, and what passed the bound.
    void addDroppedItems(const std::vector<DroppedPath>& dropped);
    DockItem makeDockItem(const std::string& path, bool isDirectory) const;
    // The add-items chooser; the chosen paths are looked at away from the main thread.
    void showAddItemsPanel();
    // Adds the chosen paths, once looked at, as the chooser does.
    void addChosenItems(const std::vector<DroppedPath>& chosen);
    // "Drop Failed" with the text, after any alert of another action already up.
    void showDropFailedAlert(const std::string& text);
    void showFileNotFoundAlert(const std::string& path);

  private:
    // The items the dock still takes under the layout's bound (none without a dock).
    std::size_t room() const;
    void traceAddedItems(const std::vector<DockItem>& added);

    DockItemsModel& itemsModel_;
    QPointer<DockState> dockState_;
    DockContext& context_;
    DockServices& services_;
    // Work queued for later turns finds out through this whether the handler still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace wharfside
