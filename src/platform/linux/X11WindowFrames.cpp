/*
 * Reads single facts about windows and monitors over an XConnection that the caller owns, and
 * keeps no state between calls. Reading a property means waiting for the server, so the window
 * list asks for the primary monitor once per list and falls back on windowProcess only for windows
 * without a process number of their own. Missing or malformed answers turn into zeros or an empty
 * optional.
 */
#include "X11WindowFrames.h"

#include <xcb/randr.h>

#include <algorithm>

#include "platform/linux/XConnection.h"

namespace wharfside::platform {

std::pair<int, int> primaryMonitorOrigin(XConnection& x) {
    xcb_connection_t* c = x.raw();
    // The 1 asks for active monitors only.
    const auto reply =
        ownReply(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), nullptr));
    if (!reply) return {0, 0};
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it))
        if (it.data->primary) return {it.data->x, it.data->y};
    return {0, 0};
}

std::array<std::uint32_t, 4> frameExtents(XConnection& x, xcb_window_t window) {
    const auto values = x.property32(window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (values.size() != 4) return {0, 0, 0, 0};
    return {values[0], values[1], values[2], values[3]};
}

std::optional<int> windowProcess(XConnection& x, xcb_window_t window) {
    const xcb_atom_t pid = x.atom("_NET_WM_PID");
    const auto first = [](const std::vector<std::uint32_t>& values) -> std::optional<int> {
        if (values.empty() || values.front() == 0) return std::nullopt;
        return static_cast<int>(values.front());
    };
    if (const auto own = first(x.property32(window, pid, XCB_ATOM_CARDINAL))) return own;
    const auto leader = x.property32(window, x.atom("WM_CLIENT_LEADER"), XCB_ATOM_WINDOW);
    // A leader that is the window itself was asked already, so the search ends here.
    if (leader.empty() || leader.front() == 0 || leader.front() == window) return std::nullopt;
    return first(x.property32(leader.front(), pid, XCB_ATOM_CARDINAL));
}

std::optional<Size> sizeIncrement(XConnection& x, xcb_window_t window) {
    // WM_SIZE_HINTS: flags, then (among others) the resize increments at 9 and 10.
    constexpr std::uint32_t kResizeIncrements = 1u << 6;
    const auto hints = x.property32(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (hints.size() < 11 || !(hints[0] & kResizeIncrements)) return std::nullopt;
    const auto width = static_cast<std::int32_t>(hints[9]), height = static_cast<std::int32_t>(hints[10]);
    // An increment of 1 or less in both directions is no step at all. With one usable side the
    // other is raised to 1: hints of 0 and 18 give 1 by 18.
    if (width <= 1 && height <= 1) return std::nullopt;
    return Size{static_cast<double>(std::max(width, 1)), static_cast<double>(std::max(height, 1))};
}

WindowType windowTypeFromAtoms(XConnection& x, const std::vector<std::uint32_t>& atoms) {
    static const std::pair<const char*, WindowType> kTypes[] = {
        {"_NET_WM_WINDOW_TYPE_NORMAL", WindowType::normal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", WindowType::dialog},
        {"_NET_WM_WINDOW_TYPE_UTILITY", WindowType::utility},
        {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowType::toolbar},
        {"_NET_WM_WINDOW_TYPE_MENU", WindowType::menu},
        {"_NET_WM_WINDOW_TYPE_SPLASH", WindowType::splash},
        {"_NET_WM_WINDOW_TYPE_DOCK", WindowType::dock},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowType::desktop},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowType::notification},
    };
    if (atoms.empty()) return WindowType::normal;
    // The window's own order decides, not the table's: an unknown atom followed by the dialog atom
    // gives dialog. Only a list without any known atom ends as other.
    for (const auto atom : atoms)
        for (const auto& [name, type] : kTypes)
            if (x.atom(name) == atom) return type;
    return WindowType::other;
}

}  // namespace wharfside::platform
