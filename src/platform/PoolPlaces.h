#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace wharfside::platform {

// How far the occupant of a place in a bounded pool of connections has come, least far first.
enum class PlaceStanding {
    // Has sent nothing.
    silent,
    // Sent part of what it must (a hello, a handshake's flight, a request) and stopped: whoever means
    // to get on sends it whole as it comes.
    stalled,
    // Done with all it sent (greeted, answered) and asking nothing now.
    idle,
    // Its handshake or its request goes on: it keeps its place against anyone.
    underWay,
};

struct PoolOccupant {
    PlaceStanding standing = PlaceStanding::silent;
    // When it last moved (came, or was last heard from); any steady count, smaller is earlier.
    std::int64_t lastMoved = 0;
};

// The one rule of every pool that anyone on the machine can fill: a full pool that must take a
// newcomer gives it the place of the occupant that stands least far, and of those the one that moved
// least recently; one under way never gives way, and when every one is, the newcomer is refused
// (nothing). So connections that send nothing or only stall cannot keep out a peer that gets on, nor
// drop one whose handshake or request is under way.
std::optional<std::size_t> placeForNewcomer(std::span<const PoolOccupant> occupants);

}  // namespace wharfside::platform
