#include "platform/PoolPlaces.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace wharfside::platform {

namespace {

constexpr std::array kKinds = {PoolKind::parleyHandshakes, PoolKind::pairingHandshakes,
                               PoolKind::messageInbox, PoolKind::assistantBridge};

struct Counters {
    std::atomic<std::uint64_t> gaveWay{0};
    std::atomic<std::uint64_t> waited{0};
};

Counters& countersOf(PoolKind kind) {
    static std::array<Counters, kKinds.size()> counters;
    return counters[static_cast<std::size_t>(kind)];
}

// When its grace, renewed by its last step, ends.
PoolInstant graceEnd(const PlaceFacts& place) {
    return std::max(place.arrived, place.progressed.value_or(place.arrived)) +
           poolSeconds(PoolRule::kGraceSeconds);
}

}  // namespace

std::span<const PoolKind> allPoolKinds() {
    return kKinds;
}

std::string_view toRaw(PoolKind kind) {
    switch (kind) {
        case PoolKind::parleyHandshakes:
            return "parleyHandshakes";
        case PoolKind::pairingHandshakes:
            return "pairingHandshakes";
        case PoolKind::messageInbox:
            return "messageInbox";
        case PoolKind::assistantBridge:
            return "assistantBridge";
    }
    return "unknown";
}

std::chrono::steady_clock::duration poolSeconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

PlaceStanding PoolRule::standingOf(const PlaceFacts& place, PoolInstant now) {
    // An answer on its way is under way; one the peer leaves unread past its deadline is not, and
    // asking more keeps nobody's place.
    if (place.unreadSince)
        return now - *place.unreadSince >= poolSeconds(kUnreadSeconds) ? PlaceStanding::stalled
                                                                       : PlaceStanding::underWay;
    if (place.owed || now < graceEnd(place)) return PlaceStanding::underWay;
    if (place.partway) return PlaceStanding::stalled;
    return place.progressed ? PlaceStanding::idle : PlaceStanding::silent;
}

PoolAdmission admitNewcomer(PoolKind kind, std::span<const PlaceFacts> occupants, std::size_t capacity,
                            PoolInstant now) {
    Counters& counters = countersOf(kind);
    if (occupants.size() < capacity) return {PoolAdmission::Kind::take, 0, {}};
    std::optional<std::size_t> chosen;
    PlaceStanding chosenStanding = PlaceStanding::underWay;
    std::optional<PoolInstant> next;
    for (std::size_t i = 0; i < occupants.size(); ++i) {
        const PlaceFacts& place = occupants[i];
        const PlaceStanding standing = PoolRule::standingOf(place, now);
        if (standing == PlaceStanding::underWay) {
            // When it may stand less far without anything happening: its grace ends, or what it
            // leaves unread passes its deadline. An answer made, a place freed is told by the pool.
            std::optional<PoolInstant> changes;
            if (place.unreadSince)
                changes = *place.unreadSince + poolSeconds(PoolRule::kUnreadSeconds);
            else if (!place.owed)
                changes = graceEnd(place);
            if (changes && (!next || *changes < *next)) next = changes;
            continue;
        }
        if (!chosen || standing < chosenStanding ||
            (standing == chosenStanding && place.arrived < occupants[*chosen].arrived)) {
            chosen = i;
            chosenStanding = standing;
        }
    }
    if (chosen) {
        ++counters.gaveWay;
        return {PoolAdmission::Kind::takePlaceOf, *chosen, {}};
    }
    ++counters.waited;
    // Asked again at the latest after a grace, should nothing tell the pool sooner.
    return {PoolAdmission::Kind::wait, 0,
            std::max(now, next.value_or(now + poolSeconds(PoolRule::kGraceSeconds)))};
}

PoolCounts poolCounts(PoolKind kind) {
    const Counters& counters = countersOf(kind);
    return {counters.gaveWay.load(), counters.waited.load()};
}

}  // namespace wharfside::platform
