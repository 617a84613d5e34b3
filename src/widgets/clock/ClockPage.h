#pragma once

#include <string>
#include <string_view>

#include "model/DockOptions.h"
#include "widgets/clock/ClockConfiguration.h"

namespace wharfside {

// The clock's page: one HTML text that keeps time by itself once loaded, and the script that
// restyles a loaded page for a new configuration, orientation or icon size without a reload. The
// page posts "clockAction" on a click and "clockSize" after each redraw through `postClockMessage`,
// which its host provides.
struct ClockPage {
    static std::string buildPage(const ClockConfiguration& configuration, DockOrientation orientation,
                                 double iconSize);
    static std::string buildUpdateScript(const ClockConfiguration& configuration, DockOrientation orientation,
                                         double iconSize);

    // The shortest text that reads back as the same number, whole numbers with ".0".
    static std::string number(double value);
    // A quoted script literal that stays one literal inside a <script> element.
    static std::string stringLiteral(std::string_view text);
};

}  // namespace wharfside
