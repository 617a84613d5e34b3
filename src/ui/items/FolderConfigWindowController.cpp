#include "ui/items/FolderConfigWindowController.h"

#include <QVBoxLayout>

#include "platform/Log.h"
#include "ui/items/ConfigWindowParts.h"

namespace wharfside {

namespace {

const platform::Log controllerLog{"FolderConfigWindowController"};

}  // namespace

FolderConfigWindowController::FolderConfigWindowController(DockItem folderItem, FolderConfigCallbacks callbacks,
                                                           Services services)
    : folderItem_(std::move(folderItem)),
      callbacks_(std::move(callbacks)),
      originalConfig_(FolderOriginalConfig::of(folderItem_)),
      self_(std::make_shared<FolderConfigWindowController*>(this)) {
    const std::string& name = folderItem_.name;
    window_ = new ConfigWindow(QString::fromStdString("Configure " + name), {520, 590}, {470, 560});
    window_->setObjectName("folderConfig.window");

    const std::weak_ptr<FolderConfigWindowController*> weak = self_;
    FolderConfigCallbacks sheetCallbacks{[weak](const FolderConfigValues& values) {
                                             if (const auto self = weak.lock()) (*self)->saved(values);
                                         },
                                         callbacks_.onConfigChange};
    sheet_ = new FolderConfigSheet(folderItem_, std::move(sheetCallbacks), services.scheduler,
                                   std::move(services.pickers));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
    QObject::connect(sheet_, &FolderConfigSheet::dismissRequested, window_, &QWidget::close);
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

    const FolderOriginalConfig& o = originalConfig_;
    controllerLog.info("Window initialized for folder: " + name);
    controllerLog.info("Display mode: " + std::string(toRaw(o.displayNameMode)));
    controllerLog.info("Custom name: " + o.customDisplayName.value_or("nil"));
    controllerLog.info("Custom visible name: " + o.customVisibleName.value_or("nil"));
    controllerLog.info("Tint color: " + o.iconTintColor.value_or("nil"));
    controllerLog.info(std::string("Always display name: ") + (o.alwaysDisplayName ? "true" : "false"));
}

FolderConfigWindowController::~FolderConfigWindowController() {
    close();
}

QWidget* FolderConfigWindowController::window() const {
    return window_.data();
}

bool FolderConfigWindowController::isWindowVisible() const {
    return window_ && window_->isVisible();
}

void FolderConfigWindowController::showWindow() {
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
    controllerLog.info("Window shown");
}

void FolderConfigWindowController::close() {
    if (window_) window_->close();
}

void FolderConfigWindowController::saved(const FolderConfigValues& values) {
    wasSaved_ = true;
    // An edit still waiting for its preview would land after the save and undo part of it.
    if (sheet_) sheet_->viewModel().dropPendingPreview();
    const std::weak_ptr<FolderConfigWindowController*> weak = self_;
    if (const auto onSave = callbacks_.onSave) onSave(values);
    if (const auto self = weak.lock()) (*self)->close();
}

void FolderConfigWindowController::handleWindowWillClose() {
    controllerLog.info("Window closing for folder: " + folderItem_.name +
                       ", wasSaved: " + (wasSaved_ ? "true" : "false"));
    // A waiting preview would reach the dock after the replay and be saved with it.
    if (sheet_) sheet_->viewModel().dropPendingPreview();
    const std::weak_ptr<FolderConfigWindowController*> weak = self_;
    if (!wasSaved_)
        if (const auto restore = callbacks_.onConfigChange) {
            controllerLog.info("Reverting to original config");
            restore(originalConfig_.replayed());
        }
    if (weak.expired()) return;
    if (const auto closed = onClose) closed();
}

}  // namespace wharfside
