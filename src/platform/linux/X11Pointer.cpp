/*
 * Tells where the pointer is and which buttons are down, from the sample being handed out if there
 * is one, else by a fresh question to Qt or the X server. The event source is made by the first
 * call of events(); until then there is no sample to look at.
 */
#include "X11Pointer.h"

#include <QCursor>
#include <cstdlib>
#include <memory>

#include "platform/ScreenGeometry.h"
#include "platform/linux/X11PointerEvents.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

X11Pointer::X11Pointer() = default;
X11Pointer::~X11Pointer() = default;

PointerEvents& X11Pointer::events() const {
    if (!events_) events_ = std::make_unique<X11PointerEvents>(Scheduler::main());
    return *events_;
}

Point X11Pointer::location() const {
    if (events_ && events_->currentSample()) return events_->currentSample()->location;
    // Qt asks the server and turns its device pixels into Qt's coordinates.
    return ScreenGeometry::current().pointerToGlobal(QCursor::pos());
}

std::uint32_t X11Pointer::pressedButtons() const {
    if (events_ && events_->currentSample()) return events_->currentSample()->buttons;
    XConnection* x = XConnection::qt();
    if (!x) return buttonsFromQt();
    const auto reply =
        ownReply(xcb_query_pointer_reply(x->raw(), xcb_query_pointer(x->raw(), x->root()), nullptr));
    // A failed query reads as no button held.
    if (!reply) return 0;
    return buttonsFromServerMask(reply->mask);
}

}  // namespace wharfside::platform
