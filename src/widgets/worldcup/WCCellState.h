#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Date.h"
#include "widgets/worldcup/LiveScoreProvider.h"
#include "widgets/worldcup/WCMatch.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

namespace wharfside {

// What a world cup cell (or the panel's hero card) shows: one thing at a time, chosen afresh at every
// render from the schedule, the live scores, the settings and the time.
struct WCCellState {
    struct Live {
        WCMatch match;
        WCLive live;
        friend bool operator==(const Live&, const Live&) = default;
    };
    struct Countdown {
        WCMatch match;
        std::string text;
        friend bool operator==(const Countdown&, const Countdown&) = default;
    };
    struct NextFixture {
        WCMatch match;
        friend bool operator==(const NextFixture&, const NextFixture&) = default;
    };
    struct LastResult {
        WCMatch match;
        friend bool operator==(const LastResult&, const LastResult&) = default;
    };
    struct Empty {
        std::string text;
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    using Value = std::variant<Live, Countdown, NextFixture, LastResult, Empty>;
    Value value;

    // `matches` in kickoff order, as the schedule store keeps them; a match's own `live` is not read.
    static WCCellState resolve(const std::vector<WCMatch>& matches, const WCLiveMap& live,
                               const WorldCupConfiguration& config, Date now);

    friend bool operator==(const WCCellState&, const WCCellState&) = default;
};

// "67'" for a running minute; "HT", "BRK", "PENS" whatever the minute; else "LIVE" (or "ET" in extra
// time).
std::string liveShortLabel(WCLiveStatus status, std::optional<int> minute);
// A kickoff in the user's locale and zone: weekday and time, or weekday, day, month and time.
std::string kickoffShortText(Date kickoff, bool twentyFourHour);
std::string kickoffLongText(Date kickoff, bool twentyFourHour);

}  // namespace wharfside
