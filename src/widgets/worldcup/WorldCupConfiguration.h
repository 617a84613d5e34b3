#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"
#include "platform/Uuid.h"

namespace wharfside {

// What a world cup cell shows when no live match asks for it.
enum class WCCompactMode { smart, countdownOnly, nextMatch, lastResult };

template <>
struct EnumTraits<WCCompactMode> {
    static constexpr std::string_view name = "WCCompactMode";
    static constexpr std::pair<WCCompactMode, std::string_view> cases[] = {
        {WCCompactMode::smart, "smart"},
        {WCCompactMode::countdownOnly, "countdownOnly"},
        {WCCompactMode::nextMatch, "nextMatch"},
        {WCCompactMode::lastResult, "lastResult"}};
};

// The settings page's words for a mode.
std::string_view title(WCCompactMode mode);
std::string_view summary(WCCompactMode mode);

// Asks the cell of the widget whose id the notification's user info carries under "widgetID" to open
// its panel (an object here is compared by identity, so the id travels as text).
inline constexpr const char* kWorldCupShowPanelRequested = "com.wharfSide.worldCup.showPanelRequested";

// The settings of one world cup widget. Its `id` is its own, not the widget's.
struct WorldCupConfiguration {
    Uuid id = Uuid::generate();
    // A flag code of the team mapping; none follows the whole tournament.
    std::optional<std::string> favoriteTeamISO;
    WCCompactMode compactMode = WCCompactMode::smart;
    bool liveUpdatesEnabled = true;
    bool celebrateGoals = true;
    bool twentyFourHourClock = false;

    friend bool operator==(const WorldCupConfiguration&, const WorldCupConfiguration&) = default;
};

// Strict: every key but "favoriteTeamISO" (absent or null: no team) must be there with its type and
// an exact mode text; nothing is defaulted. "favoriteTeamISO" is written only when there is a team.
template <>
struct Coder<WorldCupConfiguration> {
    static WorldCupConfiguration decode(JsonView v, const CodingPath& path);
    static Json encode(const WorldCupConfiguration& c);
    static constexpr std::string_view optionalFields[] = {"favoriteTeamISO"};
};

}  // namespace wharfside

template <>
struct std::hash<wharfside::WorldCupConfiguration> {
    std::size_t operator()(const wharfside::WorldCupConfiguration& c) const noexcept;
};
