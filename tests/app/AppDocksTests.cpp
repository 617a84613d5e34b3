// Creating docks, restoring them at launch, and the running state of their items.
#include <gtest/gtest.h>

#include "AppDelegateTestSupport.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "platform/Notification.h"
#include "platform/sim/SimDockWindow.h"
#include "ui/management/ManagementWindowController.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using V5 = DockDataV5;

// Lists the names in dock order, so a comparison checks both the names and their sequence.
std::vector<std::string> names(const AppDelegate& delegate) {
    std::vector<std::string> result;
    for (const auto& window : delegate.docks()) result.push_back(window->dockState().customName());
    return result;
}

// The name and the place of a new dock both follow from how many docks exist already: the number
// is the count plus one, and the origin moves 50 right and 50 up for each dock before it.
TEST(NewDock, IsNamedAndPlacedAfterTheDocksBeforeIt) {
    AppHarness app;
    auto& delegate = app.make();
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockAdded, DockNotifications::dockConfigurationChanged});
    // With true the change of configuration is announced too, ahead of dockAdded. With false only
    // dockAdded is posted.
    delegate.makeNewDock(true);
    ASSERT_EQ(delegate.docks().size(), 1u);
    const auto& first = *delegate.docks()[0];
    EXPECT_EQ(first.dockState().customName(), "Dock 1");
    EXPECT_EQ(first.frame().origin, (Point{100, 100}));
    EXPECT_EQ(first.dockState().positionOnScreen, (Point{100, 100}));
    EXPECT_EQ(first.dockState().screenId, "1");
    EXPECT_TRUE(first.dockState().preferredScreenID.has_value());
    EXPECT_EQ(first.dockState().preferredScreenName, app.screens.uniqueName(app.sim.screens->screens()[0]));
    // A new dock records its screen as a preference only; the assignments start out empty.
    EXPECT_TRUE(first.dockState().screenAssignments().empty());
    EXPECT_TRUE(first.isVisible());  // shown at once, also while a start-up reveal is pending
    ASSERT_TRUE(delegate.itemsModel(first.dockState().id()));
    EXPECT_TRUE(delegate.itemsModel(first.dockState().id())->elements().empty());
    EXPECT_EQ(posted.names(), (std::vector<std::string>{DockNotifications::dockConfigurationChanged,
                                                        DockNotifications::dockAdded}));
    // The sender is the new window itself, unlike a removal, which names no sender.
    EXPECT_EQ(posted.posted()[1].object, &first);
    EXPECT_EQ(posted.posted()[1].userInfo(), (nlohmann::json{{"dockId", first.dockState().id().toString()}}));
    const std::string id = first.dockState().id().toString();
    EXPECT_EQ(
        app.traces.messages("CREATE"),
        (std::vector<std::string>{"===== NEW DOCK CREATED =====", "Dock ID: " + id, "Dock Color: #00000000",
                                  "Dock Name: Dock 1", "ItemsModel assigned to dockData[" + id + "]",
                                  "==================================="}));

    delegate.makeNewDock(true);
    delegate.makeNewDock(true);
    // Renaming the third dock frees the name "Dock 3", but the next dock still becomes "Dock 4",
    // because three docks exist and free numbers are not searched for.
    delegate.docks()[2]->dockState().setCustomName("Work");
    delegate.makeNewDock(true);
    EXPECT_EQ(names(delegate), (std::vector<std::string>{"Dock 1", "Dock 2", "Work", "Dock 4"}));
    // Three docks come before it, so both coordinates are 100 + 3 * 50 = 250.
    EXPECT_EQ(delegate.docks()[3]->frame().origin, (Point{250, 250}));
    // Names need not be unique: with Dock 1 and Dock 3 the next is Dock 3 again.
    AppHarness other;
    auto& second = other.make();
    second.makeNewDock(false);
    second.makeNewDock(false);
    second.docks()[1]->dockState().setCustomName("Dock 3");
    second.makeNewDock(false);
    EXPECT_EQ(names(second), (std::vector<std::string>{"Dock 1", "Dock 3", "Dock 3"}));
}

// Pins the defaults one by one, including values whose feature is switched off. Those matter as
// well, because they are what applies when the feature is first turned on.
TEST(NewDock, HasEveryDefaultSetting) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.makeNewDock(true);
    const auto& s = delegate.docks()[0]->dockState();
    EXPECT_EQ(s.orientation(), DockOrientation::horizontal);
    // The dock's colour is separate from its background colour: this one is clear while the
    // background below is an almost opaque grey.
    EXPECT_EQ(s.color(), Color::clear());
    EXPECT_FALSE(s.showDockName());
    EXPECT_FALSE(s.showDragIcon());
    EXPECT_EQ(s.dragHandleSide(), DockDragHandleSide::automatic);
    EXPECT_EQ(s.iconSize(), 45.0);
    EXPECT_EQ(s.iconSpacing(), 2.0);
    EXPECT_EQ(s.magnification(), (DockMagnificationSettings{false, 1.5, 96.0, false}));
    EXPECT_EQ(s.itemSpacingPreset(), DockItemSpacingPreset::defaultSpacing);
    // 74 of 255 in each channel is about 0.29, a dark grey. Its own alpha is 1; the slight
    // transparency is kept apart, in the background opacity.
    EXPECT_EQ(s.backgroundColor(), (Color{74.0 / 255, 74.0 / 255, 74.0 / 255, 1.0}));
    EXPECT_EQ(s.backgroundOpacity(), 0.95);
    EXPECT_TRUE(s.blurEnabled());
    EXPECT_EQ(s.blurMaterial(), 5);
    EXPECT_FALSE(s.liquidGlassEnabled());
    EXPECT_EQ(s.liquidGlassStyle(), DockLiquidGlassStyle::clear);
    EXPECT_TRUE(s.borderEnabled());
    EXPECT_EQ(s.borderWidth(), 1.0);
    EXPECT_EQ(s.borderColor(), (Color{1, 1, 1, 0.15}));
    // The flags are joined with ||, so all three must be off. A failure does not tell which one
    // was on.
    EXPECT_FALSE(s.snowEffectEnabled() || s.fireworksEffectEnabled() || s.auroraEffectEnabled());
    EXPECT_EQ(s.mode(), DockMode::floating);
    EXPECT_FALSE(s.pinnedEdge());
    EXPECT_EQ(s.edgeAlignment(), DockEdgeAlignment::center);
    EXPECT_FALSE(s.isCollapsed());
    EXPECT_EQ(s.collapseMode(), CollapseMode::leftToRight);
    EXPECT_EQ(s.layoutMode(), DockLayoutMode::dock);
    EXPECT_EQ(s.collapseIconType(), CollapseIconType::arrow);
    EXPECT_EQ(s.collapseIconSymbol(), "star.fill");
    EXPECT_EQ(s.collapseIconText(), "\u2022");
    EXPECT_EQ(s.collapseIconTextSize(), CollapseIconTextSize::normal);
    EXPECT_EQ(s.collapseIconColor(), Color::white());
    EXPECT_FALSE(s.autohideEnabled() || s.hideOnWindowHover() || s.isAutoHidden());
    // Both delays have their values although autohide is off.
    EXPECT_EQ(s.autohideDelay(), 1.0);
    EXPECT_EQ(s.autohideRevealDelay(), 0.16);
    EXPECT_TRUE(s.hideOnFullscreen());
    EXPECT_FALSE(s.actAsDesktopWidget() || s.isHiddenForFullscreen() || s.hoverToExpand());
    EXPECT_EQ(s.hoverExpandDelay(), 0.05);
    EXPECT_EQ(s.hoverCollapseDelay(), 0.2);
    EXPECT_FALSE(s.showOnAllScreens() || s._attachedToScreen || s.spaceFromEdges());
    EXPECT_FALSE(s.positionPercentage);
    EXPECT_EQ(s.fixedEdgePadding(), DockEdgePadding{});
    EXPECT_FALSE(s.fullWidthEnabled() || s.respectDockSpace() || s.isPositionLocked());
    EXPECT_FALSE(s.hotkeyEnabled());
    EXPECT_EQ(s.hotkeyAutoHideDelay(), 0.0);
}

// The first dock stays above normal windows, so it must not lie over the Manager the first start
// opens centred on the usable area (with a title bar and borders the window manager adds).
TEST(NewDock, FirstOfAFreshProfileIsPlacedClearOfTheManager) {
    // The frame is the whole screen, the visible rectangle the part that panels leave free. The
    // Manager is centred on the visible part, but a dock's stored position is measured from the
    // frame.
    struct Row {
        Rect frame, visible;
        bool roomBeside;  // false: the Manager leaves no strip wide enough for the dock
    };
    const std::vector<Row> rows = {
        {Rect(0, 0, 1600, 900), Rect(0, 0, 1600, 900), true},
        {Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080), true},
        {Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 1024), true},
        {Rect(0, 0, 1920, 1080), Rect(0, 40, 1920, 1010), true},           // panels at the bottom and the top
        {Rect(-1600, 200, 1600, 900), Rect(-1600, 200, 1600, 900), true},  // a main screen left of the origin
        {Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), false},
        {Rect(0, 0, 1366, 768), Rect(0, 0, 1366, 768), false},
        {Rect(0, 0, 800, 600), Rect(0, 0, 800, 600), false},
    };
    // The comparisons are strict, so rectangles that only share an edge do not count as
    // overlapping: one ending at x = 300 and one starting at x = 300 are clear of each other.
    const auto intersects = [](const Rect& a, const Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.frame.width()) + "x" + std::to_string(row.frame.height()));
        AppHarness app;
        // The screen is set up before the delegate is made, and its usable area is replaced by
        // that of the row to bring in the panels.
        auto screen = platform::simScreen(1, "Main", row.frame, true);
        screen.visibleFrame = row.visible;
        app.sim.screens->setScreens({screen});
        auto& delegate = app.make();
        delegate.restoreDocks();  // a fresh profile: no layout stored
        ASSERT_EQ(delegate.docks().size(), 1u);
        const Rect dock = delegate.docks()[0]->frame();
        const Size size = ManagementWindowController::kWindowSize;
        // The window size with room for its decoration: 8 on the left and right, 32 above and
        // below. The origin moves out by half of what is added to the size, so the rectangle stays
        // centred on the usable area.
        const Rect manager(row.visible.midX() - size.width / 2 - 8, row.visible.midY() - size.height / 2 - 32,
                           size.width + 16, size.height + 64);
        // Wholly on the usable area.
        EXPECT_GE(dock.minX(), row.visible.minX());
        EXPECT_LE(dock.maxX(), row.visible.maxX());
        EXPECT_GE(dock.minY(), row.visible.minY());
        EXPECT_LE(dock.maxY(), row.visible.maxY());
        // The stored position is relative to the screen's frame, not to its usable area. On the
        // screen whose frame starts at (-1600, 200), a dock at (-1500, 300) would be stored as
        // (100, 100).
        EXPECT_EQ(delegate.docks()[0]->dockState().positionOnScreen,
                  (Point{dock.minX() - row.frame.minX(), dock.minY() - row.frame.minY()}));
        // Where a strip beside the Manager is wide enough, no overlap at all is accepted. On the
        // smaller screens some overlap cannot be avoided, so only the parts needed to move and use
        // the Manager are protected.
        if (row.roomBeside) {
            EXPECT_FALSE(intersects(dock, manager));
        } else {
            // At least its title bar and the buttons at the bottom left of the list stay free.
            const Rect titleBar(manager.minX(), manager.maxY() - 64, manager.width(), 64);
            // The y axis points up, so minY is the bottom edge and this is the lower left corner
            // of the Manager.
            const Rect buttons(manager.minX(), manager.minY(), 400, 100);
            EXPECT_FALSE(intersects(dock, titleBar));
            EXPECT_FALSE(intersects(dock, buttons));
        }
    }
}

// On a screen 300 wide and high, the cascade runs 100, 150, 200, 250 and then leaves the screen.
// The fifth dock must not follow it out of sight.
TEST(NewDock, OffEveryScreenIsCentredOnTheMainScreen) {
    AppHarness app;
    app.sim.screens->setScreens({platform::simScreen(1, "Small", Rect(0, 0, 300, 300), true)});
    auto& delegate = app.make();
    delegate.makeNewDock(true);
    delegate.makeNewDock(true);
    delegate.makeNewDock(true);
    delegate.makeNewDock(true);  // cascade point (250, 250) is on the screen
    // A point at 300 already lies outside, because the screen covers coordinates from 0 up to but
    // not including 300.
    delegate.makeNewDock(true);  // (300, 300) is not
    const auto& last = *delegate.docks()[4];
    // The screen's centre is (150, 150), so half the dock's own size is taken off to centre the
    // dock and not its corner.
    EXPECT_EQ(last.frame().origin, (Point{150 - last.frame().width() / 2, 150 - last.frame().height() / 2}));
    // The two are equal only because this screen starts at (0, 0).
    EXPECT_EQ(last.dockState().positionOnScreen, last.frame().origin);
}

TEST(NewDock, InRecoveryModeArmsNoSaveButIsAnnounced) {
    AppHarness app;
    auto& delegate = app.make();
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::dockAdded, DockNotifications::dockConfigurationChanged});
    // With false the dock is still made and announced by dockAdded, but the change of
    // configuration is not posted and no save is armed.
    delegate.makeNewDock(false);
    EXPECT_EQ(posted.names(), std::vector<std::string>{DockNotifications::dockAdded});
    // Twice the save delay of 0.5 s, so a save that had been armed would have created the file by
    // now.
    app.scheduler.advance(1);
    EXPECT_FALSE(std::filesystem::exists(app.store.primary()));
}

// Changes to the items model reach the delegate, which posts them and saves. While the dock is
// marked as reordering, the notification is held back, so that steps on the way to the final order
// are not announced.
TEST(NewDock, ItemChangesAreSavedAndAnnouncedUnlessReordering) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    auto& window = *delegate.docks()[0];
    // A plain pointer to the model the delegate keeps for this dock; it is usable as long as the
    // dock exists.
    auto* model = delegate.itemsModel(window.dockState().id());
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {DockNotifications::dockItemsChanged});
    window.dockState().setIsReordering(true);
    model->setElements({DockElement(
        DockItem("Editor", "/usr/share/applications/editor.desktop", DockItemType::application))});
    EXPECT_TRUE(posted.posted().empty());
    // Clearing the flag posts nothing by itself. It takes the next change of the elements to bring
    // the one notification counted below.
    window.dockState().setIsReordering(false);
    const SpacerWidget spacer{Uuid::generate(), {}};
    // The model now has two elements, an application and a spacer, but one item, and that is the
    // number both the notification and the trace must show.
    model->setElements({model->elements()[0], DockElement(AnyDockWidget(spacer))});
    ASSERT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(posted.posted()[0].object, &window);
    EXPECT_EQ(posted.posted()[0].userInfo()["items"].size(), 1u);  // widgets are not items
    EXPECT_TRUE(app.traces.contains(
        "itemsDidChange: Updating dockData for dock " + window.dockState().id().toString() + " with 1 items",
        "SYNC"));
    // The dock was made without arming a save, so if the file exists now, the change of its items
    // must have caused the write.
    app.scheduler.advance(0.5);
    EXPECT_TRUE(std::filesystem::exists(app.store.primary()));
}

// The flag that a refresh is under way keeps requests from piling up. A drag blocks new refreshes
// altogether.
TEST(RunningState, IsRefreshedOnceAtATimeAndNotDuringADrag) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    auto& window = *delegate.docks()[0];
    auto* model = delegate.itemsModel(window.dockState().id());
    app.sim.applications->startRunning({42, "org.example.Mail.desktop", "Mail", "", "/usr/bin/mail", "mail"});
    // The refresh the new dock started is under way: a second request changes nothing.
    EXPECT_TRUE(delegate.isUpdatingRunningStatus());
    delegate.updateRunningStatus();
    // The first refresh has to finish before the drag is tried; otherwise the flag would still be
    // set by it and say nothing about the new request.
    ASSERT_TRUE(spinUntil([&] { return !delegate.isUpdatingRunningStatus(); }));
    // The request made during the drag is dropped and not put off: the flag is already false right
    // after the call.
    window.isDragging = true;
    delegate.updateRunningStatus();
    EXPECT_FALSE(delegate.isUpdatingRunningStatus());
    // The drag has to end before the elements change, as it would block the refresh that follows.
    // The test asks for no refresh itself here.
    window.isDragging = false;
    // The path fits nothing that runs, so the match has to come from the identity of the
    // application. Its id lacks the ".desktop" ending that the running one carries.
    model->setElements(
        {DockElement(DockItem("Mail", "/nowhere", DockItemType::application, "org.example.Mail"))});
    // Waits for both conditions, so the test does not end in the middle of a refresh.
    ASSERT_TRUE(
        spinUntil([&] { return !delegate.isUpdatingRunningStatus() && model->items()[0].isRunning; }));
}

}  // namespace
}  // namespace wharfside::testing
