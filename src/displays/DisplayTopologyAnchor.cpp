#include "DisplayTopologyAnchor.h"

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
    anchor.capturedAt = form == AnchorDateForm::iso8601 ? reader.required<Date>("capturedAt")
                                                        : Date{reader.required<double>("capturedAt")};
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

}  // namespace wharfside
