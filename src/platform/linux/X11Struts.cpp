/*
 * Turns a strip along one screen edge into a reservation: its depth, counted from that edge of the
 * root window, and the span it covers along the edge, with the other edges' values left at zero.
 */
#include "X11Struts.h"

#include <algorithm>

namespace wharfside::platform {

namespace {

std::uint32_t cardinal(long long value) {
    // A negative value would wrap to a huge reservation in the cast, as -1 to 4294967295, so it
    // becomes 0.
    return static_cast<std::uint32_t>(std::max(0LL, value));
}

}  // namespace

std::array<std::uint32_t, 12> strutPartialValues(ScreenEdge edge, const QRect& area, int rootWidth,
                                                 int rootHeight) {
    std::array<std::uint32_t, 12> values{};
    // An empty area reserves nothing: all twelve values stay zero.
    if (area.isEmpty()) return values;
    const long long left = area.x(), top = area.y();
    const long long right = left + area.width(), bottom = top + area.height();
    // Each strut runs from its first to its last pixel, both included.
    switch (edge) {
        case ScreenEdge::left:
            values[0] = cardinal(right);
            values[4] = cardinal(top);
            values[5] = cardinal(bottom - 1);
            break;
        case ScreenEdge::right:
            values[1] = cardinal(rootWidth - left);
            values[6] = cardinal(top);
            values[7] = cardinal(bottom - 1);
            break;
        case ScreenEdge::top:
            values[2] = cardinal(bottom);
            values[8] = cardinal(left);
            values[9] = cardinal(right - 1);
            break;
        case ScreenEdge::bottom:
            // Includes any gap beneath the area: with a root height of 1080 and a top of 1000, 80
            // pixels are reserved even if the area is 48 high.
            values[3] = cardinal(rootHeight - top);
            values[10] = cardinal(left);
            values[11] = cardinal(right - 1);
            break;
    }
    return values;
}

}  // namespace wharfside::platform
