#pragma once

#include <QRect>
#include <array>
#include <cstdint>

#include "platform/DockWindow.h"

namespace wharfside::platform {

// The twelve values of _NET_WM_STRUT_PARTIAL that keep `area` (device pixels, top-left origin) free
// along `edge`. Struts count from the edges of the whole X screen (the root window), not of one
// monitor, so a strip along an inner edge of two monitors reserves the other monitor as well.
std::array<std::uint32_t, 12> strutPartialValues(ScreenEdge edge, const QRect& area, int rootWidth,
                                                 int rootHeight);

}  // namespace wharfside::platform
