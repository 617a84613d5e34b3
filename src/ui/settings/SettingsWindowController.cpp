/*
 * Creates the titled settings window and fills it with one SettingsView, handing on the
 * collaborators it was given.
 */
#include "SettingsWindowController.h"

#include <QVBoxLayout>

#include "controls/WindowFrameAutosave.h"
#include "ui/settings/SettingsView.h"

namespace wharfside {

SettingsWindowController::SettingsWindowController(Collaborators c)
    : ReservedSpaceAwareWindowController(makeTitledWindow("Wharfside Settings", QSize(900, 600))) {
    setReservedSpace(std::move(c.space));
    window()->setObjectName("settings.window");
    window()->setMinimumSize(800, 500);
    // The braces fill the fields by position, from settings to applications, so a field added
    // among them in SettingsView::Collaborators shifts the values after it. Later fields are set
    // by name; notificationSettings and chooseIconFiles keep their defaults.
    auto view = SettingsView::Collaborators(
        {c.settings, c.notifications, c.accessibility, c.scheduler, std::move(c.diagnostics),
         std::move(c.reveal), std::move(c.importExport), c.screenRecording, c.windowList, c.applications});
    view.customIcons = c.customIcons;
    view.updates = std::move(c.updates);
    view.integrations = std::move(c.integrations);
    // The view is made without a parent; adding it to the window's layout below gives it to the
    // window.
    view_ = new SettingsView(std::move(view));
    auto* layout = new QVBoxLayout(window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    new WindowFrameAutosave(*window(), c.defaults, kFrameAutosaveName);
}

}  // namespace wharfside
