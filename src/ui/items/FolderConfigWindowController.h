#pragma once

#include <QPointer>

#include "ui/items/ConfigWindowParts.h"
#include "ui/items/FolderConfigSheet.h"

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The settings window of one folder item, "Configure " and the folder's name, 520 by 590 and at
// least 470 by 560, centred or at the frame kept under "FolderConfigWindow". It keeps the item's
// settings at opening as stored; Save hands the edits to `onSave` and closes; any other close
// replays the settings at opening through `onConfigChange`. A live preview still waiting is dropped
// before either. Main thread.
class FolderConfigWindowController final : public ConfigWindowController {
  public:
    static constexpr const char* kFrameAutosaveName = "FolderConfigWindow";

    struct Services {
        platform::Scheduler& scheduler;
        platform::UserDefaults& defaults;
        FolderPickerServices pickers = {};
    };

    FolderConfigWindowController(DockItem folderItem, FolderConfigCallbacks callbacks, Services services);
    // Closes a window still open, which replays the settings at opening.
    ~FolderConfigWindowController() override;

    const DockItem& folderItem() const { return folderItem_; }
    const FolderOriginalConfig& originalConfig() const { return originalConfig_; }
    FolderConfigSheet* sheet() const { return sheet_.data(); }
    // Also says so in the log.
    void showWindow(QWidget* owner = nullptr);

  private:
    void dropPendingPreview() override;
    void restoreOriginal() override;
    void windowWillClose() override;

    DockItem folderItem_;
    FolderConfigCallbacks callbacks_;
    FolderOriginalConfig originalConfig_;
    QPointer<FolderConfigSheet> sheet_;
};

}  // namespace wharfside
