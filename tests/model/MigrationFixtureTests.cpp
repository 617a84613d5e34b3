/*
 * Reads stored configurations of versions 1 to 4 and an unversioned list through
 * decodeConfiguration and compares the results with version 5 values built by hand. The helpers at
 * the top hold the values that groups of older docks share; a test then assigns what its own dock
 * adds and hands the list to expectDocks. The later tests need no hand-built docks: they write
 * migrated data and read it again, or run the steps one by one against the whole chain. The
 * migration time is passed in, so the dates it stamps can be compared exactly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DockDataV5Samples.h"
#include "ModelTestSupport.h"
#include "model/ConfigurationDecoding.h"
#include "model/ConfigurationMigration.h"

namespace wharfside {
namespace {

// Each stored file of an older version goes through the whole chain to the version-5 value.

using testing::at;
using testing::fixturePath;
using testing::readText;
using testing::uuid;
using V5 = DockDataV5;
using ColorType = V5::DockAppearance::Color::Type;
using Orientation = V5::DockAppearance::Orientation;
using Edge = V5::DockPosition::Edge;
using ItemType = V5::DockItem::ItemType;

// Stands in for the current time. The step from version 1 stamps it on docks, so with the real
// clock the expected metadata could not be written down.
const Date kFixtureNow = at("2024-05-01T10:00:00Z");

// Takes the same entry point for each version: the caller does not say which one the file has,
// decodeConfiguration finds out.
V5 decodeFixture(const std::string& name) {
    return decodeConfiguration(readText(fixturePath(name)), kFixtureNow);
}

// Builds an expected item. What is not assigned here keeps its version 5 default, and since whole
// items are compared, those defaults are checked as well.
V5::DockItem item(const char* id, const char* name, const char* path, std::optional<std::string> bundleID,
                  ItemType type, V5::DockItem::ItemMetadata metadata) {
    V5::DockItem item;
    item.id = uuid(id);
    item.name = name;
    item.path = path;
    item.bundleID = std::move(bundleID);
    item.type = type;
    item.metadata = metadata;
    // Items from older files are expected to show their name, so the mode is written out rather
    // than left to the default.
    item.displayNameMode = "name";
    return item;
}

// Metadata of an item from version 1, which brings no dates: the distant past, no second date and
// zero.
V5::DockItem::ItemMetadata addedLongAgo() {
    return {kDistantPast, std::nullopt, 0};
}

// The look every dock of version 1 is given.
V5::DockAppearance versionOneAppearance(ColorType colorType, const char* color, double iconSize,
                                        Orientation orientation, bool showDragIcon) {
    V5::DockAppearance a;
    a.color = {colorType, color};
    a.iconSize = iconSize;
    a.orientation = orientation;
    a.showDockName = true;
    a.showDragIcon = showDragIcon;
    a.backgroundColor = "#4A4A4A";
    a.backgroundOpacity = 0.95;
    a.blurEnabled = true;
    a.blurMaterial = "menu";
    a.borderEnabled = true;
    a.borderWidth = 1.0;
    a.borderColor = "#FFFFFF26";
    return a;
}

// Leaves the icon fields at their version 5 defaults. That is what a version 4 dock without a
// stored control gets; older docks need collapseWithArrow.
V5::DockBehavior::CollapseSettings collapse(const char* mode, bool isCollapsed, bool hoverToExpand) {
    V5::DockBehavior::CollapseSettings c;
    c.mode = mode;
    c.isCollapsed = isCollapsed;
    c.hoverToExpand = hoverToExpand;
    return c;
}

// Collapse settings of a dock older than version 4, with the collapse control every such dock gets.
V5::DockBehavior::CollapseSettings collapseWithArrow(const char* mode, bool isCollapsed, bool hoverToExpand) {
    auto c = collapse(mode, isCollapsed, hoverToExpand);
    // These four values are written by the step from version 3 to 4. A version 4 file does not
    // pass through that step and keeps its own icon settings.
    c.iconType = "arrow";
    c.iconSymbolName = "star.fill";
    c.iconText = "\u2022";
    c.iconColorHex = "#FFFFFF";
    return c;
}

// The hot key stays unset, since a hot key from before version 4 is dropped on the way; the
// version 4 test assigns one afterwards.
V5::DockBehavior behavior(const char* mode, V5::DockBehavior::AutohideSettings autohide,
                          V5::DockBehavior::CollapseSettings collapse, bool hideOnFullscreen) {
    V5::DockBehavior b;
    b.mode = {mode};
    b.autohide = autohide;
    b.collapse = std::move(collapse);
    b.fullscreen = {hideOnFullscreen};
    // Fixed at true because visibility does not survive the chain: a dock stored as hidden is
    // shown after migration.
    b.isVisible = true;
    return b;
}

// Screen ids, pinned edge, percentage and the distance from the edges are left at their defaults
// for the tests to fill in. The three flags below came with version 5 and are off for a migrated
// dock.
V5::DockPosition position(V5::DockPosition::Point coordinates, bool attachedToScreen) {
    V5::DockPosition p;
    p.coordinates = coordinates;
    p.attachedToScreen = attachedToScreen;
    p.fullWidthEnabled = false;
    p.respectDockSpace = false;
    p.isPositionLocked = false;
    return p;
}

void expectDocks(const V5& actual, const std::vector<V5::DockConfiguration>& expected) {
    // A failed ASSERT returns from this helper only, before the loop could index past a shorter
    // list. The calling test would carry on, which is why the call is its last statement.
    ASSERT_EQ(actual.docks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("dock " + std::to_string(i));
        // The parts are compared one by one so that a failure names the part and, through the
        // trace, the dock, instead of printing two whole configurations.
        EXPECT_EQ(actual.docks[i].id, expected[i].id);
        EXPECT_EQ(actual.docks[i].metadata, expected[i].metadata);
        EXPECT_EQ(actual.docks[i].appearance, expected[i].appearance);
        EXPECT_EQ(actual.docks[i].behavior, expected[i].behavior);
        EXPECT_EQ(actual.docks[i].position, expected[i].position);
        EXPECT_EQ(actual.docks[i].elements, expected[i].elements);
        // Screen assignments are new in version 5 and stay empty in a migrated dock. The expected
        // value is not consulted here, so setting one in a test has no effect.
        EXPECT_EQ(actual.docks[i].screenAssignments, std::nullopt);
    }
}

TEST(MigrationFixtures, VersionOne) {
    const V5 data = decodeFixture("dockState-v1.json");
    EXPECT_EQ(data.version, 5);
    // Version 1 docks get the fixed global settings 45 and 1; later versions bring their own
    // numbers.
    EXPECT_EQ(data.globalSettings, (V5::GlobalSettings{45.0, 1.0}));

    V5::DockConfiguration work;
    work.id = uuid("5D1C6F0A-3B2E-4C7D-9E8F-0A1B2C3D4E5F");
    // Neither date is read from the dock: the first is the fixed distant past, the second the time
    // passed to the migration.
    work.metadata = {"Work", kDistantPast, kFixtureNow};
    // Version 1 sizes icons by a ratio to 45: a ratio of 1.2 gives 54, and 0.8 gives the 36 of the
    // second dock. "#FF1ACC" is what the palette name "neon pink" turns into.
    work.appearance = versionOneAppearance(ColorType::hex, "#FF1ACC", 54.0, Orientation::horizontal, true);
    // Autohide that is off is left out in version 2 and comes back in version 4 as off with a
    // delay of 1, whatever delay was stored.
    work.behavior =
        behavior("fixed", {false, 1.0, std::nullopt}, collapseWithArrow("leftToRight", false, true), true);
    work.position = position({400, 0}, true);
    work.position.screenId = "1";
    work.position.preferredScreenId = "DP-1";
    work.position.pinnedEdge = Edge::bottom;
    // The extra pair of braces turns each item into an element, which holds either an item or a
    // widget. The order of the list is part of the comparison.
    work.elements = {{item("8A7B6C5D-4E3F-4A1B-9C8D-7E6F5A4B3C2D", "Terminal",
                           "/usr/share/applications/org.gnome.Terminal.desktop", "org.gnome.Terminal",
                           ItemType::application, addedLongAgo())},
                     {item("1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F9", "Downloads", "/home/sam/Downloads",
                           std::nullopt, ItemType::folder, addedLongAgo())}};

    V5::DockConfiguration side;
    side.id = uuid("0E9D8C7B-6A5F-4E3D-8C2B-1A0F9E8D7C6B");
    // "Dock" is the name given to a version 1 dock that has no custom name.
    side.metadata = {"Dock", kDistantPast, kFixtureNow};
    side.appearance = versionOneAppearance(ColorType::system, "blue", 36.0, Orientation::vertical, false);
    // Autohide is on here, so its delay of 2 is carried through instead of being replaced by 1.
    side.behavior =
        behavior("floating", {true, 2, std::nullopt}, collapseWithArrow("topToBottom", true, false), false);
    // No edge is assigned, so the comparison also demands that the dock stays unpinned.
    side.position = position({0, 300}, true);
    side.elements = {{item("C3D4E5F6-A7B8-4C9D-8E0F-1A2B3C4D5E6F", "notes.txt", "/home/sam/notes.txt",
                           std::nullopt, ItemType::file, addedLongAgo())}};

    expectDocks(data, {work, side});
}

TEST(MigrationFixtures, VersionTwo) {
    const V5 data = decodeFixture("dockState-v2.json");
    // From version 2 on the global settings belong to the data and cross each step unchanged.
    EXPECT_EQ(data.globalSettings, (V5::GlobalSettings{48, 1.25}));

    V5::DockConfiguration browsers;
    browsers.id = uuid("A4B3C2D1-E0F9-4A8B-9C7D-6E5F4A3B2C1D");
    // Version 2 has dates of its own. They are kept, and kFixtureNow must not show up in them.
    browsers.metadata = {"Browsers", at("2023-02-10T09:00:00Z"), at("2023-03-01T18:41:00Z")};
    auto& a = browsers.appearance;
    a.color = {ColorType::hex, "#336699FF"};
    a.iconSize = 52;
    a.showDockName = false;
    a.showDragIcon = true;
    a.backgroundColor = "#202020FF";
    a.backgroundOpacity = 0.8;
    a.blurEnabled = true;
    a.blurMaterial = "hudWindow";
    a.borderEnabled = false;
    a.borderWidth = 2;
    a.borderColor = "#FFFFFF33";
    // The hot key of version 2 is not carried over.
    browsers.behavior =
        behavior("fixed", {true, 0.75, std::nullopt}, collapseWithArrow("rightToLeft", false, true), true);
    // Attached because the step from version 2 to 3 sets this for its docks; version 2 has no such
    // setting.
    browsers.position = position({812.5, 0}, true);
    browsers.position.screenId = "2";
    browsers.position.preferredScreenId = "HDMI-1";
    browsers.position.pinnedEdge = Edge::bottom;
    browsers.elements = {
        {item("B1C2D3E4-F5A6-4B7C-8D9E-0F1A2B3C4D5E", "Firefox", "/usr/share/applications/firefox.desktop",
              "org.mozilla.firefox", ItemType::application,
              {at("2023-02-10T09:15:00Z"), at("2023-03-01T18:40:12Z"), 42})},
        {item("E5F6A7B8-C9D0-4E1F-8A2B-3C4D5E6F7A8B", "Wiki", "https://wiki.example.org", std::nullopt,
              ItemType::url, {at("2023-02-11T11:00:00Z"), std::nullopt, 0})}};

    V5::DockConfiguration side;
    side.id = uuid("F0E1D2C3-B4A5-4968-8776-655443322110");
    side.metadata = {"Side", at("2023-02-12T07:30:00Z"), at("2023-02-12T07:30:00Z")};
    // Only colour, icon size and orientation are set. The rest of this dock's look has to equal
    // the version 5 defaults.
    side.appearance.color = {ColorType::system, "purple"};
    side.appearance.iconSize = 40;
    side.appearance.orientation = Orientation::vertical;
    // Hidden in version 2, shown again from version 4 on; no autohide settings give autohide off.
    side.behavior = behavior("floating", {false, 1.0, std::nullopt},
                             collapseWithArrow("rightToLeft", true, false), false);
    side.position = position({0, 240}, true);

    expectDocks(data, {browsers, side});
}

TEST(MigrationFixtures, VersionThree) {
    const V5 data = decodeFixture("dockState-v3.json");
    EXPECT_EQ(data.globalSettings, (V5::GlobalSettings{45, 1}));

    V5::DockConfiguration main;
    main.id = uuid("7C6B5A49-3827-4165-9F4E-3D2C1B0A9F8E");
    main.metadata = {"Main", at("2024-01-05T07:59:00Z"), at("2024-02-20T17:06:00Z")};
    auto& a = main.appearance;
    // "custom" is no system colour and no hex text. A named colour is carried as it stands,
    // without being looked up.
    a.color = {ColorType::named, "custom"};
    a.iconSize = 56;
    a.showDockName = true;
    a.showDragIcon = false;
    a.backgroundColor = "#1E1E1ECC";
    a.backgroundOpacity = 0.9;
    a.blurEnabled = true;
    a.blurMaterial = "sidebar";
    a.borderEnabled = true;
    a.borderWidth = 1;
    a.borderColor = "#FFFFFF26";
    main.behavior =
        behavior("fixed", {false, 1.0, std::nullopt}, collapseWithArrow("leftToRight", false, false), true);
    main.position = position({960, 0}, true);
    main.position.screenId = "1";
    main.position.preferredScreenId = "DP-2";
    main.position.preferredScreenName = "Dell U2720Q";
    main.position.pinnedEdge = Edge::bottom;
    // The position as a share of the screen exists from version 3 on, like the preferred screen
    // name above. Docks from older files have neither.
    main.position.positionPercentage = V5::DockPosition::Point{0.5, 0};
    main.elements = {
        {item("2A3B4C5D-6E7F-4809-9A1B-2C3D4E5F6071", "Files",
              "/usr/share/applications/org.gnome.Nautilus.desktop", "org.gnome.Nautilus",
              ItemType::application, {at("2024-01-05T08:00:00Z"), at("2024-02-20T17:05:33Z"), 7})},
        {item("3B4C5D6E-7F80-491A-8B2C-3D4E5F607182", "Projects", "/home/sam/Projects", std::nullopt,
              ItemType::folder, {at("2024-01-05T08:01:00Z"), std::nullopt, 0})}};

    V5::DockConfiguration scratch;
    scratch.id = uuid("8D7C6B5A-4938-4276-A05F-4E3D2C1B0A9F");
    scratch.metadata = {"Scratch", at("2024-01-06T10:00:00Z"), at("2024-01-06T10:00:00Z")};
    scratch.appearance.color = {ColorType::hex, "#00000000"};
    scratch.appearance.iconSize = 44;
    scratch.appearance.orientation = Orientation::vertical;
    scratch.behavior =
        behavior("floating", {true, 0.3, std::nullopt}, collapseWithArrow("topToBottom", true, true), false);
    // From version 3 on attachment is the dock's own setting, so this one stays detached.
    scratch.position = position({20, 500}, false);

    expectDocks(data, {main, scratch});
}

TEST(MigrationFixtures, VersionFour) {
    const V5 data = decodeFixture("dockState-v4.json");
    EXPECT_EQ(data.globalSettings, (V5::GlobalSettings{45, 1}));

    V5::DockConfiguration main;
    main.id = uuid("9E8F7A6B-5C4D-4E3F-A2B1-C0D9E8F7A6B5");
    // The second date equals kFixtureNow, but the step from version 4 to 5 takes no time and
    // copies both dates, as the April dates of the other dock show.
    main.metadata = {"Main", at("2024-04-01T08:55:00Z"), at("2024-05-01T10:00:00Z")};
    auto& a = main.appearance;
    a.color = {ColorType::hex, "#1E1E1ECC"};
    a.iconSize = 64;
    a.showDockName = false;
    a.backgroundColor = "#000000B3";
    a.backgroundOpacity = 0.7;
    a.blurEnabled = true;
    a.blurMaterial = "menu";
    // Built with collapse rather than collapseWithArrow, because a version 4 dock has its own icon
    // settings and they must not be overwritten with the arrow.
    auto c = collapse("leftToRight", false, true);
    c.iconType = "symbol";
    c.iconSymbolName = "chevron.left";
    c.iconText = "Apps";
    c.iconColorHex = "#FF9500FF";
    main.behavior = behavior("fixed", {true, 0.35, std::nullopt}, c, true);
    // Version 4 is the oldest version whose hot key reaches version 5. The second field is new
    // there and starts empty.
    main.behavior.hotkey = V5::DockBehavior::HotkeySettings{true, std::nullopt};
    main.position = position({1280, 0}, true);
    main.position.screenId = "1";
    main.position.preferredScreenId = "DP-1";
    main.position.preferredScreenName = "LG HDR 4K";
    main.position.pinnedEdge = Edge::bottom;
    main.position.positionPercentage = V5::DockPosition::Point{0.5, 0};
    // New in version 4. Docks from older files have it off, which is why position leaves it alone.
    main.position.spaceFromEdges = true;
    // A widget stands between two items, so elements sorted by kind would fail. Its configuration
    // is expected as exact text, down to the order of the keys.
    main.elements = {
        {item("4C5D6E7F-8091-4A2B-9C3D-4E5F60718293", "Terminal",
              "/usr/share/applications/org.gnome.Terminal.desktop", "org.gnome.Terminal",
              ItemType::application, {at("2024-04-01T09:00:00Z"), at("2024-04-30T22:10:05Z"), 120})},
        {V5::WidgetData{uuid("6B1D2C3E-4F50-4A61-8B72-9C83D4E5F607"), "com.wharfside.widget.spacer",
                        bytesFromString(R"({"customSize":160,"id":"11111111-2222-4333-8444-555555555555",)"
                                        R"("sizePreset":"Half"})")}},
        {item("5D6E7F80-91A2-4B3C-8D4E-5F6071829304", "Documents", "/home/sam/Documents", std::nullopt,
              ItemType::folder, {at("2024-04-02T11:30:00Z"), std::nullopt, 0})}};

    // A dock of a build that kept only items.
    V5::DockConfiguration photos;
    photos.id = uuid("AF9E8D7C-6B5A-4F4E-B3D2-C1B0A9F8E7D6");
    photos.metadata = {"Photos", at("2024-04-03T15:44:00Z"), at("2024-04-03T15:46:00Z")};
    photos.appearance.color = {ColorType::system, "gray"};
    photos.appearance.iconSize = 48;
    photos.appearance.orientation = Orientation::vertical;
    // Neither a hot key nor a collapse control is expected: nothing is made up for a version 4
    // dock, unlike for the ones before it.
    photos.behavior = behavior("floating", {false, 1, std::nullopt}, collapse("none", false, false), false);
    photos.position = position({0, 420}, false);
    photos.elements = {{item("6E7F8091-A2B3-4C4D-9E5F-607182930415", "Pictures", "/home/sam/Pictures",
                             std::nullopt, ItemType::folder, {at("2024-04-03T15:45:00Z"), std::nullopt, 2})}};

    expectDocks(data, {main, photos});
}

// A list without a version is handled like version 1, so the same fixed look, dates and global
// settings are expected.
TEST(MigrationFixtures, UnversionedList) {
    const V5 data = decodeFixture("dockState-unversioned.json");
    EXPECT_EQ(data.globalSettings, (V5::GlobalSettings{45.0, 1.0}));

    V5::DockConfiguration dev;
    dev.id = uuid("C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F");
    dev.metadata = {"Dev", kDistantPast, kFixtureNow};
    // 67.5 is 45 times 1.5, and "#007ACC" is the hex text of the palette name "ocean blue".
    dev.appearance = versionOneAppearance(ColorType::hex, "#007ACC", 67.5, Orientation::horizontal, false);
    dev.behavior =
        behavior("fixed", {true, 1.5, std::nullopt}, collapseWithArrow("rightToLeft", true, false), false);
    dev.position = position({500, 0}, true);
    dev.position.pinnedEdge = Edge::top;
    // The entry without a type is dropped.
    dev.elements = {{item("D2E3F4A5-B6C7-4D8E-9F0A-1B2C3D4E5F60", "Text Editor",
                          "/usr/share/applications/org.gnome.TextEditor.desktop", "org.gnome.TextEditor",
                          ItemType::application, addedLongAgo())},
                    {item("F4A5B6C7-D8E9-4FA0-9B2C-3D4E5F607182", "src", "/home/sam/src", std::nullopt,
                          ItemType::folder, addedLongAgo())}};

    // A dock of nothing but its id takes every default.
    V5::DockConfiguration bare;
    bare.id = uuid("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    bare.metadata = {"Dock", kDistantPast, kFixtureNow};
    // The defaults pass through the same rules as stored values: a colour of "none" gives the
    // transparent "#00000000", a ratio of 1 gives 45.
    bare.appearance = versionOneAppearance(ColorType::hex, "#00000000", 45.0, Orientation::horizontal, false);
    // With no usable collapse mode or direction the orientation decides, and a horizontal dock
    // collapses leftToRight.
    bare.behavior = behavior("floating", {false, 1.0, std::nullopt},
                             collapseWithArrow("leftToRight", false, false), true);
    bare.position = position({0, 0}, true);

    expectDocks(data, {dev, bare});
}

TEST(MigrationFixtures, EveryMigratedFileIsWritableAndReadsBackUnchanged) {
    for (const char* name : {"dockState-v1.json", "dockState-v2.json", "dockState-v3.json",
                             "dockState-v4.json", "dockState-unversioned.json"}) {
        const V5 data = decodeFixture(name);
        const std::string text = encodeDockDataV5(data);
        // The second read gets a much later time on purpose. Current data has to ignore it; a date
        // stamped again while reading would make the two values differ.
        EXPECT_EQ(decodeConfiguration(text, at("2030-01-01T00:00:00Z")), data) << name;
    }
}

// Older versions read these numbers as they stand; the current one holds them to their settings'
// ranges. A migrated dock holds them too, or what is saved would read back different.
TEST(MigrationFixtures, NumbersOutsideTheirRangesInAnOlderFileAreHeldAsTheCurrentVersionHoldsThem) {
    for (const char* name : {"dockState-v2.json", "dockState-v3.json"}) {
        std::string text = readText(fixturePath(name));
        for (const auto& [key, value] :
             {std::pair{"\"backgroundOpacity\" : ", "1.7"}, {"\"borderWidth\" : ", "99"}}) {
            // Finds the first dock's setting, the one checked below. The key includes the spacing
            // around the colon, so a reformatted fixture stops at the ASSERT instead of passing
            // unchanged. The local name hides the date helper at() in this loop.
            const auto at = text.find(key);
            ASSERT_NE(at, std::string::npos) << name << key;
            const auto start = at + std::string_view(key).size();
            // Replaces just the number, up to the next comma or line end: a "2," becomes "99,",
            // and the text stays well formed.
            text.replace(start, text.find_first_of(",\n", start) - start, value);
        }
        const V5 data = decodeConfiguration(text, kFixtureNow);
        ASSERT_FALSE(data.docks.empty()) << name;
        // Both numbers lie above their ranges and come out as the upper ends: 1.7 becomes 1 and 99
        // becomes 10.
        EXPECT_EQ(data.docks[0].appearance.backgroundOpacity, 1.0) << name;
        EXPECT_EQ(data.docks[0].appearance.borderWidth, 10.0) << name;
        const std::string written = encodeDockDataV5(data);
        // Writing, reading and writing again has to give the same text. A number outside its range
        // that got into the first text would be changed by the read and show up here.
        EXPECT_EQ(encodeDockDataV5(decodeConfiguration(written, kFixtureNow)), written) << name;
    }
}

TEST(MigrationFixtures, TheChainMatchesItsSteps) {
    const std::string text = readText(fixturePath("dockState-v1.json"));
    // Reads from the inside out. Just the first step takes a time, since it alone stamps dates.
    // The equality also needs readable ids in the file, because an unreadable one is replaced by a
    // random id that differs in each run.
    const V5 stepByStep =
        migrateV4ToV5(migrateV3ToV4(migrateV2ToV3(migrateV1ToV2(decodeDockDataV1(text), kFixtureNow))));
    EXPECT_EQ(decodeConfiguration(text, kFixtureNow), stepByStep);
}

}  // namespace
}  // namespace wharfside
