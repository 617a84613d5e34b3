/*
 * Brings configurations from one version to the next, 1 to 2 up to 4 to 5, as plain conversions
 * that leave their input unchanged. Each document step converts its docks one by one, and each
 * dock step its items or elements. Values the older format lacks are filled with fixed defaults,
 * and values the newer one has no place for are dropped. The steps are meant to be chained: a
 * default set in an early step is carried on by the later ones like a stored value.
 */
#include "ConfigurationMigration.h"

#include <cmath>
#include <utility>

#include "DockSettings.h"

namespace wharfside {

namespace {

using V1 = DockDataV1;
using V2 = DockDataV2;
using V3 = DockDataV3;
using V4 = DockDataV4;
using V5 = DockDataV5;

// Version 1 stores icon sizes as a ratio to this size, so a ratio of 1.2 becomes 54. It also
// serves as the default size of migrated documents and as the fallback for an unusable ratio.
constexpr double kLegacyIconSize = 45.0;

// The same case of an enumeration of another version; every version spells its cases alike.
template <class To, class From>
To sameCase(From value) {
    // The conversion goes through the raw value, not the position in the enumeration, so the cases
    // may be declared in another order. A raw value the target lacks gives the target's
    // value-initialized case.
    return fromRaw<To>(toRaw(value)).value_or(To{});
}

// A number of an older version held to the range the current version reads it in, so that what is
// migrated reads back the same once saved.
template <class T>
std::optional<T> heldTo(const std::optional<T>& value, Range<T> range) {
    // An absent value stays absent, so that it is not mistaken for a stored one at the edge of the
    // range.
    if (!value) return std::nullopt;
    return range.clamp(*value);
}

template <class To, class From>
To sameColor(const From& color) {
    using Type = typename To::Type;
    switch (color.type) {
        case From::Type::hex:
            return {Type::hex, color.value};
        case From::Type::named:
            return {Type::named, color.value};
        case From::Type::system:
            return {Type::system, color.value};
    }
    // Reached only by a type outside the three cases above.
    return {Type::named, color.value};
}

template <class To, class From>
To samePoint(const From& point) {
    return {point.x, point.y};
}

// An id that does not parse is replaced by a newly generated one, so migrating the same text twice
// need not give the same id.
Uuid uuidOrNew(const std::string& text) {
    if (auto id = Uuid::parse(text)) return *id;
    return Uuid::generate();
}

V2::DockItem migrateItemV1ToV2(const V1::DockItemData& item) {
    V2::DockItem result;
    result.id = uuidOrNew(item.id);
    result.name = item.name;
    result.path = item.path;
    result.bundleID = item.bundleID;
    using Type = V2::DockItem::ItemType;
    // Any type other than these three, unknown words included, becomes an application.
    result.type = item.type == "folder" ? Type::folder
                  : item.type == "file" ? Type::file
                  : item.type == "url"  ? Type::url
                                        : Type::application;
    // No usage data is taken from version 1: the item counts as added in the distant past, without
    // a last use and with a count of 0.
    result.metadata = {kDistantPast, std::nullopt, 0};
    return result;
}

V3::DockItem migrateItemV2ToV3(const V2::DockItem& item) {
    // The values fill the members by position, so their order must follow the declaration of the
    // version 3 item.
    return {item.id,
            item.name,
            item.path,
            item.bundleID,
            sameCase<V3::DockItem::ItemType>(item.type),
            {item.metadata.addedAt, item.metadata.lastUsed, item.metadata.usageCount}};
}

V5::DockItem migrateItemV4ToV5(const V4::DockItem& item) {
    V5::DockItem result;
    result.id = item.id;
    result.name = item.name;
    result.path = item.path;
    result.bundleID = item.bundleID;
    result.type = sameCase<V5::DockItem::ItemType>(item.type);
    result.metadata = {item.metadata.addedAt, item.metadata.lastUsed, item.metadata.usageCount};
    // The display name mode and the folder browser settings are not read from version 4; every
    // migrated item starts with the same ones.
    result.displayNameMode = "name";
    result.folderBrowser = FolderBrowserSettings{};
    return result;
}

}  // namespace

// MARK: version 1

V2::DockAppearance::Color legacyColorHex(std::string_view name) {
    struct Entry {
        std::string_view name;
        std::string_view hex;
    };
    // Names are compared exactly, case included: "teal" becomes #33B3B3, while "Teal" is found in
    // neither list and stays a named colour.
    static constexpr Entry kPalette[] = {
        {"neon pink", "#FF1ACC"},    {"electric blue", "#00CCFF"}, {"laser green", "#33FF33"},
        {"cyber purple", "#9933FF"}, {"miami orange", "#FF4D00"},  {"neon yellow", "#FFFF00"},
        {"vice magenta", "#FF007F"}, {"retro cyan", "#00FFCC"},    {"ocean blue", "#007ACC"},
        {"forest green", "#33B366"}, {"sunset orange", "#FF9933"}, {"rose red", "#E64D66"},
        {"lavender", "#B380E6"},     {"space gray", "#666673"},    {"golden yellow", "#FFCC4D"},
        {"teal", "#33B3B3"},         {"coral pink", "#FF8099"},    {"deep purple", "#804DCC"},
        {"sage green", "#99B380"},   {"slate blue", "#6680B3"},
    };
    // These stay names of type system instead of being fixed to a hex value. None of them is also
    // in the palette, so the order of the two searches does not matter.
    static constexpr std::string_view kSystemNames[] = {"blue",   "green", "red",   "yellow", "orange",
                                                        "purple", "pink",  "brown", "gray",   "cyan"};
    using Type = V2::DockAppearance::Color::Type;

    // A text that already starts with '#' is taken over as written.
    if (name.starts_with('#')) return {Type::hex, std::string(name)};
    if (name == "none" || name == "clear") return {Type::hex, "#00000000"};
    for (const auto& entry : kPalette)
        if (entry.name == name) return {Type::hex, std::string(entry.hex)};
    for (const auto system : kSystemNames)
        if (system == name) return {Type::system, std::string(name)};
    // An unknown name is kept rather than replaced, so the stored text is not lost.
    return {Type::named, std::string(name)};
}

// Tries the sources from the most to the least specific and ends with the orientation, so there is
// a mode for every dock. With an unreadable collapseMode and the direction "up" the result is
// topToBottom; with no known direction either, a vertical dock gives topToBottom and any other
// leftToRight.
CollapseMode legacyCollapseMode(const V1::DockConfiguration& dock) {
    // Only an explicit false turns collapsing off; a missing flag lets the search go on.
    if (dock.isCollapsible.has_value() && !*dock.isCollapsible) return CollapseMode::none;
    if (auto mode = fromRaw<CollapseMode>(dock.collapseMode)) return *mode;
    if (const auto& direction = dock.storedCollapseDirection) {
        if (*direction == "left") return CollapseMode::leftToRight;
        if (*direction == "right") return CollapseMode::rightToLeft;
        if (*direction == "up") return CollapseMode::topToBottom;
        if (*direction == "down") return CollapseMode::bottomToTop;
    }
    return dock.orientation == "vertical" ? CollapseMode::topToBottom : CollapseMode::leftToRight;
}

V2::DockConfiguration migrateDockV1ToV2(const V1::DockConfiguration& dock, Date now) {
    V2::DockConfiguration result;
    result.id = uuidOrNew(dock.dockId);
    // The creation time is set to the distant past, while the change time is the caller's now,
    // shared by all docks of one migration.
    result.metadata = {dock.customName.value_or("Dock"), kDistantPast, now};

    auto& a = result.appearance;
    a.color = legacyColorHex(dock.color);
    // A ratio so large that the size is no number could never be written again.
    const double iconSize = dock.iconSizeRatio * kLegacyIconSize;
    a.iconSize = std::isfinite(iconSize) ? iconSize : kLegacyIconSize;
    a.orientation = dock.orientation == "vertical" ? V2::DockAppearance::Orientation::vertical
                                                   : V2::DockAppearance::Orientation::horizontal;
    // Apart from showDragIcon, the values from here to the border colour are not read from the
    // version 1 dock; every migrated dock gets the same look.
    a.showDockName = true;
    a.showDragIcon = dock.showDragIcon.value_or(false);
    a.backgroundColor = "#4A4A4A";
    a.backgroundOpacity = 0.95;
    a.blurEnabled = true;
    a.blurMaterial = "menu";
    a.borderEnabled = true;
    a.borderWidth = 1.0;
    a.borderColor = "#FFFFFF26";

    auto& b = result.behavior;
    // Any text other than "fixed" makes the dock floating.
    b.mode = dock.mode == "fixed" ? V2::DockBehavior::Mode::fixed : V2::DockBehavior::Mode::floating;
    // When autohide is off the settings stay absent and the stored delay is dropped;
    // migrateDockV3ToV4 later fills in a disabled autohide with a delay of 1.0.
    if (dock.autohideEnabled) b.autohide = V2::DockBehavior::AutohideSettings{true, dock.autohideDelay};
    // Set for every dock, even one that cannot collapse, whose mode is then the raw text of
    // CollapseMode::none. This keeps the leftToRight default of migrateDockV3ToV4 from applying to
    // it.
    b.collapse =
        V2::DockBehavior::CollapseSettings{std::string(toRaw(legacyCollapseMode(dock))), dock.isCollapsed,
                                           dock.hoverToExpand, std::nullopt, std::nullopt};
    b.fullscreen = {dock.hideOnFullscreen};
    // Version 1 kept a "visible" flag that hid docks for good; every migrated dock is shown.
    b.isVisible = true;

    auto& p = result.position;
    p.screenId = dock.screenId;
    p.preferredScreenId = dock.preferredScreenID;
    // The position on the screen takes precedence; the plain position is used only when the other
    // is missing.
    p.coordinates = samePoint<V2::DockPosition::Point>(dock.positionOnScreen.value_or(dock.position));
    // An edge text that fromRaw does not know leaves the dock without a pinned edge instead of
    // failing the migration.
    if (dock.pinnedEdge) p.pinnedEdge = fromRaw<V2::DockPosition::Edge>(*dock.pinnedEdge);

    result.items.reserve(dock.items.size());
    for (const auto& item : dock.items) result.items.push_back(migrateItemV1ToV2(item));
    return result;
}

namespace {

// One step of the whole document: the version, the global settings carried over, each dock
// through the step's dock conversion.
template <class To, class From, class MigrateDock>
To migrateDocument(const From& data, std::int64_t version, MigrateDock migrateDock) {
    To result;
    // The number comes from the step, not from the data, so the result carries its new version
    // whatever the source had stored.
    result.version = version;
    // Requires global settings in the source. Version 1 goes without this helper: migrateV1ToV2
    // sets them from constants and also passes now to each dock.
    result.globalSettings = {data.globalSettings.defaultIconSize, data.globalSettings.animationSpeed};
    result.docks.reserve(data.docks.size());
    for (const auto& dock : data.docks) result.docks.push_back(migrateDock(dock));
    return result;
}

}  // namespace

DockDataV2 migrateV1ToV2(const DockDataV1& data, Date now) {
    DockDataV2 result;
    result.version = 2;
    result.globalSettings = {kLegacyIconSize, 1.0};
    result.docks.reserve(data.docks.size());
    for (const auto& dock : data.docks) result.docks.push_back(migrateDockV1ToV2(dock, now));
    return result;
}

// MARK: version 2

V3::DockConfiguration migrateDockV2ToV3(const V2::DockConfiguration& dock) {
    // Copies field by field, because the two versions declare their own types for the nested
    // settings and enumerations. What is not assigned here, such as the preferred screen's name,
    // keeps the default of the version 3 structure.
    V3::DockConfiguration result;
    result.id = dock.id;
    result.metadata = {dock.metadata.name, dock.metadata.createdAt, dock.metadata.modifiedAt};

    const auto& from = dock.appearance;
    auto& a = result.appearance;
    a.color = sameColor<V3::DockAppearance::Color>(from.color);
    a.iconSize = from.iconSize;
    a.orientation = sameCase<V3::DockAppearance::Orientation>(from.orientation);
    a.showDockName = from.showDockName;
    a.showDragIcon = from.showDragIcon;
    a.backgroundColor = from.backgroundColor;
    a.backgroundOpacity = from.backgroundOpacity;
    a.blurEnabled = from.blurEnabled;
    a.blurMaterial = from.blurMaterial;
    a.borderEnabled = from.borderEnabled;
    a.borderWidth = from.borderWidth;
    a.borderColor = from.borderColor;

    auto& b = result.behavior;
    b.mode = sameCase<V3::DockBehavior::Mode>(dock.behavior.mode);
    // Absent autohide and collapse settings stay absent here; the step to version 4 gives them
    // their defaults.
    if (const auto& autohide = dock.behavior.autohide)
        b.autohide = V3::DockBehavior::AutohideSettings{autohide->enabled, autohide->delay};
    // The two further collapse fields that migrateDockV1ToV2 leaves empty have no counterpart in
    // version 3 and end here.
    if (const auto& collapse = dock.behavior.collapse)
        b.collapse = V3::DockBehavior::CollapseSettings{collapse->mode, collapse->isCollapsed,
                                                        collapse->hoverToExpand};
    b.fullscreen = {dock.behavior.fullscreen.hideOnFullscreen};
    b.isVisible = dock.behavior.isVisible;
    // The hot key of version 2 is not carried over.

    auto& p = result.position;
    p.screenId = dock.position.screenId;
    p.preferredScreenId = dock.position.preferredScreenId;
    p.coordinates = samePoint<V3::DockPosition::Point>(dock.position.coordinates);
    if (dock.position.pinnedEdge) p.pinnedEdge = sameCase<V3::DockPosition::Edge>(*dock.position.pinnedEdge);
    // Not read from version 2: every dock from it counts as attached to its screen.
    p.attachedToScreen = true;

    result.items.reserve(dock.items.size());
    for (const auto& item : dock.items) result.items.push_back(migrateItemV2ToV3(item));
    return result;
}

DockDataV3 migrateV2ToV3(const DockDataV2& data) {
    return migrateDocument<DockDataV3>(data, 3, [](const auto& dock) { return migrateDockV2ToV3(dock); });
}

// MARK: version 3

V4::DockConfiguration migrateDockV3ToV4(const V3::DockConfiguration& dock) {
    V4::DockConfiguration result;
    result.id = dock.id;
    // Metadata and appearance are assigned whole, without conversion, unlike in the steps before
    // and after.
    result.metadata = dock.metadata;
    result.appearance = dock.appearance;

    auto& b = result.behavior;
    // The mode turns from an enumeration into a text inside a structure; migrateDockV4ToV5 passes
    // that text on as it is.
    b.mode = {dock.behavior.mode == V3::DockBehavior::Mode::fixed ? "fixed" : "floating"};
    // Version 4 holds these settings directly, not as an option, so a dock without them needs
    // values: autohide switched off, with a delay of 1.0.
    b.autohide = dock.behavior.autohide.value_or(V4::DockBehavior::AutohideSettings{false, 1.0});
    // A dock without collapse settings becomes one that folds leftToRight, starts expanded and
    // does not expand on hover. The icon values that follow are the same for every dock.
    const auto collapse =
        dock.behavior.collapse.value_or(V3::DockBehavior::CollapseSettings{"leftToRight", false, false});
    b.collapse = {collapse.mode, collapse.isCollapsed, collapse.hoverToExpand, "arrow", "star.fill", "\u2022",
                  "#FFFFFF"};
    b.fullscreen = dock.behavior.fullscreen;
    // Neither the hot key nor the visibility of version 3 has a place in version 4.

    const auto& from = dock.position;
    // The values fill the members by position, so a member added or moved in the version 4
    // structure must be matched here. The closing false is a fixed value, not read from version 3.
    result.position = {from.screenId,   from.preferredScreenId,  from.preferredScreenName, from.coordinates,
                       from.pinnedEdge, from.positionPercentage, from.attachedToScreen,    false};

    result.elements.reserve(dock.items.size());
    // Wraps each item as an element in the same order. Version 3 docks hold items only, so no
    // widget comes out of this step.
    for (const auto& item : dock.items) result.elements.push_back(V4::DockElementData{item});
    return result;
}

DockDataV4 migrateV3ToV4(const DockDataV3& data) {
    return migrateDocument<DockDataV4>(data, 4, [](const auto& dock) { return migrateDockV3ToV4(dock); });
}

// MARK: version 4

V5::DockElementData migrateElementV4ToV5(const V4::DockElementData& element) {
    // An element is either a widget or an item, and widget() is null for an item. This test must
    // come first, since the line below dereferences item() unchecked. A widget's configuration
    // data is passed on without being interpreted.
    if (const auto* widget = element.widget())
        return {V5::WidgetData{widget->id, widget->widgetIdentifier, widget->configurationData}};
    return {migrateItemV4ToV5(*element.item())};
}

V5::DockConfiguration migrateDockV4ToV5(const V4::DockConfiguration& dock) {
    V5::DockConfiguration result;
    result.id = dock.id;
    result.metadata = {dock.metadata.name, dock.metadata.createdAt, dock.metadata.modifiedAt};

    const auto& from = dock.appearance;
    auto& a = result.appearance;
    a.color = sameColor<V5::DockAppearance::Color>(from.color);
    a.iconSize = from.iconSize;
    // Spacing has no source in version 4, so every migrated dock gets the default preset.
    a.itemSpacingPreset = DockItemSpacingPreset::defaultSpacing;
    a.orientation = sameCase<V5::DockAppearance::Orientation>(from.orientation);
    a.showDockName = from.showDockName;
    a.showDragIcon = from.showDragIcon;
    a.backgroundColor = from.backgroundColor;
    // Opacity here and the border width below are the two values brought into the current range; a
    // missing one stays missing.
    a.backgroundOpacity = heldTo(from.backgroundOpacity, kDockBackgroundOpacityRange);
    a.blurEnabled = from.blurEnabled;
    a.blurMaterial = from.blurMaterial;
    a.borderEnabled = from.borderEnabled;
    a.borderWidth = heldTo(from.borderWidth, kDockBorderWidthRange);
    a.borderColor = from.borderColor;

    const auto& fromBehavior = dock.behavior;
    auto& b = result.behavior;
    b.mode = {fromBehavior.mode.type};
    // The third autohide value has no source in version 4 and stays empty.
    b.autohide = {fromBehavior.autohide.enabled, fromBehavior.autohide.delay, std::nullopt};
    const auto& collapse = fromBehavior.collapse;
    b.collapse.mode = collapse.mode;
    b.collapse.isCollapsed = collapse.isCollapsed;
    b.collapse.hoverToExpand = collapse.hoverToExpand;
    b.collapse.iconType = collapse.iconType;
    b.collapse.iconSymbolName = collapse.iconSymbolName;
    b.collapse.iconText = collapse.iconText;
    b.collapse.iconColorHex = collapse.iconColorHex;
    b.fullscreen = {fromBehavior.fullscreen.hideOnFullscreen};
    // Only the enabled flag of the hot key is carried over, with its other value left empty. A
    // dock without a hot key keeps the default of the version 5 structure.
    if (fromBehavior.hotkey)
        b.hotkey = V5::DockBehavior::HotkeySettings{fromBehavior.hotkey->enabled, std::nullopt};
    // Version 4 has no visibility to read, so a dock stored as hidden in version 2 or 3 also
    // arrives here as shown.
    b.isVisible = true;
    b.hideOnWindowHover = false;

    const auto& fromPosition = dock.position;
    auto& p = result.position;
    p.screenId = fromPosition.screenId;
    p.preferredScreenId = fromPosition.preferredScreenId;
    p.preferredScreenName = fromPosition.preferredScreenName;
    p.coordinates = samePoint<V5::DockPosition::Point>(fromPosition.coordinates);
    if (fromPosition.pinnedEdge) p.pinnedEdge = sameCase<V5::DockPosition::Edge>(*fromPosition.pinnedEdge);
    // Assigned only when stored, so a dock without a percentage position does not get a made-up
    // one.
    if (fromPosition.positionPercentage)
        p.positionPercentage = samePoint<V5::DockPosition::Point>(*fromPosition.positionPercentage);
    p.attachedToScreen = fromPosition.attachedToScreen;
    p.spaceFromEdges = fromPosition.spaceFromEdges;
    // From here on the position settings have no source in version 4; they are switched off, so a
    // migrated dock starts without them.
    p.showOnAllScreens = false;
    p.fullWidthEnabled = false;
    p.respectDockSpace = false;
    p.isPositionLocked = false;
    p.fixedEdgePadding = {};

    result.elements.reserve(dock.elements.size());
    for (const auto& element : dock.elements) result.elements.push_back(migrateElementV4ToV5(element));
    return result;
}

DockDataV5 migrateV4ToV5(const DockDataV4& data) {
    // Each chain from an older version ends in this step, so the ranges applied in
    // migrateDockV4ToV5 hold for versions 1 to 4 and the unversioned dock list alike.
    return migrateDocument<DockDataV5>(data, 5, [](const auto& dock) { return migrateDockV4ToV5(dock); });
}

}  // namespace wharfside
