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

// Turns files, folders and applications dropped on a dock's free space, or chosen in the add-items
// panel, into new items at the end of the dock, as many as the dock takes under the layout's bound.
// Main thread.
class DragAndDropHandler {
  public:
    DragAndDropHandler(DockItemsModel& itemsModel, DockState* dockState, DockContext& context);

    // Handles each file URL of one drop on a later turn; true when any of them is a file URL.
    bool loadURL(const std::vector<QUrl>& urls);
    void handleDrop(const std::optional<QUrl>& url, const std::optional<std::string>& error);
    // The existing file the path leads to through symbolic links, else an installed application of
    // the same name; none when there is neither.
    std::optional<std::string> resolveDroppedURL(const std::string& path) const;
    void addDroppedItem(const std::string& path, bool isDirectory);
    DockItem makeDockItem(const std::string& path, bool isDirectory) const;
    void showAddItemsPanel();
    void showDropFailedAlert(const std::string& text);
    void showFileNotFoundAlert(const std::string& path);

  private:
    bool dockHasPath(const std::vector<DockItem>& items, const std::string& path) const;
    // The items the dock still takes under the layout's bound (none without a dock).
    std::size_t room() const;

    DockItemsModel& itemsModel_;
    QPointer<DockState> dockState_;
    DockContext& context_;
    DockServices& services_;
    // A drop past the bound says so once, not once for each of its files.
    bool toldBoundOfThisDrop_ = false;
    // Work queued for later turns finds out through this whether the handler still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace wharfside
