/*
 * Tests each migration step by itself on values in memory: 1 to 2, 2 to 3, 3 to 4 and 4 to 5.
 * Every step has a builder for a sample dock; tests take a fresh copy, change what they are about,
 * migrate it and compare with a value written out in the types of the next version. The checks
 * cover what a step copies, what it fills in and what it drops. Drops matter for the whole chain:
 * a hot key is lost in the first three steps, and a hidden dock becomes visible.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "model/ConfigurationMigration.h"

namespace wharfside {
namespace {

using testing::at;
using testing::uuid;
using V1 = DockDataV1;
using V2 = DockDataV2;
using V3 = DockDataV3;
using V4 = DockDataV4;
using V5 = DockDataV5;

// A fixed time, so that the date stamped by the step from version 1 can be compared exactly. The
// other steps take no time.
const Date kStepNow = at("2024-05-01T10:00:00Z");

// Smallest useful version 1 dock: a readable id, a position and one item. Name, colour, collapse
// and screen settings stay at their defaults, and several tests below count on finding them unset.
V1::DockConfiguration v1Dock() {
    V1::DockConfiguration dock;
    dock.dockId = "5D1C6F0A-3B2E-4C7D-9E8F-0A1B2C3D4E5F";
    dock.position = {640, 12};
    dock.items = {{"8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D", "Terminal", "/usr/bin/xterm", "org.x.xterm",
                   "application", 4, true}};
    return dock;
}

// MARK: version 1 to 2

TEST(MigrationV1ToV2, CollapseModeOfAVersionOneDock) {
    // The rules apply in this order: a dock marked as not collapsible gives none; a known mode is
    // taken as it is; then the stored direction is tried; last comes the orientation.
    struct Case {
        std::optional<bool> isCollapsible;
        const char* collapseMode;
        std::optional<std::string> direction;
        const char* orientation;
        CollapseMode expected;
    };
    // A direction names the side the mode starts from: "up" gives topToBottom, "right" gives
    // rightToLeft. Modes are matched exactly, so "RightToLeft" is unknown and the "down" beside it
    // decides. In the first row the flag beats both a valid mode and a direction. "Vertical" with
    // a capital is not vertical and ends at leftToRight.
    const std::vector<Case> cases = {
        {false, "rightToLeft", "up", "vertical", CollapseMode::none},
        {true, "rightToLeft", "up", "vertical", CollapseMode::rightToLeft},
        {std::nullopt, "none", std::nullopt, "horizontal", CollapseMode::none},
        {std::nullopt, "bottomToTop", std::nullopt, "horizontal", CollapseMode::bottomToTop},
        {std::nullopt, "sideways", "up", "horizontal", CollapseMode::topToBottom},
        {std::nullopt, "RightToLeft", "down", "horizontal", CollapseMode::bottomToTop},
        {std::nullopt, "", "left", "vertical", CollapseMode::leftToRight},
        {std::nullopt, "", "right", "vertical", CollapseMode::rightToLeft},
        {std::nullopt, "", "Up", "vertical", CollapseMode::topToBottom},
        {std::nullopt, "", "", "vertical", CollapseMode::topToBottom},
        {std::nullopt, "", std::nullopt, "vertical", CollapseMode::topToBottom},
        {std::nullopt, "", std::nullopt, "horizontal", CollapseMode::leftToRight},
        {std::nullopt, "", std::nullopt, "Vertical", CollapseMode::leftToRight},
        {true, "x", std::nullopt, "", CollapseMode::leftToRight},
    };
    // Each row sets the four inputs on a new dock, so no row sees the values of another.
    for (const auto& c : cases) {
        V1::DockConfiguration dock = v1Dock();
        dock.isCollapsible = c.isCollapsible;
        dock.collapseMode = c.collapseMode;
        dock.storedCollapseDirection = c.direction;
        dock.orientation = c.orientation;
        EXPECT_EQ(legacyCollapseMode(dock), c.expected)
            << c.collapseMode << " / " << c.direction.value_or("-") << " / " << c.orientation;
        // The same rule is checked through the whole dock. Version 2 stores the mode as text,
        // hence toRaw, and the step fills the collapse settings for each of these docks, so the
        // optional can be read directly.
        EXPECT_EQ(migrateDockV1ToV2(dock, kStepNow).behavior.collapse->mode, toRaw(c.expected));
    }
}

// One rule per row: change alters a fresh version 1 dock and check looks at the one result that
// should follow. A row with an empty change shows what the sample dock gives by itself.
TEST(MigrationV1ToV2, SingleFieldRules) {
    struct Case {
        const char* what;
        // std::function gives the generic lambdas of the table a common type, so rows with
        // different bodies fit into one vector.
        std::function<void(V1::DockConfiguration&)> change;
        std::function<void(const V2::DockConfiguration&)> check;
    };
    using Orientation = V2::DockAppearance::Orientation;
    using Mode = V2::DockBehavior::Mode;
    using Edge = V2::DockPosition::Edge;
    // Texts for fixed choices are matched exactly: "Vertical", "Fixed" and "Top" fall back to
    // horizontal, floating and no edge. An empty custom name is kept, and just a missing one
    // becomes "Dock". The icon size is 45 times the ratio, so 1.2 gives 54 and 0 gives 0; the
    // largest double overflows to infinity, and then 45 is used.
    const std::vector<Case> cases = {
        {"a lower-case id is kept", [](auto& d) { d.dockId = "5d1c6f0a-3b2e-4c7d-9e8f-0a1b2c3d4e5f"; },
         [](const auto& d) { EXPECT_EQ(d.id, uuid("5D1C6F0A-3B2E-4C7D-9E8F-0A1B2C3D4E5F")); }},
        {"a custom name", [](auto& d) { d.customName = "Work"; },
         [](const auto& d) { EXPECT_EQ(d.metadata.name, "Work"); }},
        {"an empty custom name", [](auto& d) { d.customName = ""; },
         [](const auto& d) { EXPECT_EQ(d.metadata.name, ""); }},
        {"no custom name", [](auto&) {}, [](const auto& d) { EXPECT_EQ(d.metadata.name, "Dock"); }},
        {"icon size ratio 1.2", [](auto& d) { d.iconSizeRatio = 1.2; },
         [](const auto& d) { EXPECT_EQ(d.appearance.iconSize, 54.0); }},
        {"icon size ratio 0", [](auto& d) { d.iconSizeRatio = 0; },
         [](const auto& d) { EXPECT_EQ(d.appearance.iconSize, 0.0); }},
        {"an icon size that would not be a number",
         [](auto& d) { d.iconSizeRatio = std::numeric_limits<double>::max(); },
         [](const auto& d) { EXPECT_EQ(d.appearance.iconSize, 45.0); }},
        {"vertical", [](auto& d) { d.orientation = "vertical"; },
         [](const auto& d) { EXPECT_EQ(d.appearance.orientation, Orientation::vertical); }},
        {"Vertical", [](auto& d) { d.orientation = "Vertical"; },
         [](const auto& d) { EXPECT_EQ(d.appearance.orientation, Orientation::horizontal); }},
        {"fixed", [](auto& d) { d.mode = "fixed"; },
         [](const auto& d) { EXPECT_EQ(d.behavior.mode, Mode::fixed); }},
        {"Fixed", [](auto& d) { d.mode = "Fixed"; },
         [](const auto& d) { EXPECT_EQ(d.behavior.mode, Mode::floating); }},
        {"drag icon shown", [](auto& d) { d.showDragIcon = true; },
         [](const auto& d) { EXPECT_EQ(d.appearance.showDragIcon, true); }},
        {"drag icon unknown", [](auto& d) { d.showDragIcon.reset(); },
         [](const auto& d) { EXPECT_EQ(d.appearance.showDragIcon, false); }},
        {"autohide on",
         [](auto& d) {
             // The delay counts only together with the switch. In the next row 2.5 is stored with
             // autohide off, and version 2 gets no autohide settings, so that delay is lost.
             d.autohideEnabled = true;
             d.autohideDelay = 2.5;
         },
         [](const auto& d) {
             EXPECT_EQ(d.behavior.autohide, (V2::DockBehavior::AutohideSettings{true, 2.5}));
         }},
        {"autohide off", [](auto& d) { d.autohideDelay = 2.5; },
         [](const auto& d) { EXPECT_FALSE(d.behavior.autohide); }},
        {"collapse flags",
         [](auto& d) {
             d.isCollapsed = true;
             d.hoverToExpand = true;
         },
         [](const auto& d) {
             // The last two version 2 settings stay empty, because the step has no values to give
             // them.
             EXPECT_EQ(d.behavior.collapse, (V2::DockBehavior::CollapseSettings{"leftToRight", true, true,
                                                                                std::nullopt, std::nullopt}));
         }},
        {"hidden in full screen", [](auto& d) { d.hideOnFullscreen = false; },
         [](const auto& d) { EXPECT_FALSE(d.behavior.fullscreen.hideOnFullscreen); }},
        {"an invisible dock is shown", [](auto& d) { d.visible = false; },
         [](const auto& d) { EXPECT_EQ(d.behavior.isVisible, true); }},
        {"screens",
         [](auto& d) {
             d.screenId = "1";
             d.preferredScreenID = "DP-1";
         },
         [](const auto& d) {
             // Each id goes to its own field; different texts would show them swapped.
             EXPECT_EQ(d.position.screenId, "1");
             EXPECT_EQ(d.position.preferredScreenId, "DP-1");
         }},
        {"position on screen wins",
         [](auto& d) {
             // The sample dock also has the position 640, 12. When both are present the position
             // on screen is taken, and the plain one serves as the fallback checked in the next
             // row.
             d.positionOnScreen = V1::Point{400, 0};
         },
         [](const auto& d) {
             EXPECT_EQ(d.position.coordinates, (V2::DockPosition::Point{400, 0}));
         }},
        {"position", [](auto&) {},
         [](const auto& d) {
             EXPECT_EQ(d.position.coordinates, (V2::DockPosition::Point{640, 12}));
         }},
        {"pinned edge", [](auto& d) { d.pinnedEdge = "top"; },
         [](const auto& d) { EXPECT_EQ(d.position.pinnedEdge, Edge::top); }},
        {"pinned edge with a capital", [](auto& d) { d.pinnedEdge = "Top"; },
         [](const auto& d) { EXPECT_FALSE(d.position.pinnedEdge); }},
        {"pinned edge empty", [](auto& d) { d.pinnedEdge = ""; },
         [](const auto& d) { EXPECT_FALSE(d.position.pinnedEdge); }},
    };
    for (const auto& c : cases) {
        V1::DockConfiguration dock = v1Dock();
        c.change(dock);
        // The checks of all rows fail at the same source lines, so the trace is what tells which
        // row it was. It has to be in place before the check runs.
        SCOPED_TRACE(c.what);
        c.check(migrateDockV1ToV2(dock, kStepNow));
    }
}

// What a version 1 dock gets regardless of its content. Colour, icon size, orientation and drag
// icon follow from the dock and show their defaults here; the rest of the look is constant.
TEST(MigrationV1ToV2, FixedValuesOfEveryDock) {
    const V2::DockConfiguration dock = migrateDockV1ToV2(v1Dock(), kStepNow);
    EXPECT_EQ(dock.metadata, (V2::DockMetadata{"Dock", kDistantPast, kStepNow}));
    // Pins the constant itself: it ends up in saved files as the creation date of old docks, so a
    // different value would change what is stored.
    EXPECT_EQ(kDistantPast.iso8601(), "0001-01-01T00:00:00Z");
    V2::DockAppearance expected;
    expected.color = {V2::DockAppearance::Color::Type::hex, "#00000000"};
    expected.iconSize = 45.0;
    expected.orientation = V2::DockAppearance::Orientation::horizontal;
    expected.showDockName = true;
    expected.showDragIcon = false;
    expected.backgroundColor = "#4A4A4A";
    expected.backgroundOpacity = 0.95;
    expected.blurEnabled = true;
    expected.blurMaterial = "menu";
    expected.borderEnabled = true;
    expected.borderWidth = 1.0;
    expected.borderColor = "#FFFFFF26";
    EXPECT_EQ(dock.appearance, expected);
    // Version 1 has no hot key to offer, and none is made up.
    EXPECT_FALSE(dock.behavior.hotkey);

    // The same dock is given twice, with the same id. Both are kept: the step does not look for
    // duplicates.
    const DockDataV2 data = migrateV1ToV2(V1{{v1Dock(), v1Dock()}}, kStepNow);
    EXPECT_EQ(data.version, 2);
    EXPECT_EQ(data.globalSettings, (V2::GlobalSettings{45.0, 1.0}));
    EXPECT_EQ(data.docks.size(), 2u);
}

TEST(MigrationV1ToV2, ItemsAreCarriedInOrderWithFreshMetadata) {
    V1::DockConfiguration dock = v1Dock();
    // The first item has a readable id in lower case, the others have ids that cannot be read. The
    // 3 on the first item does not move it behind those with 0, as the order of the list is what
    // counts. "Folder" and "widget" are not known types.
    dock.items = {{"8a7b6c5d-4e3f-4a1b-9c8d-7e6f5a4b3c2d", "a", "/a", "org.a", "application", 3, true},
                  {"", "b", "/b", std::nullopt, "folder", 0, false},
                  {"x", "c", "/c", std::nullopt, "file", 0, false},
                  {"y", "d", "https://d", std::nullopt, "url", 0, false},
                  {"z", "e", "/e", std::nullopt, "Folder", 0, false},
                  {"w", "f", "/f", std::nullopt, "widget", 0, false}};
    const auto items = migrateDockV1ToV2(dock, kStepNow).items;
    using T = V2::DockItem::ItemType;
    ASSERT_EQ(items.size(), 6u);
    // The last two values of the version 1 item find no place in version 2, and the metadata
    // starts anew.
    EXPECT_EQ(items[0], (V2::DockItem{uuid("8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D"),
                                      "a",
                                      "/a",
                                      "org.a",
                                      T::application,
                                      {kDistantPast, std::nullopt, 0}}));
    // An unknown type becomes application instead of dropping the item, so the list keeps its
    // length.
    const std::vector<std::pair<std::string, T>> rest = {
        {"b", T::folder}, {"c", T::file}, {"d", T::url}, {"e", T::application}, {"f", T::application}};
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // The first item was checked above, so entry i of the table belongs to item i + 1.
        EXPECT_EQ(items[i + 1].name, rest[i].first);
        EXPECT_EQ(items[i + 1].type, rest[i].second) << rest[i].first;
        // An unreadable id must not turn into the nil id, which all such items would then share.
        EXPECT_FALSE(items[i + 1].id.isNil());
        // In the form 8-4-4-4-12, index 14 is the first digit of the third group. It holds the
        // version of the identifier, and 4 stands for random.
        EXPECT_EQ(items[i + 1].id.toString()[14], '4') << "a random identifier";
        ids.insert(items[i + 1].id);
    }
    // The set drops equal ids, so five entries for five items prove that they are all different.
    EXPECT_EQ(ids.size(), rest.size());
}

TEST(MigrationV1ToV2, DocksWithoutAReadableIdGetDifferentFreshOnes) {
    V1::DockConfiguration a = v1Dock();
    a.dockId = "nope";
    V1::DockConfiguration b = v1Dock();
    b.dockId = "";
    // The two unreadable docks come first, so this also shows that they do not disturb the
    // readable id after them.
    const DockDataV2 data = migrateV1ToV2(V1{{a, b, v1Dock()}}, kStepNow);
    EXPECT_FALSE(data.docks[0].id.isNil());
    EXPECT_FALSE(data.docks[1].id.isNil());
    EXPECT_NE(data.docks[0].id, data.docks[1].id);
    EXPECT_EQ(data.docks[2].id, uuid("5D1C6F0A-3B2E-4C7D-9E8F-0A1B2C3D4E5F"));
    // The new id is not derived from the text: migrating the same dock twice gives two ids. Tests
    // that compare two runs therefore need docks with readable ids.
    EXPECT_NE(migrateDockV1ToV2(a, kStepNow).id, migrateDockV1ToV2(a, kStepNow).id);
}

// MARK: version 2 to 3

V2::DockConfiguration v2Dock() {
    // Autohide, collapse, hot key and visibility are left unset on purpose; the check for absent
    // settings relies on it. Mode and orientation are fixed and vertical, and another test covers
    // the other two values.
    V2::DockConfiguration dock;
    dock.id = uuid("A4B3C2D1-E0F9-4A8B-9C7D-6E5F4A3B2C1D");
    dock.metadata = {"Browsers", at("2023-02-10T09:00:00Z"), at("2023-03-01T18:41:00Z")};
    dock.appearance.color = {V2::DockAppearance::Color::Type::system, "purple"};
    dock.appearance.iconSize = 52;
    dock.appearance.orientation = V2::DockAppearance::Orientation::vertical;
    dock.appearance.blurMaterial = "hudWindow";
    dock.appearance.borderWidth = 2;
    dock.behavior.mode = V2::DockBehavior::Mode::fixed;
    dock.behavior.fullscreen = {true};
    // The values stand in field order: screen, preferred screen, coordinates and pinned edge.
    dock.position = {"2", "HDMI-1", {812.5, 0}, V2::DockPosition::Edge::left};
    dock.items = {{uuid("B1C2D3E4-F5A6-4B7C-8D9E-0F1A2B3C4D5E"),
                   "Firefox",
                   "/usr/bin/firefox",
                   "org.mozilla.firefox",
                   V2::DockItem::ItemType::url,
                   {at("2023-02-10T09:15:00Z"), at("2023-03-01T18:40:12Z"), 42}}};
    return dock;
}

TEST(MigrationV2ToV3, CopiesWhatVersionThreeHasAndBindsTheDockToItsScreen) {
    // This copy fills in every optional setting the builder leaves out, so that one comparison
    // covers the full dock.
    V2::DockConfiguration dock = v2Dock();
    dock.behavior.autohide = V2::DockBehavior::AutohideSettings{true, 0.75};
    // Version 3 has no place for the last two values; the expected settings below keep the first
    // three.
    dock.behavior.collapse = V2::DockBehavior::CollapseSettings{"rightToLeft", true, true, true, "right"};
    // Set here but absent from the expected dock: a hot key is dropped at this step, even when it
    // is on.
    dock.behavior.hotkey = V2::DockBehavior::HotkeySettings{true};
    // Still carried to version 3. The hidden state is lost one step later.
    dock.behavior.isVisible = false;

    V3::DockConfiguration expected;
    expected.id = dock.id;
    expected.metadata = {"Browsers", at("2023-02-10T09:00:00Z"), at("2023-03-01T18:41:00Z")};
    expected.appearance.color = {V3::DockAppearance::Color::Type::system, "purple"};
    expected.appearance.iconSize = 52;
    expected.appearance.orientation = V3::DockAppearance::Orientation::vertical;
    expected.appearance.blurMaterial = "hudWindow";
    expected.appearance.borderWidth = 2;
    expected.behavior.mode = V3::DockBehavior::Mode::fixed;
    expected.behavior.autohide = V3::DockBehavior::AutohideSettings{true, 0.75};
    expected.behavior.collapse = V3::DockBehavior::CollapseSettings{"rightToLeft", true, true};
    expected.behavior.fullscreen = {true};
    expected.behavior.isVisible = false;
    // Version 2 knows no screen name and no percentage, so both stay empty. The final true
    // attaches the dock to its screen and is the same for the second sample dock of this test.
    expected.position = {"2",          "HDMI-1", std::nullopt, {812.5, 0}, V3::DockPosition::Edge::left,
                         std::nullopt, true};
    expected.items = {{uuid("B1C2D3E4-F5A6-4B7C-8D9E-0F1A2B3C4D5E"),
                       "Firefox",
                       "/usr/bin/firefox",
                       "org.mozilla.firefox",
                       V3::DockItem::ItemType::url,
                       {at("2023-02-10T09:15:00Z"), at("2023-03-01T18:40:12Z"), 42}}};
    // Comparing whole docks catches a field that is forgotten, swapped or filled in without need,
    // which checks of single fields could miss.
    EXPECT_EQ(migrateDockV2ToV3(dock), expected);

    // Absent settings stay absent.
    const V3::DockConfiguration bare = migrateDockV2ToV3(v2Dock());
    // EXPECT_FALSE asks whether the optional holds anything, so settings that are present but
    // switched off would fail too. Filling the gaps is left to the step from version 3 to 4.
    EXPECT_FALSE(bare.behavior.autohide);
    EXPECT_FALSE(bare.behavior.collapse);
    EXPECT_FALSE(bare.behavior.isVisible);
    EXPECT_FALSE(bare.behavior.hotkey);

    V2 data;
    // Numbers other than 45 and 1, so that a step writing the fixed version 1 values instead of
    // copying would be noticed.
    data.globalSettings = {48, 1.25};
    data.docks = {v2Dock(), dock};
    const V3 migrated = migrateV2ToV3(data);
    EXPECT_EQ(migrated.version, 3);
    EXPECT_EQ(migrated.globalSettings, (V3::GlobalSettings{48, 1.25}));
    ASSERT_EQ(migrated.docks.size(), 2u);
    // The full dock was put second, so its place also shows that the order is kept.
    EXPECT_EQ(migrated.docks[1], expected);
}

// Each version has enum types of its own, so values are translated rather than copied. With one
// row for each value, a swapped or missing translation shows up by itself.
TEST(MigrationV2ToV3, EveryKindAndCaseIsCarriedAcross) {
    using C2 = V2::DockAppearance::Color::Type;
    using C3 = V3::DockAppearance::Color::Type;
    // The text "v" means nothing in any of the three types; it shows that the step passes colour
    // text on without looking at it.
    for (const auto& [from, to] : std::vector<std::pair<C2, C3>>{
             {C2::hex, C3::hex}, {C2::named, C3::named}, {C2::system, C3::system}}) {
        V2::DockConfiguration dock = v2Dock();
        dock.appearance.color = {from, "v"};
        EXPECT_EQ(migrateDockV2ToV3(dock).appearance.color, (V3::DockAppearance::Color{to, "v"}));
    }
    using E2 = V2::DockPosition::Edge;
    using E3 = V3::DockPosition::Edge;
    for (const auto& [from, to] : std::vector<std::pair<E2, E3>>{
             {E2::left, E3::left}, {E2::right, E3::right}, {E2::top, E3::top}, {E2::bottom, E3::bottom}}) {
        V2::DockConfiguration dock = v2Dock();
        dock.position.pinnedEdge = from;
        EXPECT_EQ(migrateDockV2ToV3(dock).position.pinnedEdge, to);
    }
    using T2 = V2::DockItem::ItemType;
    using T3 = V3::DockItem::ItemType;
    for (const auto& [from, to] : std::vector<std::pair<T2, T3>>{{T2::application, T3::application},
                                                                 {T2::folder, T3::folder},
                                                                 {T2::file, T3::file},
                                                                 {T2::url, T3::url}}) {
        V2::DockConfiguration dock = v2Dock();
        dock.items[0].type = from;
        EXPECT_EQ(migrateDockV2ToV3(dock).items[0].type, to);
    }
    // The sample dock is fixed and vertical, so together with the tests above this covers both
    // modes and both orientations.
    V2::DockConfiguration floating = v2Dock();
    floating.behavior.mode = V2::DockBehavior::Mode::floating;
    floating.appearance.orientation = V2::DockAppearance::Orientation::horizontal;
    const auto migrated = migrateDockV2ToV3(floating);
    EXPECT_EQ(migrated.behavior.mode, V3::DockBehavior::Mode::floating);
    EXPECT_EQ(migrated.appearance.orientation, V3::DockAppearance::Orientation::horizontal);
}

// MARK: version 3 to 4

V3::DockConfiguration v3Dock() {
    // Mode, autohide, collapse and hot key are left alone, so the bare dock shows what version 4
    // fills in.
    V3::DockConfiguration dock;
    dock.id = uuid("7C6B5A49-3827-4165-9F4E-3D2C1B0A9F8E");
    dock.metadata = {"Main", at("2024-01-05T07:59:00Z"), at("2024-02-20T17:06:00Z")};
    dock.appearance.color = {V3::DockAppearance::Color::Type::named, "custom"};
    dock.appearance.iconSize = 56;
    dock.appearance.showDockName = true;
    dock.behavior.fullscreen = {true};
    // The final false detaches the dock. A step that attached docks as the one from version 2 does
    // would fail the comparison of positions.
    dock.position = {
        "1",  "DP-2", "Dell", {960, 0}, V3::DockPosition::Edge::bottom, V3::DockPosition::Point{0.5, 0},
        false};
    // The two items differ in id, name and number, so a change of order cannot go unnoticed.
    dock.items = {{uuid("2A3B4C5D-6E7F-4809-9A1B-2C3D4E5F6071"),
                   "Files",
                   "/usr/bin/nautilus",
                   std::nullopt,
                   V3::DockItem::ItemType::folder,
                   {at("2024-01-05T08:00:00Z"), std::nullopt, 7}},
                  {uuid("3B4C5D6E-7F80-491A-8B2C-3D4E5F607182"),
                   "Projects",
                   "/home/sam/Projects",
                   std::nullopt,
                   V3::DockItem::ItemType::folder,
                   {at("2024-01-05T08:01:00Z"), std::nullopt, 0}}};
    return dock;
}

TEST(MigrationV3ToV4, MissingSettingsGetTheirFixedValuesAndEveryDockACollapseControl) {
    // Migrated as built, without the optional behaviour settings.
    const V4::DockConfiguration bare = migrateDockV3ToV4(v3Dock());
    EXPECT_EQ(bare.behavior.mode.type, "floating");
    // Version 4 wants these settings in every dock. Off with a delay of 1 is therefore also what a
    // version 1 dock with autohide off ends up with.
    EXPECT_EQ(bare.behavior.autohide, (V4::DockBehavior::AutohideSettings{false, 1.0}));
    // A dock without collapse settings becomes one that can collapse but is open. The last four
    // values are the control, which version 3 could not describe.
    EXPECT_EQ(bare.behavior.collapse,
              (V4::DockBehavior::CollapseSettings{"leftToRight", false, false, "arrow", "star.fill", "\u2022",
                                                  "#FFFFFF"}));
    EXPECT_FALSE(bare.behavior.hotkey);
    // New in version 4 and off, so a migrated dock stays where it was.
    EXPECT_FALSE(bare.position.spaceFromEdges);

    V3::DockConfiguration dock = v3Dock();
    dock.behavior.mode = V3::DockBehavior::Mode::fixed;
    dock.behavior.autohide = V3::DockBehavior::AutohideSettings{true, 0.3};
    dock.behavior.collapse = V3::DockBehavior::CollapseSettings{"topToBottom", true, true};
    // Like the step before, this one drops the hot key although it is on; the check further down
    // expects none.
    dock.behavior.hotkey = V3::DockBehavior::HotkeySettings{true};
    // Version 4 has no field for visibility, so this false has nowhere to go. The step to version
    // 5 then writes true.
    dock.behavior.isVisible = false;
    const V4::DockConfiguration full = migrateDockV3ToV4(dock);
    EXPECT_EQ(full.behavior.mode.type, "fixed");
    EXPECT_EQ(full.behavior.autohide, (V4::DockBehavior::AutohideSettings{true, 0.3}));
    // The stored mode and both flags survive, and just the control is added behind them.
    EXPECT_EQ(full.behavior.collapse, (V4::DockBehavior::CollapseSettings{"topToBottom", true, true, "arrow",
                                                                          "star.fill", "\u2022", "#FFFFFF"}));
    EXPECT_EQ(full.behavior.fullscreen, dock.behavior.fullscreen);
    EXPECT_FALSE(full.behavior.hotkey);

    // Compared with the version 3 values themselves: these parts have to cross unchanged.
    EXPECT_EQ(full.id, dock.id);
    EXPECT_EQ(full.metadata, dock.metadata);
    EXPECT_EQ(full.appearance, dock.appearance);
    // The first seven values are those of version 3 in the same order, the detached state
    // included. The last one is the new distance from the edges.
    EXPECT_EQ(full.position, (V4::DockPosition{"1",
                                               "DP-2",
                                               "Dell",
                                               {960, 0},
                                               V4::DockPosition::Edge::bottom,
                                               V4::DockPosition::Point{0.5, 0},
                                               false,
                                               false}));
    ASSERT_EQ(full.elements.size(), 2u);
    // Items now sit inside elements, which could also hold a widget. The ASSERT stops the test
    // before an empty result would be dereferenced below.
    ASSERT_TRUE(full.elements[0].item() && full.elements[1].item());
    EXPECT_EQ(*full.elements[0].item(), dock.items[0]);
    EXPECT_EQ(*full.elements[1].item(), dock.items[1]);

    V3 data;
    data.globalSettings = {40, 2};
    data.docks = {dock};
    const V4 migrated = migrateV3ToV4(data);
    EXPECT_EQ(migrated.version, 4);
    EXPECT_EQ(migrated.globalSettings, (V4::GlobalSettings{40, 2}));
    // Migrating the whole configuration has to give the same dock as migrating it alone; nothing
    // depends on its neighbours.
    EXPECT_EQ(migrated.docks, std::vector{full});
}

// MARK: version 4 to 5

V4::DockConfiguration v4Dock() {
    // Unlike the older samples this one fills nearly every field, with values that differ from
    // each other so that a mix-up shows. The element list stays empty, and the tests about
    // elements add their own.
    V4::DockConfiguration dock;
    dock.id = uuid("9E8F7A6B-5C4D-4E3F-A2B1-C0D9E8F7A6B5");
    dock.metadata = {"Main", at("2024-04-01T08:55:00Z"), at("2024-05-01T10:00:00Z")};
    dock.appearance.color = {V4::DockAppearance::Color::Type::hex, "#1E1E1ECC"};
    dock.appearance.iconSize = 64;
    dock.appearance.orientation = V4::DockAppearance::Orientation::vertical;
    dock.appearance.showDockName = false;
    dock.appearance.showDragIcon = true;
    dock.appearance.backgroundColor = "#000000B3";
    dock.appearance.backgroundOpacity = 0.7;
    dock.appearance.blurEnabled = true;
    dock.appearance.blurMaterial = "menu";
    dock.appearance.borderEnabled = false;
    dock.appearance.borderWidth = 3;
    dock.appearance.borderColor = "#FFFFFF40";
    // In order: mode, autohide, collapse, full screen and hot key. There is no hot key, so the
    // tests can add one and compare.
    dock.behavior = {{"fixed"},
                     {true, 0.35},
                     {"leftToRight", true, false, "symbol", "chevron.left", "Apps", "#FF9500FF"},
                     {true},
                     std::nullopt};
    // The two final flags are attachment and distance from the edges. The two parts of the
    // percentage differ, which would reveal swapped coordinates.
    dock.position = {
        "1",  "DP-1", "LG", {1280, 0}, V4::DockPosition::Edge::right, V4::DockPosition::Point{0.5, 0.25},
        true, true};
    return dock;
}

TEST(MigrationV4ToV5, ADockGetsTheDefaultsOfEverySettingVersionFiveAdded) {
    // Starts from a default version 5 dock and sets what version 4 supplies. Fields not mentioned
    // must come out of the migration with their version 5 defaults.
    V5::DockConfiguration expected;
    expected.id = uuid("9E8F7A6B-5C4D-4E3F-A2B1-C0D9E8F7A6B5");
    expected.metadata = {"Main", at("2024-04-01T08:55:00Z"), at("2024-05-01T10:00:00Z")};
    auto& a = expected.appearance;
    a.color = {V5::DockAppearance::Color::Type::hex, "#1E1E1ECC"};
    a.iconSize = 64;
    // A new setting, written out although it could be left alone, so the value an old dock gets is
    // visible here.
    a.itemSpacingPreset = DockItemSpacingPreset::defaultSpacing;
    a.orientation = V5::DockAppearance::Orientation::vertical;
    a.showDockName = false;
    a.showDragIcon = true;
    a.backgroundColor = "#000000B3";
    a.backgroundOpacity = 0.7;
    a.blurEnabled = true;
    a.blurMaterial = "menu";
    a.borderEnabled = false;
    a.borderWidth = 3;
    a.borderColor = "#FFFFFF40";
    auto& b = expected.behavior;
    b.mode = {"fixed"};
    // The third value is new in version 5 and empty for a migrated dock.
    b.autohide = {true, 0.35, std::nullopt};
    b.collapse.mode = "leftToRight";
    // Collapsed is set but hoverToExpand is not: version 4 had it off, and the default has to
    // agree.
    b.collapse.isCollapsed = true;
    b.collapse.iconType = "symbol";
    b.collapse.iconSymbolName = "chevron.left";
    b.collapse.iconText = "Apps";
    b.collapse.iconColorHex = "#FF9500FF";
    b.fullscreen = {true};
    // Version 4 stores no visibility, so a dock coming from it is shown.
    b.isVisible = true;
    auto& p = expected.position;
    p.screenId = "1";
    p.preferredScreenId = "DP-1";
    p.preferredScreenName = "LG";
    p.coordinates = {1280, 0};
    p.pinnedEdge = V5::DockPosition::Edge::right;
    p.positionPercentage = V5::DockPosition::Point{0.5, 0.25};
    p.attachedToScreen = true;
    p.spaceFromEdges = true;
    p.fullWidthEnabled = false;
    p.respectDockSpace = false;
    p.isPositionLocked = false;
    EXPECT_EQ(migrateDockV4ToV5(v4Dock()), expected);

    // A hot key that is present but switched off has to stay present: the flag and the existence
    // of the settings are two different things.
    V4::DockConfiguration withHotkey = v4Dock();
    withHotkey.behavior.hotkey = V4::DockBehavior::HotkeySettings{false};
    EXPECT_EQ(migrateDockV4ToV5(withHotkey).behavior.hotkey,
              (V5::DockBehavior::HotkeySettings{false, std::nullopt}));
    withHotkey.behavior.hotkey = V4::DockBehavior::HotkeySettings{true};
    EXPECT_EQ(migrateDockV4ToV5(withHotkey).behavior.hotkey,
              (V5::DockBehavior::HotkeySettings{true, std::nullopt}));

    V4 data;
    data.globalSettings = {50, 0.5};
    // Two docks, the second with a hot key, so the list is more than a single copied entry.
    data.docks = {v4Dock(), withHotkey};
    const V5 migrated = migrateV4ToV5(data);
    EXPECT_EQ(migrated.version, 5);
    EXPECT_EQ(migrated.globalSettings, (V5::GlobalSettings{50, 0.5}));
    EXPECT_EQ(migrated.docks.size(), 2u);
    // Empty rather than an empty list of assignments: a migrated dock has not been given any.
    EXPECT_FALSE(migrated.docks[0].screenAssignments);
}

TEST(MigrationV4ToV5, ElementsKeepTheirOrderAndWidgetsTheirBytes) {
    // Configuration bytes that no widget could read are carried all the same.
    const Bytes invalid = {0xFF, 0x00, '{', 0x80, '"'};
    V4::DockConfiguration dock = v4Dock();
    // Widget, item, widget: the kinds alternate so that a step which handles them in groups would
    // break the order.
    dock.elements = {
        V4::DockElementData{
            V4::WidgetData{uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"), "com.example.unknown", invalid}},
        V4::DockElementData{V4::DockItem{uuid("5D6E7F80-91A2-4B3C-8D4E-5F6071829304"),
                                         "Documents",
                                         "/home/sam/Documents",
                                         "org.x",
                                         V4::DockItem::ItemType::file,
                                         {at("2024-04-02T11:30:00Z"), at("2024-04-03T11:30:00Z"), 9}}},
        V4::DockElementData{V4::WidgetData{uuid("7B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"), "w", {}}}};
    const auto elements = migrateDockV4ToV5(dock).elements;
    ASSERT_EQ(elements.size(), 3u);

    // ASSERT, because the next line dereferences the result, which is not there for an element of
    // the other kind.
    ASSERT_TRUE(elements[0].widget());
    EXPECT_EQ(*elements[0].widget(),
              (V5::WidgetData{uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"), "com.example.unknown", invalid}));
    ASSERT_TRUE(elements[2].widget());
    // A widget without configuration stays a widget with empty bytes; it is not dropped.
    EXPECT_TRUE(elements[2].widget()->configurationData.empty());

    ASSERT_TRUE(elements[1].item());
    V5::DockItem item;
    item.id = uuid("5D6E7F80-91A2-4B3C-8D4E-5F6071829304");
    item.name = "Documents";
    item.path = "/home/sam/Documents";
    item.bundleID = "org.x";
    item.type = V5::DockItem::ItemType::file;
    item.metadata = {at("2024-04-02T11:30:00Z"), at("2024-04-03T11:30:00Z"), 9};
    // Version 4 items carry no such mode, and the step sets it to the name.
    item.displayNameMode = "name";
    EXPECT_EQ(*elements[1].item(), item);
    // The comparison above already includes these settings, but only against the current defaults.
    // Here they are spelled out, so a changed default is noticed. The item is a file and has them
    // as well, not just folders.
    EXPECT_EQ(
        elements[1].item()->folderBrowser,
        (FolderBrowserSettings{FolderBrowserSettings::OpenMode::browse, FolderBrowserSettings::Layout::grid,
                               48.0, 4, true, false, true, FolderBrowserSettings::Sort::name, false}));

    // The whole written configuration still carries the same bytes.
    V5 data;
    data.docks = {migrateDockV4ToV5(dock)};
    // 0xFF cannot stand in UTF-8 text as it is, so the writer has to encode the bytes and the
    // reader has to undo that without loss.
    const V5 reread = decodeDockDataV5(encodeDockDataV5(data));
    EXPECT_EQ(reread.docks[0].elements[0].widget()->configurationData, invalid);
}

TEST(MigrationV4ToV5, EveryKindAndCaseIsCarriedAcross) {
    using T4 = V4::DockItem::ItemType;
    using T5 = V5::DockItem::ItemType;
    for (const auto& [from, to] : std::vector<std::pair<T4, T5>>{{T4::application, T5::application},
                                                                 {T4::folder, T5::folder},
                                                                 {T4::file, T5::file},
                                                                 {T4::url, T5::url}}) {
        // A single element goes straight through migrateElementV4ToV5, since the type of an item
        // does not depend on the dock around it.
        const V4::DockElementData element{
            V4::DockItem{uuid("5D6E7F80-91A2-4B3C-8D4E-5F6071829304"), "n", "/p", std::nullopt, from, {}}};
        EXPECT_EQ(migrateElementV4ToV5(element).item()->type, to);
    }
    using E4 = V4::DockPosition::Edge;
    using E5 = V5::DockPosition::Edge;
    // Optionals on both sides let the table include the dock without an edge, which has to stay
    // unpinned rather than get a default edge.
    for (const auto& [from, to] :
         std::vector<std::pair<std::optional<E4>, std::optional<E5>>>{{E4::left, E5::left},
                                                                      {E4::right, E5::right},
                                                                      {E4::top, E5::top},
                                                                      {E4::bottom, E5::bottom},
                                                                      {std::nullopt, std::nullopt}}) {
        V4::DockConfiguration dock = v4Dock();
        dock.position.pinnedEdge = from;
        EXPECT_EQ(migrateDockV4ToV5(dock).position.pinnedEdge, to);
    }
    using C4 = V4::DockAppearance::Color::Type;
    using C5 = V5::DockAppearance::Color::Type;
    for (const auto& [from, to] : std::vector<std::pair<C4, C5>>{
             {C4::hex, C5::hex}, {C4::named, C5::named}, {C4::system, C5::system}}) {
        V4::DockConfiguration dock = v4Dock();
        dock.appearance.color = {from, "v"};
        EXPECT_EQ(migrateDockV4ToV5(dock).appearance.color, (V5::DockAppearance::Color{to, "v"}));
    }
    V4::DockConfiguration horizontal = v4Dock();
    horizontal.appearance.orientation = V4::DockAppearance::Orientation::horizontal;
    // Removed because the sample dock has one. A missing percentage must stay missing and not turn
    // into 0, 0, which would be a real position.
    horizontal.position.positionPercentage.reset();
    const auto migrated = migrateDockV4ToV5(horizontal);
    EXPECT_EQ(migrated.appearance.orientation, V5::DockAppearance::Orientation::horizontal);
    EXPECT_FALSE(migrated.position.positionPercentage);
}

}  // namespace
}  // namespace wharfside
