#include "X11FullscreenWindows.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

// The window's frame in the root window's pixels, top-down; none when it is gone.
std::optional<Rect> topDownFrame(XConnection& x, xcb_window_t window) {
    xcb_connection_t* c = x.raw();
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto originCookie = xcb_translate_coordinates(c, window, x.root(), 0, 0);
    const auto geometry = ownReply(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const auto origin = ownReply(xcb_translate_coordinates_reply(c, originCookie, nullptr));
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
    xcb_connection_t* c = x.raw();
    // A pass runs every few seconds: its requests go out together, one round trip when the active
    // window and its process's windows are those of the last pass and nothing is full screen.
    const auto ask = [&](xcb_window_t window, const char* property, xcb_atom_t type, std::uint32_t length) {
        return xcb_get_property(c, 0, window, x.atom(property), type, 0, length);
    };
    const auto values = [&](xcb_get_property_cookie_t cookie) {
        std::vector<std::uint32_t> result;
        const auto reply = ownReply(xcb_get_property_reply(c, cookie, nullptr));
        if (!reply || reply->format != 32) return result;
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        result.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        return result;
    };
    const auto checkCookie = ask(x.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
    const auto activeCookie = ask(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, 1);
    const auto clientsCookie = ask(x.root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 4096);
    // The states the last pass asked for, asked again now on the guess that they are still the ones
    // to ask for; a reply not taken below is dropped.
    std::map<xcb_window_t, xcb_get_property_cookie_t> guessed;
    for (const auto w : std::exchange(lastAsked_, {}))
        guessed.emplace(w, ask(w, "_NET_WM_STATE", XCB_ATOM_ATOM, 64));
    const auto stateOf = [&](xcb_window_t w) {
        const auto found = guessed.find(w);
        if (found == guessed.end()) return ask(w, "_NET_WM_STATE", XCB_ATOM_ATOM, 64);
        const auto cookie = found->second;
        guessed.erase(found);
        return cookie;
    };
    struct DropGuesses {
        xcb_connection_t* c;
        std::map<xcb_window_t, xcb_get_property_cookie_t>& guessed;
        ~DropGuesses() {
            for (const auto& [w, cookie] : guessed) xcb_discard_reply(c, cookie.sequence);
        }
    } dropGuesses{c, guessed};
    const bool managed = !values(checkCookie).empty();
    const auto active = values(activeCookie);
    const auto clients = values(clientsCookie);
    if (!managed) return snapshot;
    snapshot.available = true;
    const xcb_window_t window = active.empty() ? XCB_NONE : active.front();
    // Windows that left the list are forgotten, so a reused id is read afresh; the active one is kept,
    // since a window manager may name a window it no longer lists (one just closed) for a while.
    std::erase_if(known_, [&](const auto& entry) {
        return entry.first != window &&
               std::find(clients.begin(), clients.end(), entry.first) == clients.end();
    });
    if (window == XCB_NONE) return snapshot;
    const xcb_atom_t fullscreen = x.atom("_NET_WM_STATE_FULLSCREEN");

    // The facts of windows not seen before, asked together with the active window's state.
    // A window seen first among the process's others and active now is asked its class only.
    struct Unknown {
        xcb_window_t window;
        xcb_get_property_cookie_t pid, wmClass;
    };
    std::vector<Unknown> unknown;
    const auto learn = [&](xcb_window_t w, bool withClass) {
        const auto found = known_.find(w);
        const bool pidKnown = found != known_.end();
        if (pidKnown && (!withClass || found->second.applicationName)) return;
        unknown.push_back(
            {w, pidKnown ? xcb_get_property_cookie_t{0} : ask(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1),
             withClass ? xcb_get_property(c, 0, w, x.atom("WM_CLASS"), XCB_ATOM_STRING, 0, 256)
                       : xcb_get_property_cookie_t{0}});
    };
    learn(window, true);
    if (processWindows)
        for (const auto client : clients)
            if (client != window) learn(client, false);
    const auto stateCookie = stateOf(window);
    lastAsked_.push_back(window);
    for (const auto& entry : unknown) {
        WindowFacts& facts = known_[entry.window];
        if (entry.pid.sequence != 0)
            if (const auto pid = values(entry.pid); !pid.empty()) facts.pid = pid.front();
        if (entry.wmClass.sequence == 0) continue;
        facts.applicationName.emplace();
        if (const auto reply = ownReply(xcb_get_property_reply(c, entry.wmClass, nullptr));
            reply && reply->format == 8) {
            // Instance, then class, each ending in a zero byte.
            const std::string wmClass(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                      static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
            const auto split = wmClass.find('\0');
            std::string name = split == std::string::npos ? std::string() : wmClass.substr(split + 1);
            if (const auto end = name.find('\0'); end != std::string::npos) name.resize(end);
            facts.applicationName = name.empty() ? wmClass.substr(0, split) : name;
        }
    }
    const WindowFacts& activeFacts = known_[window];
    snapshot.activeApplicationName = activeFacts.applicationName.value_or(std::string());

    // Only the windows of the active window's process can be its full-screen windows.
    struct Sibling {
        xcb_window_t window;
        xcb_get_property_cookie_t state;
    };
    std::vector<Sibling> siblings;
    if (processWindows && activeFacts.pid)
        for (const auto client : clients)
            if (const auto found = known_.find(client);
                client != window && found != known_.end() && found->second.pid == activeFacts.pid)
                siblings.push_back({client, stateOf(client)});
    for (const auto& sibling : siblings) lastAsked_.push_back(sibling.window);
    const bool activeIsFullscreen = holds(values(stateCookie), fullscreen);
    std::vector<xcb_window_t> fullscreenWindows;
    for (const auto& sibling : siblings)
        if (holds(values(sibling.state), fullscreen)) fullscreenWindows.push_back(sibling.window);
    const auto toGlobal = [&](xcb_window_t w) -> std::optional<Rect> {
        const auto frame = topDownFrame(x, w);
        if (!frame) return std::nullopt;
        return geometry.toGlobal(*frame);
    };
    if (activeIsFullscreen) {
        snapshot.activeFullscreenFrame = toGlobal(window);
        if (processWindows && snapshot.activeFullscreenFrame)
            snapshot.processFullscreenFrames.push_back(*snapshot.activeFullscreenFrame);
    }
    for (const auto other : fullscreenWindows)
        if (const auto frame = toGlobal(other)) snapshot.processFullscreenFrames.push_back(*frame);
    return snapshot;
}

}  // namespace wharfside::platform
