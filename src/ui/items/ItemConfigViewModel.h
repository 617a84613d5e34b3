#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "model/DockItem.h"
#include "platform/NotificationCenter.h"
#include "ui/items/ConfigPreviewDebouncer.h"

namespace wharfside {

struct DockContext;

// What the item settings window reads and reports of an application or file item, in this order.
struct ItemConfigValues {
    FolderDisplayNameMode displayNameMode = FolderDisplayNameMode::name;
    std::optional<std::string> customDisplayName;  // only with the custom mode; may be empty
    bool hideFileExtension = false;

    static ItemConfigValues of(const DockItem& item) {
        return {item.displayNameMode, item.customDisplayName, item.hideFileExtension};
    }
    friend bool operator==(const ItemConfigValues&, const ItemConfigValues&) = default;
};

// The item as the docks hold it now, found by its id; none when no dock holds it.
using DockItemLookup = std::function<std::optional<DockItem>(const Uuid& item)>;
// Looks through the application delegate's docks in their order; in each, the first element with
// the id decides: an item is the match, a widget sends the search on to the next dock.
DockItemLookup dockItemLookup(const DockContext& context);

// The values being edited in one item settings window. Every change of the three values is passed
// to `onConfigChange` as one live preview `ConfigPreviewDebouncer::kDelay` after the last change of
// a burst (the values it starts with cause none); until the sheet installs `onConfigChange` a
// preview is dropped. The custom icon follows the dock on "wharfSide.dockItemsChanged"; the rest is
// never read back from the dock. Main thread.
class ItemConfigViewModel : public QObject {
    Q_OBJECT

  public:
    ItemConfigViewModel(DockItem item, platform::Scheduler& scheduler,
                        platform::NotificationCenter& notifications, DockItemLookup lookup,
                        QObject* parent = nullptr);

    // The item as it was when the window opened.
    const DockItem& item() const { return item_; }
    std::function<void(const ItemConfigValues&)> onConfigChange;

    FolderDisplayNameMode displayMode() const { return displayMode_; }
    const std::string& customName() const { return customName_; }
    bool hideFileExtension() const { return hideFileExtension_; }
    const std::optional<Uuid>& customIconId() const { return customIconId_; }
    void setDisplayMode(FolderDisplayNameMode mode);
    // As typed: neither trimmed nor dropped when empty.
    void setCustomName(const std::string& name);
    void setHideFileExtension(bool hide);

    // The values Save and the preview report: the custom name only with the custom mode.
    ItemConfigValues values() const;
    // Files with an extension can hide it; applications never.
    bool canHideFileExtension() const;
    // Drops a preview still waiting, so that nothing reaches the dock after a restore or a save.
    void dropPendingPreview() { preview_.dropPending(); }

    // Reads the item's custom icon from the docks again.
    void refreshCustomIcon();

  signals:
    // After any value changed, the custom icon included; the sheet shows its controls again.
    void changed();

  private:
    void edited();

    DockItem item_;
    FolderDisplayNameMode displayMode_;
    std::string customName_;
    bool hideFileExtension_;
    std::optional<Uuid> customIconId_;
    DockItemLookup lookup_;
    ConfigPreviewDebouncer preview_;
    platform::ObserverRegistration dockItemsChanged_;
};

}  // namespace wharfside
