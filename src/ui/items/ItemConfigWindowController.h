#pragma once

#include <QPointer>

#include "ui/items/ConfigWindowParts.h"
#include "ui/items/ItemConfigSheet.h"

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The settings window of one application or file item, "Configure " and the item's name, 440 by 400
// and at least 400 by 350, centred or at the frame kept under "ItemConfigWindow". It keeps the
// item's values at opening; Save hands the edits to `onSave` and closes; any other close puts the
// values at opening back through `onConfigChange`. A live preview still waiting is dropped before
// either, so none arrives after them. Main thread.
class ItemConfigWindowController final : public ConfigWindowController {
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
    ~ItemConfigWindowController() override;

    const DockItem& item() const { return item_; }
    const ItemConfigValues& originalConfig() const { return originalConfig_; }
    ItemConfigSheet* sheet() const { return sheet_.data(); }

  private:
    void dropPendingPreview() override;
    void restoreOriginal() override;

    DockItem item_;
    ItemConfigCallbacks callbacks_;
    ItemConfigValues originalConfig_;
    QPointer<ItemConfigSheet> sheet_;
};

}  // namespace wharfside
