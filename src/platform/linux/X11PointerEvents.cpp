/*
 * Turns X events on a connection of its own into pointer crossings, moves, presses and drag starts
 * for subscribers. Events arrive in handle(), which sends them to the watches on widgets, to the
 * press and drag handlers, or to the watched areas. An area is an invisible window that reports
 * the pointer's entry, is then unmapped while motion samples tell when the pointer leaves, and is
 * mapped again after that. While a drag runs, dragPoll_ is set and the areas' windows stay
 * unmapped. Requests are only buffered by xcb, so each change ends with a flush.
 */
#include "X11PointerEvents.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/Pointer.h"
#include "platform/ScreenGeometry.h"
#include "platform/linux/XConnection.h"
#include "platform/linux/XEventReader.h"

namespace wharfside::platform {

// For a screen at (1920, 0) of 1280x720 with ratio 2, the device rectangle is 2560x1440 at the
// same corner; the server's (2120, 100) lies 200 and 100 pixels into it and becomes (2020, 50). A
// point on no screen is passed on unscaled.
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
    return ScreenGeometry::current().pointerToGlobal(logical);
}

QRect serverPixelsFromGlobal(const Rect& rect) {
    const QRect logical = ScreenGeometry::current().toQRect(rect);
    // The inverse of globalFromServerPixels, by the screen that holds the rectangle's centre.
    const QScreen* screen = QGuiApplication::screenAt(logical.center());
    if (!screen) return logical;
    // Only the distance from the screen's corner is scaled: with the corner at 1920 and ratio 2, a
    // logical 2020 becomes 1920 + 100 * 2 = 2120.
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const auto scale = [&](int value, int base) { return base + int(std::lround((value - base) * ratio)); };
    const int left = scale(logical.left(), origin.x()), top = scale(logical.top(), origin.y());
    // The edge is taken as x + width because QRect::right() lies one less than that.
    const int right = scale(logical.x() + logical.width(), origin.x());
    const int bottom = scale(logical.y() + logical.height(), origin.y());
    // At least one pixel each way, as the X server refuses a window without width or height.
    return QRect(left, top, std::max(right - left, 1), std::max(bottom - top, 1));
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

// Without Qt on X, or without a connection, reader_ stays null and the watches return empty
// subscriptions. inputOpcode_ and xfixesFirstEvent_ stay 0 when their extension cannot be used,
// and the code that needs them tests for that.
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
    stackingAtom_ = reader_->connection().atom("_NET_CLIENT_LIST_STACKING");
    activeAtom_ = reader_->connection().atom("_NET_ACTIVE_WINDOW");
    // A drag's source takes ownership of XdndSelection when the drag begins, so a new owner is the
    // sign of a start, whichever program it is in.
    xcb_xfixes_select_selection_input(c, reader_->connection().root(), dragSelection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    reader_->connection().flush();
}

X11PointerEvents::~X11PointerEvents() {
    if (!reader_) return;
    for (auto& [id, area] : areas_) xcb_destroy_window(reader_->connection().raw(), area.window);
    reader_->connection().flush();
}

PointerEvents::Subscription X11PointerEvents::watch(QWidget& widget, WatchHandler handler) {
    if (!reader_) return {};
    const auto window = static_cast<std::uint32_t>(widget.winId());
    const std::uint64_t id = next_++;
    bool selected = false;
    // The server keeps one event mask per window for this connection, so watches on the same
    // window share it: the first selects the events and the last to end removes them.
    for (const auto& [other, watch] : watches_) selected = selected || watch.window == window;
    watches_.emplace(id, Watch{window, std::make_shared<WatchHandler>(std::move(handler))});
    if (!selected) select(window, true);
    // A subscription may outlive this object; alive_ expires with it, and the closure then touches
    // nothing.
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

// False tells the caller that raw motion cannot be had here and no events will come for it.
bool X11PointerEvents::reportMotion(bool on) {
    if (!reader_ || inputOpcode_ == 0) return false;
    rawMotion_ = on;
    selectRaw();
    return true;
}

void X11PointerEvents::selectRaw() {
    // Raw events come from the devices wherever the pointer is, also while another client holds a
    // grab; moves that no device made (the server's test extension, as tools drive the pointer) come
    // only as motion, which reaches the root window where no window beneath the pointer takes it first.
    std::uint32_t mask = 0;
    if (rawMotion_) mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_MOTION;
    // Each selection replaces the one before it, so the mask is built from both users every time:
    // leaving out presses while turning motion on would end the press events.
    if (!presses_.empty()) mask |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    // The request reads the mask words straight after the head, whose count of 1 announces the
    // single word that follows.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    XConnection& x = reader_->connection();
    xcb_input_xi_select_events(x.raw(), x.root(), 1, &selection.head);
    x.flush();
}

PointerEvents::Subscription X11PointerEvents::watchPresses(PressHandler handler) {
    if (!reader_ || inputOpcode_ == 0) return {};
    const std::uint64_t id = next_++;
    const bool first = presses_.empty();
    presses_.emplace(id, std::make_shared<PressHandler>(std::move(handler)));
    if (first) selectRaw();
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        // Raw presses stay selected while another handler is left; only the last to go selects
        // anew without them.
        if (!alive.lock() || presses_.erase(id) == 0 || !presses_.empty()) return;
        selectRaw();
    });
}

void X11PointerEvents::pressed(std::uint32_t button) {
    // X numbers the buttons left 1, middle 2, right 3; wheels and others are no presses here.
    const std::uint32_t bit = button == 1   ? kLeftMouseButton
                              : button == 2 ? kMiddleMouseButton
                              : button == 3 ? kRightMouseButton
                                            : 0;
    if (bit == 0 || presses_.empty()) return;
    // A raw press carries no position on the root window, so the server is asked for it.
    PointerSample sample = read();
    // The button may be up again by the time the server answers, so its bit is added to what was
    // read.
    sample.buttons |= bit;
    // Weak pointers, as a handler may end another's subscription: that one is then skipped instead
    // of called after its end.
    std::vector<std::weak_ptr<PressHandler>> handlers;
    for (const auto& [id, handler] : presses_) handlers.push_back(handler);
    withSample(sample, [&] {
        for (const auto& weak : handlers)
            if (const auto handler = weak.lock()) (*handler)(bit, sample);
    });
}

void X11PointerEvents::dragStarted() {
    // The drag's source looks for the window to drop on under the pointer: the areas' windows step
    // aside until its button is up.
    if (areas_.empty() || dragPoll_) return;
    for (auto& [id, area] : areas_)
        if (!area.inside) showAreaWindow(area, false);
    reader_->connection().flush();
    // Besides watching for the release, dragPoll_ marks the drag for the other methods: while it
    // is set, an area that is added or left does not map its window.
    dragPoll_ = poll([this](const PointerSample& sample) {
        if (sample.buttons != 0) return;
        dragPoll_.reset();
        for (auto& [id, area] : areas_)
            if (!area.inside) showAreaWindow(area, true);
        reader_->connection().flush();
    });
}

// An area without width or height gets an empty subscription. Otherwise its window is created
// unmapped and shown at the end, unless a drag is running; the end of the drag shows it then.
PointerEvents::Subscription X11PointerEvents::watchArea(const Rect& area, WatchHandler handler) {
    if (!reader_ || area.width() <= 0 || area.height() <= 0) return {};
    XConnection& x = reader_->connection();
    const QRect pixels = serverPixelsFromGlobal(area);
    const std::uint32_t window = xcb_generate_id(x.raw());
    // Override-redirect: no window manager frames, moves or focuses it. Only entering is selected.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_ENTER_WINDOW};
    // An input-only window draws nothing and must have depth and border 0. The values follow the
    // order of their mask bits, override-redirect before the event mask.
    xcb_create_window(x.raw(), XCB_COPY_FROM_PARENT, window, x.root(), std::int16_t(pixels.x()),
                      std::int16_t(pixels.y()), std::uint16_t(pixels.width()), std::uint16_t(pixels.height()),
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const std::uint64_t id = next_++;
    Area& added = areas_[id];
    added.area = area;
    added.window = window;
    added.handler = std::make_shared<WatchHandler>(std::move(handler));
    // Called once the area is in areas_, since it goes by whether that is empty.
    updateAreaWatches();
    if (!dragPoll_) showAreaWindow(added, true);
    x.flush();
    return Subscription([this, id, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        const auto found = areas_.find(id);
        if (found == areas_.end()) return;
        xcb_destroy_window(reader_->connection().raw(), found->second.window);
        areas_.erase(found);
        // When this was the last area, the root window's events and a running drag poll end too.
        updateAreaWatches();
        reader_->connection().flush();
    });
}

// Leaves the flush to the caller, so that several windows can change in one go.
void X11PointerEvents::showAreaWindow(Area& area, bool shown) {
    xcb_connection_t* c = reader_->connection().raw();
    if (!shown) {
        xcb_unmap_window(c, area.window);
        return;
    }
    // Mapped on top; a pointer already in the area gets the window's enter at once.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Raised before it is mapped, so that it does not appear beneath other windows first.
    xcb_configure_window(c, area.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_map_window(c, area.window);
}

void X11PointerEvents::updateAreaWatches() {
    // Raised windows may cover the areas' windows: the window manager's stacking list and active
    // window change with every raise, and neither changes as the pointer moves.
    const bool watch = !areas_.empty();
    // The root's mask is changed only when the first area comes or the last one goes.
    if (watch != rootWatched_) {
        rootWatched_ = watch;
        const std::uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
        xcb_change_window_attributes(reader_->connection().raw(), reader_->connection().root(),
                                     XCB_CW_EVENT_MASK, &mask);
    }
    // With no areas left there are no windows to bring back after the drag.
    if (!watch) dragPoll_.reset();
}

void X11PointerEvents::raiseAreaWindows() {
    xcb_connection_t* c = reader_->connection().raw();
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // Areas with the pointer inside, and all of them during a drag, have unmapped windows and are
    // raised when shown again.
    for (auto& [id, area] : areas_)
        if (!area.inside && !dragPoll_)
            xcb_configure_window(c, area.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    reader_->connection().flush();
}

// The window reports only the entry. It is unmapped at once so that clicks and moves reach what
// lies beneath it; inside is set first, and a further enter event for the same area is ignored.
void X11PointerEvents::areaEntered(std::uint64_t id) {
    const auto found = areas_.find(id);
    if (found == areas_.end() || found->second.inside) return;
    Area& area = found->second;
    area.inside = true;
    showAreaWindow(area, false);
    reader_->connection().flush();
    // From here the pointer's movements tell where it is, until it is out of the area again.
    area.movements = watchMotion([this, id](const PointerSample& sample) { areaMoved(id, sample); });
    const PointerSample sample = read();
    if (const auto handler = area.handler) dispatch(*handler, Crossing::entered, sample);
    // The handler may have ended the watch, so the area is looked up again. The same sample is
    // then tested against the area: a pointer that was gone by the time of the read gets its left
    // now, otherwise a moved follows.
    if (const auto again = areas_.find(id); again != areas_.end()) areaMoved(id, sample);
}

void X11PointerEvents::areaMoved(std::uint64_t id, const PointerSample& sample) {
    const auto found = areas_.find(id);
    if (found == areas_.end() || !found->second.inside) return;
    Area& area = found->second;
    // Copied so that the handler lives through its call even if it ends the watch and the area is
    // erased.
    const auto handler = area.handler;
    // A point of slack: the window covers the area rounded to whole pixels.
    const Rect& r = area.area;
    const Point& p = sample.location;
    // For an area from 100 to 200 across, 99 to 201 counts as inside. Without the slack, a pointer
    // on the window's rounded edge could enter and leave by turns.
    if (p.x >= r.minX() - 1 && p.x <= r.maxX() + 1 && p.y >= r.minY() - 1 && p.y <= r.maxY() + 1) {
        if (handler) dispatch(*handler, Crossing::moved, sample);
        return;
    }
    // The area is back in its outside state, its motion watch ended and its window mapped, before
    // the handler hears of it, as the handler may remove the area.
    area.inside = false;
    area.movements.reset();
    if (!dragPoll_) showAreaWindow(area, true);
    reader_->connection().flush();
    if (handler) dispatch(*handler, Crossing::left, sample);
}

void X11PointerEvents::handle(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client and is masked off. Extension events of this
    // kind share one type and are told apart by the extension's opcode, which the server assigns.
    if ((event.response_type & 0x7f) == XCB_GE_GENERIC) {
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (inputOpcode_ == 0 || generic.extension != inputOpcode_) return;
        // Only the fact that the pointer moved is passed on; no position is taken from these
        // events.
        if (generic.event_type == XCB_INPUT_RAW_MOTION || generic.event_type == XCB_INPUT_MOTION)
            motionOccurred();
        else if (generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS)
            pressed(reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event).detail);
        return;
    }
    std::uint32_t window = 0;
    // Motion events keep this value; enter and leave events replace it.
    Crossing crossing = Crossing::moved;
    PointerSample sample;
    switch (event.response_type & 0x7f) {
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            // Enter and leave events have the same layout, so one cast serves both.
            const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
            // Areas come before the widget watches: an enter on an area's window ends here and
            // goes through areaEntered, which reads its own sample.
            if ((event.response_type & 0x7f) == XCB_ENTER_NOTIFY)
                for (const auto& [id, area] : areas_)
                    if (area.window == e.event) return areaEntered(id);
            // Into or out of a window inside ours: the pointer is still over ours.
            if (e.detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
            window = e.event;
            crossing = (event.response_type & 0x7f) == XCB_ENTER_NOTIFY ? Crossing::entered : Crossing::left;
            // Root coordinates are used, so the window's own place does not matter.
            sample = {globalFromServerPixels(e.root_x, e.root_y), buttonsFromServerMask(e.state)};
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            window = e.event;
            sample = {globalFromServerPixels(e.root_x, e.root_y), buttonsFromServerMask(e.state)};
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (e.atom == stackingAtom_ || e.atom == activeAtom_) raiseAreaWindows();
            return;
        }
        default:
            // The server assigns the extension's first event number at run time, so this cannot be
            // a case label.
            if (xfixesFirstEvent_ != 0 &&
                (event.response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
                const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
                // An owner of none means the selection was given up, which starts no drag.
                if (notify.selection != dragSelection_ || notify.owner == XCB_NONE) return;
                // The areas' windows step aside before the handlers run.
                dragStarted();
                std::vector<std::weak_ptr<std::function<void()>>> started;
                for (const auto& [id, handler] : drags_) started.push_back(handler);
                for (const auto& weak : started)
                    if (const auto handler = weak.lock()) (*handler)();
            }
            return;
    }
    // Several watches may share the window. They are collected first because a handler may add or
    // end watches while it runs.
    std::vector<std::weak_ptr<WatchHandler>> handlers;
    for (const auto& [id, watch] : watches_)
        if (watch.window == window) handlers.push_back(watch.handler);
    for (const auto& weak : handlers)
        if (const auto handler = weak.lock()) dispatch(*handler, crossing, sample);
}

// Asks the server and waits for the answer; without a connection of its own it goes by Qt's cursor
// and buttons.
PointerSample X11PointerEvents::read() {
    if (!reader_) return {ScreenGeometry::current().pointerToGlobal(QCursor::pos()), buttonsFromQt()};
    XConnection& x = reader_->connection();
    const auto reply =
        ownReply(xcb_query_pointer_reply(x.raw(), xcb_query_pointer(x.raw(), x.root()), nullptr));
    // Events that came in ahead of the reply now lie in xcb's queue and would otherwise wait there
    // until the socket has more to read.
    reader_->drainQueued();
    // A failed query gives a default sample rather than the last known place.
    if (!reply) return {};
    return {globalFromServerPixels(reply->root_x, reply->root_y), buttonsFromServerMask(reply->mask)};
}

}  // namespace wharfside::platform
