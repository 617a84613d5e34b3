// The window lists of X11WindowReader: many windows read at once, every request of a batch sent
// before the first reply is taken.

#include <algorithm>

#include "X11WindowFrames.h"
#include "X11WindowReader.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

// The _NET_WM_DESKTOP value of a window shown on every desktop; it is no index, so it must be
// tested before the value is used as one.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// One property as read: `exists` false when the window went away, `present` false when the
// window lacks the property (or has it in another type).
struct Property {
    bool exists = false;
    bool present = false;
    // Filled from 32-bit values; `bytes` below from 8-bit text. At most one of the two holds
    // anything.
    std::vector<std::uint32_t> items;
    std::string bytes;
};

// Waits for one reply and copies its value out, since the reply is freed on return. A window that
// went away gives a null reply and so a Property with both flags false.
Property readProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    const auto reply = ownReply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    Property property;
    if (!reply) return property;
    property.exists = true;
    if (reply->type == XCB_ATOM_NONE) return property;
    property.present = true;
    const auto length = xcb_get_property_value_length(reply.get());
    const auto* value = xcb_get_property_value(reply.get());
    if (reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(value);
        property.items.assign(data, data + length / 4);
    } else if (reply->format == 8) {
        property.bytes.assign(static_cast<const char*>(value), length);
    }
    return property;
}

// Everything the lists say of one window.
struct WindowFacts {
    xcb_window_t window = 0;
    // False when the window closed during reading; the callers then drop the entry without using
    // its other fields.
    bool exists = false;
    std::optional<std::uint32_t> pid;
    std::optional<WindowType> type;  // none: no declared type
    // Kept whole, because elementOf needs to know whether the property was there, not just what it
    // held.
    Property state, allowedActions;
    std::optional<std::string> netName, wmName;
    std::optional<std::uint32_t> desktop, opacity;
    bool viewable = false;
    std::optional<Rect> topLeftFrame;

    // An absent property has no items, so the answer is then no.
    bool hasState(XConnection& x, const char* name) const {
        return std::find(state.items.begin(), state.items.end(), x.atom(name)) != state.items.end();
    }
    bool allows(XConnection& x, const char* name) const {
        const auto& items = allowedActions.items;
        return std::find(items.begin(), items.end(), x.atom(name)) != items.end();
    }
};

// A window that declares no type has none here: the reader tells the two apart.
std::optional<WindowType> firstKnownType(XConnection& x, const std::vector<std::uint32_t>& atoms) {
    // windowTypeFromAtoms would call an empty list normal, so it is caught here first. A list of
    // only unknown atoms still has a type, other.
    if (atoms.empty()) return std::nullopt;
    return windowTypeFromAtoms(x, atoms);
}

// Reads all facts in two passes: the first sends every request for every window, the second takes
// the replies in the same order. The number of waits thus hardly grows with the number of windows.
// The result has one entry for each window, in the order given, with vanished windows marked by
// `exists` rather than left out.
std::vector<WindowFacts> readFacts(XConnection& x, const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = x.raw();
    x.preloadAtoms({"_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_ALLOWED_ACTIONS",
                    "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_DESKTOP", "_NET_WM_WINDOW_OPACITY",
                    "_NET_FRAME_EXTENTS"});
    const auto ask = [&](xcb_window_t window, const char* name, xcb_atom_t type) {
        // The length counts four-byte units: up to 1024 atoms or numbers, or 4096 bytes of a
        // title.
        return xcb_get_property(c, 0, window, x.atom(name), type, 0, 1024);
    };
    // The braces in the loop below fill these fields by position, so both orders must change
    // together.
    struct Cookies {
        xcb_get_property_cookie_t pid, type, state, allowed, netName, wmName, desktop, opacity, extents;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const auto window : windows)
        cookies.push_back(
            {ask(window, "_NET_WM_PID", XCB_ATOM_CARDINAL), ask(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM),
             ask(window, "_NET_WM_STATE", XCB_ATOM_ATOM),
             ask(window, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM),
             ask(window, "_NET_WM_NAME", x.atom("UTF8_STRING")),
             xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024),
             ask(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
             ask(window, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL),
             ask(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL), xcb_get_window_attributes(c, window),
             xcb_get_geometry(c, window), xcb_translate_coordinates(c, window, x.root(), 0, 0)});
    const auto [primaryX, primaryY] = primaryMonitorOrigin(x);
    std::vector<WindowFacts> result;
    result.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Cookies& k = cookies[i];
        WindowFacts facts;
        facts.window = windows[i];
        const auto first = [](const Property& p) -> std::optional<std::uint32_t> {
            if (!p.present || p.items.empty()) return std::nullopt;
            return p.items.front();
        };
        const Property pid = readProperty(c, k.pid);
        const Property type = readProperty(c, k.type);
        facts.state = readProperty(c, k.state);
        facts.allowedActions = readProperty(c, k.allowed);
        const Property netName = readProperty(c, k.netName);
        const Property wmName = readProperty(c, k.wmName);
        const Property desktop = readProperty(c, k.desktop);
        const Property opacity = readProperty(c, k.opacity);
        const Property extents = readProperty(c, k.extents);
        // Starts as nulls, so entries without an error can be freed too.
        xcb_generic_error_t* errors[3] = {};
        const auto attributes = ownReply(xcb_get_window_attributes_reply(c, k.attributes, &errors[0]));
        const auto geometry = ownReply(xcb_get_geometry_reply(c, k.geometry, &errors[1]));
        const auto origin = ownReply(xcb_translate_coordinates_reply(c, k.origin, &errors[2]));
        for (auto* error : errors) std::free(error);
        // Both must have been answered, which fails for a window that closed between the two
        // requests. A missing _NET_WM_PID still counts as an answer.
        facts.exists = pid.exists && attributes;
        facts.pid = first(pid);
        facts.type = type.present ? firstKnownType(x, type.items) : std::nullopt;
        if (netName.present) facts.netName = netName.bytes;
        if (wmName.present) facts.wmName = wmName.bytes;
        facts.desktop = first(desktop);
        facts.opacity = first(opacity);
        facts.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // The position is the window's (0, 0) translated to root coordinates, because the
        // geometry's own x and y count from the parent, which may be a frame of the window
        // manager.
        if (geometry && origin) {
            // Left, right, top, bottom: the decorations the window manager draws around the window.
            std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
            if (extents.items.size() == 4) {
                left = extents.items[0];
                right = extents.items[1];
                top = extents.items[2];
                bottom = extents.items[3];
            }
            // Doubles keep the unsigned extents from wrapping below zero. A window at (100, 80) of
            // 640 by 480 with extents 1, 1, 24, 1 and the primary monitor at (0, 0) gives (99, 56,
            // 642, 505).
            facts.topLeftFrame =
                Rect(double(origin->dst_x) - left - primaryX, double(origin->dst_y) - top - primaryY,
                     double(geometry->width) + left + right, double(geometry->height) + top + bottom);
        }
        result.push_back(std::move(facts));
    }
    return result;
}

// None means that the property is missing or of another kind, as without an EWMH window manager;
// an empty list means that no window is listed. Up to 65536 windows are read.
std::optional<std::vector<xcb_window_t>> rootWindows(XConnection& x, const char* property) {
    xcb_connection_t* c = x.raw();
    const auto reply = ownReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, x.root(), x.atom(property), XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) return std::nullopt;
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<std::uint32_t> rootCardinal(XConnection& x, const char* property) {
    const auto values = x.property32(x.root(), x.atom(property), XCB_ATOM_CARDINAL);
    if (values.empty()) return std::nullopt;
    return values.front();
}

// The processes of many windows with one round trip; 0 for a window that names none.
std::vector<std::uint32_t> ownerPids(XConnection& x, const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = x.raw();
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const auto window : windows)
        cookies.push_back(xcb_get_property(c, 0, window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1));
    std::vector<std::uint32_t> pids;
    pids.reserve(windows.size());
    for (const auto cookie : cookies) {
        const Property pid = readProperty(c, cookie);
        // Positions match `windows`, which windowsOf relies on, so a window without a number gets
        // a 0 instead of being skipped.
        pids.push_back(pid.items.empty() ? 0 : pid.items.front());
    }
    return pids;
}

// Keeps the order of `windows`, which focusedWindow needs to find the topmost one. A window that
// names no process is left out, even if `processes` contains 0.
std::vector<xcb_window_t> windowsOf(XConnection& x, const std::vector<xcb_window_t>& windows,
                                    const std::vector<int>& processes) {
    const auto owners = ownerPids(x, windows);
    std::vector<xcb_window_t> result;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (owners[i] > 0 &&
            std::find(processes.begin(), processes.end(), static_cast<int>(owners[i])) != processes.end())
            result.push_back(windows[i]);
    return result;
}

WindowElement elementOf(XConnection& x, const WindowFacts& facts) {
    WindowElement element;
    element.window = facts.window;
    // Without a declared type the subrole is not set, which differs from the AXUnknown of a
    // declared type other than normal and dialog.
    if (facts.type) {
        switch (*facts.type) {
            case WindowType::normal:
                element.subrole = "AXStandardWindow";
                break;
            case WindowType::dialog:
                element.subrole = "AXDialog";
                break;
            default:
                element.subrole = "AXUnknown";
                break;
        }
    }
    // The EWMH name wins even when it is empty; WM_NAME serves only where the other is missing.
    if (facts.netName)
        element.title = facts.netName;
    else
        element.title = facts.wmName;
    element.topLeftFrame = facts.topLeftFrame;
    // The window manager keeps a state of the windows it manages.
    if (facts.state.present || facts.allowedActions.present) {
        element.minimized = facts.hasState(x, "_NET_WM_STATE_HIDDEN");
        element.fullscreen = facts.hasState(x, "_NET_WM_STATE_FULLSCREEN");
    }
    // Without _NET_WM_ALLOWED_ACTIONS these three come out false.
    element.canClose = facts.allows(x, "_NET_WM_ACTION_CLOSE");
    element.canMinimize = facts.allows(x, "_NET_WM_ACTION_MINIMIZE");
    element.canMaximize =
        facts.allows(x, "_NET_WM_ACTION_MAXIMIZE_HORZ") || facts.allows(x, "_NET_WM_ACTION_MAXIMIZE_VERT");
    return element;
}

// Can return fewer elements than windows, since those that closed in the meantime are dropped.
std::vector<WindowElement> elementsOf(XConnection& x, const std::vector<xcb_window_t>& windows) {
    std::vector<WindowElement> elements;
    for (const auto& facts : readFacts(x, windows))
        if (facts.exists) elements.push_back(elementOf(x, facts));
    return elements;
}

}  // namespace

// Works on the caller's connection and takes no lock itself. None stands both for a window that is
// gone and for one whose geometry or position could not be read.
std::optional<Rect> readTopLeftFrame(XConnection& x, WindowHandle window) {
    const auto facts = readFacts(x, {window});
    if (facts.empty() || !facts.front().exists) return std::nullopt;
    return facts.front().topLeftFrame;
}

std::optional<std::vector<WindowListEntry>> X11WindowReader::windowList() const {
    // Held for the whole read, as it is in every reader method here that uses the connection.
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    auto stacking = rootWindows(*x, "_NET_CLIENT_LIST_STACKING");
    if (!stacking) return std::nullopt;
    // The stacking list runs bottom to top.
    std::reverse(stacking->begin(), stacking->end());
    const auto current = rootCardinal(*x, "_NET_CURRENT_DESKTOP");
    std::vector<WindowListEntry> entries;
    for (const auto& facts : readFacts(*x, *stacking)) {
        if (!facts.exists) continue;
        WindowListEntry entry;
        entry.number = facts.window;
        entry.ownerPid = static_cast<int>(facts.pid.value_or(0));
        // Undeclared, normal and dialog windows share layer 0; every other type, a dock or a menu
        // for instance, gets 1.
        entry.layer =
            !facts.type || facts.type == WindowType::normal || facts.type == WindowType::dialog ? 0 : 1;
        entry.name = facts.netName.value_or(facts.wmName.value_or(""));
        entry.topLeftFrame = facts.topLeftFrame;
        // When either number is missing the window counts as being here. Otherwise a window on
        // desktop 2 while 1 is current is off screen, unless it is on all desktops.
        const bool onCurrentDesktop =
            !facts.desktop || !current || *facts.desktop == kAllDesktops || *facts.desktop == *current;
        entry.isOnscreen = facts.viewable && onCurrentDesktop && !facts.hasState(*x, "_NET_WM_STATE_HIDDEN");
        if (facts.opacity) entry.alpha = double(*facts.opacity) / double(0xFFFFFFFFu);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::vector<WindowElement>> X11WindowReader::managedWindowElements(
    const std::vector<int>& pids) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    // No list gives none, while processes without a listed window give an empty vector.
    const auto clients = rootWindows(*x, "_NET_CLIENT_LIST");
    if (!clients) return std::nullopt;
    return elementsOf(*x, windowsOf(*x, *clients, pids));
}

// Starts from the root's direct children, where windows that bypass the window manager, such as
// menus and tooltips, are found, and takes away what the manager lists.
std::vector<WindowElement> X11WindowReader::unlistedWindowElements(const std::vector<int>& pids) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return {};
    xcb_connection_t* c = x->raw();
    const auto tree = ownReply(xcb_query_tree_reply(c, xcb_query_tree(c, x->root()), nullptr));
    if (!tree) return {};
    const auto* children = xcb_query_tree_children(tree.get());
    std::vector<xcb_window_t> unlisted(children, children + xcb_query_tree_children_length(tree.get()));
    // Without a client list nothing is taken away and each child remains a candidate.
    const auto clients = rootWindows(*x, "_NET_CLIENT_LIST").value_or(std::vector<xcb_window_t>{});
    std::erase_if(unlisted, [&](xcb_window_t window) {
        return std::find(clients.begin(), clients.end(), window) != clients.end();
    });
    return elementsOf(*x, windowsOf(*x, unlisted, pids));
}

std::optional<WindowElement> X11WindowReader::windowElement(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    const auto facts = readFacts(*x, {window});
    if (facts.empty() || !facts.front().exists) return std::nullopt;
    return elementOf(*x, facts.front());
}

std::optional<WindowHandle> X11WindowReader::focusedWindow(const std::vector<int>& pids) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    const auto stacking = rootWindows(*x, "_NET_CLIENT_LIST_STACKING");
    if (!stacking) return std::nullopt;
    const auto own = windowsOf(*x, *stacking, pids);
    if (own.empty()) return std::nullopt;
    const auto active = x->property32(x->root(), x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // With own windows 3, 7 and 9 from bottom to top, an active 7 is returned; an active 12
    // belongs elsewhere, so the topmost, 9, is taken.
    if (!active.empty() && std::find(own.begin(), own.end(), active.front()) != own.end())
        return active.front();
    return own.back();
}

std::set<int> X11WindowReader::desktops(WindowHandle window) const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return {};
    const auto desktop = x->property32(window, x->atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    if (desktop.empty()) return {};
    if (desktop.front() != kAllDesktops) return {static_cast<int>(desktop.front())};
    // The window is on every desktop: a count of 4 gives {0, 1, 2, 3}. A missing or zero count is
    // taken as 1, so the result is never empty here.
    const int count = static_cast<int>(rootCardinal(*x, "_NET_NUMBER_OF_DESKTOPS").value_or(1));
    std::set<int> all;
    for (int i = 0; i < std::max(count, 1); ++i) all.insert(i);
    return all;
}

std::optional<int> X11WindowReader::currentDesktop() const {
    const std::lock_guard lock(mutex_);
    XConnection* x = connection();
    if (!x) return std::nullopt;
    const auto current = rootCardinal(*x, "_NET_CURRENT_DESKTOP");
    // An unset property gives none rather than 0, which is a valid desktop.
    if (!current) return std::nullopt;
    return static_cast<int>(*current);
}

}  // namespace wharfside::platform
