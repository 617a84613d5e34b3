// A stored dock's settings back in a live dock model: the third-generation record first, the newer
// settings after it.
#include <gtest/gtest.h>

#include <cmath>

#include "../model/DockStateTestSupport.h"
#include "AppTestSupport.h"
#include "app/DockRestoreMapping.h"
#include "platform/Log.h"

namespace wharfside::testing {
namespace {

using V3 = DockDataV3;
using V5 = DockDataV5;

V3::DockConfiguration record(std::size_t items = 0) {
    V3::DockConfiguration c;
    c.id = Uuid::generate();
    c.metadata.name = "Dock";
    c.appearance.iconSize = 45;
    // The byte order shows in this value: read as red, green, blue, alpha, FF 00 00 FF is the
    // opaque red that the first test expects, while alpha first would make it blue.
    c.appearance.color = {V3::DockAppearance::Color::Type::hex, "#FF0000FF"};
    for (std::size_t i = 0; i < items; ++i) {
        V3::DockItem item;
        item.id = Uuid::generate();
        // Names count from zero, so three items are "App 0" to "App 2", with paths such as
        // "/apps/App 0". The ids are random, and no test may rely on a particular one.
        item.name = "App " + std::to_string(i);
        item.path = "/apps/" + item.name;
        c.items.push_back(item);
    }
    return c;
}

// The record holds no collapse group, no pinned edge and no background, so the values below are
// the ones a dock falls back to. The other tests lean on them: a fresh dock is expanded, unpinned,
// centred on its edge and has the mode leftToRight.
TEST(RestoredState, ARecordWithoutOptionalGroupsGetsTheDefaults) {
    const auto c = record();
    const auto s = makeRestoredState(c, {}, {});
    EXPECT_EQ(s->id(), c.id);
    EXPECT_EQ(s->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(s->collapseMode(), CollapseMode::leftToRight);
    EXPECT_FALSE(s->isCollapsed());
    EXPECT_FALSE(s->hoverToExpand());
    EXPECT_FALSE(s->autohideEnabled());
    EXPECT_EQ(s->autohideDelay(), 1.0);
    EXPECT_TRUE(s->showDockName());
    EXPECT_FALSE(s->showDragIcon());
    // The default background is the opaque grey 74 of 255 in each channel, or #4A4A4A.
    EXPECT_EQ(s->backgroundColor(), (Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1}));
    EXPECT_EQ(s->borderColor(), (Color{1, 1, 1, 0.15}));
    EXPECT_EQ(s->blurMaterial(), 5);
    EXPECT_EQ(s->positionOnScreen, (Point{0, 0}));
    EXPECT_FALSE(s->pinnedEdge());
    EXPECT_EQ(s->edgeAlignment(), DockEdgeAlignment::center);
}

TEST(RestoredState, ColoursMaterialsAndModesFallBackWhenTheyDoNotFit) {
    using Type = V3::DockAppearance::Color::Type;
    // Each row pairs a stored colour with what it must become. An unknown name, an unknown system
    // colour and a hex text of two digits all end as clear rather than as an error. Six digits
    // without the leading # are still accepted: 00FF00 gives green 1, and the missing alpha counts
    // as 1.
    const std::vector<std::pair<V3::DockAppearance::Color, Color>> colours = {
        {{Type::named, "custom"}, Color::clear()},
        {{Type::system, "pink"}, *Color::systemColor("pink")},
        {{Type::system, "mauve"}, Color::clear()},
        {{Type::hex, "#12"}, Color::clear()},
        {{Type::hex, "00FF00"}, Color{0, 1, 0, 1}}};
    // The stored text goes into the failure message, since the loop would otherwise not tell which
    // row failed.
    for (const auto& [stored, expected] : colours) EXPECT_EQ(restoredColor(stored), expected) << stored.value;

    auto c = record();
    // The capitalised word does not fit and yields 5, the same material as a record that sets
    // none.
    c.appearance.blurMaterial = "Sidebar";
    // Four digits do not fit either, but a background falls back to the default grey and not to
    // clear as restoredColor does.
    c.appearance.backgroundColor = "#1234";
    // Only the mode text is replaced when it is unknown. The flags stored beside it still count,
    // so the dock comes back collapsed, in the mode leftToRight.
    c.behavior.collapse = V3::DockBehavior::CollapseSettings{"sideways", true, true};
    c.behavior.mode = V3::DockBehavior::Mode::fixed;
    c.position.pinnedEdge = V3::DockPosition::Edge::right;
    const auto s = makeRestoredState(c, {}, {});
    EXPECT_EQ(s->blurMaterial(), 5);
    EXPECT_EQ(s->backgroundColor(), (Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1}));
    EXPECT_EQ(s->collapseMode(), CollapseMode::leftToRight);
    EXPECT_TRUE(s->isCollapsed());
    EXPECT_EQ(s->mode(), DockMode::fixed);
    EXPECT_EQ(s->pinnedEdge(), DockEdge::right);
}

// Pending settings are kept in maps by dock id, and a restore looks up its own id alone. A dock
// that is missing from a map gets the default for that setting.
TEST(RestoredState, PendingEdgeSettingsAreTakenForTheirDockOnly) {
    const auto c = record();
    PendingEdgeSettings pending;
    pending.alignments[c.id] = DockEdgeAlignment::leading;
    pending.padding[c.id] = DockEdgePadding{1, 2, 3, 4};
    pending.spaceFromEdges[c.id] = true;
    // An entry for a stranger, with the opposite value, shows that the lookup goes by id and does
    // not take whatever the map holds.
    pending.spaceFromEdges[Uuid::generate()] = false;
    const auto s = makeRestoredState(c, pending, {});
    EXPECT_EQ(s->edgeAlignment(), DockEdgeAlignment::leading);
    EXPECT_EQ(s->fixedEdgePadding(), (DockEdgePadding{1, 2, 3, 4}));
    EXPECT_TRUE(s->spaceFromEdges());
    // record() draws a new id on each call, so nothing pending belongs to this second dock.
    const auto other = makeRestoredState(record(), pending, {});
    EXPECT_EQ(other->edgeAlignment(), DockEdgeAlignment::center);
    EXPECT_FALSE(other->spaceFromEdges());
}

// The size follows from the icon size of 45 in record(), the number of items, the collapse mode
// and the orientation. Three icons take 3 × 45 = 135, and the expected length of 155 leaves 20
// around and between them; the thickness is 45 + 12 = 57. A dock without items gets a fixed 200 by
// 100.
TEST(RestoredState, TheFirstWindowSizeMakesRoomForTheItems) {
    struct Case {
        std::size_t items;
        // Empty means that the record carries no collapse group at all, which is not the same as
        // the stored text "none".
        std::optional<std::string> collapse;
        bool vertical;
        Size size;
    };
    // The mode leftToRight makes the row 47 longer than "none" does (202 against 155), and a
    // vertical dock swaps the two numbers. One icon still gets a length of 120, well above what
    // its 45 and the margins would need, so short docks are held at a minimum.
    for (const auto& [items, collapse, vertical, size] :
         std::vector<Case>{{0, std::nullopt, false, {200, 100}},
                           {3, "none", false, {155, 57}},
                           {3, "leftToRight", false, {202, 57}},
                           {3, "none", true, {57, 155}},
                           {1, "none", false, {120, 57}}}) {
        auto c = record(items);
        if (collapse) c.behavior.collapse = V3::DockBehavior::CollapseSettings{*collapse, false, false};
        if (vertical) c.appearance.orientation = V3::DockAppearance::Orientation::vertical;
        const auto s = makeRestoredState(c, {}, {});
        // The size is worked out from both the record and the state restored from it, so the two
        // must belong to the same dock.
        EXPECT_EQ(restoredContentSize(c, *s), size) << items << " " << collapse.value_or("-");
    }
}

TEST(RestoredState, APercentagePositionNeedsAScreenTheHintsResolveTo) {
    FakeScreenResolver screens;
    auto screen = screenNamed("1", "Main");
    // Width and height differ, so a percentage applied to the wrong side would show: 0.25 of 2000
    // and 0.5 of 1000 are both 500, but the other way round they would be 250 and 1000.
    screen.frame = Rect(0, 0, 2000, 1000);
    screens.screens = {screen};
    auto c = record();
    c.position.coordinates = {30, 40};
    c.position.positionPercentage = V3::DockPosition::Point{0.25, 0.5};
    platform::LogCapture log;
    // The screen is in the resolver's list, yet no answer has been set for the lookup. A listed
    // screen is not enough: without a resolved one the percentage is passed over and the plain
    // coordinates are used.
    EXPECT_EQ(restoredPosition(c, screens), (Point{30, 40}));
    EXPECT_TRUE(log.contains("Using coordinate-based position: 30.0, 40.0", "RESTORE"));

    screens.answers[""] =
        ScreenResolved{screen, snapshotOf(screen), ScreenIdentityConfidence::legacyRecovered,
                       ScreenResolutionReason::legacyAttachedResolved, false};
    // With an answer in place the percentage wins over the coordinates: 0.25 × 2000 = 500 across
    // and 0.5 × 1000 = 500 down, from a frame that starts at 0, 0.
    EXPECT_EQ(restoredPosition(c, screens), (Point{500, 500}));
    EXPECT_TRUE(log.contains(
        "Using percentage-based position: 0.25, 0.5 → 500.0, 500.0 on screen " + screen.displayName,
        "RESTORE"));
    // This has to stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_FALSE(screens.calls.empty());
    EXPECT_EQ(screens.calls.back().context, ScreenResolutionContext::statusQuery);
}

// The newer settings, applied to a freshly restored dock.
class NewerSettings : public ::testing::Test {
  protected:
    // The stored settings take the id of the restored dock, so both describe the same one. Their
    // collapse mode repeats what the dock already has by default, which leaves each test to change
    // only the setting it is about.
    NewerSettings() : state(makeRestoredState(record(), {}, {})) {
        stored.id = state->id();
        stored.behavior.collapse.mode = "leftToRight";
    }

    // Applies the stored settings with callbacks that write a word each into the one list `calls`.
    // Because they share it, a test can check the order of the requests and also that a request
    // was not made.
    void apply() {
        applyNewerSettings(
            *state, stored,
            {notifications, [this] { calls.push_back("level"); },
             [this](bool animated) { calls.push_back(animated ? "layout animated" : "layout"); },
             [this](DockState& s) {
                 // This callback also changes the dock: it becomes fixed at the top edge. The
                 // notch test depends on that, since a freshly restored dock has no edge and the
                 // log line there names edge=top.
                 calls.push_back("notch");
                 s.setMode(DockMode::fixed);
                 s.setPinnedEdge(DockEdge::top);
             },
             [this](const Uuid&, DockMode mode, std::optional<DockEdge> edge) {
                 calls.push_back(std::string("position ") + std::string(toRaw(mode)) + " " +
                                 std::string(edge ? toRaw(*edge) : "none"));
             }});
    }

    std::unique_ptr<DockState> state;
    V5::DockConfiguration stored;
    platform::NotificationCenter notifications;
    std::vector<std::string> calls;
};

// Each side is judged by itself. A negative, undefined or infinite number becomes 0, and the
// usable 12.5 beside them is kept.
TEST_F(NewerSettings, PaddingSidesThatAreNotUsableBecomeZero) {
    stored.position.fixedEdgePadding = {-4, NAN, INFINITY, 12.5};
    apply();
    EXPECT_EQ(state->fixedEdgePadding(), (DockEdgePadding{0, 0, 0, 12.5}));
}

// Every text here is either unknown or differs in case from a known one, and each setting ends at
// its default. "Notch" is therefore not the notch layout, which the next test selects with
// "notch".
TEST_F(NewerSettings, TextsAreMatchedExactly) {
    stored.position.edgeAlignment = "Trailing";
    stored.behavior.layout = "Notch";
    stored.behavior.collapse.iconType = "sparkle";
    stored.behavior.collapse.iconTextSize = "BIG";
    stored.behavior.collapse.iconColorHex = "#zz";
    stored.appearance.liquidGlassStyle = "Frosted";
    apply();
    EXPECT_EQ(state->edgeAlignment(), DockEdgeAlignment::center);
    EXPECT_EQ(state->layoutMode(), DockLayoutMode::dock);
    EXPECT_EQ(state->collapseIconType(), CollapseIconType::arrow);
    EXPECT_EQ(state->collapseIconTextSize(), CollapseIconTextSize::normal);
    EXPECT_EQ(state->collapseIconColor(), Color::white());
    EXPECT_EQ(state->liquidGlassStyle(), DockLiquidGlassStyle::clear);
    // A rejected layout text must not start the notch steps either; the window level is the only
    // request left.
    EXPECT_EQ(calls, std::vector<std::string>{"level"});
}

TEST_F(NewerSettings, ANotchDockIsNormalisedAnnouncedAndLogged) {
    stored.behavior.layout = "notch";
    // The recorder listens to these two names only, so the comparison further down checks their
    // order and that neither is posted twice.
    CenterNotificationRecorder posted(notifications, {DockNotifications::dockAutohideStateChanged,
                                                      DockNotifications::dockCollapsedStateChanged});
    platform::LogCapture log;
    apply();
    EXPECT_EQ(state->layoutMode(), DockLayoutMode::notch);
    EXPECT_TRUE(state->isCollapsed());  // the idle mode of a dock with a collapse mode is the pill
    // The notch callback comes first, as it fixes the dock to the top edge before level and layout
    // are asked for.
    EXPECT_EQ(calls, (std::vector<std::string>{"notch", "level", "layout"}));
    // Stopping here on a mismatch keeps the index into posted() below from reaching past the end.
    ASSERT_EQ(posted.names(), (std::vector<std::string>{DockNotifications::dockAutohideStateChanged,
                                                        DockNotifications::dockCollapsedStateChanged}));
    EXPECT_EQ(posted.posted()[0].object, state.get());
    EXPECT_TRUE(
        log.contains("layout.restore dock=" + state->id().toString() + " edge=top idle=pill", "notch"));
}

// The two settings exclude each other. When both are stored as true, hiding is kept and respecting
// the dock space is turned off.
TEST_F(NewerSettings, HidingOnWindowHoverWinsOverRespectingDockSpace) {
    stored.behavior.hideOnWindowHover = true;
    stored.position.respectDockSpace = true;
    apply();
    EXPECT_TRUE(state->hideOnWindowHover());
    EXPECT_FALSE(state->respectDockSpace());
}

// An unusable delay leaves the dock's present value alone: -1 is refused and the 0.3 set
// beforehand stays. Zero is usable and is taken as it is.
TEST_F(NewerSettings, DelaysAreTakenOnlyWhenUsable) {
    state->setHoverExpandDelay(0.3);
    stored.behavior.collapse.hoverExpandDelay = -1;
    stored.behavior.collapse.hoverCollapseDelay = 0;
    apply();
    EXPECT_EQ(state->hoverExpandDelay(), 0.3);
    EXPECT_EQ(state->hoverCollapseDelay(), 0.0);
    EXPECT_EQ(state->magnification(), DockMagnificationSettings{});
}

// The window level is requested on every apply, but a layout only when the preset alters the
// spacing. The first apply stores no preset and asks for none; the second brings the spacing to 14
// and asks for one, not animated.
TEST_F(NewerSettings, OnlyAChangedSpacingPresetRelaysTheDockOut) {
    apply();
    EXPECT_EQ(calls, std::vector<std::string>{"level"});
    calls.clear();
    stored.appearance.itemSpacingPreset = DockItemSpacingPreset::spacious;
    apply();
    EXPECT_EQ(state->iconSpacing(), 14.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"level", "layout"}));
}

TEST_F(NewerSettings, ScreenAssignmentsAreRestoredOrMigratedFromTheLegacyBinding) {
    stored.position.preferredScreenInstanceKey = "instance-A";
    // The only entry has no instance key of its own, so it takes the one stored for the whole
    // dock, "instance-A".
    stored.screenAssignments =
        std::vector<V5::ScreenAssignmentData>{{"edid-v1:ONE", "Left", std::nullopt, {}, {}}};
    platform::LogCapture log;
    apply();
    ASSERT_EQ(state->screenAssignments().size(), 1u);
    EXPECT_EQ(state->screenAssignments()[0].preferredInstanceKey, "instance-A");
    EXPECT_TRUE(log.contains("Restored 1 screen assignment(s) for dock 'Dock'", "AppDelegate"));

    // Two entries without keys keep theirs empty.
    stored.screenAssignments->push_back({"edid-v1:TWO", std::nullopt, std::nullopt, {}, {}});
    // Applying again replaces the earlier list. The key that the first entry received a moment ago
    // is gone, since one key for the dock cannot be matched to either of two screens.
    apply();
    EXPECT_FALSE(state->screenAssignments()[0].preferredInstanceKey);

    // No assignments stored: an attached dock with a fingerprint gets one, and stops being attached.
    auto legacy = makeRestoredState(record(), {}, {});
    // The old binding is spread over two places: the attached flag and the screen name sit on the
    // dock, the fingerprint in the stored position. The migrated assignment joins the fingerprint
    // and the name and leaves its other fields empty.
    legacy->_attachedToScreen = true;
    legacy->preferredScreenName = "Studio";
    V5::DockConfiguration old;
    old.id = legacy->id();
    old.position.screenFingerprint = "edid-v1:OLD";
    // The four callbacks are left out, because these cases look at the state and the log and not
    // at `calls`.
    applyNewerSettings(*legacy, old, {notifications, {}, {}, {}, {}});
    ASSERT_EQ(legacy->screenAssignments().size(), 1u);
    EXPECT_EQ(legacy->screenAssignments()[0],
              (ScreenAssignment{"edid-v1:OLD", "Studio", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_FALSE(legacy->_attachedToScreen);
    EXPECT_TRUE(log.contains("Migrated dock 'Dock' to screen assignment: edid-v1:OLD", "AppDelegate"));

    auto blank = makeRestoredState(record(), {}, {});
    blank->_attachedToScreen = true;
    old.id = blank->id();
    old.position.screenFingerprint = "";
    applyNewerSettings(*blank, old, {notifications, {}, {}, {}, {}});
    EXPECT_TRUE(blank->screenAssignments().empty());
    // The flag is cleared only along with a migration that made an assignment; otherwise the dock
    // would lose its old binding and get nothing for it.
    EXPECT_TRUE(blank->_attachedToScreen);
}

// A full-width dock asks for an animated layout and then for its position, which names the mode
// and the edge set on the dock. While it is collapsed the layout is left out, but the position is
// still requested.
TEST_F(NewerSettings, AFullWidthDockIsPlacedOnItsEdgeAndLaidOutUnlessCollapsed) {
    state->setMode(DockMode::fixed);
    state->setPinnedEdge(DockEdge::bottom);
    stored.position.fullWidthEnabled = true;
    apply();
    EXPECT_EQ(calls, (std::vector<std::string>{"level", "layout animated", "position fixed bottom"}));
    calls.clear();
    state->setIsCollapsed(true);
    apply();
    EXPECT_EQ(calls, (std::vector<std::string>{"level", "position fixed bottom"}));
}

}  // namespace
}  // namespace wharfside::testing
