#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DockDataV2.h"
#include "platform/JsonCoding.h"

namespace wharfside {

// The third stored configuration: docks with a list of items, the position bound to a screen. Files
// of this version are only read, but its dock and item records also serve as plain values for
// setting a dock up from a configuration, so every type here is a plain value with defaults.
namespace dock_data_v3 {

// Unchanged since version 2: the same records, read by the same rules.
using GlobalSettings = dock_data_v2::GlobalSettings;
using DockMetadata = dock_data_v2::DockMetadata;
using DockAppearance = dock_data_v2::DockAppearance;
using DockItem = dock_data_v2::DockItem;

struct DockBehavior {
    using Mode = dock_data_v2::DockBehavior::Mode;
    using AutohideSettings = dock_data_v2::DockBehavior::AutohideSettings;
    // Only the "mode" shape is left.
    struct CollapseSettings {
        std::string mode;  // a raw text of CollapseMode, kept as read
        bool isCollapsed = false;
        bool hoverToExpand = false;
        friend bool operator==(const CollapseSettings&, const CollapseSettings&) = default;
    };
    using FullscreenSettings = dock_data_v2::DockBehavior::FullscreenSettings;
    using HotkeySettings = dock_data_v2::DockBehavior::HotkeySettings;

    Mode mode = Mode::floating;
    std::optional<AutohideSettings> autohide;
    std::optional<CollapseSettings> collapse;
    FullscreenSettings fullscreen;
    std::optional<bool> isVisible;
    std::optional<HotkeySettings> hotkey;
    friend bool operator==(const DockBehavior&, const DockBehavior&) = default;
};

struct DockPosition {
    using Point = dock_data_v2::DockPosition::Point;
    using Edge = dock_data_v2::DockPosition::Edge;

    std::optional<std::string> screenId;
    std::optional<std::string> preferredScreenId;
    std::optional<std::string> preferredScreenName;
    Point coordinates;
    std::optional<Edge> pinnedEdge;
    std::optional<Point> positionPercentage;
    bool attachedToScreen = false;
    friend bool operator==(const DockPosition&, const DockPosition&) = default;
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
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockBehavior)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockBehavior::CollapseSettings)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockPosition)
WHARFSIDE_DECLARE_DECODER(DockDataV3::DockConfiguration)

#undef WHARFSIDE_DECLARE_DECODER

}  // namespace wharfside
