#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Date.h"
#include "platform/Geometry.h"
#include "platform/JsonFwd.h"
#include "platform/RawEnum.h"

namespace wharfside {

struct DisplayIdentitySnapshot;

// How sure a topology anchor is of the connection it describes.
enum class TopologyAnchorConfidence { servicePath, portID, frameAndDisplayIndex, runtimeOnly, userConfirmed };

template <>
struct EnumTraits<TopologyAnchorConfidence> {
    static constexpr std::string_view name = "TopologyAnchorConfidence";
    static constexpr std::pair<TopologyAnchorConfidence, std::string_view> cases[] = {
        {TopologyAnchorConfidence::servicePath, "servicePath"},
        {TopologyAnchorConfidence::portID, "portID"},
        {TopologyAnchorConfidence::frameAndDisplayIndex, "frameAndDisplayIndex"},
        {TopologyAnchorConfidence::runtimeOnly, "runtimeOnly"},
        {TopologyAnchorConfidence::userConfirmed, "userConfirmed"}};
};

// Where a display was attached when it was last seen: its connection, index and frames.
struct DisplayTopologyAnchor {
    std::optional<std::string> stableServicePathHash;
    std::optional<std::string> serviceLocation;
    std::optional<std::int64_t> portID;
    std::optional<std::int64_t> displayIndex;
    Rect frame;
    Rect visibleFrame;
    std::optional<std::string> runtimeID;
    Date capturedAt;
    TopologyAnchorConfidence confidence = TopologyAnchorConfidence::runtimeOnly;

    friend bool operator==(const DisplayTopologyAnchor&, const DisplayTopologyAnchor&) = default;
};

// The dock file writes the capture date as ISO-8601 text, the screen registry as seconds since 2001.
enum class AnchorDateForm { iso8601, secondsSinceReferenceDate };

DisplayTopologyAnchor decodeTopologyAnchor(JsonView v, const CodingPath& path, AnchorDateForm form);
Json encodeTopologyAnchor(const DisplayTopologyAnchor& anchor, AnchorDateForm form);

template <>
struct Coder<DisplayTopologyAnchor> {
    static DisplayTopologyAnchor decode(JsonView v, const CodingPath& path);
    static Json encode(const DisplayTopologyAnchor& anchor);
};

// Whether origins and sizes differ by at most `tolerance` each; a NaN never passes.
bool framesApproximatelyEqual(const Rect& a, const Rect& b, double tolerance);

// How well a stored anchor fits a connected screen: 0 for no fit, up to 260 for connector, port,
// location, position and runtime id all agreeing.
int topologyAnchorScore(const DisplayTopologyAnchor& stored, const DisplayIdentitySnapshot& snapshot);

// The one snapshot with the highest positive score; none when nothing scores or the top is a tie.
const DisplayIdentitySnapshot* bestTopologyAnchorMatch(const std::optional<DisplayTopologyAnchor>& stored,
                                                       const std::vector<DisplayIdentitySnapshot>& snapshots);

}  // namespace wharfside
