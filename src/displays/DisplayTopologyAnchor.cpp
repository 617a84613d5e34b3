#include "DisplayTopologyAnchor.h"

namespace wharfside {

DisplayTopologyAnchor decodeTopologyAnchor(const Json& v, const CodingPath& path, AnchorDateForm form) {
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
    Json object = Json::object();
    putIfPresent(object, "stableServicePathHash", anchor.stableServicePathHash);
    putIfPresent(object, "serviceLocation", anchor.serviceLocation);
    putIfPresent(object, "portID", anchor.portID);
    putIfPresent(object, "displayIndex", anchor.displayIndex);
    object["frame"] = encodeJson(anchor.frame);
    object["visibleFrame"] = encodeJson(anchor.visibleFrame);
    putIfPresent(object, "runtimeID", anchor.runtimeID);
    object["capturedAt"] = form == AnchorDateForm::iso8601
                               ? encodeJson(anchor.capturedAt)
                               : Json(anchor.capturedAt.secondsSinceReferenceDate);
    object["confidence"] = encodeJson(anchor.confidence);
    return object;
}

}  // namespace wharfside
