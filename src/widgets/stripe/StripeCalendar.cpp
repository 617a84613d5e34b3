/*
 * Does calendar arithmetic on dates in the local zone by way of QDateTime, so a day's step keeps
 * the clock time even when that day has 23 or 25 hours.
 */
#include "widgets/stripe/StripeCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace wharfside {

namespace {

QDateTime stripeLocalDateTime(Date date) {
    // Rounded, as truncation could lose a millisecond to floating-point error.
    return QDateTime::fromMSecsSinceEpoch(std::llround(date.unixSeconds() * 1000.0), Qt::LocalTime);
}

Date stripeDateOf(const QDateTime& dateTime) {
    return Date::fromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

}  // namespace

LocalDay localDayOf(Date date) {
    const QDate day = stripeLocalDateTime(date).date();
    return {day.year(), day.month(), day.day()};
}

Date localStartOfDay(Date date) {
    return stripeDateOf(stripeLocalDateTime(date).date().startOfDay(Qt::LocalTime));
}

Date addingLocalDays(Date date, int days) {
    return stripeDateOf(stripeLocalDateTime(date).addDays(days));
}

Date addingLocalMonths(Date date, int months) {
    // A day the target month lacks becomes its last: 31 January 2024 plus one month is 29
    // February.
    return stripeDateOf(stripeLocalDateTime(date).addMonths(months));
}

std::int64_t wholeLocalDays(Date from, Date to) {
    const QDateTime start = stripeLocalDateTime(from);
    const QDateTime end = stripeLocalDateTime(to);
    std::int64_t days = start.date().daysTo(end.date());
    // From 1 March 18:00 to 3 March 09:00 the dates differ by 2, but two days on is past the end,
    // so 1 remains.
    if (days > 0 && start.addDays(days) > end) --days;
    if (days < 0 && start.addDays(days) < end) ++days;
    return days;
}

std::string utcConsoleText(Date date) {
    return stripeLocalDateTime(date).toUTC().toString("yyyy-MM-dd HH:mm:ss +0000").toStdString();
}

}  // namespace wharfside
