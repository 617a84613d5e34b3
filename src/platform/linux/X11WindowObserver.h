#pragma once

#include <xcb/xcb.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/WindowObserver.h"

namespace wharfside::platform {

class XConnection;

// Window notifications from the X server's events on a connection of its own (opened on first
// use): the root window's _NET_CLIENT_LIST growing stands for a created window and
// _NET_ACTIVE_WINDOW for a focus change; on each registered window, ConfigureNotify is a move (or
// a resize when its size changed), _NET_WM_STATE gaining or losing _NET_WM_STATE_HIDDEN is
// minimising or restoring, _NET_WM_NAME or WM_NAME changing a new title, and DestroyNotify its
// end; a process is hidden when all its registered windows are. One thread: the one that polls it.
class X11WindowObserver final : public WindowObserver {
  public:
    X11WindowObserver();
    ~X11WindowObserver() override;

    bool createObserver(int pid) override;
    void removeObserver(int pid) override;
    Registration addNotification(int pid, WindowHandle window, const std::string& name) override;
    int fileDescriptor() override;
    void dispatch(const Handler& handler) override;

  private:
    struct WatchedApplication {
        std::set<std::string> names;
        // Every registered window of it is hidden (and it has one).
        bool hidden = false;
    };
    struct WatchedWindow {
        int pid = 0;
        std::set<std::string> names;
        int width = 0;
        int height = 0;
        bool hidden = false;
    };
    XConnection* connection();
    bool isHidden(WindowHandle window);
    // The window's process; `kWindowsWithoutProcess` for a window that names none.
    int pidOf(WindowHandle window);
    std::vector<std::uint32_t> clientList();
    void handle(const xcb_generic_event_t& event, const Handler& handler);
    // The first of the names the window's process registered, if any.
    void deliverToApplication(WindowHandle window, std::initializer_list<const char*> names,
                              const Handler& handler);
    // A window's own notice, else the same one asked for on its process.
    void deliverForWindow(const char* name, int pid, WindowHandle window, const WatchedWindow& watched,
                          const Handler& handler);
    // Whether all of the process's registered windows are hidden, told when that changed.
    void updateApplicationHidden(int pid, const Handler* handler);

    std::unique_ptr<XConnection> x_;
    bool opened_ = false;
    bool rootSelected_ = false;
    std::map<int, WatchedApplication> applications_;
    std::map<WindowHandle, WatchedWindow> windows_;
    std::vector<std::uint32_t> clients_;
    WindowHandle active_ = 0;
};

}  // namespace wharfside::platform
