#pragma once

#include <memory>

#include "platform/WindowActions.h"

namespace wharfside::platform {

class XConnection;

// Acts on other applications' windows through the EWMH window manager's client messages
// (_NET_ACTIVE_WINDOW, _NET_CURRENT_DESKTOP, _NET_WM_STATE, _NET_CLOSE_WINDOW, the ICCCM's WM_CHANGE_STATE)
// and the window type of this program's own windows, on a connection of its own, opened on first use.
class X11WindowActions final : public WindowActions {
  public:
    X11WindowActions();
    ~X11WindowActions() override;

    bool activateWindow(WindowHandle window) override;
    bool switchToDesktop(int desktop) override;
    bool moveToCurrentDesktop(WindowHandle window) override;
    bool minimizeWindow(WindowHandle window) override;
    bool restoreWindow(WindowHandle window) override;
    bool setMaximized(WindowHandle window, bool maximized) override;
    bool setFullScreen(WindowHandle window, bool fullScreen) override;
    bool closeWindow(WindowHandle window) override;
    bool keepFromMinimizing(WindowHandle window) override;

  private:
    XConnection* connection();
    // A _NET_WM_STATE request adding or removing up to two states.
    bool changeState(WindowHandle window, bool add, const char* first, const char* second);

    std::unique_ptr<XConnection> x_;
    bool opened_ = false;
};

}  // namespace wharfside::platform
