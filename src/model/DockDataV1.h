#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JsonCoding.h"

namespace wharfside {

// The first stored configuration: a flat list of dock records whose settings are plain texts and
// numbers. It is only read; the migration interprets the texts.
namespace dock_data_v1 {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct DockItemData {
    std::string id;  // a UUID text, not checked here
    std::string name;
    std::string path;
    std::optional<std::string> bundleID;
    std::string type;  // "application", "folder", "file" or "url"
    std::int64_t notificationCount = 0;
    bool isRunning = false;
    friend bool operator==(const DockItemData&, const DockItemData&) = default;
};

// The defaults are those the unversioned list reader gives a missing key.
struct DockConfiguration {
    std::string dockId;  // a UUID text, not checked here
    Point position;
    std::optional<Point> positionOnScreen;
    std::string orientation = "horizontal";
    std::string color = "#00000000";
    std::string mode = "floating";
    std::optional<std::string> pinnedEdge;
    std::vector<DockItemData> items;
    double iconSizeRatio = 1.0;
    bool isCollapsed = false;
    std::string collapseMode = "leftToRight";
    bool autohideEnabled = false;
    double autohideDelay = 1.0;
    bool hideOnFullscreen = true;
    bool hoverToExpand = false;
    bool visible = true;
    std::optional<std::string> customName;
    std::optional<std::string> screenId;
    std::optional<std::string> preferredScreenID;
    std::optional<std::string> storedCollapseDirection;
    std::optional<bool> isCollapsible;
    std::optional<bool> showDragIcon;
    friend bool operator==(const DockConfiguration&, const DockConfiguration&) = default;
};

}  // namespace dock_data_v1

struct DockDataV1 {
    using Point = dock_data_v1::Point;
    using DockItemData = dock_data_v1::DockItemData;
    using DockConfiguration = dock_data_v1::DockConfiguration;

    std::vector<DockConfiguration> docks;

    friend bool operator==(const DockDataV1&, const DockDataV1&) = default;
};

// Throws DecodeError when the text does not read as version 1. A "version" key is ignored.
DockDataV1 decodeDockDataV1(std::string_view text);

#define WHARFSIDE_DECLARE_DECODER(Type)                         \
    template <>                                                 \
    struct Coder<Type> {                                        \
        static Type decode(JsonView v, const CodingPath& path); \
    };

WHARFSIDE_DECLARE_DECODER(DockDataV1)
WHARFSIDE_DECLARE_DECODER(DockDataV1::Point)
WHARFSIDE_DECLARE_DECODER(DockDataV1::DockItemData)
WHARFSIDE_DECLARE_DECODER(DockDataV1::DockConfiguration)

#undef WHARFSIDE_DECLARE_DECODER

}  // namespace wharfside
