#include "X11WindowActions.h"

#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

// Source 2: a pager, the user's own request, which window managers do not refuse as focus stealing.
constexpr std::uint32_t kPagerSource = 2;

}  // namespace

X11WindowActions::X11WindowActions() = default;
X11WindowActions::~X11WindowActions() = default;

XConnection* X11WindowActions::connection() {
    if (!opened_) {
        opened_ = true;
        x_ = XConnection::open();
    }
    return x_.get();
}

bool X11WindowActions::activateWindow(WindowHandle window) {
    XConnection* x = connection();
    if (!x || window == 0) return false;
    // The window manager activates a window of another desktop only where it is shown.
    const auto desktop = x->property32(window, x->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    const auto current = x->property32(x->root(), x->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    if (!desktop.empty() && !current.empty() && desktop.front() != 0xFFFFFFFF &&
        desktop.front() != current.front())
        x->sendToWindowManager(x->root(), x->atom("_NET_CURRENT_DESKTOP"),
                               {desktop.front(), XCB_CURRENT_TIME, 0, 0, 0});
    const auto active = x->property32(x->root(), x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    x->sendToWindowManager(window, x->atom("_NET_ACTIVE_WINDOW"),
                           {kPagerSource, XCB_CURRENT_TIME, active.empty() ? 0 : active.front(), 0, 0});
    x->flush();
    return !xcb_connection_has_error(x->raw());
}

bool X11WindowActions::switchToDesktop(int desktop) {
    XConnection* x = connection();
    if (!x || desktop < 0) return false;
    x->sendToWindowManager(x->root(), x->atom("_NET_CURRENT_DESKTOP"),
                           {static_cast<std::uint32_t>(desktop), XCB_CURRENT_TIME, 0, 0, 0});
    x->flush();
    return !xcb_connection_has_error(x->raw());
}

bool X11WindowActions::moveToCurrentDesktop(WindowHandle window) {
    XConnection* x = connection();
    if (!x || window == 0) return false;
    const auto current = x->property32(x->root(), x->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    const auto desktop = x->property32(window, x->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    if (current.empty()) return false;
    if (!desktop.empty() && (desktop.front() == 0xFFFFFFFF || desktop.front() == current.front()))
        return true;
    x->sendToWindowManager(window, x->atom("_NET_WM_DESKTOP"), {current.front(), kPagerSource, 0, 0, 0});
    // Handled before what the caller asks next on another connection (an activation would otherwise
    // take the user to the window's old desktop).
    x->sync();
    return !xcb_connection_has_error(x->raw());
}

bool X11WindowActions::minimizeWindow(WindowHandle window) {
    XConnection* x = connection();
    if (!x || window == 0) return false;
    // WM_CHANGE_STATE with IconicState (3): the window manager iconifies the window and marks it
    // _NET_WM_STATE_HIDDEN.
    x->sendToWindowManager(window, x->atom("WM_CHANGE_STATE"), {3, 0, 0, 0, 0});
    x->flush();
    return !xcb_connection_has_error(x->raw());
}

bool X11WindowActions::restoreWindow(WindowHandle window) {
    XConnection* x = connection();
    if (!x || window == 0) return false;
    // Mapping an iconic window is the ICCCM's way back to the normal state; the window manager
    // gets it as a map request.
    xcb_map_window(x->raw(), window);
    x->flush();
    return !xcb_connection_has_error(x->raw());
}

bool X11WindowActions::changeState(WindowHandle window, bool add, const char* first, const char* second) {
    XConnection* x = connection();
    if (!x || window == 0) return false;
    constexpr std::uint32_t kRemove = 0, kAdd = 1;
    x->sendToWindowManager(
        window, x->atom("_NET_WM_STATE"),
        {add ? kAdd : kRemove, x->atom(first), second ? x->atom(second) : 0, kPagerSource, 0});
    x->flush();
    return !xcb_connection_has_error(x->raw());
}

bool X11WindowActions::setMaximized(WindowHandle window, bool maximized) {
    return changeState(window, maximized, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool X11WindowActions::setFullScreen(WindowHandle window, bool fullScreen) {
    return changeState(window, fullScreen, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

bool X11WindowActions::closeWindow(WindowHandle window) {
    XConnection* x = connection();
    if (!x || window == 0) return false;
    // The window manager asks the application, which may still keep the window (unsaved work).
    x->sendToWindowManager(window, x->atom("_NET_CLOSE_WINDOW"), {0, kPagerSource, 0, 0, 0});
    x->flush();
    return !xcb_connection_has_error(x->raw());
}

bool X11WindowActions::keepFromMinimizing(WindowHandle window) {
    XConnection* x = connection();
    if (!x || window == 0) return false;
    // Window managers that read the Motif hints leave out what they leave out (Qt writes them);
    // others offer minimising for every dialog, never for a tool bar. A tool bar's type first,
    // a dialog's after it: the window keeps its title bar everywhere.
    x->setProperty32(window, x->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                     {x->atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), x->atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    // In place before the window is mapped on the program's own connection.
    x->sync();
    return !xcb_connection_has_error(x->raw());
}

}  // namespace wharfside::platform
