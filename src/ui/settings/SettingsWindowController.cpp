#include "SettingsWindowController.h"

namespace wharfside {

SettingsWindowController::SettingsWindowController()
    : WindowController(makeTitledWindow("Wharfside Settings", QSize(900, 600))) {
    window()->setMinimumSize(800, 500);
}

AboutWindowController::AboutWindowController()
    : WindowController(makeTitledWindow("About Wharfside", QSize(380, 350))) {
    window()->setFixedSize(380, 350);
    window()->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

}  // namespace wharfside
