/*
 * Pins the size of the clock to figures, following it from the text measurement to the widget.
 * Vertical heights are compared with fixed numbers, while horizontal widths are compared with
 * measureClockTextWidth, because the installed fonts differ between machines. clockTextSize gives
 * the full width of the text, clockRenderSize limits it, and ClockWidget::renderSize returns just
 * the extent along the dock.
 */
#include <gtest/gtest.h>

#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockWidget.h"

namespace wharfside {
namespace {

ClockConfiguration withFormat(ClockTimeFormat format) {
    ClockConfiguration c;
    c.timeFormat = format;
    return c;
}

TEST(ClockRenderSize, AVerticalClockStacksItsRows) {
    // With f as 0.35 of the icon size, the heights fit 1.2f for each row, 2 between rows and 0.3f
    // on top. At 45, f is 15.75: two rows give 37.8 + 2 + 4.725 = 44.525, and the period's row on
    // a 12-hour clock adds 18.9 + 2, making 65.425.
    const struct {
        ClockTimeFormat format;
        double iconSize;
        double height;
    } cases[] = {
        {ClockTimeFormat::twelve, 45, 65.425},
        {ClockTimeFormat::twentyFour, 45, 44.525},
        {ClockTimeFormat::twelve, 10, 17.65},
        {ClockTimeFormat::twentyFour, 256, 243.92},
    };
    for (const auto& test : cases) {
        ClockConfiguration c = withFormat(test.format);
        // Seconds, dates and zones hide on a vertical dock.
        c.setLayoutPreset(ClockLayoutPreset::full);
        const Size size = clockRenderSize(c, DockOrientation::vertical, test.iconSize);
        EXPECT_DOUBLE_EQ(size.width, test.iconSize);
        EXPECT_NEAR(size.height, test.height, 1e-9) << test.iconSize;
    }
}

TEST(ClockRenderSize, AHorizontalClockIsItsSampleTextInItsFamily) {
    ClockConfiguration c = withFormat(ClockTimeFormat::twentyFour);
    const double f = 45 * 0.35;
    const Size size = clockRenderSize(c, DockOrientation::horizontal, 45);
    // A single row is 1.5 times the font size: 1.5 * 15.75 = 23.625.
    EXPECT_NEAR(size.height, 23.625, 1e-9);
    const double measured = measureClockTextWidth("23:59:59", ClockFontFamily::system, f);
    // The width check below uses the same measurement on both sides, so a measurement of zero
    // would go unnoticed without this.
    EXPECT_GT(measured, 20);
    EXPECT_NEAR(size.width, 7.875 + measured, 1e-9);
    // 135 is three times the icon size of 45.
    EXPECT_LE(size.width, 135);

    // The weight plays no part; the family does.
    c.timeFontWeight = FontWeight::bold;
    c.labelFontWeight = FontWeight::thin;
    EXPECT_EQ(clockRenderSize(c, DockOrientation::horizontal, 45), size);
    c.fontFamily = ClockFontFamily::monospace;
    EXPECT_NE(clockRenderSize(c, DockOrientation::horizontal, 45).width, size.width);
    // Measured in proportion to the size.
    EXPECT_NEAR(measureClockTextWidth("23:59:59", ClockFontFamily::monospace, 2 * f),
                2 * measureClockTextWidth("23:59:59", ClockFontFamily::monospace, f), 1e-9);
}

TEST(ClockRenderSize, TheLinesAreMeasuredSideBySideAndCapped) {
    const double f = 45 * 0.35;
    const auto width = [f](const char* text) {
        return f * 0.5 + measureClockTextWidth(text, ClockFontFamily::system, f);
    };
    ClockConfiguration zoneOnly;
    zoneOnly.setLayoutPreset(ClockLayoutPreset::custom);
    // Seconds are on unless switched off; the second configuration keeps them, and so its sample
    // reads 12:34:56.
    zoneOnly.showSeconds = false;
    zoneOnly.showTimezone = true;
    ClockConfiguration weekdayAndShortDate;
    weekdayAndShortDate.setLayoutPreset(ClockLayoutPreset::custom);
    weekdayAndShortDate.showWeekday = weekdayAndShortDate.showDate = true;
    weekdayAndShortDate.dateFormat = DateFormatStyle::short_;
    const struct {
        ClockConfiguration configuration;
        const char* text;
    } cases[] = {
        {zoneOnly, "12:34 PM  PST"},
        {weekdayAndShortDate, "12:34:56 PM  Wed, Sep 30"},
    };
    // The time, date and zone parts are fixed samples joined by two spaces, so the width does not
    // depend on the current time.
    for (const auto& test : cases) {
        const Size size = clockTextSize(test.configuration, test.configuration.visibleComponents(), f);
        EXPECT_NEAR(size.width, width(test.text), 1e-9) << test.text;
    }
    ClockConfiguration full;
    full.setLayoutPreset(ClockLayoutPreset::full);
    const Size uncapped = clockTextSize(full, full.visibleComponents(), f);
    EXPECT_NEAR(uncapped.width, width("12:34:56 PM  Wed, September 30, 2025  PST (+3h)"), 1e-9);
    // The text has to be wider than the limit, or the next check would not show that it is
    // applied.
    EXPECT_GT(uncapped.width, 135);
    EXPECT_DOUBLE_EQ(clockRenderSize(full, DockOrientation::horizontal, 45).width, 135);
    const ClockWidget widget{Uuid::generate(), full};
    // One number comes back for either orientation: the width on a horizontal dock, the height on
    // a vertical one.
    EXPECT_DOUBLE_EQ(widget.renderSize(45, DockOrientation::horizontal), 135);
    EXPECT_NEAR(widget.renderSize(45, DockOrientation::vertical), 65.425, 1e-9);
}

}  // namespace
}  // namespace wharfside
