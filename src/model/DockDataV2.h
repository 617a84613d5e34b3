/*
 * Plain value records for the version 2 configuration, with the decoder declarations that turn
 * JSON into them. A DockDataV2 owns its docks by value and a dock owns its parts and items, so
 * copying the document copies the whole tree. Record types get a Coder specialisation, and four
 * enumerations get an EnumTraits table of their texts. Several records are used by versions 3 and
 * 4 under aliases, so a change to one of them changes what those versions hold and read as well.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/JsonCoding.h"

namespace wharfside {

// The second stored configuration, the first with a "version": settings grouped per dock, with
// enumerations, identifiers and dates. It is only read.
namespace dock_data_v2 {

// Versions 3 and 4 alias this very type, so its fields and its decoder serve three formats. A
// record built in code starts with 45.0 and 1.0.
struct GlobalSettings {
    double defaultIconSize = 45.0;
    double animationSpeed = 1.0;
    // Memberwise and exact: sizes of 45.0 and 45.0001 differ, and a NaN makes a record unequal to
    // itself.
    friend bool operator==(const GlobalSettings&, const GlobalSettings&) = default;
};

struct DockMetadata {
    std::string name;
    Date createdAt;
    Date modifiedAt;
    friend bool operator==(const DockMetadata&, const DockMetadata&) = default;
};

// The first three fields are plain values and the rest are optional, so a setting that was never
// given stays apart from one given as false or zero: showDockName unset and showDockName false
// compare unequal.
struct DockAppearance {
    struct Color {
        // Unlike the other enumerations here, this one has no EnumTraits table below, so the
        // decoder of Color has to match the texts itself.
        enum class Type { hex, named, system };
        Type type = Type::hex;
        // How this text is to be understood depends on type, so the two fields have to be changed
        // together.
        std::string value;
        friend bool operator==(const Color&, const Color&) = default;
    };
    enum class Orientation { horizontal, vertical };

    Color color;
    double iconSize = 0;
    Orientation orientation = Orientation::horizontal;
    std::optional<bool> showDockName;
    std::optional<bool> showDragIcon;
    std::optional<std::string> backgroundColor;
    std::optional<double> backgroundOpacity;
    std::optional<bool> blurEnabled;
    std::optional<std::string> blurMaterial;
    std::optional<bool> borderEnabled;
    std::optional<double> borderWidth;
    std::optional<std::string> borderColor;
    friend bool operator==(const DockAppearance&, const DockAppearance&) = default;
};

struct DockBehavior {
    enum class Mode { floating, fixed };
    struct AutohideSettings {
        bool enabled = false;
        double delay = 0;
        friend bool operator==(const AutohideSettings&, const AutohideSettings&) = default;
    };
    // Files hold one of two shapes: an older one with "mode", a newer one with "enabled" and
    // "direction". Reading fills all five fields from either.
    struct CollapseSettings {
        // Held as text and not as an enumeration, so a word that has no enumerator can still be
        // kept.
        std::string mode;
        bool isCollapsed = false;
        bool hoverToExpand = false;
        std::optional<bool> enabled;
        std::optional<std::string> direction;
        friend bool operator==(const CollapseSettings&, const CollapseSettings&) = default;
    };
    struct FullscreenSettings {
        bool hideOnFullscreen = false;
        friend bool operator==(const FullscreenSettings&, const FullscreenSettings&) = default;
    };
    struct HotkeySettings {
        bool enabled = false;
        friend bool operator==(const HotkeySettings&, const HotkeySettings&) = default;
    };

    // Version 3 shares this enumeration. Version 4 does not: it keeps the mode as free text inside
    // an object.
    Mode mode = Mode::floating;
    // Unset is a different value from a group whose enabled is false, and the two compare unequal.
    std::optional<AutohideSettings> autohide;
    std::optional<CollapseSettings> collapse;
    FullscreenSettings fullscreen;
    std::optional<bool> isVisible;
    std::optional<HotkeySettings> hotkey;
    friend bool operator==(const DockBehavior&, const DockBehavior&) = default;
};

struct DockPosition {
    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    // Versions 3 and 4 use this enumeration too, so an edge added here becomes part of their
    // records.
    enum class Edge { left, right, top, bottom };

    std::optional<std::string> screenId;
    std::optional<std::string> preferredScreenId;
    // The one part of a position that cannot be unset; the screen and the edge can.
    Point coordinates;
    std::optional<Edge> pinnedEdge;
    friend bool operator==(const DockPosition&, const DockPosition&) = default;
};

// Version 3 docks hold this same type in their list, and in version 4 it is one of the two
// alternatives of an element.
struct DockItem {
    enum class ItemType { application, folder, file, url };
    struct ItemMetadata {
        Date addedAt;
        // Being optional, it needs no special date to stand for an item without a recorded use.
        std::optional<Date> lastUsed;
        std::int64_t usageCount = 0;
        friend bool operator==(const ItemMetadata&, const ItemMetadata&) = default;
    };

    Uuid id;
    std::string name;
    std::string path;
    std::optional<std::string> bundleID;
    ItemType type = ItemType::application;
    ItemMetadata metadata;
    friend bool operator==(const DockItem&, const DockItem&) = default;
};

struct DockConfiguration {
    Uuid id;
    DockMetadata metadata;
    DockAppearance appearance;
    DockBehavior behavior;
    DockPosition position;
    // The order is part of the value: vectors are compared position by position, so two docks with
    // the same items in another order are unequal.
    std::vector<DockItem> items;
    friend bool operator==(const DockConfiguration&, const DockConfiguration&) = default;
};

}  // namespace dock_data_v2

// The aliases name the very types of namespace dock_data_v2, so Coder<DockDataV2::DockItem> and
// Coder<dock_data_v2::DockItem> are one specialisation, not two.
struct DockDataV2 {
    using GlobalSettings = dock_data_v2::GlobalSettings;
    using DockMetadata = dock_data_v2::DockMetadata;
    using DockAppearance = dock_data_v2::DockAppearance;
    using DockBehavior = dock_data_v2::DockBehavior;
    using DockPosition = dock_data_v2::DockPosition;
    using DockItem = dock_data_v2::DockItem;
    using DockConfiguration = dock_data_v2::DockConfiguration;

    std::int64_t version = 2;
    std::vector<DockConfiguration> docks;
    GlobalSettings globalSettings;

    friend bool operator==(const DockDataV2&, const DockDataV2&) = default;
};

// Throws DecodeError when the text does not read as version 2. "version" is read, not compared.
DockDataV2 decodeDockDataV2(std::string_view text);

// The specialisation has decode and no encode, so calling encode on one of these coders does not
// compile. The macro takes a single argument, so a type with a comma in its template arguments
// would be split in two.
#define WHARFSIDE_DECLARE_DECODER(Type)                         \
    template <>                                                 \
    struct Coder<Type> {                                        \
        static Type decode(JsonView v, const CodingPath& path); \
    };

// A specialisation has to be declared before the first use that would instantiate the general
// Coder for that type, which is why these stand in the header beside the records.
WHARFSIDE_DECLARE_DECODER(DockDataV2)
WHARFSIDE_DECLARE_DECODER(DockDataV2::GlobalSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockMetadata)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockAppearance)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockAppearance::Color)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockBehavior)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockBehavior::AutohideSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockBehavior::CollapseSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockBehavior::FullscreenSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockBehavior::HotkeySettings)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockPosition)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockPosition::Point)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockItem)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockItem::ItemMetadata)
WHARFSIDE_DECLARE_DECODER(DockDataV2::DockConfiguration)

#undef WHARFSIDE_DECLARE_DECODER

template <>
struct EnumTraits<DockDataV2::DockAppearance::Orientation> {
    static constexpr std::string_view name = "Orientation";
    // C++ gives no names for enumerators at run time, so a new enumerator needs its own entry in
    // this table. The same goes for the three tables below.
    static constexpr std::pair<DockDataV2::DockAppearance::Orientation, std::string_view> cases[] = {
        {DockDataV2::DockAppearance::Orientation::horizontal, "horizontal"},
        {DockDataV2::DockAppearance::Orientation::vertical, "vertical"}};
};
template <>
struct EnumTraits<DockDataV2::DockBehavior::Mode> {
    static constexpr std::string_view name = "Mode";
    static constexpr std::pair<DockDataV2::DockBehavior::Mode, std::string_view> cases[] = {
        {DockDataV2::DockBehavior::Mode::floating, "floating"},
        {DockDataV2::DockBehavior::Mode::fixed, "fixed"}};
};
template <>
struct EnumTraits<DockDataV2::DockPosition::Edge> {
    static constexpr std::string_view name = "Edge";
    static constexpr std::pair<DockDataV2::DockPosition::Edge, std::string_view> cases[] = {
        {DockDataV2::DockPosition::Edge::left, "left"},
        {DockDataV2::DockPosition::Edge::right, "right"},
        {DockDataV2::DockPosition::Edge::top, "top"},
        {DockDataV2::DockPosition::Edge::bottom, "bottom"}};
};
template <>
struct EnumTraits<DockDataV2::DockItem::ItemType> {
    static constexpr std::string_view name = "ItemType";
    static constexpr std::pair<DockDataV2::DockItem::ItemType, std::string_view> cases[] = {
        {DockDataV2::DockItem::ItemType::application, "application"},
        {DockDataV2::DockItem::ItemType::folder, "folder"},
        {DockDataV2::DockItem::ItemType::file, "file"},
        {DockDataV2::DockItem::ItemType::url, "url"}};
};

}  // namespace wharfside
