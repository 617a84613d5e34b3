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

}  // namespace wharfside::platform
