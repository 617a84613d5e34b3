#include "ManagementWindowController.h"

namespace wharfside {

ManagementWindowController::ManagementWindowController()
    : WindowController(makeTitledWindow("Wharfside Manager", QSize(1000, 700))) {
    window()->setObjectName("management.window");
    window()->setMinimumSize(1000, 700);
}

}  // namespace wharfside
