#pragma once

#include "ui/settings/WindowController.h"

namespace wharfside {

// The settings window: "Wharfside Settings", 900 x 600, at least 800 x 500. Its pages come with
// the settings window itself; until then the body is empty.
class SettingsWindowController : public WindowController {
    Q_OBJECT

  public:
    SettingsWindowController();
};

// The About window: "About Wharfside", 380 x 350, neither resizable nor minimisable.
class AboutWindowController : public WindowController {
    Q_OBJECT

  public:
    AboutWindowController();
};

}  // namespace wharfside
