#include "DockDataV2.h"
#include "platform/JsonCoding.h"

namespace wharfside {

using V2 = DockDataV2;

namespace {

// The collapse mode that a direction of the newer collapse shape stands for; texts are compared
// exactly, and anything else collapses from left to right.
std::string collapseModeForDirection(const std::optional<std::string>& direction) {
    if (direction == "right") return "rightToLeft";
    if (direction == "up") return "topToBottom";
    if (direction == "down") return "bottomToTop";
    return "leftToRight";
}

}  // namespace

V2 Coder<V2>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V2 data;
    data.version = r.required<std::int64_t>("version");
    data.docks = r.required<std::vector<V2::DockConfiguration>>("docks");
    data.globalSettings = r.required<V2::GlobalSettings>("globalSettings");
    return data;
}

V2::GlobalSettings Coder<V2::GlobalSettings>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<double>("defaultIconSize"), r.required<double>("animationSpeed")};
}

V2::DockConfiguration Coder<V2::DockConfiguration>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V2::DockConfiguration dock;
    dock.id = r.required<Uuid>("id");
    dock.metadata = r.required<V2::DockMetadata>("metadata");
    dock.appearance = r.required<V2::DockAppearance>("appearance");
    dock.behavior = r.required<V2::DockBehavior>("behavior");
    dock.position = r.required<V2::DockPosition>("position");
    dock.items = r.required<std::vector<V2::DockItem>>("items");
    return dock;
}

V2::DockMetadata Coder<V2::DockMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<std::string>("name"), r.required<Date>("createdAt"), r.required<Date>("modifiedAt")};
}

V2::DockAppearance Coder<V2::DockAppearance>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V2::DockAppearance a;
    a.color = r.required<V2::DockAppearance::Color>("color");
    a.iconSize = r.required<double>("iconSize");
    a.orientation = r.required<V2::DockAppearance::Orientation>("orientation");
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

V2::DockAppearance::Color Coder<V2::DockAppearance::Color>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    auto type = r.required<std::string>("type");
    auto value = r.required<std::string>("value");
    using Type = V2::DockAppearance::Color::Type;
    if (type == "hex") return {Type::hex, std::move(value)};
    if (type == "named") return {Type::named, std::move(value)};
    if (type == "system") return {Type::system, std::move(value)};
    throw DecodeError::dataCorrupted(path, "Unknown color type: " + type);
}

V2::DockBehavior Coder<V2::DockBehavior>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V2::DockBehavior b;
    b.mode = r.required<V2::DockBehavior::Mode>("mode");
    b.autohide = r.optional<V2::DockBehavior::AutohideSettings>("autohide");
    b.collapse = r.optional<V2::DockBehavior::CollapseSettings>("collapse");
    b.fullscreen = r.required<V2::DockBehavior::FullscreenSettings>("fullscreen");
    b.isVisible = r.optional<bool>("isVisible");
    b.hotkey = r.optional<V2::DockBehavior::HotkeySettings>("hotkey");
    return b;
}

V2::DockBehavior::AutohideSettings Coder<V2::DockBehavior::AutohideSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<bool>("enabled"), r.required<double>("delay")};
}

V2::DockBehavior::CollapseSettings Coder<V2::DockBehavior::CollapseSettings>::decode(JsonView v,
                                                                                     const CodingPath& path) {
    const ObjectReader r(v, path);
    V2::DockBehavior::CollapseSettings c;
    // The older shape is told by a text "mode"; any other "mode" counts as missing.
    if (auto mode = r.find("mode"); mode && mode->isString()) {
        c.mode = std::string(mode->string());
        c.isCollapsed = r.valueOr("isCollapsed", false);
        c.hoverToExpand = r.valueOr("hoverToExpand", false);
        return c;
    }
    c.enabled = r.optional<bool>("enabled");
    c.direction = r.optional<std::string>("direction");
    c.isCollapsed = r.valueOr("isCollapsed", false);
    c.hoverToExpand = r.valueOr("hoverToExpand", false);
    if (c.enabled.has_value() && !*c.enabled) {
        c.mode = "none";
    } else {
        c.enabled = true;
        c.mode = collapseModeForDirection(c.direction);
    }
    return c;
}

V2::DockBehavior::FullscreenSettings Coder<V2::DockBehavior::FullscreenSettings>::decode(
    JsonView v, const CodingPath& path) {
    return {ObjectReader(v, path).required<bool>("hideOnFullscreen")};
}

V2::DockBehavior::HotkeySettings Coder<V2::DockBehavior::HotkeySettings>::decode(JsonView v,
                                                                                 const CodingPath& path) {
    return {ObjectReader(v, path).required<bool>("enabled")};
}

V2::DockPosition Coder<V2::DockPosition>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V2::DockPosition p;
    p.screenId = r.optional<std::string>("screenId");
    p.preferredScreenId = r.optional<std::string>("preferredScreenId");
    p.coordinates = r.required<V2::DockPosition::Point>("coordinates");
    p.pinnedEdge = r.optional<V2::DockPosition::Edge>("pinnedEdge");
    return p;
}

V2::DockPosition::Point Coder<V2::DockPosition::Point>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<double>("x"), r.required<double>("y")};
}

V2::DockItem Coder<V2::DockItem>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    V2::DockItem item;
    item.id = r.required<Uuid>("id");
    item.name = r.required<std::string>("name");
    item.path = r.required<std::string>("path");
    item.bundleID = r.optional<std::string>("bundleID");
    item.type = r.required<V2::DockItem::ItemType>("type");
    item.metadata = r.required<V2::DockItem::ItemMetadata>("metadata");
    return item;
}

V2::DockItem::ItemMetadata Coder<V2::DockItem::ItemMetadata>::decode(JsonView v, const CodingPath& path) {
    const ObjectReader r(v, path);
    return {r.required<Date>("addedAt"), r.optional<Date>("lastUsed"),
            r.required<std::int64_t>("usageCount")};
}

DockDataV2 decodeDockDataV2(std::string_view text) {
    return decodeJsonText<DockDataV2>(text);
}

}  // namespace wharfside
