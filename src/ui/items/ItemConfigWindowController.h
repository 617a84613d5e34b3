#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "ui/items/ItemConfigSheet.h"

namespace wharfside {

class ConfigWindow;

namespace platform {
class UserDefaults;
}

// The settings window of one application or file item, "Configure " and the item's name, 440 by 400
// and at least 400 by 350, centred or at the frame kept under "ItemConfigWindow". It keeps the
// item's values at opening; Save hands the edits to `onSave` and closes; any other close puts the
// values at opening back through `onConfigChange`. A live preview still waiting is dropped before
// either, so none arrives after them. `onClose` runs after every close. Main thread.
class ItemConfigWindowController {
  public:
    static constexpr const char* kFrameAutosaveName = "ItemConfigWindow";

    struct Services {
        platform::Scheduler& scheduler;
        platform::NotificationCenter& notifications;
        platform::UserDefaults& defaults;
        DockItemLookup lookup;
    };

    ItemConfigWindowController(DockItem item, Uuid dockId, ItemConfigCallbacks callbacks, Services services);
    // Closes a window still open, which restores the values at opening.
    ~ItemConfigWindowController();
    ItemConfigWindowController(const ItemConfigWindowController&) = delete;
    ItemConfigWindowController& operator=(const ItemConfigWindowController&) = delete;

    const DockItem& item() const { return item_; }
    const ItemConfigValues& originalConfig() const { return originalConfig_; }
    bool wasSaved() const { return wasSaved_; }
    std::function<void()> onClose;

    // The window; none once it closed.
    QWidget* window() const;
    ItemConfigSheet* sheet() const { return sheet_.data(); }
    bool isWindowVisible() const;

    // Shows the window, key and in front.
    void showWindow();
    void close();

  private:
    void saved(const ItemConfigValues& values);
    void handleWindowWillClose();

    DockItem item_;
    ItemConfigCallbacks callbacks_;
    ItemConfigValues originalConfig_;
    bool wasSaved_ = false;
    QPointer<ConfigWindow> window_;
    QPointer<ItemConfigSheet> sheet_;
    // Lets the window's callbacks outlive the controller without reaching it.
    std::shared_ptr<ItemConfigWindowController*> self_;
};

}  // namespace wharfside
