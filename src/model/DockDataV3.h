#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/JsonCoding.h"

namespace wharfside {

// The third stored configuration: docks with a list of items, the position bound to a screen. Files
// of this version are only read, but its dock and item records also serve as plain values for
// setting a dock up from a configuration, so every type here is a plain value with defaults.
namespace dock_data_v3 {

struct GlobalSettings {
    double defaultIconSize = 45.0;
    double animationSpeed = 1.0;
    friend bool operator==(const GlobalSettings&, const GlobalSettings&) = default;
};

struct DockMetadata {
    std::string name;
    Date createdAt;
    Date modifiedAt;
    friend bool operator==(const DockMetadata&, const DockMetadata&) = default;
};

struct DockAppearance {
    struct Color {
        enum class Type { hex, named, system };
        Type type = Type::hex;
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
    struct CollapseSettings {
        std::string mode;  // a raw text of CollapseMode, kept as read
        bool isCollapsed = false;
        bool hoverToExpand = false;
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

    Mode mode = Mode::floating;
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
    enum class Edge { left, right, top, bottom };

    std::optional<std::string> screenId;
    std::optional<std::string> preferredScreenId;
    std::optional<std::string> preferredScreenName;
    Point coordinates;
    std::optional<Edge> pinnedEdge;
    std::optional<Point> positionPercentage;
    bool attachedToScreen = false;
    friend bool operator==(const DockPosition&, const DockPosition&) = default;
};

struct DockItem {
    enum class ItemType { application, folder, file, url };
    struct ItemMetadata {
        Date addedAt;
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
    std::vector<DockItem> items;
    friend bool operator==(const DockConfiguration&, const DockConfiguration&) = default;
};

}  // namespace dock_data_v3

struct DockDataV3 {
    using GlobalSettings = dock_data_v3::GlobalSettings;
    using DockMetadata = dock_data_v3::DockMetadata;
    using DockAppearance = dock_data_v3::DockAppearance;
    using DockBehavior = dock_data_v3::DockBehavior;
    using DockPosition = dock_data_v3::DockPosition;
    using DockItem = dock_data_v3::DockItem;
    using DockConfiguration = dock_data_v3::DockConfiguration;

    std::int64_t version = 3;
    std::vector<DockConfiguration> docks;
    GlobalSettings globalSettings;

    friend bool operator==(const DockDataV3&, const DockDataV3&) = default;
};

// Throws DecodeError when the text does not read as version 3. "version" is read, not compared.
DockDataV3 decodeDockDataV3(std::string_view text);

#define WHARFSIDE_DECLARE_DECODER(Type)                         \
    template <>                                                 \
    struct Coder<Type> {                                        \
        static Type decode(JsonView v, const CodingPath& path); \
    };

WHARFSIDE_DECLARE_DECODER(DockDataV3)
WHARFSIDE_DECLARE_DECODER(DockDataV3::GlobalSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockMetadata)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockAppearance)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockAppearance::Color)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockBehavior)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockBehavior::AutohideSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockBehavior::CollapseSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockBehavior::FullscreenSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockBehavior::HotkeySettings)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockPosition)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockPosition::Point)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockItem)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockItem::ItemMetadata)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockConfiguration)

#undef WHARFSIDE_DECLARE_DECODER

template <>
struct EnumTraits<DockDataV3::DockAppearance::Orientation> {
    static constexpr std::string_view name = "Orientation";
    static constexpr std::pair<DockDataV3::DockAppearance::Orientation, std::string_view> cases[] = {
        {DockDataV3::DockAppearance::Orientation::horizontal, "horizontal"},
        {DockDataV3::DockAppearance::Orientation::vertical, "vertical"}};
};
template <>
struct EnumTraits<DockDataV3::DockBehavior::Mode> {
    static constexpr std::string_view name = "Mode";
    static constexpr std::pair<DockDataV3::DockBehavior::Mode, std::string_view> cases[] = {
        {DockDataV3::DockBehavior::Mode::floating, "floating"},
        {DockDataV3::DockBehavior::Mode::fixed, "fixed"}};
};
template <>
struct EnumTraits<DockDataV3::DockPosition::Edge> {
    static constexpr std::string_view name = "Edge";
    static constexpr std::pair<DockDataV3::DockPosition::Edge, std::string_view> cases[] = {
        {DockDataV3::DockPosition::Edge::left, "left"},
        {DockDataV3::DockPosition::Edge::right, "right"},
        {DockDataV3::DockPosition::Edge::top, "top"},
        {DockDataV3::DockPosition::Edge::bottom, "bottom"}};
};
template <>
struct EnumTraits<DockDataV3::DockItem::ItemType> {
    static constexpr std::string_view name = "ItemType";
    static constexpr std::pair<DockDataV3::DockItem::ItemType, std::string_view> cases[] = {
        {DockDataV3::DockItem::ItemType::application, "application"},
        {DockDataV3::DockItem::ItemType::folder, "folder"},
        {DockDataV3::DockItem::ItemType::file, "file"},
        {DockDataV3::DockItem::ItemType::url, "url"}};
};

}  // namespace wharfside
