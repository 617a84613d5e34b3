#include "DockDataV1.h"
#include "platform/JsonCoding.h"

namespace wharfside {

using V1 = DockDataV1;

V1 Coder<V1>::decode(JsonView v, const CodingPath& path) {
    return {ObjectReader(v, path).required<std::vector<V1::DockConfiguration>>("docks")};
}

V1::Point Coder<V1::Point>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<double>("x"), r.required<double>("y")};
}

V1::DockItemData Coder<V1::DockItemData>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V1::DockItemData item;
    item.id = r.required<std::string>("id");
    item.name = r.required<std::string>("name");
    item.path = r.required<std::string>("path");
    item.bundleID = r.optional<std::string>("bundleID");
    item.type = r.required<std::string>("type");
    item.notificationCount = r.required<std::int64_t>("notificationCount");
    item.isRunning = r.required<bool>("isRunning");
    return item;
}

V1::DockConfiguration Coder<V1::DockConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V1::DockConfiguration dock;
    dock.dockId = r.required<std::string>("dockId");
    dock.position = r.required<V1::Point>("position");
    dock.positionOnScreen = r.optional<V1::Point>("positionOnScreen");
    dock.orientation = r.required<std::string>("orientation");
    dock.color = r.required<std::string>("color");
    dock.mode = r.required<std::string>("mode");
    dock.pinnedEdge = r.optional<std::string>("pinnedEdge");
    dock.items = r.required<std::vector<V1::DockItemData>>("items");
    dock.iconSizeRatio = r.required<double>("iconSizeRatio");
    dock.isCollapsed = r.required<bool>("isCollapsed");
    dock.collapseMode = r.required<std::string>("collapseMode");
    dock.autohideEnabled = r.required<bool>("autohideEnabled");
    dock.autohideDelay = r.required<double>("autohideDelay");
    dock.hideOnFullscreen = r.required<bool>("hideOnFullscreen");
    dock.hoverToExpand = r.required<bool>("hoverToExpand");
    dock.visible = r.required<bool>("visible");
    dock.customName = r.optional<std::string>("customName");
    dock.screenId = r.optional<std::string>("screenId");
    dock.preferredScreenID = r.optional<std::string>("preferredScreenID");
    dock.storedCollapseDirection = r.optional<std::string>("storedCollapseDirection");
    dock.isCollapsible = r.optional<bool>("isCollapsible");
    dock.showDragIcon = r.optional<bool>("showDragIcon");
    return dock;
}

DockDataV1 decodeDockDataV1(std::string_view text) {
    return decodeJsonText<DockDataV1>(text);
}

}  // namespace wharfside
