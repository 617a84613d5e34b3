#include "X11Pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "platform/ScreenGeometry.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

Point X11Pointer::location() const {
    // Qt asks the server and turns its device pixels into Qt's coordinates.
    return ScreenGeometry::current().toGlobal(QCursor::pos());
}

std::uint32_t X11Pointer::pressedButtons() const {
    XConnection* x = XConnection::qt();
    if (!x) {
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        return (buttons & Qt::LeftButton ? kLeftMouseButton : 0) |
               (buttons & Qt::RightButton ? kRightMouseButton : 0) |
               (buttons & Qt::MiddleButton ? kMiddleMouseButton : 0);
    }
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(x->raw(), xcb_query_pointer(x->raw(), x->root()), nullptr), &std::free);
    if (!reply) return 0;
    const std::uint16_t mask = reply->mask;
    // X numbers the buttons left 1, middle 2, right 3.
    return (mask & XCB_BUTTON_MASK_1 ? kLeftMouseButton : 0) |
           (mask & XCB_BUTTON_MASK_3 ? kRightMouseButton : 0) |
           (mask & XCB_BUTTON_MASK_2 ? kMiddleMouseButton : 0);
}

}  // namespace wharfside::platform
