#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/WindowReader.h"

namespace wharfside::platform {

class XConnection;

// Where the primary monitor's top-left corner lies in the root window; the root's origin when no
// monitor is marked primary. Window frames are counted from there.
std::pair<int, int> primaryMonitorOrigin(XConnection& x);

// The decorations the window manager draws around a window: left, right, top, bottom
// (_NET_FRAME_EXTENTS); zeros when it announces none.
std::array<std::uint32_t, 4> frameExtents(XConnection& x, xcb_window_t window);

// The process a window belongs to: its _NET_WM_PID, else its client leader's (WM_CLIENT_LEADER),
// which clients of one process may set on the leader only; none when neither names one, as for
// many plain X clients.
std::optional<int> windowProcess(XConnection& x, xcb_window_t window);

// The window's own resize steps from WM_NORMAL_HINTS; none when it asks for none.
std::optional<Size> sizeIncrement(XConnection& x, xcb_window_t window);

// The first type of a window's _NET_WM_WINDOW_TYPE list that we know, as the window manager reads
// them; a window that declares no type is a normal one.
WindowType windowTypeFromAtoms(XConnection& x, const std::vector<std::uint32_t>& atoms);

}  // namespace wharfside::platform
