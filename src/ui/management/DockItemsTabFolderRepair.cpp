// The Items tab's repair of items stored as applications that are folders: which paths are folders
// is read on a file reader once the tab shows, and the items become folder items.

#include <QPointer>
#include <QShowEvent>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "dock/context/DockAppDelegate.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/items/DockItemsModel.h"
#include "platform/FileReaders.h"
#include "platform/Log.h"
#include "ui/management/DockItemsTab.h"

namespace wharfside {

namespace {

const platform::Log folderRepairLog{"DockItemsTab"};

}  // namespace

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Only shows made by the application itself start a check.
void DockItemsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    // The QPointer turns null if the tab is destroyed before the callback runs, so a late call
    // does nothing.
    c_.scheduler.after(0, [self = QPointer(this)] {
        if (self) self->repairMisclassifiedFolderItems();
    });
}

void DockItemsTab::repairMisclassifiedFolderItems() {
    DockAppDelegate* delegate = c_.dock.delegate;
    const DockItemsModel* model = delegate ? delegate->itemsModel(dock_.id) : nullptr;
    if (!model) {
        folderRepairLog.info("❌ Cannot repair folders: missing dock model for " + dock_.id.toString());
        return;
    }
    // The reader works on copied paths, so it does not touch the model from its own thread.
    std::vector<std::string> paths;
    for (const auto& element : model->elements())
        if (const DockItem* item = element.item(); item && item->type == DockItemType::application)
            paths.push_back(item->path);
    if (paths.empty()) return;
    // Which paths are folders is asked on a file reader: an item on a hung disk holds only it.
    const std::string about = paths.front();
    // The lambda takes paths by move, and the order in which arguments are evaluated is
    // unspecified. That is why the first path is copied into a variable beforehand.
    platform::readAwayFromMainThread<std::set<std::string>>(
        this, about,
        [paths = std::move(paths)] {
            std::set<std::string> folders;
            for (const std::string& path : paths) {
                // With an error_code, is_directory does not throw for a missing or unreadable path
                // but returns false, so such an item stays an application.
                std::error_code error;
                // An application bundle can itself be a directory, so being one is not enough to
                // count as a misfiled folder.
                if (std::filesystem::is_directory(path, error) && !isApplicationBundle(path))
                    folders.insert(path);
            }
            return folders;
        },
        [this](std::set<std::string> folders) {
            if (!folders.empty()) repairFolderItems(folders);
        });
}

// Fetches the model again, because the docks can change while the paths are read. Items are
// matched by path, not by position, so a reordered dock is still repaired correctly.
void DockItemsTab::repairFolderItems(const std::set<std::string>& folders) {
    DockAppDelegate* delegate = c_.dock.delegate;
    const DockItemsModel* model = delegate ? delegate->itemsModel(dock_.id) : nullptr;
    if (!model) return;
    int repaired = 0;
    std::vector<DockElement> mapped;
    mapped.reserve(model->elements().size());
    for (const auto& element : model->elements())
        mapped.push_back(repairFolderElement(element, folders, repaired));
    // With no match left, for example because the item was removed during the read, the dock is
    // not written at all.
    if (repaired == 0) return;
    folderRepairLog.info("Repairing " + std::to_string(repaired) + " misclassified folder item(s) for dock " +
                         dock_.id.toString());
    delegate->updateDockElements(std::move(mapped), dock_.id, false);
}

// Returns an unchanged copy of whatever needs no repair, so the mapped list keeps its length and
// order.
DockElement DockItemsTab::repairFolderElement(const DockElement& element,
                                              const std::set<std::string>& folders,
                                              int& repairedCount) const {
    const DockItem* item = element.item();
    if (!item || item->type != DockItemType::application || !folders.contains(item->path)) return element;
    ++repairedCount;
    // The id is carried over, so the folder remains the same item to whatever refers to it by id.
    DockItem folder(item->name, item->path, DockItemType::folder, std::nullopt, item->id);
    // The constructor call covers only name, path, type and id. A DockItem field that should
    // survive the repair has to be copied in this block.
    folder.notificationCount = item->notificationCount;
    folder.customDisplayName = item->customDisplayName;
    folder.displayNameMode = item->displayNameMode;
    folder.customVisibleName = item->customVisibleName;
    folder.iconTintColor = item->iconTintColor;
    folder.alwaysDisplayName = item->alwaysDisplayName;
    folder.customIconId = item->customIconId;
    folder.networkURL = item->networkURL;
    folder.hideFileExtension = item->hideFileExtension;
    // Without a picture of its own it shows the desktop's, read away from the main thread.
    folder.icon = item->icon;
    return DockElement(std::move(folder));
}

}  // namespace wharfside
