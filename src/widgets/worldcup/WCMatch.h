#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Date.h"
#include "platform/RawEnum.h"

namespace wharfside {

// One side of a match: the schedule's team text trimmed, its flag code when the team mapping knows
// the name, and whether the text only stands for a side not yet decided (such a side has no code).
struct WCTeam {
    std::string displayName;
    std::optional<std::string> isoCode;
    bool isPlaceholder;

    friend bool operator==(const WCTeam&, const WCTeam&) = default;
};

// Where in the tournament a match stands. A group carries its upper-case letter; `Other` carries the
// round label it came with, unchanged. Stages are compared and shown, never ordered.
struct WCStage {
    struct Group {
        std::string letter;
        friend bool operator==(const Group&, const Group&) = default;
    };
    struct Round32 {
        friend bool operator==(const Round32&, const Round32&) = default;
    };
    struct Round16 {
        friend bool operator==(const Round16&, const Round16&) = default;
    };
    struct Quarter {
        friend bool operator==(const Quarter&, const Quarter&) = default;
    };
    struct Semi {
        friend bool operator==(const Semi&, const Semi&) = default;
    };
    struct Third {
        friend bool operator==(const Third&, const Third&) = default;
    };
    struct Final {
        friend bool operator==(const Final&, const Final&) = default;
    };
    struct Other {
        std::string label;
        friend bool operator==(const Other&, const Other&) = default;
    };
    using Value = std::variant<Group, Round32, Round16, Quarter, Semi, Third, Final, Other>;

    Value value;

    // "Group A", "Round of 32", ..., or the carried label itself.
    std::string displayName() const;
    // The case's place in the list above, from 0.
    std::size_t caseNumber() const { return value.index(); }

    friend bool operator==(const WCStage&, const WCStage&) = default;
};

// The final score of a played match, home side first, with the scorers' names one per goal.
struct WCResult {
    std::int64_t ftHome;
    std::int64_t ftAway;
    std::optional<std::int64_t> htHome;
    std::optional<std::int64_t> htAway;
    std::vector<std::string> homeScorers;
    std::vector<std::string> awayScorers;

    friend bool operator==(const WCResult&, const WCResult&) = default;
};

enum class WCLiveStatus { firstHalf, halftime, secondHalf, extra, breakTime, penalties, live };

template <>
struct EnumTraits<WCLiveStatus> {
    static constexpr std::string_view name = "WCLiveStatus";
    static constexpr std::pair<WCLiveStatus, std::string_view> cases[] = {
        {WCLiveStatus::firstHalf, "firstHalf"},
        {WCLiveStatus::halftime, "halftime"},
        {WCLiveStatus::secondHalf, "secondHalf"},
        {WCLiveStatus::extra, "extra"},
        {WCLiveStatus::breakTime, "breakTime"},
        {WCLiveStatus::penalties, "penalties"},
        {WCLiveStatus::live, "live"}};
};

// A match in play as the live-score service reports it.
struct WCLive {
    WCLiveStatus status;
    std::optional<int> minute;
    int home;
    int away;

    friend bool operator==(const WCLive&, const WCLive&) = default;
};

// One match of the tournament. `id` ties live scores, goal events and fixtures to it: the
// schedule's match number as decimal text, else its date and team texts joined by "-". Only
// `result` and `live` change after the match is built.
struct WCMatch {
    std::string id;
    Date kickoffUTC;
    std::string round;
    WCStage stage;
    std::optional<std::string> group;
    std::optional<std::string> venue;
    WCTeam home;
    WCTeam away;
    std::optional<WCResult> result;
    std::optional<WCLive> live;

    friend bool operator==(const WCMatch&, const WCMatch&) = default;
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::WCTeam> {
    std::size_t operator()(const wharfside::WCTeam& team) const noexcept;
};
template <>
struct std::hash<wharfside::WCStage> {
    std::size_t operator()(const wharfside::WCStage& stage) const noexcept;
};
template <>
struct std::hash<wharfside::WCResult> {
    std::size_t operator()(const wharfside::WCResult& result) const noexcept;
};
template <>
struct std::hash<wharfside::WCLive> {
    std::size_t operator()(const wharfside::WCLive& live) const noexcept;
};
template <>
struct std::hash<wharfside::WCMatch> {
    std::size_t operator()(const wharfside::WCMatch& match) const noexcept;
};
