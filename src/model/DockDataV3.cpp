/*
 * Turns version 3 JSON text into a DockDataV3 tree. decodeDockDataV3 starts at the document, and
 * from there the coder of one level asks for the members of the next, passing the path along for
 * error messages. Decoders stand here for the types that differ from version 2; metadata,
 * appearance, items and the small groups are aliases and go to version 2's coders.
 */
#include "DockDataV3.h"
#include "platform/JsonCoding.h"

namespace wharfside {

using V3 = DockDataV3;

V3 Coder<V3>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V3 data;
    data.version = r.required<std::int64_t>("version");
    data.docks = r.required<std::vector<V3::DockConfiguration>>("docks");
    data.globalSettings = r.required<V3::GlobalSettings>("globalSettings");
    return data;
}

V3::DockConfiguration Coder<V3::DockConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V3::DockConfiguration dock;
    dock.id = r.required<Uuid>("id");
    dock.metadata = r.required<V3::DockMetadata>("metadata");
    dock.appearance = r.required<V3::DockAppearance>("appearance");
    dock.behavior = r.required<V3::DockBehavior>("behavior");
    dock.position = r.required<V3::DockPosition>("position");
    dock.items = r.required<std::vector<V3::DockItem>>("items");
    return dock;
}

V3::DockBehavior Coder<V3::DockBehavior>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V3::DockBehavior b;
    b.mode = r.required<V3::DockBehavior::Mode>("mode");
    b.autohide = r.optional<V3::DockBehavior::AutohideSettings>("autohide");
    b.collapse = r.optional<V3::DockBehavior::CollapseSettings>("collapse");
    b.fullscreen = r.required<V3::DockBehavior::FullscreenSettings>("fullscreen");
    b.isVisible = r.optional<bool>("isVisible");
    b.hotkey = r.optional<V3::DockBehavior::HotkeySettings>("hotkey");
    return b;
}

V3::DockBehavior::CollapseSettings Coder<V3::DockBehavior::CollapseSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    // A group without "mode" is an error, so one that holds just "enabled" and "direction" is not
    // accepted here. {"mode": "x"} gives "x" with both flags false. The braces fill the fields by
    // position, in the struct's order.
    return {r.required<std::string>("mode"), r.valueOr("isCollapsed", false),
            r.valueOr("hoverToExpand", false)};
}

V3::DockPosition Coder<V3::DockPosition>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V3::DockPosition p;
    p.screenId = r.optional<std::string>("screenId");
    p.preferredScreenId = r.optional<std::string>("preferredScreenId");
    p.preferredScreenName = r.optional<std::string>("preferredScreenName");
    p.coordinates = r.required<V3::DockPosition::Point>("coordinates");
    p.pinnedEdge = r.optional<V3::DockPosition::Edge>("pinnedEdge");
    p.positionPercentage = r.optional<V3::DockPosition::Point>("positionPercentage");
    // Required although the struct has a default: that false serves positions built in code, not a
    // file that lacks the member.
    p.attachedToScreen = r.required<bool>("attachedToScreen");
    return p;
}

DockDataV3 decodeDockDataV3(std::string_view text) {
    return decodeJsonText<DockDataV3>(text);
}

}  // namespace wharfside
