// One live dock in its stored form: which fields are written, where positions come from, and what
// a save keeps of the stored file that the live dock does not hold.
#include <gtest/gtest.h>

#include <cmath>

#include "AppTestSupport.h"
#include "app/DockConfigurationSnapshot.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using V5 = DockDataV5;

// Every dock here has this one id, so a dock rebuilt by a test is matched with whatever the
// records hold for it.
const Uuid kDock = *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// Leaves positionOnScreen unset. A test that is not about positions sets it, since otherwise the
// position is worked out from the window frame and warnings are logged.
std::unique_ptr<DockState> newDock() {
    return std::make_unique<DockState>(kDock, DockOrientation::horizontal, Color::clear(), "Dock 1");
}

// The visible area equals the whole frame, so offsets and fractions in these tests are measured
// against plain round sizes.
platform::ScreenInfo screenAt(double x, double y, double width, double height) {
    platform::ScreenInfo screen;
    screen.runtimeId = "2";
    screen.frame = Rect(x, y, width, height);
    screen.visibleFrame = screen.frame;
    return screen;
}

// The configuration carries the same id as its widget. Each call makes a new id, so two spacers
// never share a stored record, and a size of NAN gives a widget that cannot be encoded.
AnyDockWidget customSpacer(double customSize = 160) {
    SpacerWidget widget{Uuid::generate(), {}};
    widget.configuration.id = widget.id;
    widget.configuration.customSize = customSize;
    return AnyDockWidget(widget);
}

// The records and the time outlive a single save. A test that calls take twice therefore behaves
// like two saves in one session, where the second can draw on what the first one wrote, and time
// passes only when the test moves now.
class Snapshot : public ::testing::Test {
  protected:
    V5::DockConfiguration take(const DockState& state, const std::vector<DockElement>& elements = {},
                               DockWindowFacts window = {}) {
        return snapshotDock(state, elements, window, now, records);
    }

    Date now = at("2024-06-01T08:00:00Z");
    StoredDockRecords records;
    platform::LogCapture log;
};

// Pins the smallest stored form. Optional settings that were never touched must be absent, not
// written as false or zero, while values such as opacity and delays are written even at their
// defaults. With no earlier record of the dock, both dates are the time of the save.
TEST_F(Snapshot, ADefaultDockWritesOnlyTheFieldsThatAreAlwaysWritten) {
    auto state = newDock();
    state->positionOnScreen = Point{100, 100};
    const auto c = take(*state);
    EXPECT_EQ(c.id, kDock);
    EXPECT_EQ(c.metadata.name, "Dock 1");
    EXPECT_EQ(c.metadata.createdAt, now);
    EXPECT_EQ(c.metadata.modifiedAt, now);
    EXPECT_FALSE(c.screenAssignments);
    const auto& a = c.appearance;
    EXPECT_EQ(a.color.value, "#00000000");
    EXPECT_EQ(a.showDockName, false);
    EXPECT_EQ(a.showDragIcon, false);
    EXPECT_FALSE(a.dragHandleSide);
    EXPECT_EQ(a.backgroundColor, "#4A4A4AFF");
    EXPECT_EQ(a.backgroundOpacity, 0.95);
    EXPECT_EQ(a.blurEnabled, true);
    EXPECT_EQ(a.blurMaterial, "menu");
    EXPECT_EQ(a.borderWidth, 1.0);
    EXPECT_EQ(a.borderColor, "#FFFFFF26");
    EXPECT_FALSE(a.liquidGlassEnabled || a.liquidGlassStyle || a.snowEffectEnabled ||
                 a.fireworksEffectEnabled || a.auroraEffectEnabled);
    const auto& b = c.behavior;
    EXPECT_EQ(b.mode.type, "floating");
    EXPECT_EQ(b.autohide.revealDelay, 0.16);
    EXPECT_EQ(b.collapse.mode, "leftToRight");
    EXPECT_EQ(b.collapse.iconType, "arrow");
    EXPECT_EQ(b.collapse.iconTextSize, "normal");
    EXPECT_EQ(b.collapse.hoverExpandDelay, 0.05);
    EXPECT_EQ(b.collapse.hoverCollapseDelay, 0.2);
    EXPECT_FALSE(b.desktopWidget || b.hotkey || b.layout);
    EXPECT_EQ(b.isVisible, true);
    const auto& p = c.position;
    EXPECT_EQ(p.coordinates, (V5::DockPosition::Point{100, 100}));
    EXPECT_FALSE(p.pinnedEdge || p.edgeAlignment);
    EXPECT_EQ(p.fixedEdgePadding, V5::DockPosition::EdgePadding{});
    EXPECT_EQ(p.fullWidthEnabled, false);
    EXPECT_TRUE(log.messages("Position").empty());
}

TEST_F(Snapshot, OptionalSettingsAreWrittenOnlyWhenSet) {
    auto state = newDock();
    state->positionOnScreen = Point{0, 0};
    state->setHotkeyEnabled(true);
    state->setLayoutMode(DockLayoutMode::notch);
    state->setEdgeAlignment(DockEdgeAlignment::trailing);
    state->setDragHandleSide(DockDragHandleSide::inward);
    state->setLiquidGlassStyle(DockLiquidGlassStyle::frosted);
    state->setActAsDesktopWidget(true);
    // The live dock holds the material as a number and the file holds it as a name: 13 is written
    // as "hudWindow".
    state->setBlurMaterial(13);
    state->setPinnedEdge(DockEdge::left);
    state->setMode(DockMode::fixed);
    auto c = take(*state);
    ASSERT_TRUE(c.behavior.hotkey);
    EXPECT_TRUE(c.behavior.hotkey->enabled);
    EXPECT_FALSE(c.behavior.hotkey->autoHideDelay);  // a delay of 0 is left out
    EXPECT_EQ(c.behavior.layout, "notch");
    EXPECT_EQ(c.behavior.mode.type, "fixed");
    EXPECT_EQ(c.behavior.desktopWidget, V5::DockBehavior::DesktopWidgetSettings{true});
    EXPECT_EQ(c.position.edgeAlignment, "trailing");
    EXPECT_EQ(c.position.pinnedEdge, V5::DockPosition::Edge::left);
    EXPECT_EQ(c.appearance.dragHandleSide, DockDragHandleSide::inward);
    EXPECT_EQ(c.appearance.liquidGlassStyle, "frosted");
    EXPECT_EQ(c.appearance.blurMaterial, "hudWindow");
    // The same dock is saved again with a delay above zero, and now the field that was left out
    // before is present.
    state->setHotkeyAutoHideDelay(3);
    c = take(*state);
    EXPECT_EQ(c.behavior.hotkey->autoHideDelay, 3.0);
}

TEST_F(Snapshot, APositionWithoutAStoredOffsetComesFromTheWindowFrame) {
    auto state = newDock();
    // The frame is in global coordinates and the stored position is relative to the screen. The
    // screen begins at x = 1440, so 1540 - 1440 gives 100 and 20 - 0 gives 20; dividing by 1920
    // and 1080 gives the fractions.
    const DockWindowFacts window{Rect(1540, 20, 200, 60), screenAt(1440, 0, 1920, 1080), true};
    const auto c = take(*state, {}, window);
    EXPECT_EQ(c.position.coordinates, (V5::DockPosition::Point{100, 20}));
    EXPECT_EQ(c.position.positionPercentage, (V5::DockPosition::Point{100.0 / 1920, 20.0 / 1080}));
    EXPECT_EQ(log.messages("Position"),
              (std::vector<std::string>{"Warning: positionOnScreen is nil for dock " + kDock.toString() +
                                            ", calculating from frame",
                                        "Calculated from frame: (100.0, 20.0)"}));

    // A fresh capture, so that the last check concerns only what the second save logs.
    platform::LogCapture later;
    // Without a screen there is nothing to subtract or divide by: the global coordinates are
    // written as they are, negative ones included, and no fraction is written. The final false is
    // the window's visibility, which ends up in isVisible.
    const auto offScreen = take(*state, {}, DockWindowFacts{Rect(-5, 7, 10, 10), std::nullopt, false});
    EXPECT_EQ(offScreen.position.coordinates, (V5::DockPosition::Point{-5, 7}));
    EXPECT_FALSE(offScreen.position.positionPercentage);
    EXPECT_EQ(offScreen.behavior.isVisible, false);
    EXPECT_TRUE(later.contains("Warning: Using global coordinates as last resort", "Position"));
}

// A dock placed by its fraction stands on whole pixels: its fraction survives the save while it
// places the dock within a pixel, so a dock that returns to its screen again and again stays put.
TEST_F(Snapshot, AFractionThatPlacesTheDockWithinAPixelIsKept) {
    // On a screen of 1024 by 768 the fraction 0.1 stands for the point (102.4, 76.8). Offsets
    // (102, 76) and (103, 77) are each less than a pixel away on both axes, so 0.1 is kept. At x =
    // 101 the distance is 1.4, and then both axes are written anew, although y alone was still
    // within a pixel.
    const struct {
        const char* what;
        Point offset;
        V5::DockPosition::Point written;
    } cases[] = {
        {"rounded down by the window system", {102, 76}, {0.1, 0.1}},
        {"rounded up", {103, 77}, {0.1, 0.1}},
        {"moved by a pixel", {101, 76}, {101.0 / 1024, 76.0 / 768}},
    };
    for (const auto& c : cases) {
        auto state = newDock();
        state->positionPercentage = Point{0.1, 0.1};
        state->positionOnScreen = c.offset;
        // The window's frame is the offset moved by the screen's origin at x = 1920, so the frame
        // and the stored offset describe the same place.
        const auto written = take(
            *state, {}, {Rect(1920 + c.offset.x, c.offset.y, 200, 60), screenAt(1920, 0, 1024, 768), true});
        EXPECT_EQ(written.position.positionPercentage, c.written) << c.what;
        EXPECT_EQ(written.position.coordinates, (V5::DockPosition::Point{c.offset.x, c.offset.y})) << c.what;
    }
}

TEST_F(Snapshot, AnAssignedDockIsWrittenAsAttached) {
    auto state = newDock();
    state->positionOnScreen = Point{0, 0};
    state->setScreenAssignments(
        {ScreenAssignment{"edid-v1:ABC", "Studio", "key", std::nullopt, std::nullopt}});
    // Cleared after the assignment on purpose: the saved value must be true because the dock has
    // an assignment, whatever this flag says.
    state->_attachedToScreen = false;
    const auto c = take(*state);
    EXPECT_TRUE(c.position.attachedToScreen);
    ASSERT_TRUE(c.screenAssignments);
    EXPECT_EQ(c.screenAssignments->front(),
              (V5::ScreenAssignmentData{"edid-v1:ABC", "Studio", "key", std::nullopt, std::nullopt}));
}

// Replacement works number by number. A bad x becomes 0 while y keeps its 12, and one bad edge
// leaves the padding of the other edges alone, so a single damaged value does not reset its
// neighbours.
TEST_F(Snapshot, NumbersThatAreNotFiniteAreSavedAsTheirDefaultsAndLogged) {
    auto state = newDock();
    state->positionOnScreen = Point{NAN, 12};
    state->setIconSize(INFINITY);
    state->setBackgroundOpacity(NAN);
    state->setAutohideDelay(-INFINITY);
    state->setHoverCollapseDelay(NAN);
    state->setFixedEdgePadding(DockEdgePadding{NAN, 4, 0, 0});
    state->setMagnification(DockMagnificationSettings{true, NAN, 96, true});
    const auto c = take(*state);
    EXPECT_EQ(c.appearance.iconSize, 45.0);
    EXPECT_EQ(c.appearance.backgroundOpacity, 0.95);
    EXPECT_EQ(c.behavior.autohide.delay, 1.0);
    EXPECT_EQ(c.behavior.collapse.hoverCollapseDelay, 0.2);
    EXPECT_EQ(c.position.coordinates, (V5::DockPosition::Point{0, 12}));
    EXPECT_EQ(c.position.fixedEdgePadding, (V5::DockPosition::EdgePadding{0, 4, 0, 0}));
    EXPECT_EQ(c.appearance.magnification->maxScale, 1.5);
    EXPECT_TRUE(log.contains("Non-finite iconSize in dock " + kDock.toString() + " saved as 45.0"));
    // The whole configuration can be written again.
    V5 data;
    // JSON has no way to write NaN or infinity, so one such number left in the dock would stand in
    // the way of encoding the whole file.
    data.docks.push_back(c);
    EXPECT_NO_THROW(encodeDockDataV5(data));
}

// The stored file knows things the live dock does not: the original item types, the item metadata
// and the creation date. They are carried over through the records, matched by id.
TEST_F(Snapshot, StoredTypesMetadataAndCreationDateSurviveASave) {
    V5 stored;
    V5::DockConfiguration dock;
    dock.id = kDock;
    dock.metadata = {"Dock 1", at("2020-01-01T00:00:00Z"), at("2020-02-01T00:00:00Z")};
    for (const auto type : {V5::DockItem::ItemType::file, V5::DockItem::ItemType::url}) {
        V5::DockItem item;
        item.id = Uuid::generate();
        item.name = "Thing";
        item.path = "/tmp/thing";
        item.type = type;
        item.metadata = {at("2021-03-04T05:06:07Z"), at("2022-01-01T00:00:00Z"), 9};
        dock.elements.push_back({item});
    }
    stored.docks.push_back(dock);
    // Stands in for the loading of the file. Without it the dock would count as new, and its
    // creation date would be the time of the save.
    records.rememberLoaded(stored);

    auto state = newDock();
    state->positionOnScreen = Point{0, 0};
    std::vector<DockElement> elements;
    // The live items are all made as applications but keep the stored ids. The file and url types
    // expected below can therefore come only from the records.
    for (const auto& element : dock.elements)
        elements.emplace_back(
            DockItem("Thing", "/tmp/thing", DockItemType::application, std::nullopt, element.item()->id));
    // Made without a stored id, so nothing is remembered for it: it keeps its own type and gets
    // the time of the save as its added date.
    const DockItem added("Fresh", "/opt/fresh", DockItemType::application);
    elements.emplace_back(added);

    const auto first = take(*state, elements);
    EXPECT_EQ(first.metadata.createdAt, at("2020-01-01T00:00:00Z"));
    ASSERT_EQ(first.elements.size(), 3u);
    EXPECT_EQ(first.elements[0].item()->type, V5::DockItem::ItemType::file);
    EXPECT_EQ(first.elements[1].item()->type, V5::DockItem::ItemType::url);
    EXPECT_EQ(first.elements[0].item()->metadata, dock.elements[0].item()->metadata);
    EXPECT_EQ(first.elements[2].item()->type, V5::DockItem::ItemType::application);
    EXPECT_EQ(first.elements[2].item()->metadata.addedAt, now);

    // A later save of the unchanged dock writes the same dock, dates included.
    now = now.addingSeconds(60);
    // A minute has passed, yet the result must be equal in full. The modification date moves only
    // when the content differs from the previous save, and the added date of the new item also
    // stays at the first save.
    const auto second = take(*state, elements);
    EXPECT_EQ(second, first);

    // A change moves the modification date, and only that date.
    state->setCustomName("Renamed");
    now = now.addingSeconds(60);
    const auto third = take(*state, elements);
    EXPECT_EQ(third.metadata.createdAt, first.metadata.createdAt);
    EXPECT_EQ(third.metadata.modifiedAt, now);
    EXPECT_EQ(third.elements, first.elements);
}

// A save must not lose a widget just because its present configuration cannot be written. The
// first save records a good form, the second falls back on it.
TEST_F(Snapshot, AWidgetThatCannotBeEncodedKeepsItsLastStoredForm) {
    auto state = newDock();
    state->positionOnScreen = Point{0, 0};
    const auto widget = customSpacer(120);
    const auto good = take(*state, {DockElement(widget)});
    ASSERT_EQ(good.elements.size(), 1u);

    auto broken = std::any_cast<SpacerConfiguration>(widget.configuration());
    broken.customSize = NAN;
    // Changes the widget itself and keeps its id, which is how the earlier form is found again.
    widget.setConfiguration(broken);
    const auto saved = take(*state, {DockElement(widget)});
    EXPECT_EQ(saved.elements, good.elements);
    EXPECT_TRUE(log.mentions("Failed to encode widget " + widget.id().toString() + ": ", "AppDelegate"));

    // Never stored: nothing to write back, and the rest of the dock is saved.
    const auto fresh = customSpacer(NAN);
    // Two widgets go in and one comes out: the one without an earlier form is dropped, and the
    // other is still written.
    EXPECT_TRUE(take(*state, {DockElement(fresh), DockElement(customSpacer())}).elements.size() == 1);
}

// Elements the program could not rebuild are not in the live dock, so each is remembered with the
// id of the rebuilt element that stood before it, or with no id when it stood at the front. A save
// weaves them back in after those neighbours.
TEST_F(Snapshot, ElementsThatCouldNotBeRebuiltGoBackWhereTheyWere) {
    const V5::WidgetData first{Uuid::generate(), "com.example.gone", bytesFromString("{}")};
    const V5::WidgetData second{Uuid::generate(), "com.example.gone", bytesFromString("{\"a\":1}")};
    // Records come in two kinds, widgets of an unknown type and raw JSON that was not decoded. The
    // differing data values make any swap between them visible.
    const V5::UndecodedElement frontRecord{Json{{"type", "stack"}, {"data", 1}}};
    const V5::UndecodedElement middleRecord{Json{{"type", "stack"}, {"data", 2}}};
    const V5::UndecodedElement lastRecord{Json{{"type", "stack"}, {"data", 3}}};
    const DockItem item("App", "/usr/bin/app", DockItemType::application);
    // Never passed to take, like an item the user has deleted. Only its id is used, as the
    // neighbour of the last record.
    const DockItem removed("Old", "/usr/bin/old", DockItemType::application);
    const auto kept = customSpacer();
    // Stored: first, front record, item, second, middle record, customSpacer, removed item, last record.
    records.keepUnrestorableElement(kDock, {{first}, std::nullopt});
    records.keepUnrestorableElement(kDock, {{frontRecord}, std::nullopt});
    // Two records share this neighbour and must come back in the order they were remembered, as
    // must the two at the front.
    records.keepUnrestorableElement(kDock, {{second}, item.id});
    records.keepUnrestorableElement(kDock, {{middleRecord}, item.id});
    records.keepUnrestorableElement(kDock, {{lastRecord}, removed.id});
    auto state = newDock();
    state->positionOnScreen = Point{0, 0};
    const auto c = take(*state, {DockElement(item), DockElement(kept)});
    // Of the eight stored elements seven remain, since the removed item is gone. The record that
    // followed it has lost its neighbour and goes to the end instead of being dropped. Places 2
    // and 5 are taken from the result itself, so this comparison settles only the order around
    // them, and the ids are checked at the end.
    const std::vector<V5::DockElementData> expected = {{first},        {frontRecord}, c.elements[2], {second},
                                                       {middleRecord}, c.elements[5], {lastRecord}};
    ASSERT_EQ(c.elements.size(), expected.size());
    EXPECT_EQ(c.elements, expected);
    EXPECT_EQ(c.elements[2].id(), item.id);
    EXPECT_EQ(c.elements[5].id(), kept.id());
}

}  // namespace
}  // namespace wharfside::testing
