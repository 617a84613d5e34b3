#include "X11AccessibilityManager.h"

#include "platform/linux/XConnection.h"

namespace wharfside::platform {

X11AccessibilityManager::X11AccessibilityManager() = default;
X11AccessibilityManager::~X11AccessibilityManager() = default;

bool X11AccessibilityManager::isTrusted() const {
    const std::lock_guard lock(mutex_);
    if (!opened_) {
        opened_ = true;
        x_ = XConnection::open();
    }
    if (!x_) return false;
    xcb_connection_t* c = x_->raw();
    // An empty list still counts: the window manager keeps it, there is just no window yet.
    const auto reply = ownReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, x_->root(), x_->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 0), nullptr));
    return reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32;
}

}  // namespace wharfside::platform
