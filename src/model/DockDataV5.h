#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DockEdgePadding.h"
#include "DockMagnificationSettings.h"
#include "DockOptions.h"
#include "FolderBrowserSettings.h"
#include "displays/DisplayTopologyAnchor.h"
#include "platform/Color.h"
#include "platform/JsonCoding.h"

namespace wharfside {

// The stored configuration of all docks, version 5: "dockState.json".
// The nested types live in their own namespace so each is complete before the next uses it.
namespace dock_data_v5 {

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
    // A colour as stored: hexadecimal text, a system colour's name, or a named colour.
    struct Color {
        enum class Type { hex, named, system };
        Type type = Type::hex;
        std::string value;

        // Colours are written as "#RRGGBBAA" text.
        static Color from(const wharfside::Color& color);
        // A text that is not a colour, an unknown system name and every named colour read as clear.
        wharfside::Color resolved() const;

        friend bool operator==(const Color&, const Color&) = default;
    };
    enum class Orientation { horizontal, vertical };

    Color color;
    double iconSize = 0;
    DockItemSpacingPreset itemSpacingPreset = DockItemSpacingPreset::defaultSpacing;
    Orientation orientation = Orientation::horizontal;
    std::optional<bool> showDockName;
    std::optional<bool> showDragIcon;
    std::optional<DockDragHandleSide> dragHandleSide;
    std::optional<DockMagnificationSettings> magnification;
    std::optional<std::string> backgroundColor;
    std::optional<double> backgroundOpacity;
    std::optional<bool> blurEnabled;
    std::optional<std::string> blurMaterial;
    std::optional<bool> liquidGlassEnabled;
    std::optional<std::string> liquidGlassStyle;
    std::optional<bool> borderEnabled;
    std::optional<double> borderWidth;
    std::optional<std::string> borderColor;
    std::optional<bool> snowEffectEnabled;
    std::optional<bool> fireworksEffectEnabled;
    std::optional<bool> auroraEffectEnabled;

    friend bool operator==(const DockAppearance&, const DockAppearance&) = default;
};

struct DockBehavior {
    // "floating" or "fixed"; other texts are kept and left to the reader of the document.
    struct DockMode {
        std::string type;
        friend bool operator==(const DockMode&, const DockMode&) = default;
    };
    struct AutohideSettings {
        bool enabled = false;
        double delay = 0;
        std::optional<double> revealDelay;
        friend bool operator==(const AutohideSettings&, const AutohideSettings&) = default;
    };
    struct CollapseSettings {
        std::string mode;
        bool isCollapsed = false;
        bool hoverToExpand = false;
        std::optional<std::string> iconType;
        std::optional<std::string> iconSymbolName;
        std::optional<std::string> iconText;
        std::optional<std::string> iconTextSize;
        std::optional<std::string> iconColorHex;
        std::optional<double> hoverExpandDelay;
        std::optional<double> hoverCollapseDelay;
        friend bool operator==(const CollapseSettings&, const CollapseSettings&) = default;
    };
    struct FullscreenSettings {
        bool hideOnFullscreen = false;
        friend bool operator==(const FullscreenSettings&, const FullscreenSettings&) = default;
    };
    struct DesktopWidgetSettings {
        bool enabled = false;
        friend bool operator==(const DesktopWidgetSettings&, const DesktopWidgetSettings&) = default;
    };
    struct HotkeySettings {
        bool enabled = false;
        std::optional<double> autoHideDelay;
        friend bool operator==(const HotkeySettings&, const HotkeySettings&) = default;
    };

    DockMode mode;
    AutohideSettings autohide;
    CollapseSettings collapse;
    FullscreenSettings fullscreen;
    std::optional<DesktopWidgetSettings> desktopWidget;
    std::optional<HotkeySettings> hotkey;
    std::optional<bool> isVisible;
    std::optional<std::string> layout;  // "notch" for a dock in the notch area
    bool hideOnWindowHover = false;

    friend bool operator==(const DockBehavior&, const DockBehavior&) = default;
};

struct DockPosition {
    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    enum class Edge { left, right, top, bottom };
    struct EdgePadding {
        double top = 0;
        double right = 0;
        double bottom = 0;
        double left = 0;
        bool isZero() const { return top == 0 && right == 0 && bottom == 0 && left == 0; }
        friend bool operator==(const EdgePadding&, const EdgePadding&) = default;
    };

    std::optional<std::string> screenId;
    std::optional<std::string> preferredScreenId;
    std::optional<std::string> preferredScreenName;
    std::optional<std::string> screenFingerprint;
    std::optional<std::string> preferredScreenInstanceKey;
    Point coordinates;
    std::optional<Edge> pinnedEdge;
    std::optional<Point> positionPercentage;
    bool attachedToScreen = false;
    bool showOnAllScreens = false;
    bool spaceFromEdges = false;
    // Kept optional like the live settings they mirror; reading always gives a value.
    std::optional<bool> fullWidthEnabled;
    std::optional<bool> respectDockSpace;
    std::optional<bool> isPositionLocked;
    std::optional<std::string> edgeAlignment;
    EdgePadding fixedEdgePadding;
    // The edge a floating dock goes back to once it has room there; absent in files of earlier
    // builds, and a text no edge has reads as absent.
    std::optional<Edge> edgeWithoutRoom;

    friend bool operator==(const DockPosition&, const DockPosition&) = default;
};

struct ScreenAssignmentData {
    std::string fingerprint;
    std::optional<std::string> label;
    std::optional<std::string> preferredInstanceKey;
    std::optional<DisplayTopologyAnchor> topologyAnchor;
    std::optional<Date> userConfirmedAt;
    friend bool operator==(const ScreenAssignmentData&, const ScreenAssignmentData&) = default;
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
    std::optional<std::string> customDisplayName;
    std::string displayNameMode = "name";  // any text is kept as read
    std::optional<std::string> customVisibleName;
    std::optional<std::string> iconTintColor;
    std::optional<bool> alwaysDisplayName;
    std::optional<std::string> customIconId;
    std::optional<std::string> networkURL;
    std::optional<bool> hideFileExtension;
    FolderBrowserSettings folderBrowser;
    std::optional<std::string> folderOpenWithAppBundleID;

    friend bool operator==(const DockItem&, const DockItem&) = default;
};

// A widget as stored; its configuration bytes are not looked into here.
struct WidgetData {
    Uuid id;
    std::string widgetIdentifier;
    Bytes configurationData;
    friend bool operator==(const WidgetData&, const WidgetData&) = default;
};

// An element this version cannot read (a type a newer version writes, or a damaged record), kept
// as it was stored so that saving writes it back unchanged in its place.
struct UndecodedElement {
    Json record;
    friend bool operator==(const UndecodedElement&, const UndecodedElement&) = default;
};

struct DockElementData {
    enum class ElementType { item, widget };
    std::variant<DockItem, WidgetData, UndecodedElement> value;

    const DockItem* item() const { return std::get_if<DockItem>(&value); }
    const WidgetData* widget() const { return std::get_if<WidgetData>(&value); }
    const UndecodedElement* undecoded() const { return std::get_if<UndecodedElement>(&value); }
    // The id of an item or widget; none for an element that was not read.
    std::optional<Uuid> id() const;
    friend bool operator==(const DockElementData&, const DockElementData&) = default;
};

struct DockConfiguration {
    Uuid id;
    DockMetadata metadata;
    DockAppearance appearance;
    DockBehavior behavior;
    DockPosition position;
    std::vector<DockElementData> elements;
    std::optional<std::vector<ScreenAssignmentData>> screenAssignments;
    friend bool operator==(const DockConfiguration&, const DockConfiguration&) = default;
};

}  // namespace dock_data_v5

struct DockDataV5 {
    using GlobalSettings = dock_data_v5::GlobalSettings;
    using DockMetadata = dock_data_v5::DockMetadata;
    using DockAppearance = dock_data_v5::DockAppearance;
    using DockBehavior = dock_data_v5::DockBehavior;
    using DockPosition = dock_data_v5::DockPosition;
    using ScreenAssignmentData = dock_data_v5::ScreenAssignmentData;
    using DockItem = dock_data_v5::DockItem;
    using WidgetData = dock_data_v5::WidgetData;
    using UndecodedElement = dock_data_v5::UndecodedElement;
    using DockElementData = dock_data_v5::DockElementData;
    using DockConfiguration = dock_data_v5::DockConfiguration;

    std::int64_t version = 5;
    std::vector<DockConfiguration> docks;
    GlobalSettings globalSettings;

    friend bool operator==(const DockDataV5&, const DockDataV5&) = default;
};

// The document as the store writes it: pretty, keys sorted, "/" escaped, ISO-8601 dates.
// Throws EncodeError for a number that is not finite.
std::string encodeDockDataV5(const DockDataV5& data);
// Throws DecodeError when the document does not read as version 5.
DockDataV5 decodeDockDataV5(std::string_view text);
// The first item whose path holds a NUL byte, which names no file, as a sentence for the user that
// names the field ("The path of item 'Notes' in dock 'Harbour' holds a NUL byte."); none when every
// path is one. What comes from outside is refused with it; a stored file keeps such an item.
std::optional<std::string> unusablePathProblem(const DockDataV5& data);

#define WHARFSIDE_DECLARE_CODER(Type)                           \
    template <>                                                 \
    struct Coder<Type> {                                        \
        static Type decode(JsonView v, const CodingPath& path); \
        static Json encode(const Type& value);                  \
    };

WHARFSIDE_DECLARE_CODER(DockDataV5)
WHARFSIDE_DECLARE_CODER(DockDataV5::GlobalSettings)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockMetadata)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockAppearance)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockAppearance::Color)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockBehavior)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockBehavior::DockMode)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockBehavior::AutohideSettings)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockBehavior::CollapseSettings)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockBehavior::FullscreenSettings)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockBehavior::DesktopWidgetSettings)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockBehavior::HotkeySettings)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockPosition)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockPosition::Point)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockPosition::EdgePadding)
WHARFSIDE_DECLARE_CODER(DockDataV5::ScreenAssignmentData)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockItem)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockItem::ItemMetadata)
WHARFSIDE_DECLARE_CODER(DockDataV5::WidgetData)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockElementData)
WHARFSIDE_DECLARE_CODER(DockDataV5::DockConfiguration)

#undef WHARFSIDE_DECLARE_CODER

template <>
struct EnumTraits<DockDataV5::DockAppearance::Orientation> {
    static constexpr std::string_view name = "Orientation";
    static constexpr std::pair<DockDataV5::DockAppearance::Orientation, std::string_view> cases[] = {
        {DockDataV5::DockAppearance::Orientation::horizontal, "horizontal"},
        {DockDataV5::DockAppearance::Orientation::vertical, "vertical"}};
};
template <>
struct EnumTraits<DockDataV5::DockPosition::Edge> {
    static constexpr std::string_view name = "Edge";
    static constexpr std::pair<DockDataV5::DockPosition::Edge, std::string_view> cases[] = {
        {DockDataV5::DockPosition::Edge::left, "left"},
        {DockDataV5::DockPosition::Edge::right, "right"},
        {DockDataV5::DockPosition::Edge::top, "top"},
        {DockDataV5::DockPosition::Edge::bottom, "bottom"}};
};
template <>
struct EnumTraits<DockDataV5::DockItem::ItemType> {
    static constexpr std::string_view name = "ItemType";
    static constexpr std::pair<DockDataV5::DockItem::ItemType, std::string_view> cases[] = {
        {DockDataV5::DockItem::ItemType::application, "application"},
        {DockDataV5::DockItem::ItemType::folder, "folder"},
        {DockDataV5::DockItem::ItemType::file, "file"},
        {DockDataV5::DockItem::ItemType::url, "url"}};
};
template <>
struct EnumTraits<DockDataV5::DockElementData::ElementType> {
    static constexpr std::string_view name = "ElementType";
    static constexpr std::pair<DockDataV5::DockElementData::ElementType, std::string_view> cases[] = {
        {DockDataV5::DockElementData::ElementType::item, "item"},
        {DockDataV5::DockElementData::ElementType::widget, "widget"}};
};

// The material names a dock's background blur is stored under; other texts read as "menu".
const std::vector<std::string_view>& blurMaterialNames();
std::string_view normalizedBlurMaterial(std::string_view name);

}  // namespace wharfside
