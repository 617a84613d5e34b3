#include "X11WorkspaceEvents.h"

#include <cstdlib>

#include "platform/Log.h"

namespace wharfside::platform {

X11WorkspaceEvents::X11WorkspaceEvents(QObject* parent) : WorkspaceEvents(parent) {
    x_ = XConnection::open();
    if (!x_) return;
    x_->preloadAtoms({"_NET_CURRENT_DESKTOP"});
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x_->raw(), x_->root(), XCB_CW_EVENT_MASK, &mask);
    current_ = currentDesktop();
    eventNotifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x_->raw()), QSocketNotifier::Read);
    connect(eventNotifier_.get(), &QSocketNotifier::activated, this, &X11WorkspaceEvents::readEvents);
    x_->flush();
}

X11WorkspaceEvents::~X11WorkspaceEvents() = default;

std::vector<std::uint32_t> X11WorkspaceEvents::currentDesktop() {
    return x_->property32(x_->root(), x_->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
}

void X11WorkspaceEvents::readEvents() {
    if (xcb_connection_has_error(x_->raw())) {
        static const Log log("com.wharfSide", "Workspaces");
        log.error("Lost the connection to the X server");
        eventNotifier_->setEnabled(false);
        return;
    }
    const xcb_atom_t currentAtom = x_->atom("_NET_CURRENT_DESKTOP");
    bool touched = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_->raw())) {
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            touched = touched || (notify->window == x_->root() && notify->atom == currentAtom);
        }
        std::free(event);
    }
    if (!touched) return;
    // Window managers rewrite the property with an unchanged value; only a real switch counts.
    auto now = currentDesktop();
    if (now == current_) return;
    current_ = std::move(now);
    emit activeWorkspaceChanged();
}

}  // namespace wharfside::platform
