#include "ui/items/ItemConfigWindowController.h"

namespace wharfside {

ItemConfigWindowController::ItemConfigWindowController(DockItem item, Uuid dockId,
                                                       ItemConfigCallbacks callbacks, Services services)
    : item_(std::move(item)), callbacks_(std::move(callbacks)), originalConfig_(ItemConfigValues::of(item_)) {
    ItemConfigCallbacks sheetCallbacks = callbacks_;
    sheetCallbacks.onSave = [weak = weak(), this](const ItemConfigValues& values) {
        if (weak.expired()) return;
        saved([this, &values] {
            if (const auto onSave = callbacks_.onSave) onSave(values);
        });
    };
    sheet_ = new ItemConfigSheet(item_, dockId, std::move(sheetCallbacks), services.scheduler,
                                 services.notifications, std::move(services.lookup));
    host(sheet_, "Configure " + item_.name, {440, 400}, services.defaults, kFrameAutosaveName);
    window()->setObjectName("itemConfig.window");
}

ItemConfigWindowController::~ItemConfigWindowController() {
    close();
}

void ItemConfigWindowController::dropPendingPreview() {
    if (sheet_) sheet_->viewModel().dropPendingPreview();
}

void ItemConfigWindowController::restoreOriginal() {
    if (const auto restore = callbacks_.onConfigChange) restore(originalConfig_);
}

}  // namespace wharfside
