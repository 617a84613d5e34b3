/*
 * Builds a front-to-back list of the windows now visible, each with process, type, layer, opacity
 * and frame. One call reads the stacking list, sends the property, attribute, geometry and
 * position requests of every window, then collects the replies window by window and turns them
 * into entries. The connection is opened by the first call and shared by later ones, with a mutex
 * held for the whole read. No answer at all (no server, no stacking list) is kept apart from a
 * list without windows.
 */
#include "X11WindowList.h"

#include <algorithm>

#include "platform/linux/X11WindowFrames.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

using PropertyReply = XReply<xcb_get_property_reply_t>;

// A window that closed after the list was read answers with an error and a null reply. Freeing a
// null error does nothing, so both outcomes take the same path.
PropertyReply takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    auto reply = ownReply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    return reply;
}

// The value length is in bytes, so 12 bytes make three items. A null reply or another format gives
// an empty list, which the loop over the windows treats as a property not set.
std::vector<std::uint32_t> items(const PropertyReply& reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// The requests of one window, sent before any reply is read.
struct Pending {
    xcb_window_t window;
    xcb_get_property_cookie_t pid, type, state, opacity, extents;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

}  // namespace

X11WindowList::X11WindowList() = default;
X11WindowList::~X11WindowList() = default;

std::optional<std::vector<ListedWindow>> X11WindowList::onScreenWindows() const {
    const std::lock_guard lock(mutex_);
    if (!opened_) {
        // Set before the attempt, so a failed connection is not tried again by later calls.
        opened_ = true;
        x_ = XConnection::open();
    }
    if (!x_) return std::nullopt;
    XConnection& x = *x_;
    xcb_connection_t* c = x.raw();
    x.preloadAtoms({"_NET_CLIENT_LIST_STACKING", "_NET_WM_PID", "WM_CLIENT_LEADER", "_NET_WM_WINDOW_TYPE",
                    "_NET_WM_STATE", "_NET_WM_WINDOW_OPACITY", "_NET_FRAME_EXTENTS", "_NET_WM_STATE_HIDDEN",
                    "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW", "_NET_WM_WINDOW_TYPE_NORMAL",
                    "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_UTILITY",
                    "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_SPLASH",
                    "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP",
                    "_NET_WM_WINDOW_TYPE_NOTIFICATION"});
    // The length counts four-byte units, so up to 4096 windows are read.
    const auto stacking = takeProperty(
        c, xcb_get_property(c, 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096));
    if (!stacking || stacking->type != XCB_ATOM_WINDOW || stacking->format != 32) return std::nullopt;
    auto clients = items(stacking);
    // The stacking list runs bottom to top.
    std::reverse(clients.begin(), clients.end());

    std::vector<Pending> pending;
    pending.reserve(clients.size());
    for (const xcb_window_t window : clients) {
        const auto property = [&](const char* name, xcb_atom_t type, std::uint32_t length) {
            return xcb_get_property(c, 0, window, x.atom(name), type, 0, length);
        };
        pending.push_back(
            {window, property("_NET_WM_PID", XCB_ATOM_CARDINAL, 1),
             property("_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 32), property("_NET_WM_STATE", XCB_ATOM_ATOM, 64),
             property("_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL, 1),
             property("_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4), xcb_get_window_attributes(c, window),
             xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, x.root(), 0, 0)});
    }
    // Asked once, after the window requests are queued; xcb keeps their replies until they are
    // taken by cookie.
    const auto [primaryX, primaryY] = primaryMonitorOrigin(x);

    std::vector<ListedWindow> result;
    for (const auto& p : pending) {
        // Every reply is taken, so nothing stays queued for a window that is skipped.
        const auto pid = items(takeProperty(c, p.pid));
        const auto types = items(takeProperty(c, p.type));
        const auto states = items(takeProperty(c, p.state));
        const auto opacity = items(takeProperty(c, p.opacity));
        const auto extents = items(takeProperty(c, p.extents));
        xcb_generic_error_t* error = nullptr;
        const auto attributes = ownReply(xcb_get_window_attributes_reply(c, p.attributes, &error));
        std::free(error);
        error = nullptr;
        const auto geometry = ownReply(xcb_get_geometry_reply(c, p.geometry, &error));
        std::free(error);
        error = nullptr;
        const auto origin = ownReply(xcb_translate_coordinates_reply(c, p.origin, &error));
        std::free(error);

        const auto hasState = [&](const char* name) {
            return std::find(states.begin(), states.end(), x.atom(name)) != states.end();
        };
        // Hidden is tested as well, because some window managers keep a minimised window mapped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            hasState("_NET_WM_STATE_HIDDEN"))
            continue;

        ListedWindow listed;
        listed.window = p.window;
        // A window that names no process itself may have it on its client leader.
        listed.pid = !pid.empty() && pid.front() != 0 ? std::optional(static_cast<int>(pid.front()))
                                                      : windowProcess(x, p.window);
        listed.type = windowTypeFromAtoms(x, types);
        // The above and below states only move normal and dialog windows, and above wins where
        // both are set. Every other type has a fixed layer, 3 unless it is named here.
        switch (listed.type) {
            case WindowType::normal:
            case WindowType::dialog:
                listed.layer = hasState("_NET_WM_STATE_ABOVE") ? 3 : hasState("_NET_WM_STATE_BELOW") ? -1 : 0;
                break;
            case WindowType::desktop:
                listed.layer = -1;
                break;
            case WindowType::dock:
                listed.layer = 20;
                break;
            case WindowType::notification:
                listed.layer = 25;
                break;
            default:
                listed.layer = 3;
                break;
        }
        // Full opacity is 0xffffffff, which gives 1.0; 0x7fffffff gives about 0.5. Without the
        // property alpha keeps its default.
        if (!opacity.empty()) listed.alpha = static_cast<double>(opacity.front()) / 0xffffffffu;
        if (geometry && origin) {
            // Converting to double first keeps the unsigned extents from wrapping below zero. A
            // window at (1930, 50) with extents 4, 4, 30, 4 and size 800 by 600, with the primary
            // monitor at (1920, 0), gets the frame (6, 20, 808, 634).
            const std::uint32_t left = extents.size() == 4 ? extents[0] : 0;
            const std::uint32_t right = extents.size() == 4 ? extents[1] : 0;
            const std::uint32_t top = extents.size() == 4 ? extents[2] : 0;
            const std::uint32_t bottom = extents.size() == 4 ? extents[3] : 0;
            listed.topLeftFrame =
                Rect(double(origin->dst_x) - left - primaryX, double(origin->dst_y) - top - primaryY,
                     double(geometry->width) + left + right, double(geometry->height) + top + bottom);
        }
        result.push_back(listed);
    }
    return result;
}

}  // namespace wharfside::platform
