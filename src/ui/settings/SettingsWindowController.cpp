#include "SettingsWindowController.h"

#include <QEvent>
#include <QVBoxLayout>

#include "platform/Bytes.h"
#include "platform/UserDefaults.h"
#include "ui/settings/SettingsView.h"

namespace wharfside {

SettingsWindowController::SettingsWindowController(Collaborators c)
    : ReservedSpaceAwareWindowController(makeTitledWindow("Wharfside Settings", QSize(900, 600))),
      defaults_(c.defaults) {
    setReservedSpace(std::move(c.space));
    window()->setObjectName("settings.window");
    window()->setMinimumSize(800, 500);
    view_ = new SettingsView({c.settings, c.notifications, c.accessibility, c.scheduler, std::move(c.diagnostics),
                              std::move(c.reveal), c.screenRecording, c.windowList, c.applications});
    auto* layout = new QVBoxLayout(window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The window system's own record of the frame, which knows the frame's decorations and screens.
    if (const auto saved = defaults_.data(kFrameAutosaveName))
        window()->restoreGeometry(
            QByteArray(reinterpret_cast<const char*>(saved->data()), qsizetype(saved->size())));
}

void SettingsWindowController::saveFrame() {
    const QByteArray state = window()->saveGeometry();
    Bytes bytes(state.begin(), state.end());
    if (defaults_.data(kFrameAutosaveName) != bytes) defaults_.setData(kFrameAutosaveName, bytes);
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = ReservedSpaceAwareWindowController::eventFilter(watched, event);
    if (watched == window() && window()->isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Close))
        saveFrame();
    return handled;
}

}  // namespace wharfside
