#pragma once

#include <string>

#include "platform/Color.h"

namespace wharfside {

// What the settings page shared by the system gauges shows for one gauge type: its header, the
// description of the automatic colours, and a sample ring.
struct SystemStatsConfigInfo {
    std::string icon;
    std::string title;
    std::string subtitle;
    std::string automaticColorDescription;
    Color previewColor;
    double previewFraction = 0;
    std::string metricLabel;
    bool isBattery = false;

    friend bool operator==(const SystemStatsConfigInfo&, const SystemStatsConfigInfo&) = default;
};

// The memory, battery and graphics gauges have rows of their own; any other identifier (the
// processor gauge's) gets the processor row.
SystemStatsConfigInfo systemStatsInfo(const std::string& identifier);

}  // namespace wharfside
