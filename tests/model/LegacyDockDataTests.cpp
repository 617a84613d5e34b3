/*
 * Checks the readers for the four older dock file versions, each taking JSON text and giving
 * records of its own version. The tests begin with a small valid document, change one place
 * through a JSON pointer and look at the decoded value or at the kind and path of the error.
 * Strictness varies by version: the first keeps unknown texts, the second and third reject the
 * whole file for one bad item, and the fourth drops a bad element, logs it and goes on. Collapse
 * settings and element lists also have shapes that differ between versions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "model/DockDataV1.h"
#include "model/DockDataV2.h"
#include "model/DockDataV3.h"
#include "model/DockDataV4.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::at;
using testing::decodeErrorOf;
using testing::uuid;
using V1 = DockDataV1;
using V2 = DockDataV2;
using V3 = DockDataV3;
using V4 = DockDataV4;
using Patch = std::function<void(Json&)>;
using Kind = DecodeError::Kind;

// The pointer may name a key that does not exist yet; the assignment creates it. This is how
// optional keys are added to the minimal documents.
void legacySetAt(Json& doc, const std::string& pointer, Json value) {
    doc[Json::json_pointer(pointer)] = std::move(value);
}

// The last part of the pointer is erased as an object key, so the parent must be an object. A
// misspelled key would erase nothing and leave the document valid.
void legacyEraseAt(Json& doc, const std::string& pointer) {
    const Json::json_pointer p(pointer);
    doc[p.parent_pointer()].erase(p.back());
}

Json itemMetadata() {
    // The date has whole seconds because the readers reject fractions. The record's optional
    // middle field is absent here and is expected to come back empty.
    return {{"addedAt", "2024-01-05T08:00:00Z"}, {"usageCount", 0}};
}

// This item shape is shared by versions 2 to 4. The defaults are valid in all three, so a test
// spoils an item by passing a different type, such as "Application" with a capital.
Json legacyItemObject(const char* id, const char* name = "Files", const char* type = "application") {
    return {{"id", id},
            {"name", name},
            {"path", "/usr/share/applications/files.desktop"},
            {"type", type},
            {"metadata", itemMetadata()}};
}

// MARK: version 1

Json v1DockObject() {
    // Holds the fourteen required keys and none of the optional ones. The first test removes them
    // one at a time, so a key added here as required belongs in its list too.
    return Json::parse(R"({
        "dockId": "5D1C6F0A-3B2E-4C7D-9E8F-0A1B2C3D4E5F",
        "position": {"x": 10, "y": 20}, "orientation": "horizontal", "color": "teal", "mode": "floating",
        "items": [{"id": "8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D", "name": "Terminal", "path": "/usr/bin/xterm",
                   "type": "application", "notificationCount": 0, "isRunning": false}],
        "iconSizeRatio": 1, "isCollapsed": false, "collapseMode": "none", "autohideEnabled": false,
        "autohideDelay": 1, "hideOnFullscreen": true, "hoverToExpand": false, "visible": true})");
}

// The reader takes text, so the changed document is written out first. The versions below do the
// same.
V1 decodeV1(const Json& doc) {
    return decodeDockDataV1(writeJson(doc));
}

TEST(LegacyDockDataV1, EveryRequiredKeyIsRequiredAndNullCountsAsMissing) {
    const Json base = Json{{"docks", Json::array({v1DockObject()})}};
    // The unchanged document has to decode. Otherwise the failures expected below could come from
    // the base and would say nothing about the removed key.
    ASSERT_NO_THROW(decodeV1(base));
    const std::vector<std::string> dockKeys = {
        "dockId",        "position",         "orientation",   "color",        "mode",
        "items",         "iconSizeRatio",    "isCollapsed",   "collapseMode", "autohideEnabled",
        "autohideDelay", "hideOnFullscreen", "hoverToExpand", "visible"};
    for (const auto& key : dockKeys) {
        Json missing = base;
        legacyEraseAt(missing, "/docks/0/" + key);
        auto error = decodeErrorOf([&] { decodeV1(missing); });
        ASSERT_TRUE(error) << key;
        EXPECT_EQ(error->kind(), Kind::KeyNotFound) << key;
        // The path of a missing key ends at the object that should hold it: the first dock, and
        // not the key itself.
        EXPECT_EQ(error->codingPath(), (std::vector<std::string>{"docks", "Index 0"})) << key;

        // An explicit null fails as a missing key does, but with a kind of its own, so the two
        // causes can be told apart.
        Json null = base;
        legacySetAt(null, "/docks/0/" + key, nullptr);
        error = decodeErrorOf([&] { decodeV1(null); });
        ASSERT_TRUE(error) << key;
        EXPECT_EQ(error->kind(), Kind::ValueNotFound) << key;
    }
    for (const char* key : {"id", "name", "path", "type", "notificationCount", "isRunning"}) {
        Json missing = base;
        legacyEraseAt(missing, std::string("/docks/0/items/0/") + key);
        auto error = decodeErrorOf([&] { decodeV1(missing); });
        ASSERT_TRUE(error) << key;
        // The path grows with the nesting. For a key missing from an item it names the dock's
        // position and then the item's position within that dock.
        EXPECT_EQ(error->codingPath(), (std::vector<std::string>{"docks", "Index 0", "items", "Index 0"}));
    }
    // The list of docks itself is required. An empty list is a valid file, as a later test shows,
    // but a missing one is not.
    Json noDocks = base;
    legacyEraseAt(noDocks, "/docks");
    EXPECT_TRUE(decodeErrorOf([&] { decodeV1(noDocks); }));
}

TEST(LegacyDockDataV1, KeysAreReadAsTheyAreSpelledAndTextsAsTheyStand) {
    struct Case {
        const char* what;
        Patch patch;
        std::function<void(const V1::DockConfiguration&)> check;
    };
    // Each row patches one dock and then inspects the decoded record. The checks take the record
    // and not an expected object, so a row can look at just the fields it is about.
    const std::vector<Case> cases = {
        {"optional keys missing", [](Json&) {},
         [](const auto& d) {
             EXPECT_FALSE(d.positionOnScreen);
             EXPECT_FALSE(d.pinnedEdge);
             EXPECT_FALSE(d.customName);
             EXPECT_FALSE(d.screenId);
             EXPECT_FALSE(d.preferredScreenID);
             EXPECT_FALSE(d.storedCollapseDirection);
             EXPECT_FALSE(d.isCollapsible);
             EXPECT_FALSE(d.showDragIcon);
             EXPECT_FALSE(d.items[0].bundleID);
         }},
        {"optional keys null",
         [](Json& j) {
             // Null for an optional key means the same as leaving it out. For a required key it is
             // an error, as the test above shows.
             for (const char* key :
                  {"positionOnScreen", "pinnedEdge", "customName", "screenId", "preferredScreenID",
                   "storedCollapseDirection", "isCollapsible", "showDragIcon"})
                 j[key] = nullptr;
             j["items"][0]["bundleID"] = nullptr;
         },
         [](const auto& d) {
             EXPECT_FALSE(d.positionOnScreen);
             EXPECT_FALSE(d.isCollapsible);
             EXPECT_FALSE(d.showDragIcon);
             EXPECT_FALSE(d.items[0].bundleID);
         }},
        {"the screen key with a lower-case d is another key",
         [](Json& j) { j["preferredScreenId"] = "DP-1"; },
         [](const auto& d) { EXPECT_FALSE(d.preferredScreenID); }},
        {"the screen key as spelled", [](Json& j) { j["preferredScreenID"] = "DP-1"; },
         [](const auto& d) { EXPECT_EQ(d.preferredScreenID, "DP-1"); }},
        {"texts that the migration does not know are kept",
         [](Json& j) {
             // Nothing here is matched against a list of known texts, and the dock's id need not
             // be a UUID. The same kinds of value fail in version 2, which reads them into
             // enumerations and identifiers.
             j["dockId"] = "nope";
             j["orientation"] = "Diagonal";
             j["mode"] = "";
             j["collapseMode"] = "sideways";
             j["pinnedEdge"] = "Left";
             j["items"][0]["type"] = "widget";
         },
         [](const auto& d) {
             EXPECT_EQ(d.dockId, "nope");
             EXPECT_EQ(d.orientation, "Diagonal");
             EXPECT_EQ(d.mode, "");
             EXPECT_EQ(d.collapseMode, "sideways");
             EXPECT_EQ(d.pinnedEdge, "Left");
             EXPECT_EQ(d.items[0].type, "widget");
         }},
        {"every field",
         [](Json& j) {
             j["positionOnScreen"] = {{"x", 1.5}, {"y", -2}};
             j["iconSizeRatio"] = 0.75;
             // The count is written as 12.0 and read as 12: a number without a fraction is
             // accepted for an integer field. The next test shows that 1.5 is not.
             j["items"][0]["notificationCount"] = 12.0;
             j["items"][0]["isRunning"] = true;
             j["isCollapsible"] = false;
             j["showDragIcon"] = true;
         },
         [](const auto& d) {
             EXPECT_EQ(d.position, (V1::Point{10, 20}));
             EXPECT_EQ(d.positionOnScreen, (V1::Point{1.5, -2}));
             EXPECT_EQ(d.iconSizeRatio, 0.75);
             EXPECT_EQ(d.items[0].notificationCount, 12);
             EXPECT_TRUE(d.items[0].isRunning);
             // The field is an optional flag, so this compares with false. EXPECT_FALSE would ask
             // whether the flag is absent, and here it is present.
             EXPECT_EQ(d.isCollapsible, false);
             EXPECT_EQ(d.showDragIcon, true);
         }},
    };
    for (const auto& c : cases) {
        Json dock = v1DockObject();
        c.patch(dock);
        const V1 data = decodeV1(Json{{"docks", Json::array({dock})}});
        // The size is checked with an assertion because the next step uses the first dock.
        ASSERT_EQ(data.docks.size(), 1u) << c.what;
        SCOPED_TRACE(c.what);
        c.check(data.docks[0]);
    }
}

TEST(LegacyDockDataV1, ValuesOfTheWrongKindFail) {
    // Version 1 is lenient about which texts it meets but strict about kinds. A number is not
    // taken for a flag, and a text holding digits is not taken for a number.
    const std::vector<std::pair<const char*, Patch>> cases = {
        {"a flag as a number", [](Json& j) { j["isCollapsed"] = 1; }},
        {"a text as a number", [](Json& j) { j["color"] = 3; }},
        {"a number as a text", [](Json& j) { j["iconSizeRatio"] = "1.2"; }},
        {"a count with a fraction", [](Json& j) { j["items"][0]["notificationCount"] = 1.5; }},
        {"a point without y",
         [](Json& j) {
             // The double braces make an object with the single key "x". One coordinate alone is
             // not completed with a zero.
             j["position"] = {{"x", 1}};
         }},
        {"an optional flag of the wrong kind", [](Json& j) { j["isCollapsible"] = "no"; }},
    };
    for (const auto& [what, patch] : cases) {
        Json dock = v1DockObject();
        patch(dock);
        EXPECT_TRUE(decodeErrorOf([&] { decodeV1(Json{{"docks", Json::array({dock})}}); })) << what;
    }
}

TEST(LegacyDockDataV1, AVersionKeyIsIgnoredAndNoDocksIsAValidFile) {
    EXPECT_TRUE(decodeDockDataV1(R"({"docks": []})").docks.empty());
    EXPECT_TRUE(decodeDockDataV1(R"({"version": 1, "docks": []})").docks.empty());
    // The version may even be a text, because this reader does not look at the key at all. Version
    // 2 rejects a file whose version is a text.
    EXPECT_TRUE(decodeDockDataV1(R"({"version": "anything", "docks": []})").docks.empty());
}

// MARK: version 2

Json v2Document() {
    // This dock leaves out collapse, visibility and the pinned edge, which are optional in version
    // 2, and includes fullscreen, which is required even though it holds a single flag.
    return Json::parse(R"({
        "version": 2, "globalSettings": {"defaultIconSize": 45, "animationSpeed": 1},
        "docks": [{
            "id": "A4B3C2D1-E0F9-4A8B-9C7D-6E5F4A3B2C1D",
            "metadata": {"name": "Main", "createdAt": "2023-02-10T09:00:00Z", "modifiedAt": "2023-02-10T09:00:00Z"},
            "appearance": {"color": {"type": "hex", "value": "#336699FF"}, "iconSize": 48, "orientation": "horizontal"},
            "behavior": {"mode": "floating", "fullscreen": {"hideOnFullscreen": false}},
            "position": {"coordinates": {"x": 0, "y": 0}},
            "items": []}]})");
}

V2 decodeV2(const Json& doc) {
    return decodeDockDataV2(writeJson(doc));
}

// Puts the settings into a complete document so that they are read on the normal path. If the
// reader gave no collapse settings, value() would throw instead of handing back defaults.
V2::DockBehavior::CollapseSettings decodeCollapse(const char* json) {
    Json doc = v2Document();
    legacySetAt(doc, "/docks/0/behavior/collapse", Json::parse(json));
    return decodeV2(doc).docks.at(0).behavior.collapse.value();
}

TEST(LegacyDockDataV2, CollapseSettingsReadEitherShape) {
    using C = V2::DockBehavior::CollapseSettings;
    struct Case {
        const char* json;
        C expected;
    };
    // The expected fields are mode, isCollapsed, hoverToExpand, enabled and direction, in that
    // order. A text in "mode" selects the older shape, and the last two stay empty. Otherwise the
    // mode is derived: "none" when enabled is false, and else by direction, so "right" gives
    // "rightToLeft" and "up" gives "topToBottom". An absent or unknown direction gives
    // "leftToRight", and an absent enabled counts as true. The direction is kept as written, even
    // when it is "Up" or empty.
    const std::vector<Case> cases = {
        // The older shape: "mode" as written, "enabled" and "direction" not read.
        {R"({"mode": "rightToLeft", "enabled": false, "direction": "up"})",
         {"rightToLeft", false, false, std::nullopt, std::nullopt}},
        {R"({"mode": "anything", "isCollapsed": true, "hoverToExpand": true})",
         {"anything", true, true, std::nullopt, std::nullopt}},
        {R"({"mode": "none", "isCollapsed": null})", {"none", false, false, std::nullopt, std::nullopt}},
        // The newer shape.
        {R"({"enabled": false, "direction": "down", "isCollapsed": true})",
         {"none", true, false, false, "down"}},
        {R"({"enabled": false})", {"none", false, false, false, std::nullopt}},
        {R"({"enabled": true, "direction": "left"})", {"leftToRight", false, false, true, "left"}},
        {R"({"direction": "right", "hoverToExpand": true})", {"rightToLeft", false, true, true, "right"}},
        {R"({"direction": "up"})", {"topToBottom", false, false, true, "up"}},
        {R"({"direction": "down"})", {"bottomToTop", false, false, true, "down"}},
        {R"({"direction": "Up"})", {"leftToRight", false, false, true, "Up"}},
        {R"({"direction": ""})", {"leftToRight", false, false, true, ""}},
        {R"({})", {"leftToRight", false, false, true, std::nullopt}},
        {R"({"enabled": null, "direction": null})", {"leftToRight", false, false, true, std::nullopt}},
        // A "mode" that is no text counts as missing.
        {R"({"mode": 3, "direction": "right"})", {"rightToLeft", false, false, true, "right"}},
        {R"({"mode": null, "enabled": false})", {"none", false, false, false, std::nullopt}},
    };
    // The record is compared as a whole, so a row also checks that the fields of the other shape
    // remain empty.
    for (const auto& c : cases) EXPECT_EQ(decodeCollapse(c.json), c.expected) << c.json;
}

TEST(LegacyDockDataV2, CollapseSettingsStillCheckTheKindsOfTheirKeys) {
    // Only "mode" may have a wrong kind without an error, because that is how the shapes are told
    // apart. The two flags are checked in both shapes, and enabled and direction in the newer one,
    // where they are read.
    for (const char* json :
         {R"({"mode": "x", "isCollapsed": "yes"})", R"({"mode": "x", "hoverToExpand": 1})",
          R"({"enabled": "no"})", R"({"direction": 4})", R"({"isCollapsed": "yes"})", R"("leftToRight")"}) {
        auto error = decodeErrorOf([&] { decodeCollapse(json); });
        ASSERT_TRUE(error) << json;
        EXPECT_EQ(error->kind(), Kind::TypeMismatch) << json;
    }
}

TEST(LegacyDockDataV2, AColourOfAnUnknownKindFailsWithItsOwnDescription) {
    // Kinds are matched by exact case, so "HEX" is as unknown as "gradient". An empty text is
    // unknown as well.
    for (const char* type : {"HEX", "gradient", ""}) {
        Json doc = v2Document();
        legacySetAt(doc, "/docks/0/appearance/color/type", type);
        auto error = decodeErrorOf([&] { decodeV2(doc); });
        ASSERT_TRUE(error) << type;
        // The value has the right JSON kind, a text, but its content is not usable. That makes it
        // corrupted data and not a type mismatch, and the description repeats the offending text.
        EXPECT_EQ(error->kind(), Kind::DataCorrupted);
        EXPECT_EQ(error->description(), std::string("Unknown color type: ") + type);
        EXPECT_EQ(error->codingPath(), (std::vector<std::string>{"docks", "Index 0", "appearance", "color"}));
    }
    // "value" is read before the kind is looked at.
    Json doc = v2Document();
    // Two things are wrong here: the kind is unknown and "value" is missing. The missing key is
    // the one reported, which fixes the order in which they are read.
    legacySetAt(doc, "/docks/0/appearance/color", {{"type", "gradient"}});
    auto error = decodeErrorOf([&] { decodeV2(doc); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::KeyNotFound);

    // For a known kind the value is taken as it stands. "whatever" is no hex colour, yet it is
    // accepted, so a user of the record cannot assume that it is well formed.
    for (const auto& [type, expected] : std::vector<std::pair<const char*, V2::DockAppearance::Color::Type>>{
             {"hex", V2::DockAppearance::Color::Type::hex},
             {"named", V2::DockAppearance::Color::Type::named},
             {"system", V2::DockAppearance::Color::Type::system}}) {
        Json ok = v2Document();
        legacySetAt(ok, "/docks/0/appearance/color", {{"type", type}, {"value", "whatever"}});
        EXPECT_EQ(decodeV2(ok).docks[0].appearance.color, (V2::DockAppearance::Color{expected, "whatever"}));
    }
}

TEST(LegacyDockDataV2, StrictValuesFailTheWholeFile) {
    // One wrong value anywhere in a dock makes the reader give up on the file, with no partial
    // result. Optional keys are no exception: they may be absent, but if present they must have
    // the right kind.
    const std::vector<std::pair<const char*, Patch>> cases = {
        {"item type with a capital",
         [](Json& j) {
             legacySetAt(j, "/docks/0/items",
                         {legacyItemObject("B1C2D3E4-F5A6-4B7C-8D9E-0F1A2B3C4D5E", "x", "Application")});
         }},
        {"edge with a capital", [](Json& j) { legacySetAt(j, "/docks/0/position/pinnedEdge", "Bottom"); }},
        {"orientation with a capital",
         [](Json& j) { legacySetAt(j, "/docks/0/appearance/orientation", "Vertical"); }},
        {"dock mode with a capital", [](Json& j) { legacySetAt(j, "/docks/0/behavior/mode", "Fixed"); }},
        {"id that is no UUID", [](Json& j) { legacySetAt(j, "/docks/0/id", "main-dock"); }},
        {"date with fractional seconds",
         [](Json& j) { legacySetAt(j, "/docks/0/metadata/createdAt", "2023-02-10T09:00:00.5Z"); }},
        {"version as text", [](Json& j) { j["version"] = "2"; }},
        {"global settings missing", [](Json& j) { j.erase("globalSettings"); }},
        {"fullscreen missing", [](Json& j) { legacyEraseAt(j, "/docks/0/behavior/fullscreen"); }},
        {"items missing", [](Json& j) { legacyEraseAt(j, "/docks/0/items"); }},
        {"an optional key of the wrong kind",
         [](Json& j) { legacySetAt(j, "/docks/0/behavior/isVisible", "yes"); }},
    };
    for (const auto& [what, patch] : cases) {
        Json doc = v2Document();
        patch(doc);
        EXPECT_TRUE(decodeErrorOf([&] { decodeV2(doc); })) << what;
    }
}

TEST(LegacyDockDataV2, KeysOfOtherSpellingsAndLaterVersionsAreIgnored) {
    Json doc = v2Document();
    // This spelling ends in a capital D, as in version 1, while the version 2 field uses a small
    // d. The value must not end up in the field through a loose comparison.
    legacySetAt(doc, "/docks/0/position/preferredScreenID", "DP-1");
    legacySetAt(doc, "/docks/0/position/preferredScreenName", "Dell");
    // This flag belongs to version 3. A text in its place would fail there, but here the key is
    // not looked at, so its kind does not matter.
    legacySetAt(doc, "/docks/0/position/attachedToScreen", "not even a flag");
    legacySetAt(doc, "/docks/0/elements", "ignored");
    const V2::DockPosition position = decodeV2(doc).docks[0].position;
    EXPECT_FALSE(position.preferredScreenId);
    // Comparing the whole position shows that none of the ignored keys left a trace in any field.
    EXPECT_EQ(position, (V2::DockPosition{std::nullopt, std::nullopt, {0, 0}, std::nullopt}));
}

// MARK: version 3

Json v3Document() {
    // Unlike version 2, the position needs attachedToScreen. The mode is still a plain text and
    // the item list is still required; both change in version 4.
    return Json::parse(R"({
        "version": 3, "globalSettings": {"defaultIconSize": 45, "animationSpeed": 1},
        "docks": [{
            "id": "7C6B5A49-3827-4165-9F4E-3D2C1B0A9F8E",
            "metadata": {"name": "Main", "createdAt": "2024-01-05T07:59:00Z", "modifiedAt": "2024-01-05T07:59:00Z"},
            "appearance": {"color": {"type": "hex", "value": "#00000000"}, "iconSize": 48, "orientation": "vertical"},
            "behavior": {"mode": "fixed", "fullscreen": {"hideOnFullscreen": true}},
            "position": {"coordinates": {"x": 1, "y": 2}, "attachedToScreen": false},
            "items": []}]})");
}

// Passes through the text form like the readers above. The result is a version 3 record and is not
// converted to a later one.
V3 decodeV3(const Json& doc) {
    return decodeDockDataV3(writeJson(doc));
}

TEST(LegacyDockDataV3, ADockReadsWithItsOptionalSettingsAbsent) {
    const V3 data = decodeV3(v3Document());
    EXPECT_EQ(data.version, 3);
    ASSERT_EQ(data.docks.size(), 1u);
    const V3::DockBehavior& b = data.docks[0].behavior;
    EXPECT_EQ(b.mode, V3::DockBehavior::Mode::fixed);
    // These settings are optional records or flags, so the checks ask whether they are present. A
    // caller has to test for them before use and supply its own defaults.
    EXPECT_FALSE(b.autohide);
    EXPECT_FALSE(b.collapse);
    EXPECT_FALSE(b.isVisible);
    EXPECT_FALSE(b.hotkey);
    // The coordinates 1 and 2 and the unset flag come from the document. The other fields are
    // empty because their keys are absent.
    EXPECT_EQ(data.docks[0].position,
              (V3::DockPosition{
                  std::nullopt, std::nullopt, std::nullopt, {1, 2}, std::nullopt, std::nullopt, false}));

    Json empty = v3Document();
    empty["docks"] = Json::array();
    EXPECT_TRUE(decodeV3(empty).docks.empty());
    // The version is read, not compared: only the caller's marker chooses this reader.
    empty["version"] = 9;
    EXPECT_EQ(decodeV3(empty).version, 9);
}

TEST(LegacyDockDataV3, CollapseSettingsDefaultTheirTwoFlags) {
    using C = V3::DockBehavior::CollapseSettings;
    // The fields are mode, isCollapsed and hoverToExpand. The two flags become false when absent
    // or null, and the mode is kept as written, even "x".
    const std::vector<std::pair<const char*, C>> cases = {
        {R"({"mode": "none"})", {"none", false, false}},
        {R"({"mode": "x", "isCollapsed": null, "hoverToExpand": null})", {"x", false, false}},
        {R"({"mode": "topToBottom", "isCollapsed": true, "hoverToExpand": true})",
         {"topToBottom", true, true}},
    };
    for (const auto& [json, expected] : cases) {
        Json doc = v3Document();
        legacySetAt(doc, "/docks/0/behavior/collapse", Json::parse(json));
        EXPECT_EQ(decodeV3(doc).docks[0].behavior.collapse, expected) << json;
    }
    // Unlike version 2, the mode is required here and is not worked out from a direction: without
    // it, or with null or a number in its place, reading fails. The flags may be absent or null
    // but not of another kind.
    for (const char* json :
         {R"({"mode": "none", "isCollapsed": "yes"})", R"({"mode": "none", "hoverToExpand": 1})",
          R"({"isCollapsed": true})", R"({"mode": null})", R"({"mode": 1})"}) {
        Json doc = v3Document();
        legacySetAt(doc, "/docks/0/behavior/collapse", Json::parse(json));
        EXPECT_TRUE(decodeErrorOf([&] { decodeV3(doc); })) << json;
    }
}

TEST(LegacyDockDataV3, TheItemListIsRequiredAndStrict) {
    const std::vector<std::pair<const char*, Patch>> cases = {
        {"no items", [](Json& j) { legacyEraseAt(j, "/docks/0/items"); }},
        {"elements in place of items",
         [](Json& j) {
             // Version 3 does not know the "elements" key, so an empty list under that name cannot
             // stand in for the missing items.
             legacyEraseAt(j, "/docks/0/items");
             legacySetAt(j, "/docks/0/elements", Json::array());
         }},
        {"one bad item",
         [](Json& j) {
             // The first item is valid and the second has an unknown type because of its capital.
             // The good one does not save the file; version 4 would leave out just the bad one.
             legacySetAt(j, "/docks/0/items",
                         {legacyItemObject("2A3B4C5D-6E7F-4809-9A1B-2C3D4E5F6071"),
                          legacyItemObject("3B4C5D6E-7F80-491A-8B2C-3D4E5F607182", "x", "Folder")});
         }},
        {"dock mode as an object",
         [](Json& j) {
             // The object form of the mode is the one version 4 uses. Each version accepts its own
             // form and rejects the other's.
             legacySetAt(j, "/docks/0/behavior/mode", {{"type", "fixed"}});
         }},
        {"attachedToScreen missing", [](Json& j) { legacyEraseAt(j, "/docks/0/position/attachedToScreen"); }},
        {"colour kind unknown", [](Json& j) { legacySetAt(j, "/docks/0/appearance/color/type", "rgb"); }},
    };
    for (const auto& [what, patch] : cases) {
        Json doc = v3Document();
        patch(doc);
        EXPECT_TRUE(decodeErrorOf([&] { decodeV3(doc); })) << what;
    }
}

TEST(LegacyDockDataV3, RecordsAreUsableAsPlainValues) {
    // The dock and item records are built field by field when docks are set up from a configuration.
    V3::DockItem item{uuid("2A3B4C5D-6E7F-4809-9A1B-2C3D4E5F6071"),
                      "Files",
                      "/usr/bin/nautilus",
                      "org.gnome.Nautilus",
                      V3::DockItem::ItemType::application,
                      {at("2024-01-05T08:00:00Z"), std::nullopt, 0}};

    // A default-constructed dock is usable at once. The checks below fix its starting values:
    // horizontal, floating, no collapse settings and not attached to a screen.
    V3::DockConfiguration dock;
    dock.id = uuid("7C6B5A49-3827-4165-9F4E-3D2C1B0A9F8E");
    dock.items.push_back(item);
    EXPECT_EQ(dock.appearance.orientation, V3::DockAppearance::Orientation::horizontal);
    EXPECT_EQ(dock.behavior.mode, V3::DockBehavior::Mode::floating);
    EXPECT_FALSE(dock.behavior.collapse);
    EXPECT_FALSE(dock.position.attachedToScreen);

    V3::DockConfiguration copy = dock;
    EXPECT_EQ(copy, dock);
    // Copies own their items. Renaming an item in the copy must make the two docks unequal and
    // leave the original's name alone.
    copy.items[0].name = "Other";
    EXPECT_NE(copy, dock);
    EXPECT_EQ(dock.items[0].name, "Files");
}

// MARK: version 4

constexpr const char* kTerminal = "4C5D6E7F-8091-4A2B-9C3D-4E5F60718293";
constexpr const char* kSpacer = "6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607";
constexpr const char* kDocuments = "5D6E7F80-91A2-4B3C-8D4E-5F6071829304";

// An element is an envelope: "type" says what the payload is, and "data" holds an item in the same
// shape as the older lists.
Json itemElement(const char* id, const char* name = "Files") {
    return {{"type", "item"}, {"data", legacyItemObject(id, name)}};
}

// The configuration travels as Base64 text. The default is valid, and a test passes something else
// to make the element unreadable or to check the decoded bytes.
Json widgetElement(const char* id, const char* configuration = "e30=") {
    return {{"type", "widget"},
            {"data",
             {{"id", id},
              {"widgetIdentifier", "com.wharfside.widget.spacer"},
              {"configurationData", configuration}}}};
}

Json v4Document() {
    // The dock has neither "elements" nor "items", so each test adds the list it needs. Autohide
    // and collapse are filled in because this version requires them.
    return Json::parse(R"({
        "version": 4, "globalSettings": {"defaultIconSize": 45, "animationSpeed": 1},
        "docks": [{
            "id": "9E8F7A6B-5C4D-4E3F-A2B1-C0D9E8F7A6B5",
            "metadata": {"name": "Main", "createdAt": "2024-04-01T08:55:00Z", "modifiedAt": "2024-04-01T08:55:00Z"},
            "appearance": {"color": {"type": "system", "value": "gray"}, "iconSize": 64, "orientation": "horizontal"},
            "behavior": {"mode": {"type": "fixed"}, "autohide": {"enabled": false, "delay": 1},
                         "collapse": {"mode": "none", "isCollapsed": false, "hoverToExpand": false},
                         "fullscreen": {"hideOnFullscreen": true}},
            "position": {"coordinates": {"x": 0, "y": 0}, "attachedToScreen": true}}]})");
}

V4 decodeV4(const Json& doc) {
    return decodeDockDataV4(writeJson(doc));
}

// Lists the ids in the decoded order, so one comparison checks which elements survived and that
// their sequence was kept. An element holds either an item or a widget, and the accessor for the
// other one gives a null pointer.
std::vector<std::string> elementIds(const V4::DockConfiguration& dock) {
    std::vector<std::string> ids;
    for (const auto& e : dock.elements)
        ids.push_back(e.item() ? e.item()->id.toString() : e.widget()->id.toString());
    return ids;
}

// Takes only errors of the "Persistence" category, so other messages logged during a read cannot
// upset the exact counts and texts expected below.
std::vector<std::string> persistenceErrors(const platform::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& record : capture.records())
        if (record.category == "Persistence" && record.level == platform::LogLevel::error)
            lines.push_back(record.message);
    return lines;
}

TEST(LegacyDockDataV4, BehaviourAndPositionRules) {
    struct Case {
        const char* what;
        Patch patch;
        bool fails;
    };
    // Keys that were optional in version 3 are mandatory here, down to the two flags inside
    // collapse. The mode's type is an unchecked text, so "docked" is read without complaint. An
    // isVisible of the wrong kind does no harm because the key is not read.
    const std::vector<Case> cases = {
        {"autohide missing", [](Json& j) { legacyEraseAt(j, "/docks/0/behavior/autohide"); }, true},
        {"collapse missing", [](Json& j) { legacyEraseAt(j, "/docks/0/behavior/collapse"); }, true},
        {"collapse without isCollapsed",
         [](Json& j) { legacyEraseAt(j, "/docks/0/behavior/collapse/isCollapsed"); }, true},
        {"collapse without hoverToExpand",
         [](Json& j) { legacyEraseAt(j, "/docks/0/behavior/collapse/hoverToExpand"); }, true},
        {"mode as plain text", [](Json& j) { legacySetAt(j, "/docks/0/behavior/mode", "fixed"); }, true},
        {"mode type of any text", [](Json& j) { legacySetAt(j, "/docks/0/behavior/mode/type", "docked"); },
         false},
        {"isVisible is no key of this version",
         [](Json& j) { legacySetAt(j, "/docks/0/behavior/isVisible", "x"); }, false},
        {"spaceFromEdges of the wrong kind",
         [](Json& j) { legacySetAt(j, "/docks/0/position/spaceFromEdges", 1); }, true},
        {"hotkey without enabled",
         [](Json& j) { legacySetAt(j, "/docks/0/behavior/hotkey", Json::object()); }, true},
    };
    for (const auto& c : cases) {
        Json doc = v4Document();
        c.patch(doc);
        // The same line serves the rows that must fail and those that must not; the flag in the
        // row says which.
        EXPECT_EQ(decodeErrorOf([&] { decodeV4(doc); }).has_value(), c.fails) << c.what;
    }

    // spaceFromEdges is a plain flag in the record: absent and null both read as false, so a
    // caller cannot tell them apart. A value of another kind fails, as the table shows.
    EXPECT_FALSE(decodeV4(v4Document()).docks[0].position.spaceFromEdges);
    Json null = v4Document();
    legacySetAt(null, "/docks/0/position/spaceFromEdges", nullptr);
    EXPECT_FALSE(decodeV4(null).docks[0].position.spaceFromEdges);
    Json spaced = v4Document();
    legacySetAt(spaced, "/docks/0/position/spaceFromEdges", true);
    EXPECT_TRUE(decodeV4(spaced).docks[0].position.spaceFromEdges);

    Json collapse = v4Document();
    // The icon settings inside collapse are read more loosely than the flags beside them. "big" is
    // no number, so iconTextSize is left empty while iconType and iconText are kept. A wrong
    // isCollapsed would be no such small matter, since that key is required.
    legacySetAt(collapse, "/docks/0/behavior/collapse",
                {{"mode", "x"},
                 {"isCollapsed", true},
                 {"hoverToExpand", false},
                 {"iconType", "text"},
                 {"iconText", "A"},
                 {"iconTextSize", "big"}});
    EXPECT_EQ(
        decodeV4(collapse).docks[0].behavior.collapse,
        (V4::DockBehavior::CollapseSettings{"x", true, false, "text", std::nullopt, "A", std::nullopt}));
}

TEST(LegacyDockDataV4, TheElementListOrTheOlderItemList) {
    struct Case {
        const char* what;
        // An empty optional leaves the key out of the document, while an optional holding a JSON
        // null writes the key with null. The rows need that difference to try both.
        std::optional<Json> elements;
        std::optional<Json> items;
        std::vector<std::string> expected;
    };
    // The items are in the opposite order to the elements in the first row, so the expected ids
    // also show which of the two lists was used.
    const Json twoItems = {legacyItemObject(kDocuments), legacyItemObject(kTerminal)};
    // The older list is a fallback for an "elements" value that is absent, null or not a list. An
    // empty list is still a readable one, so it wins, and the dock stays empty although two items
    // are at hand.
    const std::vector<Case> cases = {
        {"elements",
         Json{itemElement(kTerminal), widgetElement(kSpacer)},
         std::nullopt,
         {kTerminal, kSpacer}},
        {"items only", std::nullopt, twoItems, {kDocuments, kTerminal}},
        {"elements win over items", Json{widgetElement(kSpacer)}, twoItems, {kSpacer}},
        {"empty elements win over items", Json::array(), twoItems, {}},
        {"neither", std::nullopt, std::nullopt, {}},
        {"elements null", Json(nullptr), twoItems, {kDocuments, kTerminal}},
        {"elements of the wrong kind", Json("elements"), twoItems, {kDocuments, kTerminal}},
    };
    for (const auto& c : cases) {
        Json doc = v4Document();
        if (c.elements) legacySetAt(doc, "/docks/0/elements", *c.elements);
        if (c.items) legacySetAt(doc, "/docks/0/items", *c.items);
        EXPECT_EQ(elementIds(decodeV4(doc).docks[0]), c.expected) << c.what;
    }
}

TEST(LegacyDockDataV4, AnUnreadableElementIsLeftOutAloneAndLogged) {
    // The faults lie at different depths: the envelope's type, a missing key, the Base64 text, a
    // date inside the item's metadata, and an element that is not an object at all. Each has to be
    // contained in the same way.
    const std::vector<std::pair<const char*, Json>> badElements = {
        {"unknown element type", {{"type", "Item"}, {"data", legacyItemObject(kDocuments)}}},
        {"widget without configuration",
         {{"type", "widget"}, {"data", {{"id", kDocuments}, {"widgetIdentifier", "w"}}}}},
        {"configuration that is no Base64", widgetElement(kDocuments, "not base64!")},
        {"item added at a fractional second",
         {{"type", "item"},
          {"data",
           [] {
               Json item = legacyItemObject(kDocuments);
               item["metadata"]["addedAt"] = "2024-04-02T11:30:00.250Z";
               return item;
           }()}}},
        {"element that is no object", Json(7)},
    };
    for (const auto& [what, bad] : badElements) {
        Json doc = v4Document();
        // The bad element sits between two good ones, which shows that reading goes on behind it.
        // Its zero-based position, 1, is the number the log line must give.
        legacySetAt(doc, "/docks/0/elements", {itemElement(kTerminal), bad, widgetElement(kSpacer)});
        // The second dock starts as a copy and then gets its own id and elements. It shows that an
        // unreadable element in one dock affects neither the docks after it nor their elements.
        Json second = doc["docks"][0];
        second["id"] = "AF9E8D7C-6B5A-4F4E-B3D2-C1B0A9F8E7D6";
        second["elements"] = {itemElement(kDocuments)};
        doc["docks"].push_back(second);

        // The capture has to exist before the file is read, because the message is logged during
        // reading.
        platform::LogCapture capture;
        const V4 data = decodeV4(doc);
        ASSERT_EQ(data.docks.size(), 2u) << what;
        // The survivors keep their order, and no gap or placeholder marks where the bad element
        // was. Positions in the result may therefore differ from those in the file.
        EXPECT_EQ(elementIds(data.docks[0]), (std::vector<std::string>{kTerminal, kSpacer})) << what;
        EXPECT_EQ(data.docks[0].metadata.name, "Main");
        EXPECT_EQ(data.docks[0].behavior.mode.type, "fixed");
        EXPECT_EQ(elementIds(data.docks[1]), (std::vector<std::string>{kDocuments})) << what;

        const auto lines = persistenceErrors(capture);
        // One bad element gives one message. The size is asserted first because the line is used
        // next.
        ASSERT_EQ(lines.size(), 1u) << what;
        // rfind with position 0 can match only at the start, so this is a prefix test. The reason
        // for the failure follows the colon and differs from row to row.
        EXPECT_EQ(
            lines[0].rfind("Skipped unreadable element 1 of dock 9E8F7A6B-5C4D-4E3F-A2B1-C0D9E8F7A6B5: ", 0),
            0u)
            << lines[0];
    }
}

TEST(LegacyDockDataV4, ADockWithoutAReadableListHasNoElementsAndSaysSo) {
    Json doc = v4Document();
    legacySetAt(doc, "/docks/0/elements", "none");
    // The braces make an object with one key, so this list is unusable too, and there is nothing
    // left to fall back on.
    legacySetAt(doc, "/docks/0/items", {{"id", kTerminal}});
    platform::LogCapture capture;
    const V4 data = decodeV4(doc);
    EXPECT_TRUE(data.docks[0].elements.empty());
    // The dock is kept and the file is still read, so the log line is the only sign that a list
    // was lost. It names the dock by its id and appears once, not once per unusable key.
    EXPECT_EQ(
        persistenceErrors(capture),
        (std::vector<std::string>{
            "Dock 9E8F7A6B-5C4D-4E3F-A2B1-C0D9E8F7A6B5 has no readable element list; it is read without "
            "elements"}));

    // A dock with neither list has nothing to report.
    platform::LogCapture quiet;
    // The result is the same empty list as above, so the log is what separates a dock that never
    // had a list from one whose list could not be read.
    EXPECT_TRUE(decodeV4(v4Document()).docks[0].elements.empty());
    EXPECT_TRUE(persistenceErrors(quiet).empty());
}

TEST(LegacyDockDataV4, ElementsKeepTheirPayloadsAndIgnoreLaterKeys) {
    Json item = legacyItemObject(kTerminal, "Terminal");
    // This key and the next are not fields of the version 4 item. They are passed over even where
    // the value would make no sense, while bundleID, set after them, is a known key and is read.
    item["displayNameMode"] = "fullPath";
    item["folderBrowser"] = "anything";
    item["bundleID"] = "org.gnome.Terminal";
    Json doc = v4Document();
    // The configuration bytes are "\xFF\x00{" and are not looked into.
    legacySetAt(doc, "/docks/0/elements",
                {{{"type", "item"}, {"data", item}}, widgetElement(kSpacer, "/wB7")});
    const V4 data = decodeV4(doc);
    ASSERT_EQ(data.docks[0].elements.size(), 2u);

    const V4::DockItem* read = data.docks[0].elements[0].item();
    // The accessor gives a null pointer when the element is of the other kind, so this is asserted
    // before the pointer is used. The pointer leads into the decoded data, which has to stay alive
    // meanwhile.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (V4::DockItem{uuid(kTerminal),
                                   "Terminal",
                                   "/usr/share/applications/files.desktop",
                                   "org.gnome.Terminal",
                                   V4::DockItem::ItemType::application,
                                   {at("2024-01-05T08:00:00Z"), std::nullopt, 0}}));

    const V4::WidgetData* widget = data.docks[0].elements[1].widget();
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->widgetIdentifier, "com.wharfside.widget.spacer");
    // The configuration is compared as bytes and not as text. The zero in the middle must not cut
    // it short, and 0xFF, which cannot occur in UTF-8, must not be rejected or replaced.
    EXPECT_EQ(widget->configurationData, (Bytes{0xFF, 0x00, 0x7B}));
}

TEST(LegacyDockDataV4, StrictValuesInsideAnElementCostOnlyThatElement) {
    // The same mistakes fail a version-3 file outright.
    Json doc = v4Document();
    // The second item's type "File" is unknown. Its whole element is dropped; it is not kept with
    // a default type.
    legacySetAt(
        doc, "/docks/0/elements",
        {itemElement(kTerminal), {{"type", "item"}, {"data", legacyItemObject(kDocuments, "x", "File")}}});
    EXPECT_EQ(elementIds(decodeV4(doc).docks[0]), (std::vector<std::string>{kTerminal}));

    // The tolerance covers the element list and nothing around it. An unknown orientation belongs
    // to the dock itself, so the whole file fails even though its elements could be read.
    legacySetAt(doc, "/docks/0/appearance/orientation", "Horizontal");
    EXPECT_TRUE(decodeErrorOf([&] { decodeV4(doc); }));
}

}  // namespace
}  // namespace wharfside
