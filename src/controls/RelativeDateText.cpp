/*
 * Splits the time between two dates into years, months and remaining seconds, keeps the largest
 * unit that is not zero, and words it in full or shortened form. Both public functions share that
 * calculation and differ only in the wording.
 */
#include "controls/RelativeDateText.h"

#include <QDateTime>
#include <cmath>

namespace wharfside {

namespace {

QDateTime localTime(Date date) {
    // Rounding down keeps dates before 1970 in order too, where a plain cast would round their
    // negative milliseconds toward zero.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date.unixSeconds() * 1000)), Qt::UTC)
        .toLocalTime();
}

// Whole calendar steps (years or months) from `from` that stay at or before `to`.
template <class Step>
int wholeSteps(const QDateTime& from, const QDateTime& to, Step step) {
    // Each try steps from the start and not from the last result, so a short month does not shift
    // later ones: from 31 January, two months reach 31 March.
    int count = 0;
    while (step(from, count + 1) <= to) ++count;
    return count;
}

QString counted(qint64 count, const char* unit) {
    return QString("%1 %2%3").arg(count).arg(unit).arg(count == 1 ? "" : "s");
}

}  // namespace

namespace {

enum class RelativeUnit { year, month, week, day, hour, minute, second };

struct RelativeAmount {
    qint64 count;
    RelativeUnit unit;
    bool past;
};

// The largest whole unit that is not zero between the two dates.
RelativeAmount relativeAmount(Date date, Date now) {
    const bool past = date.secondsSinceReferenceDate < now.secondsSinceReferenceDate;
    // The earlier date always comes first, so the counts below are not negative; the direction
    // lives on in `past`.
    const QDateTime from = localTime(past ? date : now);
    const QDateTime to = localTime(past ? now : date);
    const int years = wholeSteps(from, to, [](const QDateTime& start, int n) { return start.addYears(n); });
    const QDateTime afterYears = from.addYears(years);
    const int months =
        wholeSteps(afterYears, to, [](const QDateTime& start, int n) { return start.addMonths(n); });
    // What is left after whole years and months, as elapsed seconds: 10 days are 864000, at least
    // 604800, and so give 1 week.
    const qint64 seconds = afterYears.addMonths(months).secsTo(to);
    if (years > 0) return {years, RelativeUnit::year, past};
    if (months > 0) return {months, RelativeUnit::month, past};
    if (seconds >= 7 * 86400) return {seconds / (7 * 86400), RelativeUnit::week, past};
    if (seconds >= 86400) return {seconds / 86400, RelativeUnit::day, past};
    if (seconds >= 3600) return {seconds / 3600, RelativeUnit::hour, past};
    if (seconds >= 60) return {seconds / 60, RelativeUnit::minute, past};
    return {seconds, RelativeUnit::second, past};
}

QString relativeWords(const RelativeAmount& amount, bool abbreviated) {
    // Both tables are indexed by the unit's value and must keep the order of RelativeUnit.
    static constexpr const char* kFull[] = {"year", "month", "week", "day", "hour", "minute", "second"};
    static constexpr const char* kShort[] = {"yr.", "mo.", "wk.", "day", "hr.", "min.", "sec."};
    const auto unit = std::size_t(amount.unit);
    QString text;
    // The day has no short form and takes the full path, which adds the plural.
    if (abbreviated && amount.unit != RelativeUnit::day)
        text = QString("%1 %2").arg(amount.count).arg(kShort[unit]);
    else
        text = counted(amount.count, kFull[unit]);
    return amount.past ? text + " ago" : "in " + text;
}

}  // namespace

QString relativeDateFullText(Date date, Date now) {
    return relativeWords(relativeAmount(date, now), false);
}

QString relativeDateAbbreviatedText(Date date, Date now) {
    return relativeWords(relativeAmount(date, now), true);
}

}  // namespace wharfside
