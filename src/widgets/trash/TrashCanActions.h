#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dock/context/WidgetMenuServices.h"
#include "widgets/trash/TrashConfiguration.h"

namespace wharfside {

class DockAlertPresenter;
class TrashDataSource;

namespace platform {
class Applications;
}

// What a trash can does when files are dropped on it, when it is clicked and from its menu, for its
// view and the dock's widget menu alike. The disk work runs on the data source's worker; the lines,
// the recount and the alerts follow on the main thread. Main thread.
class TrashCanActions {
  public:
    TrashCanActions(TrashDataSource& dataSource, TrashConfiguration configuration, DockAlertPresenter* alerts,
                    platform::Applications* applications);

    // Moves each item into the trash of the mode, one after the other; each failure is its own
    // "Cannot Move to Trash" alert.
    void moveToTrash(const std::vector<std::filesystem::path>& items) const;
    // Asks first when the configuration says so ("Empty Trash?"), then empties.
    void requestEmptyTrash() const;
    void emptyTrash() const;
    // The desktop's trash in the file manager; the own trash opens in its browser.
    void openTrash() const;
    // "Empty Trash" (while the trash holds items and no move is under way), the mode's opening
    // entry, a divider and "Refresh Count".
    std::vector<WidgetMenuItem> menuItems() const;

  private:
    void showAlert(const std::string& title, const std::string& message) const;

    TrashDataSource* dataSource_;
    TrashConfiguration configuration_;
    DockAlertPresenter* alerts_;
    platform::Applications* applications_;
};

// The folder that opens for the desktop's trash: the home trash's "files", made when missing.
std::filesystem::path nativeTrashFolderToOpen();

}  // namespace wharfside
