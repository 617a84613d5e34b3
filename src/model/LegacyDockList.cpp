/*
 * Reads the older dock list, a bare JSON array of docks, into version 1 records and hands them to
 * the migration to version 2. Control runs from the text through the parsed root to each dock and
 * its items, with small getters that treat a value of the wrong kind as missing. Strictness
 * differs by level: a bad root or a dock without an ID fails the whole list, a bad item is left
 * out, and other dock values fall back to a default or stay absent.
 */
#include "LegacyDockList.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "ConfigurationMigration.h"
#include "PersistenceError.h"
#include "platform/Clock.h"
#include "platform/JsonCoding.h"

namespace wharfside {

namespace {

using V1 = DockDataV1;

// The kinds of value the list is read in; a value of any other kind counts as missing.

std::optional<std::string> text(JsonView object, std::string_view key) {
    auto value = object.find(key);
    if (!value || !value->isString()) return std::nullopt;
    // Copied into a string of its own, so the record does not depend on the parsed document.
    return std::string(value->string());
}

std::optional<double> number(JsonView object, std::string_view key) {
    auto value = object.find(key);
    if (!value) return std::nullopt;
    // A boolean counts as a number here, so true for "iconSizeRatio" reads as 1.0.
    if (value->isBool()) return value->boolean() ? 1.0 : 0.0;
    if (value->isNumber()) return value->number();
    return std::nullopt;
}

// A number that is exactly a 64-bit integer.
std::optional<std::int64_t> integer(JsonView object, std::string_view key) {
    auto value = object.find(key);
    if (!value) return std::nullopt;
    switch (value->type()) {
        case JsonView::Type::boolean:
            return value->boolean() ? 1 : 0;
        case JsonView::Type::integer:
            return value->integer();
        case JsonView::Type::floating: {
            // 3.0 reads as 3, while 2.5 counts as missing. The range is tested before the cast
            // because converting a double outside the integer's range is undefined.
            const double d = value->number();
            // 2^63 itself is one past the largest integer, so the upper bound is exclusive.
            if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
                d < 9223372036854775808.0)
                return static_cast<std::int64_t>(d);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Only an integer 1 is true; other integers are false, and anything else counts as missing.
std::optional<bool> flag(JsonView object, std::string_view key) {
    // true, 1 and 1.0 give true; 0 and 2 give false; "true" and 1.5 give nothing, so the caller's
    // default applies.
    if (auto value = integer(object, key)) return *value == 1;
    return std::nullopt;
}

std::optional<V1::Point> point(JsonView object, std::string_view key) {
    auto value = object.find(key);
    if (!value) return std::nullopt;
    return legacyPoint(*value);
}

}  // namespace

std::optional<V1::Point> legacyPoint(JsonView point) {
    if (!point.isObject()) return std::nullopt;
    // Any object is a point: {"x": 5} gives (5, 0) and an empty one gives (0, 0). Nothing is
    // returned only for values that are not objects.
    return V1::Point{number(point, "x").value_or(0), number(point, "y").value_or(0)};
}

std::optional<V1::DockItemData> legacyDockItem(JsonView item) {
    if (!item.isObject()) return std::nullopt;
    V1::DockItemData result;
    auto id = text(item, "id");
    auto name = text(item, "name");
    auto path = text(item, "path");
    auto type = text(item, "type");
    // All four texts must be present, but an empty text passes. A number as "id" counts as missing
    // and costs the item.
    if (!id || !name || !path || !type) return std::nullopt;
    result.id = std::move(*id);
    result.name = std::move(*name);
    result.path = std::move(*path);
    result.type = std::move(*type);
    // The bundle ID may be absent and stays so; the count and the running flag below fall back to
    // 0 and false.
    result.bundleID = text(item, "bundleID");
    result.notificationCount = integer(item, "notificationCount").value_or(0);
    result.isRunning = flag(item, "isRunning").value_or(false);
    return result;
}

V1::DockConfiguration legacyDockConfiguration(JsonView dock) {
    if (!dock.isObject()) throw PersistenceError::invalidData();
    // The one value a dock cannot do without; an empty string is accepted.
    auto dockId = text(dock, "dockId");
    if (!dockId) throw PersistenceError::invalidData();

    // Missing values take the defaults of the record itself.
    V1::DockConfiguration result;
    result.dockId = std::move(*dockId);
    // Missing items, or items that are no array, leave the dock empty instead of failing it.
    if (auto items = dock.find("items"); items && items->isArray()) {
        result.items.reserve(items->size());
        // An entry that is no readable item is left out; the others keep their order.
        items->forEachElement([&](std::size_t, JsonView entry) {
            if (auto item = legacyDockItem(entry)) result.items.push_back(std::move(*item));
        });
    }
    result.position = point(dock, "position").value_or(V1::Point{});
    // Absence is kept here, unlike for `position` above, which falls back to a default point.
    result.positionOnScreen = point(dock, "positionOnScreen");
    result.orientation = text(dock, "orientation").value_or(result.orientation);
    result.color = text(dock, "color").value_or(result.color);
    result.mode = text(dock, "mode").value_or(result.mode);
    result.pinnedEdge = text(dock, "pinnedEdge");
    result.iconSizeRatio = number(dock, "iconSizeRatio").value_or(result.iconSizeRatio);
    result.isCollapsed = flag(dock, "isCollapsed").value_or(result.isCollapsed);
    result.collapseMode = text(dock, "collapseMode").value_or(result.collapseMode);
    result.autohideEnabled = flag(dock, "autohideEnabled").value_or(result.autohideEnabled);
    result.autohideDelay = number(dock, "autohideDelay").value_or(result.autohideDelay);
    result.hideOnFullscreen = flag(dock, "hideOnFullscreen").value_or(result.hideOnFullscreen);
    result.hoverToExpand = flag(dock, "hoverToExpand").value_or(result.hoverToExpand);
    result.visible = flag(dock, "visible").value_or(result.visible);
    result.customName = text(dock, "customName");
    result.screenId = text(dock, "screenId");
    result.storedCollapseDirection = text(dock, "storedCollapseDirection");
    // Stays optional, so a dock that never stored this can be told from one that stored false.
    result.isCollapsible = flag(dock, "isCollapsible");
    result.preferredScreenID = text(dock, "preferredScreenID");
    result.showDragIcon = flag(dock, "showDragIcon").value_or(false);
    return result;
}

DockDataV2 decodeLegacyDockList(JsonView root, Date now) {
    if (!root.isArray()) throw PersistenceError::invalidData();
    DockDataV1 data;
    data.docks.reserve(root.size());
    // A dock that throws ends the whole read: no partial list reaches the migration.
    root.forEachElement(
        [&](std::size_t, JsonView dock) { data.docks.push_back(legacyDockConfiguration(dock)); });
    return migrateV1ToV2(data, now);
}

DockDataV2 decodeLegacyDockList(std::string_view text, Date now) {
    // Filled inside the try block but declared outside it, because the root view is taken from the
    // document and the document must live until decoding is done.
    std::optional<JsonDocument> document;
    try {
        document.emplace(JsonDocument::parse(text));
    } catch (const DecodeError&) {
        // Text that is not JSON fails with the same error as JSON of the wrong shape, so a caller
        // need not tell them apart.
        throw PersistenceError::invalidData();
    }
    return decodeLegacyDockList(document->root(), now);
}

DockDataV2 decodeLegacyDockList(std::string_view text) {
    // The one place here that reads the clock; the other overloads use the time they are given.
    return decodeLegacyDockList(text, platform::Clock::system().now());
}

}  // namespace wharfside
