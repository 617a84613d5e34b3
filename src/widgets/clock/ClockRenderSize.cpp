#include "widgets/clock/ClockRenderSize.h"

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "widgets/core/BaseTextIconWidgetView.h"

namespace wharfside {

namespace {

// Fonts come in whole pixels: text is measured once at a large size, where rounding is negligible,
// and scaled. The dock lays its widgets out often, so each text is measured only once per design.
constexpr int kMeasuringPixels = 128;

double widthPerPixel(std::string_view text, ClockFontFamily family) {
    static std::map<std::pair<ClockFontFamily, std::string>, double> cache;
    auto key = std::make_pair(family, std::string(text));
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    const QFont font = makeTextIconFont(kMeasuringPixels, family);
    const double width = QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(text.data(), text.size()));
    return cache.emplace(std::move(key), width / kMeasuringPixels).first->second;
}

}  // namespace

double measureClockTextWidth(std::string_view text, ClockFontFamily fontFamily, double fontSize) {
    return widthPerPixel(text, fontFamily) * fontSize;
}

Size clockTextSize(const ClockConfiguration& configuration, const ClockVisibleComponents& options,
                   double fontSize) {
    const bool twelve = configuration.timeFormat == ClockTimeFormat::twelve;
    std::string text =
        options.showSeconds ? (twelve ? "12:34:56 PM" : "23:59:59") : (twelve ? "12:34 PM" : "23:59");
    std::string date;
    if (options.showWeekday) date = "Wed";
    if (options.showDate) {
        if (!date.empty()) date += ", ";
        date += configuration.dateFormat == DateFormatStyle::long_ ? "September 30, 2025" : "Sep 30";
    }
    if (!date.empty()) text += "  " + date;
    if (options.showTimezone) text += options.showTimezoneOffset ? "  PST (+3h)" : "  PST";
    const double measured = measureClockTextWidth(text, configuration.fontFamily, fontSize);
    return {fontSize * 0.5 + measured, fontSize * 1.2 + fontSize * 0.3};
}

Size clockRenderSize(const ClockConfiguration& configuration, DockOrientation orientation, double iconSize) {
    const double f = iconSize * 0.35;
    if (orientation == DockOrientation::vertical) {
        // Hours, minutes and, on a 12-hour clock, the period, stacked; seconds, date and zone hide.
        const double rows = configuration.timeFormat == ClockTimeFormat::twelve ? 3 : 2;
        const double height = f * 0.3 + f * 1.2 * rows + (2 * rows - 2);
        return {iconSize, std::min(height, 3 * iconSize)};
    }
    const Size text = clockTextSize(configuration, configuration.visibleComponents(), f);
    return {std::min(text.width, 3 * iconSize), std::min(text.height, iconSize)};
}

}  // namespace wharfside
