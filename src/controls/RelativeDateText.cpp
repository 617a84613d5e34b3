#include "controls/RelativeDateText.h"

#include <QDateTime>
#include <cmath>

namespace wharfside {

namespace {

QDateTime localTime(Date date) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date.unixSeconds() * 1000)), Qt::UTC)
        .toLocalTime();
}

// Whole calendar steps (years or months) from `from` that stay at or before `to`.
template <class Step>
int wholeSteps(const QDateTime& from, const QDateTime& to, Step step) {
    int count = 0;
    while (step(from, count + 1) <= to) ++count;
    return count;
}

QString counted(qint64 count, const char* unit) {
    return QString("%1 %2%3").arg(count).arg(unit).arg(count == 1 ? "" : "s");
}

}  // namespace

QString relativeDateFullText(Date date, Date now) {
    const bool past = date.secondsSinceReferenceDate < now.secondsSinceReferenceDate;
    const QDateTime from = localTime(past ? date : now);
    const QDateTime to = localTime(past ? now : date);

    QString amount;
    const int years = wholeSteps(from, to, [](const QDateTime& start, int n) { return start.addYears(n); });
    const QDateTime afterYears = from.addYears(years);
    const int months =
        wholeSteps(afterYears, to, [](const QDateTime& start, int n) { return start.addMonths(n); });
    const qint64 seconds = afterYears.addMonths(months).secsTo(to);
    if (years > 0)
        amount = counted(years, "year");
    else if (months > 0)
        amount = counted(months, "month");
    else if (seconds >= 7 * 86400)
        amount = counted(seconds / (7 * 86400), "week");
    else if (seconds >= 86400)
        amount = counted(seconds / 86400, "day");
    else if (seconds >= 3600)
        amount = counted(seconds / 3600, "hour");
    else if (seconds >= 60)
        amount = counted(seconds / 60, "minute");
    else
        amount = counted(seconds, "second");
    return past ? amount + " ago" : "in " + amount;
}

}  // namespace wharfside
