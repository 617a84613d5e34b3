/*
 * Turns the period choices into start and end dates, and carries a revenue widget's settings to
 * and from JSON, to a console text and to a hash. Bounds are worked out from the instant passed
 * in, so unchanged settings give a different period as time moves on. Decoding and encoding must
 * agree on key names and on the date scale, or a saved setting would be lost or misread at the
 * next load. The hash takes in the same fields as the type's equality.
 */
#include "widgets/stripe/StripeConfiguration.h"
#include "model/StoredNumberRanges.h"

#include "widgets/core/WidgetConfigFamilies.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include "model/CodableColor.h"
#include "model/HashCombine.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"
#include "widgets/stripe/StripeCalendar.h"

namespace wharfside {

namespace {

// Local midnight of the first day of the week that holds `now`, as the locale starts its weeks.
Date stripeStartOfWeek(Date now) {
    const LocalDay day = localDayOf(now);
    const QDate today(day.year, day.month, day.day);
    // Qt numbers Monday 1 to Sunday 7. Adding 7 keeps the dividend from going negative: on a
    // Monday in a locale whose weeks start on Sunday, (1 - 7 + 7) % 7 is 1 day back; on a
    // Wednesday with Monday first, (3 - 1 + 7) % 7 is 2.
    const int back = (today.dayOfWeek() - int(QLocale().firstDayOfWeek()) + 7) % 7;
    return localStartOfDay(addingLocalDays(now, -back));
}

// Gives the start of the first day of the month, or of 1 January when `wholeYear` is set: 15
// August leads to 1 August or 1 January of the same year.
Date stripeStartOfMonth(Date now, bool wholeYear) {
    const LocalDay day = localDayOf(now);
    const QDate first(day.year, wholeYear ? 1 : day.month, 1);
    // QDate's startOfDay gives the first moment that exists on that day, which matters in time
    // zones where a clock change skips midnight. It counts milliseconds, hence the division.
    return Date::fromUnixSeconds(double(first.startOfDay(Qt::LocalTime).toMSecsSinceEpoch()) / 1000.0);
}

// Configurations keep dates as seconds since 2001, as numbers.
std::optional<Date> stripeStoredDate(const ObjectReader& r, std::string_view key) {
    // A missing date stays empty instead of getting a default here, so that stripeDateRangeBounds
    // can choose one relative to the current time.
    const auto seconds = r.optional<double>(key, storedNumbers::storedDate);
    if (!seconds) return std::nullopt;
    return Date{*seconds};
}

}  // namespace

StripeDateBounds stripeDateRangeBounds(StripeDateRange range, std::optional<Date> customStart,
                                       std::optional<Date> customEnd, Date now) {
    switch (range) {
        case StripeDateRange::today:
            return {localStartOfDay(now), now};
        case StripeDateRange::weekToDate:
            return {stripeStartOfWeek(now), now};
        case StripeDateRange::monthToDate:
            return {stripeStartOfMonth(now, false), now};
        case StripeDateRange::yearToDate:
            return {stripeStartOfMonth(now, true), now};
        case StripeDateRange::oneMonth:
            return {addingLocalMonths(now, -1), now};
        case StripeDateRange::threeMonths:
            return {addingLocalMonths(now, -3), now};
        case StripeDateRange::sixMonths:
            return {addingLocalMonths(now, -6), now};
        case StripeDateRange::oneYear:
            return {addingLocalMonths(now, -12), now};
        // Custom dates count in this case alone; with any other range they stay stored but unused.
        // Each missing end has its own default: without a start the period begins one month before
        // `now`, and without an end it keeps growing with `now`.
        case StripeDateRange::custom:
            return {customStart.value_or(addingLocalMonths(now, -1)), customEnd.value_or(now)};
    }
    // Reached only by a value outside the enumeration, and gives a period of no length. Leaving
    // out a `default` case lets compilers warn when a new range is not handled above.
    return {now, now};
}

StripeDateBounds stripeDateRangeBounds(StripeDateRange range, std::optional<Date> customStart,
                                       std::optional<Date> customEnd, const platform::Clock& clock) {
    // The clock is read once, so both ends of the period come from the same instant.
    return stripeDateRangeBounds(range, customStart, customEnd, clock.now());
}

StripeConfiguration Coder<StripeConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    StripeConfiguration c;
    c.id = r.required<Uuid>("id");
    c.text = r.required<std::string>("text");
    c.showText = r.required<bool>("showText");
    c.iconName = r.required<std::string>("iconName");
    c.showIcon = r.required<bool>("showIcon");
    c.fontFamily = r.required<ClockFontFamily>("fontFamily");
    c.fontSizePreset = readFontSizePreset(r);
    c.refreshInterval = r.required("refreshInterval", storedNumbers::stripeRefreshInterval);
    // The fallbacks here and for volume and period equal the member defaults in the struct, so a
    // file without these fields loads like a new configuration. Change both places together.
    c.clickAction = r.valueOr("clickAction", StripeClickAction::openSettings);
    // What the file says of the key is not believed; the registry sets it from the settings.
    c.hasAPIKey = false;
    c.volumeType = r.valueOr("volumeType", StripeVolumeType::gross);
    c.dateRange = r.valueOr("dateRange", StripeDateRange::monthToDate);
    c.customStartDate = stripeStoredDate(r, "customStartDate");
    c.customEndDate = stripeStoredDate(r, "customEndDate");
    c.lastFetchDate = stripeStoredDate(r, "lastFetchDate");
    c.textColor = r.required<CodableColor>("textColor").color();
    c.iconColor = r.required<CodableColor>("iconColor").color();
    // Without a stored background the member stays empty, which is distinct from any colour, a
    // fully transparent one included.
    if (const auto background = r.optional<CodableColor>("backgroundColor"))
        c.backgroundColor = background->color();
    return c;
}

// A round trip is not exact for `hasAPIKey`: true is written, but decode gives false, so the
// decoded configuration compares unequal until the flag is set again.
Json Coder<StripeConfiguration>::encode(const StripeConfiguration& c) {
    JsonObject o;
    o.set("id", c.id)
        .set("text", c.text)
        .set("showText", c.showText)
        .set("iconName", c.iconName)
        .set("showIcon", c.showIcon)
        .set("fontFamily", c.fontFamily)
        .set("fontSizePreset", c.fontSizePreset)
        .set("refreshInterval", c.refreshInterval)
        .set("clickAction", c.clickAction)
        .set("hasAPIKey", c.hasAPIKey)
        .set("volumeType", c.volumeType)
        .set("dateRange", c.dateRange);
    // Empty dates and an empty background are left out of the object, not written as null; decode
    // reads a missing key back as empty.
    if (c.customStartDate) o.set("customStartDate", c.customStartDate->secondsSinceReferenceDate);
    if (c.customEndDate) o.set("customEndDate", c.customEndDate->secondsSinceReferenceDate);
    if (c.lastFetchDate) o.set("lastFetchDate", c.lastFetchDate->secondsSinceReferenceDate);
    o.set("textColor", CodableColor::from(c.textColor)).set("iconColor", CodableColor::from(c.iconColor));
    if (c.backgroundColor) o.set("backgroundColor", CodableColor::from(*c.backgroundColor));
    return Json(std::move(o));
}

// Covers a selection of the fields: two configurations that differ just in text, colours or custom
// dates give the same line, so it cannot serve for comparing them.
std::string describe(const StripeConfiguration& c) {
    return ConfigurationText("StripeConfiguration")
        .field("id", c.id)
        .field("volumeType", toRaw(c.volumeType))
        .field("dateRange", toRaw(c.dateRange))
        .field("refreshInterval", c.refreshInterval)
        .field("clickAction", toRaw(c.clickAction))
        .field("hasAPIKey", c.hasAPIKey ? "true" : "false")
        .str();
}

}  // namespace wharfside

// Equal configurations must hash alike, so nothing may be mixed in that operator== ignores. A new
// member left out here would merely cause more collisions. Being noexcept, an exception thrown
// inside would end the program.
std::size_t std::hash<wharfside::StripeConfiguration>::operator()(
    const wharfside::StripeConfiguration& c) const noexcept {
    using wharfside::hashCombine;
    const auto colour = [](const wharfside::Color& k) {
        return std::hash<wharfside::CodableColor>{}({k.red, k.green, k.blue, k.alpha});
    };
    // Keeps the optional, because turning a missing date into 0 would make it look like the real
    // date 2001-01-01.
    const auto date = [](const std::optional<wharfside::Date>& d) {
        return d ? std::optional<double>(d->secondsSinceReferenceDate) : std::nullopt;
    };
    std::size_t seed = 0;
    hashCombine(seed, c.id);
    hashCombine(seed, c.text);
    hashCombine(seed, colour(c.textColor));
    hashCombine(seed, c.showText);
    hashCombine(seed, c.iconName);
    hashCombine(seed, colour(c.iconColor));
    hashCombine(seed, c.showIcon);
    hashCombine(seed, wharfside::toRaw(c.fontFamily));
    hashCombine(seed, wharfside::toRaw(c.fontSizePreset));
    hashCombine(seed,
                c.backgroundColor ? std::optional<std::size_t>(colour(*c.backgroundColor)) : std::nullopt);
    hashCombine(seed, c.refreshInterval);
    hashCombine(seed, wharfside::toRaw(c.clickAction));
    hashCombine(seed, c.hasAPIKey);
    hashCombine(seed, wharfside::toRaw(c.volumeType));
    hashCombine(seed, wharfside::toRaw(c.dateRange));
    hashCombine(seed, date(c.customStartDate));
    hashCombine(seed, date(c.customEndDate));
    hashCombine(seed, date(c.lastFetchDate));
    return seed;
}
