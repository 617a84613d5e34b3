#pragma once

#include <memory>

#include "platform/WindowActions.h"

namespace wharfside::platform {

class XConnection;

// Acts on other applications' windows through the EWMH window manager's client messages
// (_NET_ACTIVE_WINDOW, _NET_CURRENT_DESKTOP) on a connection of its own, opened on first use.
class X11WindowActions final : public WindowActions {
  public:
    X11WindowActions();
    ~X11WindowActions() override;

    bool activateWindow(WindowHandle window) override;
    bool switchToDesktop(int desktop) override;

  private:
    XConnection* connection();

    std::unique_ptr<XConnection> x_;
    bool opened_ = false;
};

}  // namespace wharfside::platform
