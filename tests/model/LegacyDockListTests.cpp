/*
 * Pins down how the old JSON list of docks is read and turned into version 2 data. Reading one
 * dock is lenient: a value of the wrong kind falls back to a default, and an item lacking its
 * identity is dropped. Reading the whole list is strict: one entry that is not a dock fails the
 * lot with a PersistenceError. The tests move from single fields through items and counts to full
 * lists, building small JSON texts and comparing the structures that come back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/ConfigurationMigration.h"
#include "model/LegacyDockList.h"
#include "model/PersistenceError.h"
#include "platform/JsonCoding.h"

namespace wharfside {
namespace {

using V1 = DockDataV1;
// A fixed time handed to the decoder, so that the modification date it stamps can be compared
// exactly.
const Date kListNow = Date{736250400.0};

// The kind of failure `action` threw, or none.
template <class Action>
std::optional<PersistenceError::Kind> listPersistenceErrorOf(Action&& action) {
    // Only PersistenceError is caught, so an exception of another type leaves the helper and fails
    // the test. When nothing is thrown the result is empty, which never equals an expected kind.
    try {
        action();
    } catch (const PersistenceError& error) {
        return error.kind();
    }
    return std::nullopt;
}

V1::DockConfiguration readDock(const std::string& json) {
    // The parsed document stays in a local until the read from its root has finished.
    const auto document = JsonDocument::parse(json);
    return legacyDockConfiguration(document.root());
}

// The key is quoted here but the value is pasted in as raw JSON, so a text value must bring its
// own quotes: "0" yields the number 0, while R"("no")" yields the string "no".
V1::DockConfiguration readDockWith(const std::string& key, const std::string& value) {
    return readDock(R"({"dockId": "C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F", ")" + key + R"(": )" + value + "}");
}

TEST(LegacyDockList, AMissingKeyTakesItsDefault) {
    // Fields not assigned below keep what a fresh V1::DockConfiguration holds, so the comparison
    // also covers those optional texts and the item list.
    V1::DockConfiguration expected;
    expected.dockId = "anything at all";
    expected.position = {0, 0};
    expected.orientation = "horizontal";
    expected.color = "#00000000";
    expected.mode = "floating";
    expected.iconSizeRatio = 1.0;
    expected.isCollapsed = false;
    expected.collapseMode = "leftToRight";
    expected.autohideEnabled = false;
    expected.autohideDelay = 1.0;
    expected.hideOnFullscreen = true;
    expected.hoverToExpand = false;
    expected.visible = true;
    // The field is optional in the type, yet reading fills it with false when the key is missing
    // or unusable.
    expected.showDragIcon = false;  // never absent
    // The identifier is plain text at this stage and need not be a UUID; that matters only in the
    // step to version 2.
    EXPECT_EQ(readDock(R"({"dockId": "anything at all"})"), expected);
    // Values of another kind count as missing.
    EXPECT_EQ(
        readDock(R"({"dockId": "anything at all", "items": {}, "position": [1, 2], "positionOnScreen": 3,
                           "orientation": 1, "color": null, "mode": false, "pinnedEdge": {}, "iconSizeRatio": "2",
                           "isCollapsed": "1", "collapseMode": [], "autohideEnabled": null, "autohideDelay": "3",
                           "hideOnFullscreen": "no", "hoverToExpand": [1], "visible": "no", "customName": 5,
                           "screenId": 2, "storedCollapseDirection": true, "isCollapsible": "yes",
                           "preferredScreenID": 1, "showDragIcon": "yes"})"),
        expected);
}

// Each getter wraps its field as Json, so that flags, numbers, points and texts fit one table and
// one comparison.
TEST(LegacyDockList, ValuesAreReadByTheirKind) {
    using Get = std::function<Json(const V1::DockConfiguration&)>;
    // The inner lambda copies the member pointer because it outlives this call.
    auto flag = [](bool V1::DockConfiguration::*field) -> Get {
        return [field](const V1::DockConfiguration& d) { return Json(d.*field); };
    };
    // The text "absent" can never equal a Boolean, which keeps an empty optional distinct from a
    // stored false.
    auto optionalFlag = [](std::optional<bool> V1::DockConfiguration::*field) -> Get {
        return
            [field](const V1::DockConfiguration& d) { return d.*field ? Json(*(d.*field)) : Json("absent"); };
    };
    auto number = [](double V1::DockConfiguration::*field) -> Get {
        return [field](const V1::DockConfiguration& d) { return Json(d.*field); };
    };
    auto point = [](const V1::Point& p) { return Json::array({p.x, p.y}); };
    // This getter and the next hold `point` by reference, so they must not outlive this test body.
    const Get position = [&](const V1::DockConfiguration& d) { return point(d.position); };
    const Get positionOnScreen = [&](const V1::DockConfiguration& d) {
        return d.positionOnScreen ? point(*d.positionOnScreen) : Json("absent");
    };
    const Get text = [](const V1::DockConfiguration& d) { return Json(d.orientation); };

    struct Case {
        const char* key;
        const char* value;
        Get get;
        Json expected;
    };
    // Rows whose expectation differs from the default tell a value that was read from one that was
    // ignored. For `visible`, default true, 2 gives false because a whole number other than 1 is a
    // real false, while 1.5 gives true because a fraction counts as missing. For `isCollapsed`,
    // default false, both end as false. Likewise an empty object for `positionOnScreen` is a
    // present point at 0, 0, but an array leaves it absent.
    const std::vector<Case> cases = {
        // Flags: only the integer 1 is true; Booleans count as 1 and 0; anything else is missing.
        {"visible", "false", flag(&V1::DockConfiguration::visible), false},
        {"visible", "true", flag(&V1::DockConfiguration::visible), true},
        {"visible", R"("no")", flag(&V1::DockConfiguration::visible), true},
        {"visible", "0", flag(&V1::DockConfiguration::visible), false},
        {"visible", "2", flag(&V1::DockConfiguration::visible), false},
        {"visible", "1.5", flag(&V1::DockConfiguration::visible), true},
        {"hideOnFullscreen", "false", flag(&V1::DockConfiguration::hideOnFullscreen), false},
        {"hideOnFullscreen", R"("no")", flag(&V1::DockConfiguration::hideOnFullscreen), true},
        {"isCollapsed", "true", flag(&V1::DockConfiguration::isCollapsed), true},
        {"isCollapsed", "1.0", flag(&V1::DockConfiguration::isCollapsed), true},
        {"isCollapsed", "1", flag(&V1::DockConfiguration::isCollapsed), true},
        {"isCollapsed", "2", flag(&V1::DockConfiguration::isCollapsed), false},
        {"isCollapsed", "1.5", flag(&V1::DockConfiguration::isCollapsed), false},
        {"isCollapsed", "-1", flag(&V1::DockConfiguration::isCollapsed), false},
        {"autohideEnabled", "1", flag(&V1::DockConfiguration::autohideEnabled), true},
        {"hoverToExpand", "true", flag(&V1::DockConfiguration::hoverToExpand), true},
        {"isCollapsible", "0", optionalFlag(&V1::DockConfiguration::isCollapsible), false},
        {"isCollapsible", "true", optionalFlag(&V1::DockConfiguration::isCollapsible), true},
        {"isCollapsible", "null", optionalFlag(&V1::DockConfiguration::isCollapsible), "absent"},
        {"isCollapsible", "0.5", optionalFlag(&V1::DockConfiguration::isCollapsible), "absent"},
        {"showDragIcon", "true", optionalFlag(&V1::DockConfiguration::showDragIcon), true},
        {"showDragIcon", "7", optionalFlag(&V1::DockConfiguration::showDragIcon), false},
        // Numbers: any JSON number, and Booleans as 1 and 0.
        {"iconSizeRatio", R"("2")", number(&V1::DockConfiguration::iconSizeRatio), 1.0},
        {"iconSizeRatio", "0.5", number(&V1::DockConfiguration::iconSizeRatio), 0.5},
        {"iconSizeRatio", "2", number(&V1::DockConfiguration::iconSizeRatio), 2.0},
        {"iconSizeRatio", "false", number(&V1::DockConfiguration::iconSizeRatio), 0.0},
        {"autohideDelay", "true", number(&V1::DockConfiguration::autohideDelay), 1.0},
        {"autohideDelay", "0.25", number(&V1::DockConfiguration::autohideDelay), 0.25},
        {"autohideDelay", "18446744073709551615", number(&V1::DockConfiguration::autohideDelay),
         18446744073709551615.0},
        // Points: an object whose missing or non-number coordinates are 0.
        {"position", R"({"x": 10})", position, Json::array({10.0, 0.0})},
        {"position", R"("left")", position, Json::array({0.0, 0.0})},
        {"position", R"({"x": "5", "y": true})", position, Json::array({0.0, 1.0})},
        {"position", R"({"x": -3.5, "y": 7})", position, Json::array({-3.5, 7.0})},
        {"positionOnScreen", R"({})", positionOnScreen, Json::array({0.0, 0.0})},
        {"positionOnScreen", "[]", positionOnScreen, "absent"},
        // Texts stand as they are.
        {"orientation", R"(" Vertical ")", text, " Vertical "},
        {"orientation", R"("")", text, ""},
    };
    for (const auto& c : cases) {
        // The key and value are printed because every row fails at this same line.
        EXPECT_EQ(c.get(readDockWith(c.key, c.value)), c.expected) << c.key << ": " << c.value;
    }
    // Texts are not checked against known words or changed in case, and an empty name stays
    // present instead of becoming absent. The quoted "2" is kept as a screen, whereas the number 2
    // counts as missing.
    const auto texts = readDock(R"({"dockId": "x", "customName": "", "screenId": "2", "pinnedEdge": "Left",
                                    "storedCollapseDirection": "up", "preferredScreenID": "DP-1", "color": "clear",
                                    "mode": "fixed", "collapseMode": "none"})");
    EXPECT_EQ(texts.customName, "");
    EXPECT_EQ(texts.screenId, "2");
    EXPECT_EQ(texts.pinnedEdge, "Left");
    EXPECT_EQ(texts.storedCollapseDirection, "up");
    EXPECT_EQ(texts.preferredScreenID, "DP-1");
    EXPECT_EQ(texts.color, "clear");
    EXPECT_EQ(texts.mode, "fixed");
    EXPECT_EQ(texts.collapseMode, "none");
}

TEST(LegacyDockList, ItemsWithoutTheirIdentityAreDroppedWithoutAGap) {
    // An item needs id, name, path and type, all as strings. Of the eight entries only the first
    // and last qualify, and they end up at positions 0 and 1.
    const auto dock = readDock(R"({"dockId": "x", "items": [
        {"id": "1", "name": "Editor", "path": "/usr/bin/gedit", "type": "application", "bundleID": "org.gnome.gedit",
         "notificationCount": 2, "isRunning": true},
        {"name": "no id", "path": "/p", "type": "file"},
        {"id": "3", "path": "/p", "type": "file"},
        {"id": "4", "name": "no path", "type": "file"},
        {"id": "5", "name": "no type", "path": "/p"},
        {"id": 6, "name": "numeric id", "path": "/p", "type": "file"},
        "not an item",
        {"id": "7", "name": "Notes", "path": "/home/sam/notes.txt", "type": "file", "notificationCount": "3"}]})");
    // Stops the test here on a wrong size, since the lines below index into the list.
    ASSERT_EQ(dock.items.size(), 2u);
    EXPECT_EQ(dock.items[0],
              (V1::DockItemData{"1", "Editor", "/usr/bin/gedit", "org.gnome.gedit", "application", 2, true}));
    // Unusable optional parts do not cost the item its place: the count "3" is a string and
    // becomes 0, the missing bundleID stays empty and isRunning becomes false.
    EXPECT_EQ(dock.items[1],
              (V1::DockItemData{"7", "Notes", "/home/sam/notes.txt", std::nullopt, "file", 0, false}));
}

TEST(LegacyDockList, CountsAreExactIntegers) {
    // A number counts when it is whole and fits a signed 64-bit integer, so 3.0 gives 3 but 3.5
    // gives 0. 1e19 is too large and gives 0, not the nearest limit. The largest value,
    // 9223372036854775807, must come back exactly; going through a double would round it up by
    // one.
    const std::vector<std::pair<const char*, std::int64_t>> cases = {{R"("3")", 0},
                                                                     {"3", 3},
                                                                     {"3.0", 3},
                                                                     {"3.5", 0},
                                                                     {"true", 1},
                                                                     {"false", 0},
                                                                     {"-4", -4},
                                                                     {"1e19", 0},
                                                                     {"18446744073709551615", 0},
                                                                     {"-9223372036854775808", INT64_MIN},
                                                                     {"9223372036854775807", INT64_MAX},
                                                                     {"null", 0}};
    for (const auto& [value, expected] : cases) {
        const auto dock =
            readDock(std::string(R"({"dockId": "x", "items": [{"id": "1", "name": "n", "path": "/p",
            "type": "file", "notificationCount": )") +
                     value + "}]}");
        // The item survives even when its count cannot be read.
        ASSERT_EQ(dock.items.size(), 1u) << value;
        EXPECT_EQ(dock.items[0].notificationCount, expected) << value;
    }
}

TEST(LegacyDockList, AListThatIsNotOneOfDocksIsInvalidData) {
    // Malformed text, a wrong outer type and a bad element all surface as the same kind. A good
    // first dock does not rescue the list when the second lacks its dockId, and the last text is a
    // JSON string that merely contains brackets.
    for (const char* text :
         {"", "not json", "{}", R"({"docks": []})", "[{}]", R"([{"dockId": 5}])", R"([{"dockId": null}])",
          "[1]", R"([{"dockId": "a"}, {}])", R"([{"dockId": "a"}, []])", "null", R"("[]")"}) {
        EXPECT_EQ(listPersistenceErrorOf([&] { decodeLegacyDockList(text, kListNow); }),
                  PersistenceError::Kind::invalidData)
            << text;
    }
}

TEST(LegacyDockList, TheDocksAreBroughtToVersionTwoInOrder) {
    // An empty array is a valid list, unlike the empty text rejected above.
    EXPECT_TRUE(decodeLegacyDockList("[]", kListNow).docks.empty());
    EXPECT_EQ(decodeLegacyDockList("[]", kListNow).version, 2);

    // The first dock has a valid UUID and a name; the second has neither, which exercises the
    // replacements made for them.
    const DockDataV2 data = decodeLegacyDockList(
        R"([{"dockId": "C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F", "customName": "First", "visible": false},
            {"dockId": "not a uuid", "orientation": "vertical", "iconSizeRatio": 2}])",
        kListNow);
    ASSERT_EQ(data.docks.size(), 2u);
    EXPECT_EQ(data.docks[0].id.toString(), "C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F");
    EXPECT_EQ(data.docks[0].metadata.name, "First");
    EXPECT_EQ(data.docks[0].metadata.modifiedAt, kListNow);
    // The old `visible` value of false is not carried over: the dock comes out visible.
    EXPECT_EQ(data.docks[0].behavior.isVisible, true);
    // No colour was given, so the reading default travels on as a hex colour.
    EXPECT_EQ(data.docks[0].appearance.color,
              (DockDataV2::DockAppearance::Color{DockDataV2::DockAppearance::Color::Type::hex, "#00000000"}));
    EXPECT_EQ(data.docks[0].behavior.fullscreen.hideOnFullscreen, true);
    EXPECT_FALSE(data.docks[0].behavior.autohide);
    EXPECT_EQ(data.docks[1].metadata.name, "Dock");
    // A dockId that is not a UUID does not fail the list; the dock still gets a usable, non-nil
    // id.
    EXPECT_FALSE(data.docks[1].id.isNil());
    // The ratio of 2 becomes an absolute size: 2 times 45.0 is 90.0, the same 45.0 that appears in
    // the global settings below.
    EXPECT_EQ(data.docks[1].appearance.iconSize, 90.0);
    EXPECT_EQ(data.docks[1].behavior.collapse->mode, "leftToRight");
    // The old list holds docks only, so these settings come from the decoder and not from the
    // text.
    EXPECT_EQ(data.globalSettings, (DockDataV2::GlobalSettings{45.0, 1.0}));
}

}  // namespace
}  // namespace wharfside
