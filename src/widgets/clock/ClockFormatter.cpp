/*
 * Turns a moment in Unix milliseconds into the separate strings of a clock face, using ICU with
 * the US locale. The constructor resolves the zones and builds the formatters once, and texts only
 * runs them, so a changed configuration needs a new formatter. Missing formatters lead to dashes
 * or empty strings, not errors. ticksEverySecond and millisecondsToNextChange tell a caller when
 * the texts are next due.
 */
#include "widgets/clock/ClockFormatter.h"

#include <unicode/fpositer.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace wharfside {

namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The named zone, or none when the database does not know it.
std::unique_ptr<icu::TimeZone> knownZone(const std::string& identifier) {
    if (identifier.empty()) return nullptr;
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
    // ICU answers an unrecognised identifier with its unknown zone, which behaves like GMT, so
    // without this comparison a misspelt name would show GMT as if it had been chosen.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    return zone;
}

std::unique_ptr<icu::TimeZone> systemZone(const std::optional<std::string>& named) {
    if (named)
        if (auto zone = knownZone(*named)) return zone;
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
}

// The pattern must be plain ASCII, as US_INV demands. The formatter keeps its own copy of the
// zone; a null result means ICU failed, and users of the result test for it.
std::unique_ptr<icu::SimpleDateFormat> formatter(const char* pattern, const icu::TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern, -1, US_INV),
                                                        icu::Locale::getUS(), status);
    if (U_FAILURE(status)) return nullptr;
    made->setTimeZone(zone);
    return made;
}

// The `false` marks the time as UTC, not local. Daylight saving is included, so the result holds
// for this moment only.
double offsetMinutes(const icu::TimeZone& zone, double unixMilliseconds) {
    std::int32_t raw = 0, daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(unixMilliseconds, false, raw, daylight, status);
    return U_FAILURE(status) ? 0 : (raw + daylight) / 60000.0;
}

}  // namespace

struct ClockFormatter::Formatters {
    std::unique_ptr<icu::TimeZone> system;
    // None when no zone is chosen or the chosen one is unknown: the system's is shown.
    std::unique_ptr<icu::TimeZone> chosen;
    std::unique_ptr<icu::SimpleDateFormat> time, date, weekday, zone;
};

ClockFormatter::ClockFormatter(const ClockConfiguration& configuration, std::optional<std::string> named)
    : configuration_(configuration),
      visible_(configuration.visibleComponents()),
      formatters_(std::make_unique<Formatters>()) {
    Formatters& f = *formatters_;
    f.system = systemZone(named);
    f.chosen = knownZone(configuration.timezone.identifier);
    const icu::TimeZone& zone = f.chosen ? *f.chosen : *f.system;
    // Two-digit hours; a 24-hour day starts at 00, a 12-hour one at 12.
    f.time = formatter(configuration.timeFormat == ClockTimeFormat::twelve ? "hh:mm:ss a" : "HH:mm:ss", zone);
    f.date = formatter(configuration.dateFormat == DateFormatStyle::long_ ? "MMMM d, y" : "MMM d", zone);
    f.weekday = formatter("EEE", zone);
    f.zone = formatter("z", zone);
}

// Defaulted here because Formatters is a complete type only after its definition above, and
// destroying or moving its owner needs that.
ClockFormatter::~ClockFormatter() = default;
ClockFormatter::ClockFormatter(ClockFormatter&&) noexcept = default;
ClockFormatter& ClockFormatter::operator=(ClockFormatter&&) noexcept = default;

// A vertical face has no seconds, so it need not wake each second.
bool ClockFormatter::ticksEverySecond(DockOrientation orientation) const {
    return visible_.showSeconds && orientation == DockOrientation::horizontal;
}

std::int64_t ClockFormatter::millisecondsToNextChange(double unixMilliseconds, bool everySecond) {
    const std::int64_t period = everySecond ? 1000 : 60000;
    const auto now = static_cast<std::int64_t>(std::floor(unixMilliseconds));
    // The second remainder keeps times before 1970 in range: -500 with a period of 1000 gives 500.
    // A time exactly on a boundary yields the whole period, never 0, so a timer cannot spin; 61500
    // by the minute gives 58500.
    const std::int64_t into = ((now % period) + period) % period;
    return period - into;
}

ClockTexts ClockFormatter::texts(double unixMilliseconds, DockOrientation orientation) const {
    const Formatters& f = *formatters_;
    const bool vertical = orientation == DockOrientation::vertical;
    // The dashes stay wherever the formatter is absent or yields no such field.
    ClockTexts out{"--", "--", "", "", "", "", ""};
    std::string second = "--";
    if (f.time) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString text;
        icu::FieldPositionIterator parts;
        // One formatting pass reports where each field lies, so all parts belong to the same
        // instant and no separators need parsing.
        f.time->format(unixMilliseconds, text, &parts, status);
        icu::FieldPosition part;
        while (U_SUCCESS(status) && parts.next(part)) {
            const std::string value =
                utf8(text.tempSubStringBetween(part.getBeginIndex(), part.getEndIndex()));
            switch (part.getField()) {
                case UDAT_HOUR1_FIELD:
                case UDAT_HOUR_OF_DAY0_FIELD:
                    out.hours = value;
                    break;
                case UDAT_MINUTE_FIELD:
                    out.minutes = value;
                    break;
                case UDAT_SECOND_FIELD:
                    second = value;
                    break;
                case UDAT_AM_PM_FIELD:
                    out.period = value;
                    break;
                default:
                    break;
            }
        }
    }
    if (!vertical && visible_.showSeconds) out.seconds = ":" + second;
    // The space goes in front only where the period follows the time on one line; on a vertical
    // clock's own row it would push the text off centre.
    if (!out.period.empty() && !vertical) out.period = " " + out.period;
    if (vertical) return out;

    const auto format = [unixMilliseconds](const std::unique_ptr<icu::SimpleDateFormat>& formatter) {
        icu::UnicodeString text;
        if (formatter) formatter->format(unixMilliseconds, text);
        return utf8(text);
    };
    if (visible_.showWeekday) out.dateLine = format(f.weekday);
    if (visible_.showDate) {
        if (!out.dateLine.empty()) out.dateLine += ", ";
        out.dateLine += format(f.date);
    }
    if (visible_.showTimezone) {
        out.zoneLabel = format(f.zone);
        // The offset is relative to the system's zone, so it needs a chosen zone to compare.
        if (!out.zoneLabel.empty() && visible_.showTimezoneOffset && f.chosen) {
            const double minutes =
                offsetMinutes(*f.chosen, unixMilliseconds) - offsetMinutes(*f.system, unixMilliseconds);
            // Whole hours, halves upwards.
            const auto hours = static_cast<long long>(std::floor(minutes / 60 + 0.5));
            if (hours != 0)
                out.zoneOffset = " (" + std::string(hours > 0 ? "+" : "") + std::to_string(hours) + "h)";
        }
    }
    return out;
}

}  // namespace wharfside
