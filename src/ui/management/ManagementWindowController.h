#pragma once

#include "ui/settings/WindowController.h"

namespace wharfside {

// The management window: "Wharfside Manager", 1000 x 700 at the least. The dock list and a dock's
// tabs come with the management window itself; until then the body is empty.
class ManagementWindowController : public WindowController {
    Q_OBJECT

  public:
    ManagementWindowController();
};

}  // namespace wharfside
