/*
 * Turns version 4 JSON text into a DockDataV4 tree. The document's coder reaches the docks and a
 * dock's coder reaches its parts, with metadata, appearance, items and the unchanged groups going
 * through version 2's coders, since their names here are aliases. A dock's element list is read
 * more tolerantly than the rest: an entry that cannot be read costs that entry, not the dock.
 */
#include "DockDataV4.h"

#include "ElementListDecoding.h"
#include "PersistenceLog.h"
#include "platform/JsonCoding.h"

namespace wharfside {

using V4 = DockDataV4;

V4 Coder<V4>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V4 data;
    data.version = r.required<std::int64_t>("version");
    data.docks = r.required<std::vector<V4::DockConfiguration>>("docks");
    data.globalSettings = r.required<V4::GlobalSettings>("globalSettings");
    return data;
}

V4::DockConfiguration Coder<V4::DockConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V4::DockConfiguration dock;
    dock.id = r.required<Uuid>("id");
    dock.metadata = r.required<V4::DockMetadata>("metadata");
    dock.appearance = r.required<V4::DockAppearance>("appearance");
    dock.behavior = r.required<V4::DockBehavior>("behavior");
    dock.position = r.required<V4::DockPosition>("position");

    // The element list is read as version 5 reads it: an unreadable element is left out on its own,
    // and "items" is the list of builds that kept only items.
    const std::string dockName = dock.id.toString();
    // When both names hold arrays, "elements" is used, even if it is empty. A dock with neither
    // name simply has no elements and nothing is logged; the error is for a name that is there
    // without an array.
    if (auto elements = r.find("elements"); elements && elements->isArray()) {
        dock.elements = decodeEachReadable<V4::DockElementData>(*elements, r.pathFor("elements"), dockName);
    } else if (auto items = r.find("items"); items && items->isArray()) {
        // The older list holds bare items, so they are wrapped into elements here. They are moved,
        // since the list just read is not used again.
        for (auto& item : decodeEachReadable<V4::DockItem>(*items, r.pathFor("items"), dockName))
            dock.elements.push_back(V4::DockElementData{std::move(item)});
    } else if (elements || items) {
        persistenceLog().error("Dock " + dockName +
                               " has no readable element list; it is read without elements");
    }
    return dock;
}

V4::DockBehavior Coder<V4::DockBehavior>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V4::DockBehavior b;
    b.mode = r.required<V4::DockBehavior::DockMode>("mode");
    // Version 3 lets autohide and collapse be missing; here a behaviour without them is an error.
    b.autohide = r.required<V4::DockBehavior::AutohideSettings>("autohide");
    b.collapse = r.required<V4::DockBehavior::CollapseSettings>("collapse");
    b.fullscreen = r.required<V4::DockBehavior::FullscreenSettings>("fullscreen");
    b.hotkey = r.optional<V4::DockBehavior::HotkeySettings>("hotkey");
    return b;
}

// The mode is an object such as {"type": "floating"}, where version 3 has an enumeration.
V4::DockBehavior::DockMode Coder<V4::DockBehavior::DockMode>::decode(JsonView v, const CodingPath& path) {
    return {ObjectReader(v, path).required<std::string>("type")};
}

V4::DockBehavior::CollapseSettings Coder<V4::DockBehavior::CollapseSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    V4::DockBehavior::CollapseSettings c;
    c.mode = r.required<std::string>("mode");
    // Both flags must be present, unlike in version 3, where a missing one is read as false.
    c.isCollapsed = r.required<bool>("isCollapsed");
    c.hoverToExpand = r.required<bool>("hoverToExpand");
    c.iconType = r.optional<std::string>("iconType");
    c.iconSymbolName = r.optional<std::string>("iconSymbolName");
    c.iconText = r.optional<std::string>("iconText");
    c.iconColorHex = r.optional<std::string>("iconColorHex");
    return c;
}

V4::DockPosition Coder<V4::DockPosition>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V4::DockPosition p;
    p.screenId = r.optional<std::string>("screenId");
    p.preferredScreenId = r.optional<std::string>("preferredScreenId");
    p.preferredScreenName = r.optional<std::string>("preferredScreenName");
    p.coordinates = r.required<V4::DockPosition::Point>("coordinates");
    p.pinnedEdge = r.optional<V4::DockPosition::Edge>("pinnedEdge");
    p.positionPercentage = r.optional<V4::DockPosition::Point>("positionPercentage");
    p.attachedToScreen = r.required<bool>("attachedToScreen");
    p.spaceFromEdges = r.valueOr("spaceFromEdges", false);
    return p;
}

V4::WidgetData Coder<V4::WidgetData>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<Uuid>("id"), r.required<std::string>("widgetIdentifier"),
            r.required<Bytes>("configurationData")};
}

V4::DockElementData Coder<V4::DockElementData>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    // The type is read before the data because it decides which coder reads the data. The variant
    // then takes its alternative from the type of the value in the braces.
    if (r.required<V4::DockElementData::ElementType>("type") == V4::DockElementData::ElementType::widget)
        return {r.required<V4::WidgetData>("data")};
    return {r.required<V4::DockItem>("data")};
}

DockDataV4 decodeDockDataV4(std::string_view text) {
    return decodeJsonText<DockDataV4>(text);
}

}  // namespace wharfside
