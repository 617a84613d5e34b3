/*
 * Turns schedule records into matches in kickoff order. normalize passes each record to makeMatch,
 * which reads the kickoff first and drops the record if that fails, then adds score, stage and
 * teams. The readers share splitWCPieces and readWCDecimal; the latter keeps "no number" apart
 * from "too large", so a caller can default the one and refuse the other. Dates and letter case
 * use the root locale and an explicit offset, so the machine's own settings do not alter the
 * outcome.
 */
#include "widgets/worldcup/WCNormalizer.h"

#include <unicode/brkiter.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace wharfside {

namespace {

// The pieces of a text between `separator`s, empty pieces dropped.
std::vector<std::string_view> splitWCPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // "2026--06" split at '-' gives "2026" and "06". The last step moves `start` past the size,
    // which ends the loop; an empty text passes through once and adds nothing.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// A decimal integer as written in the schedule: an optional sign, then ASCII digits. A number too
// large for 64 bits is told apart from a text that is no number at all.
struct WCDecimal {
    enum class Kind { notANumber, value, tooLarge };
    Kind kind = Kind::notANumber;
    std::int64_t value = 0;
};

WCDecimal readWCDecimal(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) i = 1;
    if (i == text.size()) return {};
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return {};
        const int digit = c - '0';
        // Digits of a negative number are subtracted, since the lowest 64-bit value has no
        // positive counterpart. After an overflow the sum is left alone but the scan goes on, so a
        // stray letter further along still makes the text no number.
        overflow = overflow || __builtin_mul_overflow(value, 10, &value) ||
                   (negative ? __builtin_sub_overflow(value, digit, &value)
                             : __builtin_add_overflow(value, digit, &value));
    }
    if (overflow) return {WCDecimal::Kind::tooLarge, 0};
    return {WCDecimal::Kind::value, value};
}

// A calendar field: a number that fits, 0 for no number, nothing for one too large to hold.
std::optional<std::int32_t> wcCalendarField(std::string_view text) {
    const WCDecimal number = readWCDecimal(text);
    if (number.kind == WCDecimal::Kind::notANumber) return 0;
    if (number.kind == WCDecimal::Kind::tooLarge || number.value < std::numeric_limits<std::int32_t>::min() ||
        number.value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number.value);
}

icu::UnicodeString wcUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string wcUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Leading and trailing Unicode white space and line breaks removed.
std::string trimmedWCText(std::string_view text) {
    const icu::UnicodeString unicode = wcUnicode(text);
    std::int32_t start = 0;
    std::int32_t end = unicode.length();
    while (start < end) {
        const UChar32 c = unicode.char32At(start);
        if (!u_isUWhiteSpace(c)) break;
        start += U16_LENGTH(c);
    }
    while (end > start) {
        // `end - 1` may be the second half of a surrogate pair; char32At still gives the whole
        // character, and U16_LENGTH then steps back over both halves.
        const UChar32 c = unicode.char32At(end - 1);
        if (!u_isUWhiteSpace(c)) break;
        end -= U16_LENGTH(c);
    }
    // The substring borrows the buffer of `unicode`, so it is turned into a string of its own
    // before that goes away.
    return wcUTF8(unicode.tempSubStringBetween(start, end));
}

}  // namespace

std::optional<std::int64_t> WCNormalizer::parseUTCOffset(std::string_view text) {
    if (!text.starts_with("UTC")) return std::nullopt;
    std::string_view rest = text.substr(3);
    if (rest.empty()) return 0;
    const bool negative = rest.front() == '-';
    // The first sign decides and is set aside until the end, so that it covers the minutes too:
    // "UTC-5:30" is read as 5 and 30, makes 19800 and is then negated to -19800. A text of signs
    // alone leaves no pieces and gives nothing.
    rest.remove_prefix(std::min(rest.find_first_not_of("+-"), rest.size()));
    const auto pieces = splitWCPieces(rest, ':');
    if (pieces.empty()) return std::nullopt;
    // parseKickoff takes "nothing" as offset 0, so an overflow has to come back as a number: this
    // one fails its range check and the kickoff is refused instead of being read as UTC.
    const std::int64_t saturated =
        negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    const WCDecimal hours = readWCDecimal(pieces[0]);
    if (hours.kind == WCDecimal::Kind::notANumber) return std::nullopt;
    if (hours.kind == WCDecimal::Kind::tooLarge) return saturated;
    WCDecimal minutes{WCDecimal::Kind::value, 0};
    if (pieces.size() > 1) minutes = readWCDecimal(pieces[1]);
    if (minutes.kind == WCDecimal::Kind::tooLarge) return saturated;
    // Unreadable minutes count as 0, while unreadable hours refuse the whole offset: "UTC+5:xx"
    // gives 18000.
    if (minutes.kind == WCDecimal::Kind::notANumber) minutes.value = 0;
    std::int64_t hourSeconds = 0;
    std::int64_t minuteSeconds = 0;
    std::int64_t total = 0;
    if (__builtin_mul_overflow(hours.value, 3600, &hourSeconds) ||
        __builtin_mul_overflow(minutes.value, 60, &minuteSeconds) ||
        __builtin_add_overflow(hourSeconds, minuteSeconds, &total) ||
        (negative && __builtin_mul_overflow(total, -1, &total)))
        return saturated;
    return total;
}

std::optional<Date> WCNormalizer::parseKickoff(std::string_view date,
                                               const std::optional<std::string>& time) {
    const auto dateParts = splitWCPieces(date, '-');
    if (dateParts.size() != 3) return std::nullopt;
    std::int32_t ymd[3];
    for (std::size_t i = 0; i < 3; ++i) {
        // Stricter than the clock below: a date part that is no number refuses the date instead of
        // counting as 0.
        const WCDecimal number = readWCDecimal(dateParts[i]);
        if (number.kind != WCDecimal::Kind::value ||
            number.value < std::numeric_limits<std::int32_t>::min() ||
            number.value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        ymd[i] = static_cast<std::int32_t>(number.value);
    }
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int64_t offset = 0;
    if (time && !time->empty()) {
        // "13:00 UTC-6" splits into a clock of 13 and 0 and an offset of -21600, which makes 19:00
        // UTC. Without a second piece the clock is taken as UTC.
        const auto pieces = splitWCPieces(*time, ' ');
        // A time of blanks only is read as no time at all.
        if (!pieces.empty()) {
            const auto clock = splitWCPieces(pieces[0], ':');
            if (!clock.empty()) {
                const auto h = wcCalendarField(clock[0]);
                if (!h) return std::nullopt;
                hour = *h;
            }
            if (clock.size() > 1) {
                const auto m = wcCalendarField(clock[1]);
                if (!m) return std::nullopt;
                minute = *m;
            }
            if (pieces.size() > 1) offset = parseUTCOffset(pieces[1]).value_or(0);
        }
    }
    // Must come before the zone is built: within 18 hours the offset in milliseconds, at most
    // 64800000, fits 32 bits, while a saturated one would overflow when multiplied.
    if (offset < -kLargestOffset || offset > kLargestOffset) return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    const icu::SimpleTimeZone zone(static_cast<std::int32_t>(offset * 1000),
                                   icu::UnicodeString(u"UTC offset"));
    icu::GregorianCalendar calendar(zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) return std::nullopt;
    // A new calendar holds the present moment; clearing it keeps the current milliseconds out of
    // the kickoff.
    calendar.clear();
    // The calendar counts months from 0, so June goes in as 5.
    calendar.set(ymd[0], ymd[1] - 1, ymd[2], hour, minute, 0);
    const UDate milliseconds = calendar.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date::fromUnixSeconds(milliseconds / 1000.0);
}

std::optional<std::string> WCNormalizer::groupLetter(std::string_view group) {
    const auto pieces = splitWCPieces(group, ' ');
    if (pieces.empty()) return std::nullopt;
    icu::UnicodeString upper = wcUnicode(pieces.back());
    upper.toUpper(icu::Locale::getRoot());
    if (upper.isEmpty()) return std::nullopt;
    const UChar32 first = upper.char32At(0);
    if (first < 'A' || first > 'Z') return std::nullopt;
    // Exactly one character as a reader sees it (a letter with combining marks is one).
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) return std::nullopt;
    characters->setText(upper);
    characters->first();
    // next() gives the end of the first character, which must be the end of the text. Upper-casing
    // can lengthen it: "ß" becomes "SS", passes the letter check and is refused here.
    if (characters->next() != upper.length()) return std::nullopt;
    return wcUTF8(upper);
}

WCStage WCNormalizer::parseStage(std::string_view round, const std::optional<std::string>& group) {
    // A group text without a usable letter falls through to the round label.
    if (group)
        if (auto letter = groupLetter(*group)) return {WCStage::Group{std::move(*letter)}};
    icu::UnicodeString lower = wcUnicode(round);
    lower.toLower(icu::Locale::getRoot());
    const std::string label = wcUTF8(lower);
    const auto holds = [&](std::string_view keyword) { return label.find(keyword) != std::string::npos; };
    // The order matters: "quarter-final" and "semi-final" also contain "final", so that keyword is
    // tried last.
    if (holds("round of 32")) return {WCStage::Round32{}};
    if (holds("round of 16")) return {WCStage::Round16{}};
    if (holds("quarter")) return {WCStage::Quarter{}};
    if (holds("semi")) return {WCStage::Semi{}};
    if (holds("third") || holds("3rd")) return {WCStage::Third{}};
    if (holds("final")) return {WCStage::Final{}};
    return {WCStage::Other{std::string(round)}};
}

WCTeam WCNormalizer::team(std::string_view text) const {
    WCTeam team{trimmedWCText(text), std::nullopt, false};
    // Patterns and lookup both see the trimmed name. A placeholder returns before the lookup, so
    // it has no code even if the mapping knows its text.
    for (const auto& pattern : mapping_.placeholderRegexes)
        if (pattern->foundIn(team.displayName)) {
            team.isPlaceholder = true;
            return team;
        }
    if (const auto found = mapping_.nameToISO.find(team.displayName); found != mapping_.nameToISO.end())
        team.isoCode = found->second;
    return team;
}

std::optional<WCMatch> WCNormalizer::makeMatch(const OFMatch& record) const {
    const auto kickoff = parseKickoff(record.date, record.time);
    if (!kickoff) return std::nullopt;
    std::optional<WCResult> result;
    // Without a full-time pair there is no result at all, and goals listed in the record are not
    // taken over.
    if (record.score && record.score->ft && record.score->ft->size() == 2) {
        const auto& ft = *record.score->ft;
        result = WCResult{ft[0], ft[1], std::nullopt, std::nullopt, {}, {}};
        if (const auto& ht = record.score->ht; ht && !ht->empty()) {
            result->htHome = (*ht)[0];
            // The away figure needs exactly two numbers; with any other count above zero just the
            // home figure is kept.
            if (ht->size() == 2) result->htAway = (*ht)[1];
        }
        const auto scorers = [](const std::optional<std::vector<OFGoal>>& goals) {
            std::vector<std::string> names;
            if (goals)
                for (const auto& goal : *goals) names.push_back(goal.name);
            return names;
        };
        result->homeScorers = scorers(record.goals1);
        result->awayScorers = scorers(record.goals2);
    }
    // Match number 7 gives "7". The fallback joins the texts as they stand in the record, not the
    // trimmed names, so it is the same whatever the mapping says.
    return WCMatch{
        record.num ? std::to_string(*record.num) : record.date + "-" + record.team1 + "-" + record.team2,
        *kickoff,
        record.round,
        parseStage(record.round, record.group),
        record.group,
        record.ground,
        team(record.team1),
        team(record.team2),
        std::move(result),
        std::nullopt};
}

std::vector<WCMatch> WCNormalizer::normalize(const std::vector<OFMatch>& records) const {
    std::vector<WCMatch> matches;
    matches.reserve(records.size());
    for (const auto& record : records)
        if (auto match = makeMatch(record)) matches.push_back(std::move(*match));
    // Kickoffs compare as instants, not local clock times: 20:00 UTC-6 is 02:00 UTC the next day
    // and sorts after 23:00 UTC of the same date.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const WCMatch& a, const WCMatch& b) { return a.kickoffUTC < b.kickoffUTC; });
    return matches;
}

}  // namespace wharfside
