#include "X11FullscreenWindows.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// The window's frame in the root window's pixels, top-down; none when it is gone.
std::optional<Rect> topDownFrame(XConnection& x, xcb_window_t window) {
    xcb_connection_t* c = x.raw();
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto originCookie = xcb_translate_coordinates(c, window, x.root(), 0, 0);
    const auto geometry = own(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const auto origin = own(xcb_translate_coordinates_reply(c, originCookie, nullptr));
    if (!geometry || !origin) return std::nullopt;
    return Rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool holds(const std::vector<std::uint32_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

}  // namespace

X11FullscreenWindows::X11FullscreenWindows() = default;
X11FullscreenWindows::~X11FullscreenWindows() = default;

FullscreenWindowsSnapshot X11FullscreenWindows::read(const ScreenGeometry& geometry, bool processWindows) {
    const std::lock_guard lock(mutex_);
    if (!opened_) {
        opened_ = true;
        x_ = XConnection::open();
        if (x_)
            x_->preloadAtoms({"_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW", "_NET_WM_STATE",
                              "_NET_WM_STATE_FULLSCREEN", "_NET_WM_PID", "_NET_CLIENT_LIST", "WM_CLASS"});
    }
    FullscreenWindowsSnapshot snapshot;
    if (!x_) return snapshot;
    XConnection& x = *x_;
    if (x.property32(x.root(), x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty()) return snapshot;
    snapshot.available = true;
    const auto active = x.property32(x.root(), x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_NONE) return snapshot;
    const xcb_window_t window = active.front();
    const xcb_atom_t state = x.atom("_NET_WM_STATE");
    const xcb_atom_t fullscreen = x.atom("_NET_WM_STATE_FULLSCREEN");
    if (const auto wmClass = x.propertyBytes(window, x.atom("WM_CLASS"), XCB_ATOM_STRING)) {
        // Instance, then class, each ending in a zero byte.
        const auto split = wmClass->find('\0');
        std::string name = split == std::string::npos ? *wmClass : wmClass->substr(split + 1);
        if (const auto end = name.find('\0'); end != std::string::npos) name.resize(end);
        snapshot.activeApplicationName = name.empty() ? wmClass->substr(0, split) : name;
    }
    const auto toGlobal = [&](xcb_window_t w) -> std::optional<Rect> {
        const auto frame = topDownFrame(x, w);
        if (!frame) return std::nullopt;
        return geometry.toGlobal(*frame);
    };
    if (holds(x.property32(window, state, XCB_ATOM_ATOM), fullscreen))
        snapshot.activeFullscreenFrame = toGlobal(window);
    if (!processWindows) return snapshot;

    const auto pid = x.property32(window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pid.empty()) {
        if (snapshot.activeFullscreenFrame)
            snapshot.processFullscreenFrames.push_back(*snapshot.activeFullscreenFrame);
        return snapshot;
    }
    // One round trip for the owners of all clients, then one for the states of the process's.
    xcb_connection_t* c = x.raw();
    const auto clients = x.property32(x.root(), x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    std::vector<xcb_get_property_cookie_t> owners;
    for (const auto client : clients)
        owners.push_back(xcb_get_property(c, 0, client, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1));
    std::vector<xcb_window_t> ours;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const auto reply = own(xcb_get_property_reply(c, owners[i], nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) == pid.front())
            ours.push_back(clients[i]);
    }
    std::vector<xcb_get_property_cookie_t> states;
    for (const auto client : ours)
        states.push_back(xcb_get_property(c, 0, client, state, XCB_ATOM_ATOM, 0, 64));
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const auto reply = own(xcb_get_property_reply(c, states[i], nullptr));
        if (!reply || reply->format != 32) continue;
        const auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        if (std::find(atoms, atoms + count, fullscreen) == atoms + count) continue;
        if (const auto frame = toGlobal(ours[i])) snapshot.processFullscreenFrames.push_back(*frame);
    }
    return snapshot;
}

}  // namespace wharfside::platform
