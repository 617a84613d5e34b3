#include "DisplayTopologyAnchor.h"

#include <cmath>

#include "displays/DisplayIdentitySnapshot.h"
#include "displays/IdentityText.h"
#include "platform/JsonCoding.h"

namespace wharfside {

DisplayTopologyAnchor decodeTopologyAnchor(JsonView v, const CodingPath& path, AnchorDateForm form) {
    const ObjectReader reader(v, path);
    DisplayTopologyAnchor anchor;
    anchor.stableServicePathHash = reader.optional<std::string>("stableServicePathHash");
    anchor.serviceLocation = reader.optional<std::string>("serviceLocation");
    anchor.portID = reader.optional<std::int64_t>("portID");
    anchor.displayIndex = reader.optional<std::int64_t>("displayIndex");
    anchor.frame = reader.required<Rect>("frame");
    anchor.visibleFrame = reader.required<Rect>("visibleFrame");
    anchor.runtimeID = reader.optional<std::string>("runtimeID");
    anchor.capturedAt = form == AnchorDateForm::iso8601
                            ? reader.required<Date>("capturedAt")
                            : Date{reader.required<double>("capturedAt", kStoredDateSeconds)};
    anchor.confidence = reader.required<TopologyAnchorConfidence>("confidence");
    return anchor;
}

Json encodeTopologyAnchor(const DisplayTopologyAnchor& anchor, AnchorDateForm form) {
    JsonObject object;
    object.setIfPresent("stableServicePathHash", anchor.stableServicePathHash);
    object.setIfPresent("serviceLocation", anchor.serviceLocation);
    object.setIfPresent("portID", anchor.portID);
    object.setIfPresent("displayIndex", anchor.displayIndex);
    object.set("frame", anchor.frame);
    object.set("visibleFrame", anchor.visibleFrame);
    object.setIfPresent("runtimeID", anchor.runtimeID);
    object.set("capturedAt", form == AnchorDateForm::iso8601
                                 ? encodeJson(anchor.capturedAt)
                                 : Json(anchor.capturedAt.secondsSinceReferenceDate));
    object.set("confidence", anchor.confidence);
    return object;
}

namespace {

bool within(double a, double b, double tolerance) {
    // Written so that a NaN on either side fails.
    return std::fabs(a - b) <= tolerance;
}

template <class T>
bool bothPresentAndEqual(const std::optional<T>& a, const std::optional<T>& b) {
    return a && b && *a == *b;
}

}  // namespace

bool framesApproximatelyEqual(const Rect& a, const Rect& b, double tolerance) {
    return within(a.origin.x, b.origin.x, tolerance) && within(a.origin.y, b.origin.y, tolerance) &&
           within(a.size.width, b.size.width, tolerance) && within(a.size.height, b.size.height, tolerance);
}

int topologyAnchorScore(const DisplayTopologyAnchor& stored, const DisplayIdentitySnapshot& snapshot) {
    if (!snapshot.topologyAnchor) return 0;
    const DisplayTopologyAnchor& current = *snapshot.topologyAnchor;
    const auto storedRuntime = trimmedIdentityText(stored.runtimeID);
    // The snapshot's own runtime id, not its anchor's: the anchor may be older than the screen.
    const bool runtimeMatches = bothPresentAndEqual(storedRuntime, snapshot.runtimeID);
    if (stored.confidence == TopologyAnchorConfidence::runtimeOnly) return runtimeMatches ? 10 : 0;

    int score = 0;
    if (bothPresentAndEqual(trimmedIdentityText(stored.stableServicePathHash), current.stableServicePathHash))
        score = 100;
    if (bothPresentAndEqual(stored.portID, current.portID)) score += 60;
    if (bothPresentAndEqual(trimmedIdentityText(stored.serviceLocation), current.serviceLocation))
        score += 40;
    constexpr double kTolerance = 2.0;
    const bool positionMatches = bothPresentAndEqual(stored.displayIndex, current.displayIndex) &&
                                 framesApproximatelyEqual(stored.frame, current.frame, kTolerance);
    if (positionMatches)
        score += framesApproximatelyEqual(stored.visibleFrame, current.visibleFrame, kTolerance) ? 55 : 45;
    else if (stored.confidence == TopologyAnchorConfidence::frameAndDisplayIndex)
        score = 0;
    if (runtimeMatches) score += score == 0 ? 10 : 5;
    return score;
}

const DisplayIdentitySnapshot* bestTopologyAnchorMatch(
    const std::optional<DisplayTopologyAnchor>& stored,
    const std::vector<DisplayIdentitySnapshot>& snapshots) {
    if (!stored) return nullptr;
    const DisplayIdentitySnapshot* best = nullptr;
    int bestScore = 0;
    bool tied = false;
    for (const auto& snapshot : snapshots) {
        const int score = topologyAnchorScore(*stored, snapshot);
        if (score <= 0 || score < bestScore) continue;
        tied = score == bestScore && best != nullptr;
        if (score > bestScore) {
            best = &snapshot;
            bestScore = score;
        }
    }
    return tied ? nullptr : best;
}

DisplayTopologyAnchor Coder<DisplayTopologyAnchor>::decode(JsonView v, const CodingPath& path) {
    return decodeTopologyAnchor(v, path, AnchorDateForm::iso8601);
}

Json Coder<DisplayTopologyAnchor>::encode(const DisplayTopologyAnchor& anchor) {
    return encodeTopologyAnchor(anchor, AnchorDateForm::iso8601);
}
}  // namespace wharfside
