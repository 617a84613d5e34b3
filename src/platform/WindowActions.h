#pragma once

#include "platform/WindowReader.h"

namespace wharfside::platform {

// Asks the window manager to act on other applications' windows (and on a few of this program's). Each call
// sends its request and answers whether it could be sent; what the window manager made of it is read back
// through `WindowReader`. Main thread.
class WindowActions {
  public:
    virtual ~WindowActions();

    // Brings the window to the front and gives it the focus, restoring it when minimised; a window
    // of another desktop is shown there, its desktop first.
    virtual bool activateWindow(WindowHandle window) = 0;
    // Shows the desktop (counted from 0).
    virtual bool switchToDesktop(int desktop) = 0;
    // Moves the window to the desktop shown now; a window on every desktop stays on every one. The
    // window manager has the request before anything the program asks after it.
    virtual bool moveToCurrentDesktop(WindowHandle window) = 0;

    // Minimising, restoring, zooming and full screen of one window.
    // Minimises (iconifies) the window.
    virtual bool minimizeWindow(WindowHandle window) = 0;
    // Brings a minimised window back where it was, without giving it the focus.
    virtual bool restoreWindow(WindowHandle window) = 0;
    // Sets or clears both maximised states.
    virtual bool setMaximized(WindowHandle window, bool maximized) = 0;
    virtual bool setFullScreen(WindowHandle window, bool fullScreen) = 0;
    // Asks the window to close, as its close button would.
    virtual bool closeWindow(WindowHandle window) = 0;

    // A window of this program that must stay in view until the user answers it: the window manager
    // is to offer no way to minimise it. Before the window is first shown.
    virtual bool keepFromMinimizing(WindowHandle window) = 0;
};

}  // namespace wharfside::platform
