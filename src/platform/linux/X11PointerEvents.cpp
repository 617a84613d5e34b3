#include "X11PointerEvents.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "platform/Pointer.h"
#include "platform/ScreenGeometry.h"
#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

Point globalFromServerPixels(int x, int y) {
    // Qt keeps each screen's top-left corner in device pixels and scales the rest of it.
    QPoint logical(x, y);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        const QRect device(g.topLeft(), QSize(int(g.width() * ratio), int(g.height() * ratio)));
        if (!device.contains(x, y)) continue;
        logical = g.topLeft() + QPoint(int((x - g.x()) / ratio), int((y - g.y()) / ratio));
        break;
    }
    return ScreenGeometry::current().toGlobal(logical);
}

std::uint32_t buttonsFromServerMask(std::uint16_t mask) {
    // X numbers the buttons left 1, middle 2, right 3.
    return (mask & XCB_BUTTON_MASK_1 ? kLeftMouseButton : 0) |
           (mask & XCB_BUTTON_MASK_3 ? kRightMouseButton : 0) |
           (mask & XCB_BUTTON_MASK_2 ? kMiddleMouseButton : 0);
}

std::uint32_t buttonsFromQt() {
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    return (buttons & Qt::LeftButton ? kLeftMouseButton : 0) |
           (buttons & Qt::RightButton ? kRightMouseButton : 0) |
           (buttons & Qt::MiddleButton ? kMiddleMouseButton : 0);
}

X11PointerEvents::X11PointerEvents(Scheduler& scheduler) : PointerEvents(scheduler) {
    if (XConnection::qt()) reader_ = XEventReader::open([this](const xcb_generic_event_t& e) { handle(e); });
    if (!reader_) return;
    xcb_connection_t* c = reader_->connection().raw();
    if (const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
        input && input->present) {
        // Raw events come with version 2; the server sends them only to clients that said so.
        const auto version =
            ownReply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (version && version->major_version >= 2) inputOpcode_ = input->major_opcode;
    }
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return;
    // The extension answers only clients that said which version they speak.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    xfixesFirstEvent_ = xfixes->first_event;
    dragSelection_ = reader_->connection().atom("XdndSelection");
    xcb_xfixes_select_selection_input(c, reader_->connection().root(), dragSelection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    reader_->connection().flush();
}

X11PointerEvents::~X11PointerEvents() = default;

PointerEvents::Subscription X11PointerEvents::watch(QWidget& widget, WatchHandler handler) {
    if (!reader_) return {};
    const auto window = static_cast<std::uint32_t>(widget.winId());
    const std::uint64_t id = next_++;
    bool selected = false;
    for (const auto& [other, watch] : watches_) selected = selected || watch.window == window;
    watches_.emplace(id, Watch{window, std::make_shared<WatchHandler>(std::move(handler))});
    if (!selected) select(window, true);
    return Subscription([this, id, window, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        watches_.erase(id);
        for (const auto& [other, watch] : watches_)
            if (watch.window == window) return;
        select(window, false);
    });
}

PointerEvents::Subscription X11PointerEvents::watchDrags(std::function<void()> started) {
    if (!reader_) return {};
    const std::uint64_t id = next_++;
    drags_.emplace(id, std::make_shared<std::function<void()>>(std::move(started)));
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) drags_.erase(id);
    });
}

void X11PointerEvents::select(std::uint32_t window, bool on) {
    XConnection& x = reader_->connection();
    // Our own selection on a window Qt made; Qt's selections on its connection are untouched.
    const std::uint32_t mask =
        on ? XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_POINTER_MOTION : 0;
    xcb_change_window_attributes(x.raw(), window, XCB_CW_EVENT_MASK, &mask);
    x.flush();
}

bool X11PointerEvents::reportMotion(bool on) {
    if (!reader_ || inputOpcode_ == 0) return false;
    // Raw motion comes from the devices wherever the pointer is; moves that no device made (the
    // server's test extension, as tools drive the pointer) come only as motion, which reaches the
    // root window where no window beneath the pointer takes it first.
    const std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_MOTION;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? mask : 0u};
    XConnection& x = reader_->connection();
    xcb_input_xi_select_events(x.raw(), x.root(), 1, &selection.head);
    x.flush();
    return true;
}

void X11PointerEvents::handle(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) == XCB_GE_GENERIC) {
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (inputOpcode_ != 0 && generic.extension == inputOpcode_ &&
            (generic.event_type == XCB_INPUT_RAW_MOTION || generic.event_type == XCB_INPUT_MOTION))
            motionOccurred();
        return;
    }
    std::uint32_t window = 0;
    Crossing crossing = Crossing::moved;
    PointerSample sample;
    switch (event.response_type & 0x7f) {
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
            // Into or out of a window inside ours: the pointer is still over ours.
            if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
            window = e.event;
            crossing = (event.response_type & 0x7f) == XCB_ENTER_NOTIFY ? Crossing::entered : Crossing::left;
            sample = {globalFromServerPixels(e.root_x, e.root_y), buttonsFromServerMask(e.state)};
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            window = e.event;
            sample = {globalFromServerPixels(e.root_x, e.root_y), buttonsFromServerMask(e.state)};
            break;
        }
        default:
            if (xfixesFirstEvent_ != 0 &&
                (event.response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
                if (notify.selection != dragSelection_ || notify.owner == XCB_NONE) return;
                std::vector<std::weak_ptr<std::function<void()>>> started;
                for (const auto& [id, handler] : drags_) started.push_back(handler);
                for (const auto& weak : started)
                    if (const auto handler = weak.lock()) (*handler)();
            }
            return;
    }
    std::vector<std::weak_ptr<WatchHandler>> handlers;
    for (const auto& [id, watch] : watches_)
        if (watch.window == window) handlers.push_back(watch.handler);
    for (const auto& weak : handlers)
        if (const auto handler = weak.lock()) dispatch(*handler, crossing, sample);
}

PointerSample X11PointerEvents::read() {
    if (!reader_) return {ScreenGeometry::current().toGlobal(QCursor::pos()), buttonsFromQt()};
    XConnection& x = reader_->connection();
    const auto reply =
        ownReply(xcb_query_pointer_reply(x.raw(), xcb_query_pointer(x.raw(), x.root()), nullptr));
    reader_->drainQueued();
    if (!reply) return {};
    return {globalFromServerPixels(reply->root_x, reply->root_y), buttonsFromServerMask(reply->mask)};
}

}  // namespace wharfside::platform
