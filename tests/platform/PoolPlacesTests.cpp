#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/PoolPlaces.h"

namespace wharfside::platform {
namespace {

using S = PlaceStanding;

TEST(PoolPlaces, TheOccupantLeastFarAndLongestStillGivesWayAndOneUnderWayNever) {
    const struct {
        const char* what;
        std::vector<PoolOccupant> occupants;
        std::optional<std::size_t> leaving;
    } cases[] = {
        {"an empty pool has no one to give way", {}, std::nullopt},
        {"every one under way: the newcomer is refused",
         {{S::underWay, 1}, {S::underWay, 2}, {S::underWay, 3}},
         std::nullopt},
        {"a silent one before one that stalled, though younger",
         {{S::stalled, 1}, {S::silent, 5}, {S::idle, 0}},
         1},
        {"a stalled one before an idle one, though younger", {{S::idle, 1}, {S::stalled, 9}}, 1},
        {"an idle one rather than refusing, the others under way",
         {{S::underWay, 0}, {S::idle, 7}, {S::underWay, 1}},
         1},
        {"of those as far, the one that moved least recently",
         {{S::stalled, 4}, {S::stalled, 2}, {S::stalled, 3}},
         1},
        {"of equal moments, the first", {{S::silent, 2}, {S::silent, 2}}, 0},
        {"a handshake under way for ages is no staller's place", {{S::underWay, -100}, {S::stalled, 50}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeForNewcomer(c.occupants), c.leaving);
    }
}

}  // namespace
}  // namespace wharfside::platform
