#include "ui/items/ItemConfigWindowController.h"

#include <QVBoxLayout>

#include "ui/items/ConfigWindowParts.h"

namespace wharfside {

ItemConfigWindowController::ItemConfigWindowController(DockItem item, Uuid dockId, ItemConfigCallbacks callbacks,
                                                       Services services)
    : item_(std::move(item)),
      callbacks_(std::move(callbacks)),
      originalConfig_(ItemConfigValues::of(item_)),
      self_(std::make_shared<ItemConfigWindowController*>(this)) {
    window_ = new ConfigWindow(QString::fromStdString("Configure " + item_.name), {440, 400}, {400, 350});
    window_->setObjectName("itemConfig.window");

    const std::weak_ptr<ItemConfigWindowController*> weak = self_;
    ItemConfigCallbacks sheetCallbacks = callbacks_;
    sheetCallbacks.onSave = [weak](const ItemConfigValues& values) {
        if (const auto self = weak.lock()) (*self)->saved(values);
    };
    sheet_ = new ItemConfigSheet(item_, dockId, std::move(sheetCallbacks), services.scheduler,
                                 services.notifications, std::move(services.lookup));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
    QObject::connect(sheet_, &ItemConfigSheet::dismissRequested, window_, &QWidget::close);
    window_->onCancel = [sheet = sheet_] {
        if (sheet) sheet->cancel();
    };
    window_->onSave = [sheet = sheet_] {
        if (sheet) sheet->save();
    };
    window_->onClose = [weak] {
        if (const auto self = weak.lock()) (*self)->handleWindowWillClose();
    };
    window_->placeAndAutosave(services.defaults, kFrameAutosaveName);
}

ItemConfigWindowController::~ItemConfigWindowController() {
    close();
}

QWidget* ItemConfigWindowController::window() const {
    return window_.data();
}

bool ItemConfigWindowController::isWindowVisible() const {
    return window_ && window_->isVisible();
}

void ItemConfigWindowController::showWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ItemConfigWindowController::close() {
    if (window_) window_->close();
}

void ItemConfigWindowController::saved(const ItemConfigValues& values) {
    wasSaved_ = true;
    // An edit still waiting for its preview would land after the save and undo part of it.
    if (sheet_) sheet_->viewModel().dropPendingPreview();
    const std::weak_ptr<ItemConfigWindowController*> weak = self_;
    if (const auto onSave = callbacks_.onSave) onSave(values);
    if (const auto self = weak.lock()) (*self)->close();
}

void ItemConfigWindowController::handleWindowWillClose() {
    // A waiting preview would reach the dock after the restore and be saved with it.
    if (sheet_) sheet_->viewModel().dropPendingPreview();
    const std::weak_ptr<ItemConfigWindowController*> weak = self_;
    if (!wasSaved_)
        if (const auto restore = callbacks_.onConfigChange) restore(originalConfig_);
    if (weak.expired()) return;
    if (const auto closed = onClose) closed();
}

}  // namespace wharfside
