/*
 * Sends move and resize requests to the window manager. Both setters lock, fetch the connection,
 * turn frame values into what the request expects and end in send, which posts the message and
 * flushes it. A result of true means the request went out, not that the window manager obeyed.
 */
#include "X11WindowMover.h"

#include <algorithm>
#include <cmath>

#include "platform/linux/X11WindowFrames.h"
#include "platform/linux/XConnection.h"

namespace wharfside::platform {

namespace {

// _NET_MOVERESIZE_WINDOW's first item: gravity in the low byte, which of x, y, width, height are
// given in bits 8 to 11, and the source in bits 12 and 13 (2: a pager or similar tool).
constexpr std::uint32_t kNorthWestGravity = 1;
constexpr std::uint32_t kGivesX = 1u << 8;
constexpr std::uint32_t kGivesY = 1u << 9;
constexpr std::uint32_t kGivesWidth = 1u << 10;
constexpr std::uint32_t kGivesHeight = 1u << 11;
constexpr std::uint32_t kFromPager = 2u << 12;

}  // namespace

X11WindowMover::X11WindowMover() = default;
X11WindowMover::~X11WindowMover() = default;

// opened_ is set before the attempt, so a failed open is not repeated: later calls just get null.
XConnection* X11WindowMover::connection() {
    if (!opened_) {
        opened_ = true;
        x_ = XConnection::open();
    }
    return x_.get();
}

// Runs with mutex_ already held by the setter; the mutex is not recursive, so it must not be
// locked again here.
bool X11WindowMover::send(WindowHandle window, std::uint32_t flags, std::int32_t x, std::int32_t y,
                          std::uint32_t width, std::uint32_t height) {
    XConnection* c = connection();
    if (!c || window == 0) return false;
    c->sendToWindowManager(window, c->atom("_NET_MOVERESIZE_WINDOW"),
                           {kNorthWestGravity | flags | kFromPager, static_cast<std::uint32_t>(x),
                            static_cast<std::uint32_t>(y), width, height});
    c->flush();
    return true;
}

bool X11WindowMover::setFrameSize(WindowHandle window, const Size& size) {
    const std::lock_guard lock(mutex_);
    XConnection* c = connection();
    if (!c) return false;
    // The request sizes the window itself; the decorations come on top.
    const auto [left, right, top, bottom] = frameExtents(*c, window);
    // Subtracts in double, so a frame smaller than its decorations ends at 1 instead of wrapping:
    // 800 less 8 gives 792, 5 less 8 gives 1.
    const auto inner = [](double frame, std::uint32_t decorations) {
        return static_cast<std::uint32_t>(std::max(1.0, std::round(std::abs(frame)) - decorations));
    };
    return send(window, kGivesWidth | kGivesHeight, 0, 0, inner(size.width, left + right),
                inner(size.height, top + bottom));
}

bool X11WindowMover::setFrameTopLeft(WindowHandle window, const Point& topLeft) {
    const std::lock_guard lock(mutex_);
    XConnection* c = connection();
    if (!c) return false;
    // topLeft counts from the primary monitor, the request from the root window. With that monitor
    // at x 1920, 100.4 becomes 2020.
    const auto [primaryX, primaryY] = primaryMonitorOrigin(*c);
    return send(window, kGivesX | kGivesY, static_cast<std::int32_t>(std::lround(topLeft.x)) + primaryX,
                static_cast<std::int32_t>(std::lround(topLeft.y)) + primaryY, 0, 0);
}

}  // namespace wharfside::platform
