/*
 * Supplies the settings page's words for each compact mode, turns a world cup configuration into
 * JSON and back, and hashes it. The coder writes and reads the same six keys, so a configuration
 * keeps its id and settings through a round trip. The hash mixes the same six fields, so a field
 * added to the struct needs its place in the decoder, the encoder and the hash.
 */
#include "widgets/worldcup/WorldCupConfiguration.h"

#include "model/HashCombine.h"
#include "platform/JsonCoding.h"

namespace wharfside {

std::string_view title(WCCompactMode mode) {
    switch (mode) {
        case WCCompactMode::smart:
            return "Smart";
        case WCCompactMode::countdownOnly:
            return "Countdown";
        case WCCompactMode::nextMatch:
            return "Next match";
        case WCCompactMode::lastResult:
            return "Last result";
    }
    // Reached only by a value outside the four modes. With no default case, the compiler can warn
    // when a new mode lacks its text.
    return {};
}

std::string_view summary(WCCompactMode mode) {
    switch (mode) {
        case WCCompactMode::smart:
            return "Live score, else countdown, else next fixture, else last result";
        case WCCompactMode::countdownOnly:
            return "Time until the next relevant kickoff";
        case WCCompactMode::nextMatch:
            return "The next fixture with kickoff time";
        case WCCompactMode::lastResult:
            return "The most recent finished result";
    }
    return {};
}

WorldCupConfiguration Coder<WorldCupConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // Default construction gives c a newly generated id, which the stored one replaces below.
    WorldCupConfiguration c;
    c.id = r.required<Uuid>("id");
    c.favoriteTeamISO = r.optional<std::string>("favoriteTeamISO");
    c.compactMode = r.required<WCCompactMode>("compactMode");
    c.liveUpdatesEnabled = r.required<bool>("liveUpdatesEnabled");
    c.celebrateGoals = r.required<bool>("celebrateGoals");
    c.twentyFourHourClock = r.required<bool>("twentyFourHourClock");
    return c;
}

Json Coder<WorldCupConfiguration>::encode(const WorldCupConfiguration& c) {
    return JsonObject()
        .set("id", c.id)
        .setIfPresent("favoriteTeamISO", c.favoriteTeamISO)
        .set("compactMode", c.compactMode)
        .set("liveUpdatesEnabled", c.liveUpdatesEnabled)
        .set("celebrateGoals", c.celebrateGoals)
        .set("twentyFourHourClock", c.twentyFourHourClock);
}

}  // namespace wharfside

std::size_t std::hash<wharfside::WorldCupConfiguration>::operator()(
    const wharfside::WorldCupConfiguration& c) const noexcept {
    std::size_t seed = 0;
    wharfside::hashCombine(seed, c.id);
    wharfside::hashCombine(seed, c.favoriteTeamISO);
    // The mode enters the hash as its raw text, so reordering the enumerators does not change this
    // part.
    wharfside::hashCombine(seed, std::string_view(wharfside::toRaw(c.compactMode)));
    wharfside::hashCombine(seed, c.liveUpdatesEnabled);
    wharfside::hashCombine(seed, c.celebrateGoals);
    wharfside::hashCombine(seed, c.twentyFourHourClock);
    return seed;
}
