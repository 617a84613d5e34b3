#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "ui/items/FolderConfigSheet.h"

namespace wharfside {

class ConfigWindow;

namespace platform {
class UserDefaults;
}

// The settings window of one folder item, "Configure " and the folder's name, 520 by 590 and at
// least 470 by 560, centred or at the frame kept under "FolderConfigWindow". It keeps the item's
// settings at opening as stored; Save hands the edits to `onSave` and closes; any other close
// replays the settings at opening through `onConfigChange`. A live preview still waiting is dropped
// before either. `onClose` runs after every close. Main thread.
class FolderConfigWindowController {
  public:
    static constexpr const char* kFrameAutosaveName = "FolderConfigWindow";

    struct Services {
        platform::Scheduler& scheduler;
        platform::UserDefaults& defaults;
        FolderPickerServices pickers = {};
    };

    FolderConfigWindowController(DockItem folderItem, FolderConfigCallbacks callbacks, Services services);
    // Closes a window still open, which replays the settings at opening.
    ~FolderConfigWindowController();
    FolderConfigWindowController(const FolderConfigWindowController&) = delete;
    FolderConfigWindowController& operator=(const FolderConfigWindowController&) = delete;

    const DockItem& folderItem() const { return folderItem_; }
    const FolderOriginalConfig& originalConfig() const { return originalConfig_; }
    bool wasSaved() const { return wasSaved_; }
    std::function<void()> onClose;

    QWidget* window() const;
    FolderConfigSheet* sheet() const { return sheet_.data(); }
    bool isWindowVisible() const;
    void showWindow();
    void close();

  private:
    void saved(const FolderConfigValues& values);
    void handleWindowWillClose();

    DockItem folderItem_;
    FolderConfigCallbacks callbacks_;
    FolderOriginalConfig originalConfig_;
    bool wasSaved_ = false;
    QPointer<ConfigWindow> window_;
    QPointer<FolderConfigSheet> sheet_;
    std::shared_ptr<FolderConfigWindowController*> self_;
};

}  // namespace wharfside
