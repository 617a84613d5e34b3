#pragma once

#include <cstdint>
#include <string>

#include "platform/Date.h"

namespace wharfside {

// Calendar arithmetic of the revenue widget in the local time zone (as TZ says), so periods,
// pruning and day keys follow the user's days rather than UTC ones.
struct LocalDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

LocalDay localDayOf(Date date);
// Local midnight of the date's day (the first instant of the day where midnight does not exist).
Date localStartOfDay(Date date);
// The same local time of day `days` days later (earlier when negative).
Date addingLocalDays(Date date, int days);
// The same local time of day `months` months later; a day the month lacks becomes its last day.
Date addingLocalMonths(Date date, int months);
// Whole local days from `from` to `to`; a partial day does not count, and a span backwards is negative.
std::int64_t wholeLocalDays(Date from, Date to);
// "yyyy-MM-dd HH:mm:ss +0000": the date in UTC, as the planner's console lines show it.
std::string utcConsoleText(Date date);

}  // namespace wharfside
