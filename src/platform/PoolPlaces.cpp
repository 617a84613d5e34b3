#include "platform/PoolPlaces.h"

namespace wharfside::platform {

std::optional<std::size_t> placeForNewcomer(std::span<const PoolOccupant> occupants) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < occupants.size(); ++i) {
        const PoolOccupant& occupant = occupants[i];
        if (occupant.standing == PlaceStanding::underWay) continue;
        if (!chosen) {
            chosen = i;
            continue;
        }
        const PoolOccupant& best = occupants[*chosen];
        if (occupant.standing < best.standing ||
            (occupant.standing == best.standing && occupant.lastMoved < best.lastMoved))
            chosen = i;
    }
    return chosen;
}

}  // namespace wharfside::platform
