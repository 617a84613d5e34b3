/*
 * Checks Date, which counts seconds from the start of 2001, and its conversion to and from ISO
 * 8601 text. Fixed tables cover accepted texts, refused texts and rounding. A sweep over about two
 * centuries then compares the written text with the calendar of std::chrono and parses it back.
 * Text holds whole seconds only, so a round trip gives the floor of the original value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Date.h"

namespace wharfside {
namespace {

constexpr double kMayFirst2024 = 736250400;  // 2024-05-01T10:00:00Z

TEST(Date, ReferenceDateIsTheStartOf2001) {
    EXPECT_EQ(Date{0}.iso8601(), "2001-01-01T00:00:00Z");
    // 978307200 seconds lie between the start of 1970 and the start of 2001, so 1714557600 in Unix
    // time is 736250400 here.
    EXPECT_EQ(Date::fromUnixSeconds(978307200), Date{0});
    EXPECT_EQ(Date{kMayFirst2024}.unixSeconds(), 1714557600);
    EXPECT_EQ(Date{kMayFirst2024}.addingSeconds(-kMayFirst2024), Date{0});
}

TEST(Date, ParsesInternetDateTimesWithAnyZone) {
    struct Case {
        const char* text;
        double seconds;
    };
    // The offset is subtracted from the local time: 12:00 at +02:00 and 05:30 at -04:30 are both
    // 10:00 UTC. It may cross a day, as with 09:59 on 2 May at +23:59, or a year, as with 23:30 on
    // 31 December at -01:00.
    const Case cases[] = {
        {"2001-01-01T00:00:00Z", 0},
        {"2024-05-01T10:00:00Z", kMayFirst2024},
        {"2024-05-01T12:00:00+02:00", kMayFirst2024},
        {"2024-05-01T05:30:00-04:30", kMayFirst2024},
        {"2024-05-01T10:00:00+00:00", kMayFirst2024},
        {"2024-05-01T10:00:00-00:00", kMayFirst2024},
        {"2024-05-02T09:59:00+23:59", kMayFirst2024},
        {"2000-12-31T23:59:59Z", -1},
        {"2000-02-29T12:00:00Z", -26481600},
        {"2024-02-29T23:59:59Z", 730943999},
        {"2024-12-31T23:30:00-01:00", 757384200},
        {"1970-01-01T00:00:00Z", -978307200},
        {"1969-12-31T23:59:59Z", -978307201},
        {"0001-01-01T00:00:00Z", -63113904000},
    };
    for (const auto& c : cases) {
        const auto date = Date::parseIso8601(c.text);
        ASSERT_TRUE(date.has_value()) << c.text;
        EXPECT_EQ(date->secondsSinceReferenceDate, c.seconds) << c.text;
    }
}

TEST(Date, RefusesAnythingElse) {
    // Besides wrong layouts, the list has well-formed texts with impossible values. 29 February
    // 1900 is refused because a century year is a leap year only when 400 divides it, and a 60th
    // second is refused as well.
    const char* texts[] = {
        "",
        "2024-05-01",
        "2024-05-01T10:00:00",
        "2024-05-01T10:00Z",
        "2024-05-01 10:00:00Z",
        "2024-05-01t10:00:00Z",
        "2024-05-01T10:00:00z",
        "2024-05-01T10:00:00.5Z",
        "2024-05-01T10:00:00.000Z",
        "2024-05-01T10:00:00ZZ",
        "2024-05-01T10:00:00Z ",
        " 2024-05-01T10:00:00Z",
        "2024-5-01T10:00:00Z",
        "2024/05/01T10:00:00Z",
        "2024-05-01T10-00-00Z",
        "+2024-05-01T10:00:00Z",
        "2024-02-30T00:00:00Z",
        "2023-02-29T00:00:00Z",
        "1900-02-29T00:00:00Z",
        "2024-04-31T00:00:00Z",
        "2024-13-01T00:00:00Z",
        "2024-00-10T00:00:00Z",
        "2024-05-00T00:00:00Z",
        "2024-05-01T24:00:00Z",
        "2024-05-01T10:60:00Z",
        "2024-05-01T10:00:60Z",
        "2024-05-01T10:00:00+02",
        "2024-05-01T10:00:00+0200",
        "2024-05-01T10:00:00+2:00",
        "2024-05-01T10:00:00+24:00",
        "2024-05-01T10:00:00+02:60",
        "2024-05-01T10:00:00 02:00",
        "2024-05-01T10:00:00+02:00Z",
        "2024-05-01T1O:00:00Z",
    };
    for (const char* text : texts) EXPECT_FALSE(Date::parseIso8601(text).has_value()) << '"' << text << '"';
}

TEST(Date, WritesTheWholeSecondAtOrBefore) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Rounding goes down, not towards zero: -0.25 belongs to the last second of 2000, where
    // cutting off the fraction would give the first of 2001.
    const Case cases[] = {
        {0, "2001-01-01T00:00:00Z"},
        {kMayFirst2024, "2024-05-01T10:00:00Z"},
        {kMayFirst2024 + 0.999, "2024-05-01T10:00:00Z"},
        {kMayFirst2024 - 0.001, "2024-05-01T09:59:59Z"},
        {-0.25, "2000-12-31T23:59:59Z"},
        {730943999, "2024-02-29T23:59:59Z"},
        {-978307200.5, "1969-12-31T23:59:59Z"},
        {-63113904000, "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(Date{c.seconds}.iso8601(), c.text) << c.seconds;
}

// The calendar of the standard library as an independent reference.
std::string referenceText(std::int64_t unixSeconds) {
    using namespace std::chrono;
    const sys_seconds instant{seconds{unixSeconds}};
    // floor goes to the earlier midnight for instants before 1970 too, so the time of day below is
    // never negative.
    const auto day = floor<days>(instant);
    const year_month_day ymd{day};
    const hh_mm_ss time{instant - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

TEST(Date, AgreesWithTheCalendarAcrossCenturies) {
    std::vector<double> samples;
    // The range reaches about 104 years to either side of 2001. The step of 37 days, 1 hour, 1
    // minute and 11.25 seconds changes date, time and fraction together, and quarters of a second
    // are exact in a double, so the sum does not drift.
    for (double s = -3.3e9; s < 3.3e9; s += 37 * 86400 + 3671.25) samples.push_back(s);
    // Every day around the century years 1900 (not leap) and 2000 (leap), at the last fraction of the day.
    for (double day = -37000; day < -36200; ++day) samples.push_back(day * 86400 + 86399.75);
    // The added 86399.75 is a quarter second before midnight, where rounding up would give the
    // wrong day. Day -307 is 29 February 2000.
    for (double day = -400; day < 400; ++day) samples.push_back(day * 86400 + 86399.75);

    for (const double seconds : samples) {
        const Date date{seconds};
        const std::string text = date.iso8601();
        // floor comes before the cast, because the cast alone would cut towards zero and be one
        // second late before 1970. ASSERT stops at the first mismatch, so thousands of samples do
        // not each report the same error.
        ASSERT_EQ(text, referenceText(static_cast<std::int64_t>(std::floor(date.unixSeconds())))) << seconds;
        const auto parsed = Date::parseIso8601(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        ASSERT_EQ(parsed->secondsSinceReferenceDate, std::floor(seconds)) << text;
    }
}

}  // namespace
}  // namespace wharfside
