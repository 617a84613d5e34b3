#include "DockDataV3.h"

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

V3::GlobalSettings Coder<V3::GlobalSettings>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<double>("defaultIconSize"), r.required<double>("animationSpeed")};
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

V3::DockMetadata Coder<V3::DockMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<std::string>("name"), r.required<Date>("createdAt"), r.required<Date>("modifiedAt")};
}

V3::DockAppearance Coder<V3::DockAppearance>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V3::DockAppearance a;
    a.color = r.required<V3::DockAppearance::Color>("color");
    a.iconSize = r.required<double>("iconSize");
    a.orientation = r.required<V3::DockAppearance::Orientation>("orientation");
    a.showDockName = r.optional<bool>("showDockName");
    a.showDragIcon = r.optional<bool>("showDragIcon");
    a.backgroundColor = r.optional<std::string>("backgroundColor");
    a.backgroundOpacity = r.optional<double>("backgroundOpacity");
    a.blurEnabled = r.optional<bool>("blurEnabled");
    a.blurMaterial = r.optional<std::string>("blurMaterial");
    a.borderEnabled = r.optional<bool>("borderEnabled");
    a.borderWidth = r.optional<double>("borderWidth");
    a.borderColor = r.optional<std::string>("borderColor");
    return a;
}

V3::DockAppearance::Color Coder<V3::DockAppearance::Color>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    auto type = r.required<std::string>("type");
    auto value = r.required<std::string>("value");
    using Type = V3::DockAppearance::Color::Type;
    if (type == "hex") return {Type::hex, std::move(value)};
    if (type == "named") return {Type::named, std::move(value)};
    if (type == "system") return {Type::system, std::move(value)};
    throw DecodeError::dataCorrupted(path, "Unknown color type: " + type);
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

V3::DockBehavior::AutohideSettings Coder<V3::DockBehavior::AutohideSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<bool>("enabled"), r.required<double>("delay")};
}

V3::DockBehavior::CollapseSettings Coder<V3::DockBehavior::CollapseSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<std::string>("mode"), r.valueOr("isCollapsed", false),
            r.valueOr("hoverToExpand", false)};
}

V3::DockBehavior::FullscreenSettings Coder<V3::DockBehavior::FullscreenSettings>::decode(
    JsonView v, const CodingPath& path) {
    return {ObjectReader(v, path).required<bool>("hideOnFullscreen")};
}

V3::DockBehavior::HotkeySettings Coder<V3::DockBehavior::HotkeySettings>::decode(JsonView v,
                                                                                 const CodingPath& path) {
    return {ObjectReader(v, path).required<bool>("enabled")};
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
    p.attachedToScreen = r.required<bool>("attachedToScreen");
    return p;
}

V3::DockPosition::Point Coder<V3::DockPosition::Point>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<double>("x"), r.required<double>("y")};
}

V3::DockItem Coder<V3::DockItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V3::DockItem item;
    item.id = r.required<Uuid>("id");
    item.name = r.required<std::string>("name");
    item.path = r.required<std::string>("path");
    item.bundleID = r.optional<std::string>("bundleID");
    item.type = r.required<V3::DockItem::ItemType>("type");
    item.metadata = r.required<V3::DockItem::ItemMetadata>("metadata");
    return item;
}

V3::DockItem::ItemMetadata Coder<V3::DockItem::ItemMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<Date>("addedAt"), r.optional<Date>("lastUsed"),
            r.required<std::int64_t>("usageCount")};
}

DockDataV3 decodeDockDataV3(std::string_view text) {
    return decodeJsonText<DockDataV3>(text);
}

}  // namespace wharfside
