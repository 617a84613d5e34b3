/*
 * Pins down the pure rules that turn a dock's state into what its view shows: the order of the
 * row's slots, the main content, the fold and slide of a notch, and the strings that identify an
 * item or a widget view. The state comes from a helper, is changed through setters and is then
 * handed to the rule functions, whose return values are compared. Within a test the setters add
 * up, so a later check depends on the calls before it. The identity tests take one string as a
 * baseline and ask which changes alter it and which leave it alone.
 */
#include <gtest/gtest.h>

#include "DockViewTestSupport.h"
#include "dock/views/DockContentRules.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

using namespace DockContentRules;
using testing::makeViewDockState;

// The rows below fill this by position, so a field moved or inserted here shifts the values of
// each row.
struct SlotCase {
    const char* name;
    CollapseMode collapse;
    bool collapsed;
    DockMode mode;
    bool showDragIcon;
    DockDragHandleSide side;
    // Only x differs between the rows, and only the screenEdge and inward rows move it away from
    // 0.5.
    Point center;
    std::vector<Slot> expected;
};

TEST(DockContentRules, SlotOrderFollowsTheCollapseModeTheHandleAndTheFold) {
    using S = Slot;
    // The fixed row still asks for the icon and a leading handle, so the mode is what takes the
    // handle away. The three rows for screenEdge and inward use no collapse button, which leaves
    // the handle's side as the only thing that can change the order. At x 0.5 exactly, screenEdge
    // counts as the far half, so the handle goes last.
    const SlotCase cases[] = {
        {"expanded left-to-right: button first, handle at the far end",
         CollapseMode::leftToRight,
         false,
         DockMode::floating,
         true,
         DockDragHandleSide::automatic,
         {0.5, 0.5},
         {S::collapseButton, S::elements, S::dragHandle}},
        {"expanded right-to-left: handle first, button last",
         CollapseMode::rightToLeft,
         false,
         DockMode::floating,
         true,
         DockDragHandleSide::automatic,
         {0.5, 0.5},
         {S::dragHandle, S::elements, S::collapseButton}},
        {"no collapse button: the handle goes to the end",
         CollapseMode::none,
         false,
         DockMode::floating,
         true,
         DockDragHandleSide::automatic,
         {0.5, 0.5},
         {S::elements, S::dragHandle}},
        {"collapsed right-to-left: space, then the button",
         CollapseMode::rightToLeft,
         true,
         DockMode::floating,
         true,
         DockDragHandleSide::automatic,
         {0.5, 0.5},
         {S::flexibleSpace, S::collapseButton}},
        {"collapsed left-to-right: the button, then space",
         CollapseMode::leftToRight,
         true,
         DockMode::floating,
         true,
         DockDragHandleSide::automatic,
         {0.5, 0.5},
         {S::collapseButton, S::flexibleSpace}},
        {"collapsed without a button: an empty row",
         CollapseMode::none,
         true,
         DockMode::floating,
         true,
         DockDragHandleSide::automatic,
         {0.5, 0.5},
         {}},
        {"fixed docks never show the handle",
         CollapseMode::rightToLeft,
         false,
         DockMode::fixed,
         true,
         DockDragHandleSide::leading,
         {0.5, 0.5},
         {S::elements, S::collapseButton}},
        {"handle not asked for",
         CollapseMode::none,
         false,
         DockMode::floating,
         false,
         DockDragHandleSide::leading,
         {0.5, 0.5},
         {S::elements}},
        {"screen edge at x 0.3 puts the handle first",
         CollapseMode::none,
         false,
         DockMode::floating,
         true,
         DockDragHandleSide::screenEdge,
         {0.3, 0.5},
         {S::dragHandle, S::elements}},
        {"inward at x 0.3 puts it last",
         CollapseMode::none,
         false,
         DockMode::floating,
         true,
         DockDragHandleSide::inward,
         {0.3, 0.5},
         {S::elements, S::dragHandle}},
        {"screen edge at exactly 0.5 puts it last",
         CollapseMode::none,
         false,
         DockMode::floating,
         true,
         DockDragHandleSide::screenEdge,
         {0.5, 0.5},
         {S::elements, S::dragHandle}},
    };
    // A fresh state for each row keeps one row's settings out of the next. EXPECT_EQ does not stop
    // the loop, so the name in the message tells which rows failed.
    for (const auto& c : cases) {
        auto state = makeViewDockState();
        state->setCollapseMode(c.collapse);
        state->setIsCollapsed(c.collapsed);
        state->setMode(c.mode);
        state->setShowDragIcon(c.showDragIcon);
        state->setDragHandleSide(c.side);
        EXPECT_EQ(dockSlots(*state, c.center), c.expected) << c.name;
    }
}

TEST(DockContentRules, MainContentAndDerivedFlags) {
    auto state = makeViewDockState();
    EXPECT_EQ(mainContent(*state, 0), MainContent::emptyPlate);
    EXPECT_EQ(mainContent(*state, 2), MainContent::layout);
    // From here the notch layout stays set until it is switched back, so an item count of 0 now
    // gives the notch and not the empty plate.
    state->setLayoutMode(DockLayoutMode::notch);
    EXPECT_EQ(mainContent(*state, 0), MainContent::notch) << "an empty notch dock keeps its notch view";
    EXPECT_FALSE(shouldShowButtonFirst(*state));
    // With the icon switched on, a hidden handle cannot be put down to the icon setting.
    state->setShowDragIcon(true);
    EXPECT_FALSE(shouldShowDragHandle(*state));

    state->setLayoutMode(DockLayoutMode::dock);
    EXPECT_FALSE(needsAutohideTracking(*state));
    // The delay is the only change between the two checks, so it alone turns tracking on.
    state->setHotkeyAutoHideDelay(0.5);
    EXPECT_TRUE(needsAutohideTracking(*state));

    state->setOrientation(DockOrientation::vertical);
    EXPECT_EQ(collapseAlignment(*state), Alignment::top);
    state->setIsCollapsed(true);
    state->setCollapseMode(CollapseMode::bottomToTop);
    EXPECT_EQ(collapseAlignment(*state), Alignment::bottom);
}

TEST(DockContentRules, NotchFoldRunsFromTheFarEndWhenTrailing) {
    std::vector<std::size_t> trailing, centred;
    // The index stays below the count of 4. For a trailing notch index 0 maps to 3 and index 3 to
    // 0, while a centred one keeps its order.
    for (std::size_t i = 0; i < 4; ++i) {
        trailing.push_back(notchFoldIndex(DockEdgeAlignment::trailing, 4, i));
        centred.push_back(notchFoldIndex(DockEdgeAlignment::center, 4, i));
    }
    EXPECT_EQ(trailing, (std::vector<std::size_t>{3, 2, 1, 0}));
    EXPECT_EQ(centred, (std::vector<std::size_t>{0, 1, 2, 3}));

    // With 40 the slide is 6 long: along negative y when no edge is given, along negative x for
    // the left edge. A negative amount gives no slide, not one in the opposite direction.
    EXPECT_EQ(notchSlide(std::nullopt, 40), (Point{0, -6}));
    EXPECT_EQ(notchSlide(DockEdge::left, 40), (Point{-6, 0}));
    EXPECT_EQ(notchSlide(DockEdge::bottom, -5), (Point{0, 0}));
}

TEST(DockContentRules, ItemIdentityChangesOnlyWithWhatTheViewCaches) {
    DockItem item = testing::application("Files", "org.example.Files");
    const std::string base = itemIdentity(item, 64);
    // The prefix stops after the size, so the parts between it and the last one are left unchecked
    // here.
    EXPECT_TRUE(base.starts_with(item.id.toString() + "-nil-name-nil-nil-nil-false-false-64-")) << base;
    EXPECT_TRUE(base.ends_with("-")) << "no folder opener gives an empty last part";

    // The copy keeps the item's id. The running flag, the badge count and the name are changed
    // together, and none of them may reach the key, or each such update would give the item a new
    // identity.
    DockItem running = item;
    running.isRunning = true;
    running.notificationCount = 7;
    running.name = "Renamed";
    EXPECT_EQ(itemIdentity(running, 64), base);
    EXPECT_EQ(itemIdentity(item, 64.9), base) << "the size is cut towards zero";

    // Works on a new copy each time, so every change is measured alone against the same baseline.
    const auto changed = [&](auto change) {
        DockItem copy = item;
        change(copy);
        return itemIdentity(copy, 64) != base;
    };
    EXPECT_TRUE(changed([](DockItem& i) { i.customIconId = Uuid::generate(); }));
    EXPECT_TRUE(changed([](DockItem& i) { i.iconTintColor = "#FF0000FF"; }));
    EXPECT_TRUE(changed([](DockItem& i) { i.alwaysDisplayName = true; }));
    EXPECT_TRUE(changed([](DockItem& i) { i.folderBrowser.columns = 6; }));
    EXPECT_TRUE(changed([](DockItem& i) { i.folderOpenWithAppBundleID = "org.example.Other"; }));
    EXPECT_NE(itemIdentity(item, 65), base);
    // Casting NaN or a huge double to an integer is undefined in C++, so such sizes need a fixed
    // answer: 0 for NaN, and one shared key for sizes far beyond the integer range.
    EXPECT_EQ(iconSizeKey(std::nan("")), 0);
    EXPECT_EQ(iconSizeKey(1e300), iconSizeKey(1e299));
}

TEST(DockContentRules, WidgetIdentityFollowsConfigurationAndWholeIconSize) {
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});
    // Kept as a string of its own, so it still holds the old identity after the configuration is
    // replaced. 48.7 is cut to 48 and matches it, 49.0 does not.
    const std::string at48 = widgetIdentity(spacer, 48.0);
    EXPECT_EQ(widgetIdentity(spacer, 48.7), at48);
    EXPECT_NE(widgetIdentity(spacer, 49.0), at48);
    EXPECT_TRUE(at48.starts_with(spacer.id().toString() + "-"));
    EXPECT_TRUE(at48.ends_with("-48"));
    // The cast gives a copy, so edits count only once it is handed back through setConfiguration.
    // A configuration of another type would throw std::bad_any_cast and fail the test.
    auto configuration = std::any_cast<SpacerConfiguration>(spacer.configuration());
    configuration.customSize = 80;
    configuration.sizePreset = SpacerSizePreset::custom;
    spacer.setConfiguration(configuration);
    EXPECT_NE(widgetIdentity(spacer, 48.0), at48) << "a new configuration rebuilds the widget's view";
    EXPECT_EQ(widgetRole(spacer), DockMagnificationRole::fixed);
    EXPECT_TRUE(widgetHasDockContextMenu(spacer));
}

}  // namespace
}  // namespace wharfside
