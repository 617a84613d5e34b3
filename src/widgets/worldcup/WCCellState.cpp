/*
 * Picks the one thing a world cup cell shows and words its short labels. resolve() gathers a live,
 * a next and a last match in one pass, then tries the steps of the configured mode in turn and
 * takes the first that yields a state, or else a placeholder text. The state holds copies of its
 * match, so it does not depend on the schedule's vector afterwards. The kickoff texts follow the
 * default locale and time zone at the time of the call.
 */
#include "widgets/worldcup/WCCellState.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "widgets/worldcup/CountdownTimer.h"

namespace wharfside {

namespace {

// Without a favourite every match counts; otherwise either side may carry its code.
bool involvesFavourite(const WCMatch& match, const std::optional<std::string>& favourite) {
    return !favourite || match.home.isoCode == favourite || match.away.isoCode == favourite;
}

// The skeleton only names the fields wanted; ICU picks their order and punctuation for the locale.
// Any ICU failure gives an empty string.
std::string kickoffText(Date kickoff, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::getDefault();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) return {};
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return {};
    // The format takes ownership of the zone, so it is not deleted here.
    format.adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString text;
    // ICU counts in milliseconds since the epoch.
    format.format(kickoff.unixSeconds() * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

WCCellState WCCellState::resolve(const std::vector<WCMatch>& matches, const WCLiveMap& live,
                                 const WorldCupConfiguration& config, Date now) {
    const auto& favourite = config.favoriteTeamISO;
    const WCMatch* liveMatch = nullptr;
    const WCMatch* next = nullptr;
    const WCMatch* last = nullptr;
    // The live and next matches are the first hits, which makes them the earliest only if the
    // vector is in kickoff order. The last result compares kickoffs itself, and of two equal ones
    // keeps the first.
    for (const auto& match : matches) {
        if (!involvesFavourite(match, favourite)) continue;
        if (!liveMatch && live.count(match.id)) liveMatch = &match;
        // A match kicking off exactly at `now` is no longer next, so the countdown below always
        // starts from a positive difference.
        if (!next && !match.result && match.kickoffUTC > now) next = &match;
        if (match.result && (!last || match.kickoffUTC > last->kickoffUTC)) last = &match;
    }
    using Step = std::optional<WCCellState> (*)(const WCMatch*, const WCMatch*, const WCMatch*,
                                                const WCLiveMap&, Date);
    const Step showLive = [](const WCMatch* m, const WCMatch*, const WCMatch*, const WCLiveMap& l,
                             Date) -> std::optional<WCCellState> {
        if (!m) return std::nullopt;
        // at() finds its entry, because a live match was chosen only if the map holds its id.
        return WCCellState{Live{*m, l.at(m->id)}};
    };
    const Step showCountdown = [](const WCMatch*, const WCMatch* n, const WCMatch*, const WCLiveMap&,
                                  Date at) -> std::optional<WCCellState> {
        if (!n) return std::nullopt;
        return WCCellState{Countdown{*n, CountdownTimer::format(n->kickoffUTC.secondsSinceReferenceDate -
                                                                at.secondsSinceReferenceDate)}};
    };
    const Step showNext = [](const WCMatch*, const WCMatch* n, const WCMatch*, const WCLiveMap&,
                             Date) -> std::optional<WCCellState> {
        if (!n) return std::nullopt;
        return WCCellState{NextFixture{*n}};
    };
    const Step showLast = [](const WCMatch*, const WCMatch*, const WCMatch* r, const WCLiveMap&,
                             Date) -> std::optional<WCCellState> {
        if (!r) return std::nullopt;
        return WCCellState{LastResult{*r}};
    };
    // The order of the steps is their priority.
    std::vector<Step> steps;
    std::string placeholder = "World Cup";
    switch (config.compactMode) {
        case WCCompactMode::smart:
            // The last result shows only once nothing is live and no fixture lies ahead.
            steps = {showLive, showCountdown, showLast};
            break;
        case WCCompactMode::countdownOnly:
            // A live match shows here only when no later fixture is left to count down to.
            steps = {showCountdown, showLive};
            placeholder = "\u2014";
            break;
        case WCCompactMode::nextMatch:
            steps = {showNext, showLast};
            break;
        case WCCompactMode::lastResult:
            steps = {showLast, showLive};
            break;
    }
    for (const Step step : steps)
        if (auto state = step(liveMatch, next, last, live, now)) return std::move(*state);
    return WCCellState{Empty{placeholder}};
}

// Only the cases that found a minute break out of the switch, which the dereference at the end
// relies on. Extra time at minute 105 gives "105'", and without a minute "ET".
std::string liveShortLabel(WCLiveStatus status, std::optional<int> minute) {
    switch (status) {
        case WCLiveStatus::halftime:
            return "HT";
        case WCLiveStatus::breakTime:
            return "BRK";
        case WCLiveStatus::penalties:
            return "PENS";
        case WCLiveStatus::extra:
            if (!minute) return "ET";
            break;
        case WCLiveStatus::firstHalf:
        case WCLiveStatus::secondHalf:
        case WCLiveStatus::live:
            if (!minute) return "LIVE";
            break;
    }
    return std::to_string(*minute) + "'";
}

std::string kickoffShortText(Date kickoff, bool twentyFourHour) {
    // HH asks for the 24-hour clock, h with a for the 12-hour clock and its day period.
    return kickoffText(kickoff, twentyFourHour ? "EEEHHmm" : "EEEhmma");
}

std::string kickoffLongText(Date kickoff, bool twentyFourHour) {
    return kickoffText(kickoff, twentyFourHour ? "EEEdMMMHHmm" : "EEEdMMMhmma");
}

}  // namespace wharfside
