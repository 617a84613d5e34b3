/*
 * Picks the fixed texts, colour and sample ring values for a gauge by comparing its identifier
 * with three known ones, exactly and in turn. The results are filled in by position, so their
 * values must follow the field order of the struct.
 */
#include "widgets/core/SystemStatsConfigInfo.h"

namespace wharfside {

SystemStatsConfigInfo systemStatsInfo(const std::string& identifier) {
    const Color green{0.30, 0.85, 0.46, 1};
    if (identifier == "com.wharfside.widget.memory")
        return {"memorychip",
                "Memory Usage",
                "Live RAM usage as a gauge ring",
                "Green when light, amber when busy, red when nearly full.",
                Color{0.62, 0.44, 1.0, 1},
                0.58,
                "RAM",
                false};
    // The one row that sets `isBattery`; its colour description also runs the other way, with red
    // for low.
    if (identifier == "com.wharfside.widget.battery")
        return {"battery.100",
                "Battery",
                "Charge level as a gauge ring",
                "Red when low, amber getting there, green when full.",
                green,
                0.82,
                "BATT",
                true};
    if (identifier == "com.wharfside.widget.gpu")
        return {"cube.transparent",
                "GPU Usage",
                "Live graphics processor load as a gauge ring",
                "Green when light, amber when busy, red when maxed out.",
                green,
                0.42,
                "GPU",
                false};
    // Not only the processor gauge ends here: an empty or misspelt identifier also shows these
    // texts.
    return {"cpu",
            "CPU Usage",
            "Live processor load as a gauge ring",
            "Green when light, amber when busy, red when maxed out.",
            green,
            0.42,
            "CPU",
            false};
}

}  // namespace wharfside
