/*
 * Runs one folder's settings window: it keeps a snapshot of the stored settings, hosts the sheet
 * that edits a copy of the item, and passes the outcome to the caller's callbacks. Live previews
 * go straight from the sheet to `onConfigChange`, while a save goes through `saved` first.
 * Reverting sends the snapshot through that same `onConfigChange`, so its receiver sees an undo as
 * one more preview.
 */
#include "ui/items/FolderConfigWindowController.h"

#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log controllerLog{"FolderConfigWindowController"};

}  // namespace

FolderConfigWindowController::FolderConfigWindowController(DockItem folderItem,
                                                           FolderConfigCallbacks callbacks, Services services)
    : folderItem_(std::move(folderItem)),
      callbacks_(std::move(callbacks)),
      originalConfig_(FolderOriginalConfig::of(folderItem_)) {
    const std::string& name = folderItem_.name;
    FolderConfigCallbacks sheetCallbacks{[weak = weak(), this](const FolderConfigValues& values) {
                                             // The token is tested before any member is touched,
                                             // because the sheet's callback may run after the
                                             // controller is gone. `values` is captured by
                                             // reference and is good only during this call.
                                             if (weak.expired()) return;
                                             saved([this, &values] {
                                                 // Called through a copy, so the function stays alive
                                                 // even if the handler leads to `callbacks_` being
                                                 // destroyed.
                                                 if (const auto onSave = callbacks_.onSave) onSave(values);
                                             });
                                         },
                                         callbacks_.onConfigChange};
    sheet_ = new FolderConfigSheet(folderItem_, std::move(sheetCallbacks), services.scheduler,
                                   std::move(services.pickers));
    host(sheet_, "Configure " + name, {520, 590}, services.defaults, kFrameAutosaveName);
    window()->setObjectName("folderConfig.window");

    const FolderOriginalConfig& o = originalConfig_;
    controllerLog.info("Window initialized for folder: " + name);
    controllerLog.info("Display mode: " + std::string(toRaw(o.displayNameMode)));
    controllerLog.info("Custom name: " + o.customDisplayName.value_or("nil"));
    controllerLog.info("Custom visible name: " + o.customVisibleName.value_or("nil"));
    controllerLog.info("Tint color: " + o.iconTintColor.value_or("nil"));
    controllerLog.info(std::string("Always display name: ") + (o.alwaysDisplayName ? "true" : "false"));
}

// Closing here, and not in a base destructor, matters: virtual calls made from this body still
// reach this class's overrides and its members are still alive.
FolderConfigWindowController::~FolderConfigWindowController() {
    close();
}

void FolderConfigWindowController::showWindow(QWidget* owner) {
    // Without a window, nothing is shown and nothing is logged.
    if (!window()) return;
    ConfigWindowController::showWindow(owner);
    controllerLog.info("Window shown");
}

void FolderConfigWindowController::dropPendingPreview() {
    // `sheet_` is a QPointer and turns null once the sheet is deleted, so a late call does
    // nothing.
    if (sheet_) sheet_->viewModel().dropPendingPreview();
}

void FolderConfigWindowController::windowWillClose() {
    controllerLog.info("Window closing for folder: " + folderItem_.name +
                       ", wasSaved: " + (wasSaved() ? "true" : "false"));
}

void FolderConfigWindowController::restoreOriginal() {
    if (const auto restore = callbacks_.onConfigChange) {
        controllerLog.info("Reverting to original config");
        restore(originalConfig_.replayed());
    }
}

}  // namespace wharfside
