#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "DockDataV3.h"
#include "platform/JsonCoding.h"

namespace wharfside {

// The fourth stored configuration, the first whose docks hold widgets: an ordered list of elements
// in place of the items, the dock mode as an object, the look of the collapse control and the gap to
// the screen edge. It is only read. The records it kept unchanged from version 3 are version 3's.
namespace dock_data_v4 {

using GlobalSettings = DockDataV3::GlobalSettings;
using DockMetadata = DockDataV3::DockMetadata;
using DockAppearance = DockDataV3::DockAppearance;
using DockItem = DockDataV3::DockItem;

struct DockBehavior {
    // "floating" or "fixed"; other texts are kept as read.
    struct DockMode {
        std::string type;
        friend bool operator==(const DockMode&, const DockMode&) = default;
    };
    using AutohideSettings = DockDataV3::DockBehavior::AutohideSettings;
    struct CollapseSettings {
        std::string mode;
        bool isCollapsed = false;
        bool hoverToExpand = false;
        std::optional<std::string> iconType;
        std::optional<std::string> iconSymbolName;
        std::optional<std::string> iconText;
        std::optional<std::string> iconColorHex;
        friend bool operator==(const CollapseSettings&, const CollapseSettings&) = default;
    };
    using FullscreenSettings = DockDataV3::DockBehavior::FullscreenSettings;
    using HotkeySettings = DockDataV3::DockBehavior::HotkeySettings;

    DockMode mode;
    AutohideSettings autohide;
    CollapseSettings collapse;
    FullscreenSettings fullscreen;
    std::optional<HotkeySettings> hotkey;
    friend bool operator==(const DockBehavior&, const DockBehavior&) = default;
};

struct DockPosition {
    using Point = DockDataV3::DockPosition::Point;
    using Edge = DockDataV3::DockPosition::Edge;

    std::optional<std::string> screenId;
    std::optional<std::string> preferredScreenId;
    std::optional<std::string> preferredScreenName;
    Point coordinates;
    std::optional<Edge> pinnedEdge;
    std::optional<Point> positionPercentage;
    bool attachedToScreen = false;
    bool spaceFromEdges = false;
    friend bool operator==(const DockPosition&, const DockPosition&) = default;
};

// A widget as stored; its configuration bytes are kept as they are.
struct WidgetData {
    Uuid id;
    std::string widgetIdentifier;
    Bytes configurationData;
    friend bool operator==(const WidgetData&, const WidgetData&) = default;
};

struct DockElementData {
    enum class ElementType { item, widget };
    std::variant<DockItem, WidgetData> value;

    ElementType type() const { return value.index() == 0 ? ElementType::item : ElementType::widget; }
    const DockItem* item() const { return std::get_if<DockItem>(&value); }
    const WidgetData* widget() const { return std::get_if<WidgetData>(&value); }
    friend bool operator==(const DockElementData&, const DockElementData&) = default;
};

struct DockConfiguration {
    Uuid id;
    DockMetadata metadata;
    DockAppearance appearance;
    DockBehavior behavior;
    DockPosition position;
    std::vector<DockElementData> elements;
    friend bool operator==(const DockConfiguration&, const DockConfiguration&) = default;
};

}  // namespace dock_data_v4

struct DockDataV4 {
    using GlobalSettings = dock_data_v4::GlobalSettings;
    using DockMetadata = dock_data_v4::DockMetadata;
    using DockAppearance = dock_data_v4::DockAppearance;
    using DockBehavior = dock_data_v4::DockBehavior;
    using DockPosition = dock_data_v4::DockPosition;
    using DockItem = dock_data_v4::DockItem;
    using WidgetData = dock_data_v4::WidgetData;
    using DockElementData = dock_data_v4::DockElementData;
    using DockConfiguration = dock_data_v4::DockConfiguration;

    std::int64_t version = 4;
    std::vector<DockConfiguration> docks;
    GlobalSettings globalSettings;

    friend bool operator==(const DockDataV4&, const DockDataV4&) = default;
};

// Throws DecodeError when the text does not read as version 4. "version" is read, not compared. An
// element of a dock that does not read is left out and logged; the dock keeps its other elements.
DockDataV4 decodeDockDataV4(std::string_view text);

#define WHARFSIDE_DECLARE_DECODER(Type)                         \
    template <>                                                 \
    struct Coder<Type> {                                        \
        static Type decode(JsonView v, const CodingPath& path); \
    };

WHARFSIDE_DECLARE_DECODER(DockDataV4)
WHARFSIDE_DECLARE_DECODER(DockDataV4::DockBehavior)
WHARFSIDE_DECLARE_DECODER(DockDataV4::DockBehavior::DockMode)
WHARFSIDE_DECLARE_DECODER(DockDataV4::DockBehavior::CollapseSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV4::DockPosition)
WHARFSIDE_DECLARE_DECODER(DockDataV4::WidgetData)
WHARFSIDE_DECLARE_DECODER(DockDataV4::DockElementData)
WHARFSIDE_DECLARE_DECODER(DockDataV4::DockConfiguration)

#undef WHARFSIDE_DECLARE_DECODER

template <>
struct EnumTraits<DockDataV4::DockElementData::ElementType> {
    static constexpr std::string_view name = "ElementType";
    static constexpr std::pair<DockDataV4::DockElementData::ElementType, std::string_view> cases[] = {
        {DockDataV4::DockElementData::ElementType::item, "item"},
        {DockDataV4::DockElementData::ElementType::widget, "widget"}};
};

}  // namespace wharfside
