#include "ui/items/ItemConfigViewModel.h"

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"

namespace wharfside {

DockItemLookup dockItemLookup(const DockContext& context) {
    return [&context](const Uuid& id) -> std::optional<DockItem> {
        const DockAppDelegate* delegate = context.delegate;
        if (!delegate) return std::nullopt;
        for (const auto& window : delegate->docks()) {
            const DockItemsModel* model = delegate->itemsModel(window->dockState().id());
            if (!model) continue;
            for (const auto& element : model->elements()) {
                if (element.id() != id) continue;
                if (const auto* item = element.item()) return *item;
                break;
            }
        }
        return std::nullopt;
    };
}

ItemConfigViewModel::ItemConfigViewModel(DockItem item, platform::Scheduler& scheduler,
                                         platform::NotificationCenter& notifications, DockItemLookup lookup,
                                         QObject* parent)
    : QObject(parent),
      item_(std::move(item)),
      displayMode_(item_.displayNameMode),
      customName_(item_.customDisplayName.value_or("")),
      hideFileExtension_(item_.hideFileExtension),
      customIconId_(item_.customIconId),
      lookup_(std::move(lookup)),
      preview_(scheduler, [this] {
          if (onConfigChange) onConfigChange(values());
      }) {
    dockItemsChanged_ = platform::ObserverRegistration(
        notifications,
        notifications.addObserver(DockNotifications::dockItemsChanged,
                                  [this](const platform::Notification&) { refreshCustomIcon(); }));
}

void ItemConfigViewModel::setDisplayMode(FolderDisplayNameMode mode) {
    if (mode == displayMode_) return;
    displayMode_ = mode;
    edited();
}

void ItemConfigViewModel::setCustomName(const std::string& name) {
    if (name == customName_) return;
    customName_ = name;
    edited();
}

void ItemConfigViewModel::setHideFileExtension(bool hide) {
    if (hide == hideFileExtension_) return;
    hideFileExtension_ = hide;
    edited();
}

void ItemConfigViewModel::edited() {
    preview_.changed();
    emit changed();
}

ItemConfigValues ItemConfigViewModel::values() const {
    return {displayMode_,
            displayMode_ == FolderDisplayNameMode::custom ? std::optional(customName_) : std::nullopt,
            hideFileExtension_};
}

bool ItemConfigViewModel::canHideFileExtension() const {
    return !item_.isApplication() && deletingPathExtension(item_.name) != item_.name;
}

void ItemConfigViewModel::refreshCustomIcon() {
    if (!lookup_) return;
    const auto current = lookup_(item_.id);
    if (!current || current->customIconId == customIconId_) return;
    customIconId_ = current->customIconId;
    emit changed();
}

}  // namespace wharfside
