/*
 * Answers questions about windows by reading X properties at the time of the call; no window data
 * is kept between calls. Each query locks mutex_, takes the shared connection, opened on first
 * use, and returns nullopt without one. Windows may vanish at any moment, so windows, type and
 * state tell an unreadable window from one that merely lacks a property.
 */
#include "X11WindowReader.h"

#include <algorithm>

#include "platform/linux/X11WindowFrames.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

// The 32-bit items of a property: none when the window cannot be read (it went away), empty when
// it lacks the property.
std::optional<std::vector<std::uint32_t>> items32(XConnection& x, xcb_window_t window, const char* property,
                                                  xcb_atom_t type, std::uint32_t length = 1024) {
    xcb_connection_t* c = x.raw();
    xcb_generic_error_t* error = nullptr;
    const auto reply = ownReply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, x.atom(property), type, 0, length), &error));
    std::free(error);
    if (!reply) return std::nullopt;
    std::vector<std::uint32_t> result;
    // A missing property comes back with format 0, which gives the empty list rather than nullopt.
    if (reply->format != 32) return result;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so 12 bytes make 3 items. They are copied because the data belongs
    // to the reply, which is freed on return.
    result.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    return result;
}

}  // namespace

X11WindowReader::X11WindowReader() = default;
X11WindowReader::~X11WindowReader() = default;

// Call with mutex_ held, as it changes opened_ and x_ although it is const. A failed open is not
// tried again.
XConnection* X11WindowReader::connection() const {
    if (!opened_) {
        opened_ = true;
        x_ = XConnection::open();
    }
    return x_.get();
}

// Returns nullopt when the client list itself cannot be read, and an empty vector when no window
// belongs to pid. Passing kWindowsWithoutProcess lists the windows for which no process is found.
std::optional<std::vector<WindowHandle>> X11WindowReader::windows(int pid) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    xcb_connection_t* c = x->raw();
    const auto reply = ownReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, x->root(), x->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    // A root window without the property has type 0 and ends here too, so a missing list is not
    // mistaken for an empty one.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) return std::nullopt;
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    const std::vector<xcb_window_t> clients(data, data + xcb_get_property_value_length(reply.get()) / 4);
    // Every client's process asked at once: one round trip for the whole list. Only windows that
    // name none themselves ask their client leader.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(clients.size());
    const xcb_atom_t pidAtom = x->atom("_NET_WM_PID");
    for (const auto client : clients)
        cookies.push_back(xcb_get_property(c, 0, client, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
    std::vector<WindowHandle> result;
    // Replies are matched to windows by index, so cookies and clients must keep the same order and
    // length. Each cookie is collected, also for windows that are gone.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        const auto owner = ownReply(xcb_get_property_reply(c, cookies[i], &error));
        std::free(error);
        std::optional<int> process;
        // The length check guards the read of one 32-bit value: an absent or wrongly typed
        // property has none and goes on to windowProcess.
        if (owner && owner->format == 32 && xcb_get_property_value_length(owner.get()) >= 4)
            process =
                static_cast<int>(*static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())));
        else if (owner)
            process = windowProcess(*x, clients[i]);
        else
            continue;  // gone
        // Say A names process 42, B names none and neither does its leader, and C is gone: 42
        // gives A, kWindowsWithoutProcess gives B, and C is in neither.
        if (process.value_or(kWindowsWithoutProcess) == pid) result.push_back(clients[i]);
    }
    return result;
}

// Unlike windows, this does not turn a missing process into kWindowsWithoutProcess; the caller
// gets whatever optional windowProcess returns.
std::optional<int> X11WindowReader::pid(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    return windowProcess(*x, window);
}

std::optional<Size> X11WindowReader::sizeIncrement(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    // Qualified because the plain name would find this member function instead of the free one.
    return platform::sizeIncrement(*x, window);
}

std::optional<WindowType> X11WindowReader::type(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    const auto values = items32(*x, window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    if (!values) return std::nullopt;
    // An empty list is passed on as well, so a window without a type is classified there and not
    // reported as unreadable.
    return windowTypeFromAtoms(*x, *values);
}

// All flags come from a single read, so they describe the same moment. A window without the
// property gets a state from that empty list, with every flag below false; only an unreadable one
// gives nullopt.
std::optional<WindowState> X11WindowReader::state(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    const auto values = items32(*x, window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    if (!values) return std::nullopt;
    const auto has = [&](const char* name) {
        return std::find(values->begin(), values->end(), x->atom(name)) != values->end();
    };
    WindowState state;
    state.minimized = has("_NET_WM_STATE_HIDDEN");
    state.fullscreen = has("_NET_WM_STATE_FULLSCREEN");
    state.maximizedHorizontally = has("_NET_WM_STATE_MAXIMIZED_HORZ");
    state.maximizedVertically = has("_NET_WM_STATE_MAXIMIZED_VERT");
    state.modal = has("_NET_WM_STATE_MODAL");
    state.skipsTaskbar = has("_NET_WM_STATE_SKIP_TASKBAR");
    return state;
}

std::optional<std::string> X11WindowReader::title(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    // The UTF-8 title is preferred; WM_NAME is read only when this gives no value.
    if (auto name = x->propertyBytes(window, x->atom("_NET_WM_NAME"), x->atom("UTF8_STRING"))) return name;
    return x->propertyBytes(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
}

std::optional<Rect> X11WindowReader::topLeftFrame(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    return readTopLeftFrame(*x, window);
}

}  // namespace wharfside::platform
