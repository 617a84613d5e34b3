#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "Range.h"

namespace wharfside {

// An instant, as seconds since 2001-01-01 00:00:00 UTC (the reference date of the stored formats).
struct Date {
    double secondsSinceReferenceDate = 0;

    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double kReferenceDateUnixOffset = 978307200.0;

    static Date fromUnixSeconds(double seconds) { return Date{seconds - kReferenceDateUnixOffset}; }
    double unixSeconds() const { return secondsSinceReferenceDate + kReferenceDateUnixOffset; }
    Date addingSeconds(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }

    // "2024-05-01T10:00:00Z": UTC, whole seconds (fractions are dropped).
    std::string iso8601() const;
    // Internet date-time with whole seconds and a zone of "Z" or "+hh:mm"/"-hh:mm"; nothing else.
    static std::optional<Date> parseIso8601(std::string_view text);

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// What a date stored as a number of seconds may be: 1901 to 2200, far past any use the program has
// and well within what milliseconds, calendar days and the services' whole seconds hold.
inline constexpr Range<double> kStoredDateSeconds{-3155673600.0, 6311433600.0};

}  // namespace wharfside
