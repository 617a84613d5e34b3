// Recovering docks onto the main screen and turning a dock between horizontal and vertical.
#include <gtest/gtest.h>

#include "../model/DockStateTestSupport.h"
#include "AppDelegateTestSupport.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

// The offset is passed by reference and moved on by each call, so one variable carries the cascade
// from dock to dock. A place is measured from the left and top of the visible area: the first dock
// of 300 x 70 in a frame 875 high gets x = 100 and y = 875 - 100 - 70 = 705, as y grows upwards.
TEST(RecoverDocks, CascadeStepsFromTheTopLeftAndStartsAgainBeforeLeavingTheScreen) {
    struct Row {
        Rect visible;
        Size window;
        std::vector<Point> origins;
    };
    // Each further dock goes 50 right and 50 down. With 100-high docks in an area 500 high, the
    // seventh lands at y = 500 - 400 - 100 = 0; the eighth would be at -50, so it starts again at
    // 100. In the last row the fourth dock ends exactly at 250 + 250 = 500 and still fits, while
    // the fifth would end at 550.
    const std::vector<Row> rows = {
        // Heights 70 and 60 on a visible frame 875 high.
        {Rect(0, 0, 1440, 875), {300, 70}, {{100, 705}}},
        {Rect(0, 0, 1440, 875), {300, 60}, {{100, 715}, {150, 665}}},
        // A frame with an offset origin (a panel at the bottom).
        {Rect(0, 40, 800, 560), {200, 60}, {{100, 440}, {150, 390}, {200, 340}}},
        // Seven 100-high docks fit above the bottom of a 500-high area: the eighth starts again.
        {Rect(0, 0, 1000, 500),
         {100, 100},
         {{100, 300}, {150, 250}, {200, 200}, {250, 150}, {300, 100}, {350, 50}, {400, 0}, {100, 300}}},
        // The right edge ends the cascade as well.
        {Rect(0, 0, 500, 2000), {250, 50}, {{100, 1850}, {150, 1800}, {200, 1750}, {250, 1700}, {100, 1850}}},
    };
    for (const auto& row : rows) {
        // Each row needs an offset of its own, or its cascade would go on from where the row
        // before it stopped.
        double offset = 100;
        for (const auto& expected : row.origins) {
            const Point origin = AppDelegate::recoveryOrigin(row.visible, row.window, offset);
            EXPECT_EQ(origin, expected) << row.visible.height();
        }
    }
    // A dock wider than the visible area still gets the first place rather than cascading for ever.
    double offset = 100;
    // 100 + 500 is past the right edge at 300 wherever the cascade stands, so starting again can't
    // make it fit. The second call with the same variable gets the same place, 300 - 100 - 50 =
    // 150 high.
    EXPECT_EQ(AppDelegate::recoveryOrigin(Rect(0, 0, 300, 300), {500, 50}, offset), (Point{100, 150}));
    EXPECT_EQ(AppDelegate::recoveryOrigin(Rect(0, 0, 300, 300), {500, 50}, offset), (Point{100, 150}));
}

TEST(RecoverDocks, ShowsEveryDockOnTheMainScreenForgetsItsScreenSavesAndTells) {
    AppHarness app;
    platform::ScreenInfo main = platform::simScreen(1, "Built-in", Rect(0, 0, 1440, 900), true);
    // The visible frame ends 25 points below the top of the screen, and the cascade is measured
    // from it: places counted from 900 would come out 25 too high.
    main.visibleFrame = Rect(0, 0, 1440, 875);
    app.sim.screens->setScreens({main});
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    delegate.makeNewDock(false);
    // Every field that remembers a screen is filled, with an id that isn't the connected screen's,
    // and the dock is hidden in three separate ways: by the user's flag, in the autohide
    // controller and as a window. The recovery has to undo each of them.
    for (const auto& window : delegate.docks()) {
        auto& state = window->dockState();
        state.screenId = "7";
        state.preferredScreenID = "stable";
        state.preferredScreenName = "Gone";
        state.preferredScreenFingerprint = "fp";
        state.preferredScreenInstanceKey = "key";
        window->isDockVisible = false;
        window->autohideBehaviorController().setIsDockVisible(false);
        window->hide();
    }
    app.scheduler.advance(1);

    delegate.recoverAllDocks();

    // The test walks its own offset over the docks in the same order, so the places agree only if
    // the recovery also starts at 100 and goes through them in the order of docks().
    double offset = 100;
    for (const auto& window : delegate.docks()) {
        const auto& state = window->dockState();
        const Point expected = AppDelegate::recoveryOrigin(main.visibleFrame, window->frame().size, offset);
        EXPECT_EQ(window->frame().origin, expected);
        // The stored place is relative to the screen's corner. It equals the window's origin here
        // because the main screen starts at (0, 0).
        EXPECT_EQ(state.positionOnScreen, expected);
        EXPECT_FALSE(state.screenId || state.preferredScreenID || state.preferredScreenName ||
                     state.preferredScreenFingerprint || state.preferredScreenInstanceKey);
        EXPECT_TRUE(window->isDockVisible);
        EXPECT_TRUE(window->autohideBehaviorController().isDockVisible());
        EXPECT_TRUE(window->isVisible());
    }
    const auto first = delegate.docks()[0]->frame().origin;
    EXPECT_TRUE(app.traces.contains("Recovered dock to position (100.0, " + std::to_string(int(first.y)) + ".0)",
                                    "DEBUG"));
    ASSERT_EQ(app.alerts.shown.size(), 1u);
    EXPECT_EQ(app.alerts.shown[0],
              (DockAlert{"Docks Recovered", "All docks have been moved to the main screen and made visible.", {"OK"},
                         DockAlert::Style::informational}));
    // The save is delayed, so the file is read only after a second has passed.
    app.scheduler.advance(1);
    const std::string saved = readText(app.store.primary());
    EXPECT_EQ(saved.find("\"Gone\""), std::string::npos) << "the forgotten screen is saved";

    // Without a main screen nothing happens at all.
    app.sim.screens->setScreens({});
    app.alerts.shown.clear();
    // The id serves as a marker: a recovery that went ahead would have cleared it.
    delegate.docks()[0]->dockState().screenId = "7";
    delegate.recoverAllDocks();
    EXPECT_TRUE(app.alerts.shown.empty());
    EXPECT_EQ(delegate.docks()[0]->dockState().screenId, "7");
}

// The orientation passed in is the one before the turn, and the size is the one after it. Four
// 45-point icons with 2 points between them and 16 around them are 4 * 45 + 3 * 2 + 16 = 202 long.
// With a collapse mode one more slot is counted: 202 + 45 + 2 = 249.
TEST(ToggleOrientation, SizesTheStripForItsItems) {
    using O = DockOrientation;
    struct Row {
        O from;
        std::size_t items;
        CollapseMode collapse;
        Size expected;
    };
    // An empty strip has a fixed length, 100 when it becomes vertical and 200 when it becomes
    // horizontal. One item turned horizontal would be 45 + 16 = 61 long and is raised to 120,
    // which is less than the empty strip's 200.
    const std::vector<Row> rows = {
        {O::horizontal, 4, CollapseMode::none, {57, 202}},
        {O::horizontal, 4, CollapseMode::leftToRight, {57, 249}},
        {O::horizontal, 0, CollapseMode::none, {57, 100}},
        {O::vertical, 0, CollapseMode::none, {200, 57}},
        {O::vertical, 1, CollapseMode::none, {120, 57}},
        {O::vertical, 8, CollapseMode::none, {8 * 45 + 7 * 2 + 16, 57}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AppDelegate::toggledOrientationSize(row.from, row.items, 45, 2, row.collapse), row.expected)
            << row.items;
}

TEST(ToggleOrientation, FlipsAroundTheOldCentreCountingItemsOnlyAndSaves) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    auto& window = *delegate.docks()[0];
    auto& state = window.dockState();
    // These three settings are the inputs of the size, pinned here so that 202 x 57 doesn't depend
    // on a new dock's defaults.
    state.setCollapseMode(CollapseMode::none);
    state.setIconSize(45);
    state.setIconSpacing(2);
    std::vector<DockElement> elements;
    for (int i = 0; i < 4; ++i)
        elements.emplace_back(DockItem("App " + std::to_string(i), "/usr/share/applications/a" + std::to_string(i) +
                                                                      ".desktop",
                                       DockItemType::application));
    // The spacer is the fifth element but no item. If it were counted, the strip would be 249 long
    // instead of 202.
    const Uuid spacer = Uuid::generate();
    elements.emplace_back(AnyDockWidget(SpacerWidget{spacer, {spacer}}));
    delegate.itemsModel(state.id())->setElements(elements);
    app.scheduler.advance(1);
    // A button position from before the turn would no longer match the turned strip, so the toggle
    // has to clear it.
    state.buttonScreenPosition = Point{5, 5};
    const Rect before = window.frame();
    ASSERT_EQ(state.orientation(), DockOrientation::horizontal);

    delegate.toggleOrientation(window);
    app.scheduler.advance(1);

    EXPECT_EQ(state.orientation(), DockOrientation::vertical);
    EXPECT_FALSE(state.buttonScreenPosition);
    EXPECT_EQ(window.frame().size, (Size{57, 202}));
    EXPECT_NEAR(window.frame().midX(), before.midX(), 0.5);
    EXPECT_NEAR(window.frame().midY(), before.midY(), 0.5);
    EXPECT_NE(readText(app.store.primary()).find("\"vertical\""), std::string::npos);

    delegate.toggleOrientation(window);
    app.scheduler.advance(1);
    EXPECT_EQ(state.orientation(), DockOrientation::horizontal);
    EXPECT_EQ(window.frame().size, (Size{202, 57}));
}

}  // namespace
}  // namespace wharfside::testing
