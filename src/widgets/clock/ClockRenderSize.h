#pragma once

#include <string_view>

#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "widgets/clock/ClockConfiguration.h"

namespace wharfside {

// The clock's width and height in a dock, in points: from sample texts in the clock's font at 0.35
// of the icon size, capped at three icon sizes along the dock and one across it.
Size clockRenderSize(const ClockConfiguration& configuration, DockOrientation orientation, double iconSize);

// A horizontal clock before the caps: its lines measured side by side.
Size clockTextSize(const ClockConfiguration& configuration, const ClockVisibleComponents& options,
                   double fontSize);

// One line of text in the clock's measuring font; the weight plays no part. Main thread (fonts).
double measureClockTextWidth(std::string_view text, ClockFontFamily fontFamily, double fontSize);

}  // namespace wharfside
