// Restoring the saved docks at launch, and what happens when the configuration cannot be loaded.
#include <gtest/gtest.h>

#include <set>

#include "../displays/DisplaysTestSupport.h"
#include "AppDelegateTestSupport.h"
#include "dock/views/ContentView.h"
#include "dock/window/DockCanvasController.h"
#include "model/DockLayoutBounds.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

using V5 = DockDataV5;

// Two docks with items, widgets and most settings away from their defaults.
V5 savedConfiguration() {
    // Each call draws new ids, so a test must hold on to the result it saved in order to compare
    // against it. Tests also address the docks by position: index 0 is the fixed "Work" dock and
    // index 1 the floating "Tools" dock.
    V5 data;
    V5::DockConfiguration fixed;
    fixed.id = Uuid::generate();
    fixed.metadata = {"Work", at("2020-01-01T00:00:00Z"), at("2020-06-01T00:00:00Z")};
    // The short names here and below are references into the local record. The dock is copied into
    // data by push_back, so a setting written through them after that point would not reach the
    // saved configuration.
    auto& a = fixed.appearance;
    a.color = {V5::DockAppearance::Color::Type::hex, "#336699FF"};
    a.iconSize = 52;
    a.itemSpacingPreset = DockItemSpacingPreset::more;
    a.showDockName = true;
    a.showDragIcon = true;
    a.dragHandleSide = DockDragHandleSide::trailing;
    a.magnification = DockMagnificationSettings{true, 2, 120, true};
    a.backgroundColor = "#102030FF";
    a.backgroundOpacity = 0.5;
    a.blurEnabled = false;
    a.blurMaterial = "sidebar";
    a.liquidGlassEnabled = true;
    a.liquidGlassStyle = "frosted";
    a.borderEnabled = false;
    a.borderWidth = 2;
    a.borderColor = "#FF000080";
    a.snowEffectEnabled = true;
    auto& b = fixed.behavior;
    b.mode = {"fixed"};
    b.autohide = {false, 2.5, 0.4};
    b.collapse = {"none", false, false, "text", "circle", "W", "big", "#00FF00FF", 0.1, 0.3};
    b.fullscreen.hideOnFullscreen = false;
    b.hotkey = V5::DockBehavior::HotkeySettings{true, 3};
    b.isVisible = true;
    b.hideOnWindowHover = false;
    auto& p = fixed.position;
    p.coordinates = {0, 0};
    p.pinnedEdge = V5::DockPosition::Edge::bottom;
    p.spaceFromEdges = true;
    p.fullWidthEnabled = false;
    p.respectDockSpace = false;
    p.isPositionLocked = true;
    p.edgeAlignment = "leading";
    p.fixedEdgePadding = {1, 2, 3, 4};
    // One id serves for both the widget record and the spacer's own encoded configuration, so the
    // two agree when the element is compared after the round trip.
    const SpacerWidget spacer{Uuid::generate(), {}};
    // Other tests depend on this order and count: Mail at 0, the spacer at 1, Documents at 2,
    // Report.pdf at 3 and Site at 4, five elements in all. A new element belongs at the end, and
    // the expected counts must follow it.
    fixed.elements = {{storedItem("Mail", V5::DockItem::ItemType::application)},
                      {V5::WidgetData{spacer.id, "com.wharfside.widget.spacer",
                                      encodeWidgetConfiguration(SpacerConfiguration{spacer.id})}},
                      {storedItem("Documents", V5::DockItem::ItemType::folder)},
                      {storedItem("Report.pdf", V5::DockItem::ItemType::file)},
                      {storedItem("Site", V5::DockItem::ItemType::url)}};
    // The dock is tied to a display by id. Tests that need this dock to act as an ordinary visible
    // one reset the assignments before saving.
    fixed.screenAssignments = std::vector<V5::ScreenAssignmentData>{
        {"edid-v1:UNPLUGGED", "Studio", "instance", std::nullopt, at("2022-02-02T00:00:00Z")}};
    data.docks.push_back(fixed);

    // Most of what is left unset here keeps its default, so the pair covers both a heavily
    // configured dock and a sparse one. The coordinates 300, 200 are repeated as expected values
    // further down.
    V5::DockConfiguration floating;
    floating.id = Uuid::generate();
    floating.metadata = {"Tools", at("2021-01-01T00:00:00Z"), at("2021-06-01T00:00:00Z")};
    floating.appearance.color = {V5::DockAppearance::Color::Type::hex, "#00000000"};
    floating.appearance.iconSize = 40;
    floating.appearance.orientation = V5::DockAppearance::Orientation::vertical;
    floating.behavior.mode = {"floating"};
    floating.behavior.autohide = {false, 1, 0.16};
    floating.behavior.collapse.mode = "topToBottom";
    floating.behavior.isVisible = false;
    floating.position.coordinates = {300, 200};
    floating.elements = {{storedItem("Terminal", V5::DockItem::ItemType::application)}};
    data.docks.push_back(floating);
    return data;
}

// The configuration goes through the whole circle: written by the persistence layer, read back by
// the delegate into live docks, then turned into records again. A field lost on either the way in
// or the way out shows up as a difference.
TEST(Restore, ReproducesEveryDockWithItsItemsWidgetsSettingsAndAssignments) {
    AppHarness app;
    const auto saved = savedConfiguration();
    app.persistence.save(saved);
    auto& delegate = app.make();
    delegate.restoreDocks();
    ASSERT_EQ(delegate.docks().size(), 2u);
    // No save has run since the restore, so this compares what the live docks report and not the
    // file that was just written. The size is asserted before the loop because indexing past the
    // end would crash the test instead of failing it.
    const auto again = delegate.makeDockConfigurations();
    ASSERT_EQ(again.docks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& before = saved.docks[i];
        const auto& after = again.docks[i];
        SCOPED_TRACE(before.metadata.name);
        EXPECT_EQ(after.id, before.id);
        EXPECT_EQ(after.metadata.name, before.metadata.name);
        EXPECT_EQ(after.metadata.createdAt, before.metadata.createdAt);
        EXPECT_EQ(after.elements, before.elements);
        EXPECT_EQ(after.screenAssignments, before.screenAssignments);
        EXPECT_EQ(after.position.pinnedEdge, before.position.pinnedEdge);
        EXPECT_EQ(after.position.edgeAlignment, before.position.edgeAlignment);
        EXPECT_EQ(after.position.fixedEdgePadding, before.position.fixedEdgePadding);
        EXPECT_EQ(after.position.spaceFromEdges, before.position.spaceFromEdges);
        // An unset lock and a stored false count as the same. The fixture sets the lock just for
        // "Work", so a plain comparison would fail on "Tools" if the restored dock wrote an
        // explicit false.
        EXPECT_EQ(after.position.isPositionLocked.value_or(false),
                  before.position.isPositionLocked.value_or(false));
        EXPECT_EQ(after.behavior.isVisible, before.behavior.isVisible);
    }
    // Appearance and behavior are compared as a whole for the fixed dock alone. For the floating
    // one the test picks out visibility, origin and orientation, so a new setting is covered here
    // if the fixture gives it a non-default value on "Work".
    EXPECT_EQ(again.docks[0].appearance, saved.docks[0].appearance);
    EXPECT_EQ(again.docks[0].behavior, saved.docks[0].behavior);
    // A floating dock comes back where it was on its screen.
    EXPECT_EQ(again.docks[1].position.coordinates, (V5::DockPosition::Point{300, 200}));
    EXPECT_EQ(delegate.docks()[1]->frame().origin, (Point{300, 200}));
    EXPECT_EQ(delegate.docks()[1]->dockState().orientation(), DockOrientation::vertical);
    EXPECT_FALSE(delegate.docks()[1]->isDockVisible);
}

TEST(Restore, KeepsRestoredDocksHiddenUntilTheStartUpReveal) {
    AppHarness app;
    auto saved = savedConfiguration();
    // Both docks have to be able to show, or the last loop could not pass: "Work" loses its tie to
    // a display and "Tools", stored as hidden, is marked visible.
    saved.docks[0].screenAssignments.reset();
    saved.docks[1].behavior.isVisible = true;
    app.persistence.save(saved);
    app.store.defaults.set("hasSeenV4Onboarding", true);
    auto& delegate = app.make();
    delegate.performStartup();
    // The reveal is due 2.5 seconds after start-up on the simulated clock. Stopping at 2.4 checks
    // the last moment before it, and the further 0.1 below reaches it exactly.
    app.scheduler.advance(2.4);
    for (const auto& window : delegate.docks()) EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(app.traces.mentions("' hidden after post-restore: startup visibility is deferred",
                                    "StartupVisibility"));
    app.scheduler.advance(0.1);
    // Visibility may follow a little after the scheduled step, so the test spins until the second
    // dock shows or the limit is reached. The loop after it then judges both docks, which also
    // catches a wait that ran out.
    spinUntil([&] { return delegate.docks()[1]->isVisible(); }, 1000);
    for (const auto& window : delegate.docks()) EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(app.traces.mentions("' visible after post-deferred reveal", "StartupVisibility"));
}

TEST(Restore, SettingsThatCouldNotBeReadAreToldOfOnceTheDocksAreUp) {
    AppHarness app;
    app.persistence.save(savedConfiguration());
    // The settings file as a hand spoiled it before the program's start read it.
    const auto file = app.store.folder / "spoiled" / "defaults.json";
    // The doubled comma makes this invalid JSON. The file has to exist before the UserDefaults
    // object is built on it, and the harness has to receive that object before make() creates the
    // delegate.
    writeText(file, R"({"hasSeenV4Onboarding": true,,})");
    platform::UserDefaults spoiled(file);
    app.userDefaults = &spoiled;
    auto& delegate = app.make();
    delegate.performStartup();
    EXPECT_TRUE(app.alerts.shown.empty()) << "not while the docks are restored";
    app.scheduler.runPending();
    EXPECT_EQ(app.alerts.messages(), std::vector<std::string>{"Failed to Load Settings"});
    EXPECT_EQ(delegate.docks().size(), 2u) << "the docks are not affected";

    // The counterpart with readable settings: the same start-up and the same pending work must
    // give no alert, which shows that the message above comes from the spoiled file and not from
    // starting up as such.
    AppHarness healthy;
    healthy.persistence.save(savedConfiguration());
    healthy.make().performStartup();
    healthy.scheduler.runPending();
    EXPECT_TRUE(healthy.alerts.shown.empty());
}

TEST(Restore, AFloatingDockComesBackOnTheScreenItsRecordNamesEvenWithoutAnEdid) {
    // Two screens without an EDID: nothing but the stored screen ids tells them apart, and the
    // stored coordinates are an offset within that screen.
    AppHarness app;
    const auto plainMain = monitor("1", "MAIN", Rect(0, 0, 1440, 900), {}, true);
    const auto plainSide = monitor("2", "SIDE", Rect(1440, 0, 1440, 900), {});
    app.sim.screens->setScreens({plainMain, plainSide});
    auto saved = savedConfiguration();
    // With "Work" gone, "Tools" moves to index 0. The reference to its position is taken after
    // this line because erase invalidates references to the elements it shifts.
    saved.docks.erase(saved.docks.begin());
    auto& p = saved.docks[0].position;
    saved.docks[0].behavior.isVisible = true;
    p.coordinates = {300, 200};
    // The record names SIDE twice, by its plain id and by the stable id the screen service
    // computes for it. The screens are installed first, so that id is worked out in the same
    // arrangement the delegate starts with.
    p.screenId = "2";
    p.preferredScreenId = app.screens.enhancedStableID(plainSide);
    app.persistence.save(saved);
    app.store.defaults.set("hasSeenV4Onboarding", true);
    auto& delegate = app.make();
    delegate.performStartup();
    app.scheduler.advance(2.5);
    drainMainQueue();
    ASSERT_EQ(delegate.docks().size(), 1u);
    const auto& window = *delegate.docks()[0];
    // SIDE begins at x = 1440, so a stored offset of 300 must give 1740. Reading the stored value
    // as a global coordinate would give 300, which lies on MAIN.
    EXPECT_EQ(window.frame().origin.x, 1440 + 300) << "at its offset on SIDE, after the validation passes";
    EXPECT_EQ(window.dockState().screenId, "2");
    EXPECT_EQ(window.dockState().preferredScreenID, app.screens.enhancedStableID(plainSide));
}

// A dock that floated off its edge for lack of room waits for room there across restarts: it stays
// floating while the edge is full, goes back when a dock there leaves, and at the next start when the
// room freed while the program was not running.
TEST(Restore, ADockFloatedForLackOfRoomGoesBackToItsEdgeOnceThereIsRoomAlsoAfterARestart) {
    using Edge = V5::DockPosition::Edge;
    const auto main = platform::simScreen(1, "Main", Rect(0, 0, 800, 600), true);
    // The lambda runs once, on the spot, so the three blocks below share one record with one id.
    // They look the dock up by that id, and each block copies the record before changing anything.
    const auto floater = [] {
        V5::DockConfiguration d;
        d.id = Uuid::generate();
        d.metadata = {"Floater", at("2021-01-01T00:00:00Z"), at("2021-06-01T00:00:00Z")};
        d.appearance.color = {V5::DockAppearance::Color::Type::hex, "#00000000"};
        d.appearance.iconSize = 45;
        d.behavior.mode = {"floating"};
        d.position.coordinates = {300, 400};
        // This mark sets a dock that is waiting for its edge apart from one the user placed
        // freely. The mode is "floating" in both cases, so nothing else in the record tells them
        // apart.
        d.position.edgeWithoutRoom = Edge::bottom;
        for (const char* name : {"Terminal", "Editor", "Files"})
            d.elements.push_back({storedItem(name, V5::DockItem::ItemType::application)});
        return d;
    }();
    // Screens, saved file and onboarding flag must be in place before make() and performStartup(),
    // which read them. The clock then moves 2 + 0.5 = 2.5 seconds, with the main queue drained
    // after each part, so sizes are settled before the reveal falls due.
    const auto start = [&](AppHarness& app, const V5& saved) -> AppDelegate& {
        app.sim.screens->setScreens({main});
        app.persistence.save(saved);
        app.store.defaults.set("hasSeenV4Onboarding", true);
        auto& delegate = app.make();
        delegate.performStartup();
        // The docks take their sizes long before the start-up reveal, as on a desktop.
        app.scheduler.advance(2);
        drainMainQueue();
        app.scheduler.advance(0.5);
        drainMainQueue();
        return delegate;
    };
    // Looks the dock up by id because its index changes when another dock is removed. It returns a
    // copy, as the searched list ends with the loop. ADD_FAILURE is used since a fatal gtest
    // assertion cannot stand in a function that returns a value; the empty record lets the test
    // run on and fail.
    const auto stored = [](AppDelegate& delegate, const Uuid& id) {
        for (const auto& dock : delegate.makeDockConfigurations().docks)
            if (dock.id == id) return dock;
        ADD_FAILURE() << "no stored dock";
        return V5::DockConfiguration{};
    };

    {
        // No room left on the bottom edge: a dock of twelve items in its middle.
        AppHarness app;
        V5 saved;
        // Starting from the floater keeps the icon size at 45. Twelve icons take 12 * 45 = 540 of
        // the 800 points even before spacing, which leaves at most 130 on either side of a
        // centered dock, while the floater's three icons alone need 135.
        V5::DockConfiguration wide = floater;
        wide.id = Uuid::generate();
        wide.metadata.name = "Wide";
        wide.behavior.mode = {"fixed"};
        wide.position.pinnedEdge = Edge::bottom;
        // The copy brought the waiting mark along. A dock that already sits on its edge must not
        // carry it, or the record would say two things at once.
        wide.position.edgeWithoutRoom.reset();
        wide.elements.clear();
        for (int n = 0; n < 12; ++n)
            wide.elements.push_back(
                {storedItem("App " + std::to_string(n), V5::DockItem::ItemType::application)});
        saved.docks = {wide, floater};
        // The capture has to begin before start(), because the messages it looks for would be
        // logged during start-up.
        platform::LogCapture log;
        auto& delegate = start(app, saved);
        EXPECT_FALSE(log.mentions("edge has")) << "neither back on the edge nor floated off it again";
        ASSERT_EQ(delegate.docks().size(), 2u);
        const auto& waiting = delegate.docks()[1]->dockState();
        EXPECT_EQ(waiting.mode(), DockMode::floating);
        EXPECT_EQ(stored(delegate, floater.id).position.edgeWithoutRoom, Edge::bottom) << "still waiting";
        EXPECT_EQ(stored(delegate, floater.id).behavior.mode.type, "floating");

        // The wide one goes: the floating one takes the edge, and is stored as fixed there.
        delegate.removeDock(*delegate.docks()[0]);
        drainMainQueue();
        ASSERT_EQ(delegate.docks().size(), 1u);
        // Once the wide dock is removed the floater stands at index 0. The queue is drained first
        // so that work queued by the removal has run before the mode and the edge are checked.
        const auto back = delegate.docks()[0];
        EXPECT_EQ(back->dockState().mode(), DockMode::fixed);
        EXPECT_EQ(back->dockState().pinnedEdge(), DockEdge::bottom);
        // Y grows upward in these coordinates, so a dock on the bottom edge has its lowest y at
        // the lowest y of the visible frame.
        EXPECT_EQ(back->frame().minY(), main.visibleFrame.minY());
        const auto after = stored(delegate, floater.id);
        EXPECT_EQ(after.behavior.mode.type, "fixed");
        EXPECT_EQ(after.position.pinnedEdge, Edge::bottom);
        // The mark must be cleared on the way back. If it stayed, the stored record would still
        // describe a fixed dock as one waiting for room.
        EXPECT_EQ(after.position.edgeWithoutRoom, std::nullopt);
    }
    {
        // The room freed while the program was not running.
        AppHarness app;
        V5 saved;
        saved.docks = {floater};
        auto& delegate = start(app, saved);
        ASSERT_EQ(delegate.docks().size(), 1u);
        const auto& window = *delegate.docks()[0];
        EXPECT_EQ(window.dockState().mode(), DockMode::fixed);
        EXPECT_EQ(window.dockState().pinnedEdge(), DockEdge::bottom);
        EXPECT_EQ(window.frame().minY(), main.visibleFrame.minY());
        EXPECT_EQ(stored(delegate, floater.id).position.edgeWithoutRoom, std::nullopt);
    }
    {
        // Without the mark, a floating dock is the user's: it stays where it is.
        AppHarness app;
        V5 saved;
        saved.docks = {floater};
        saved.docks[0].position.edgeWithoutRoom.reset();
        auto& delegate = start(app, saved);
        EXPECT_EQ(delegate.docks()[0]->dockState().mode(), DockMode::floating);
        EXPECT_EQ(delegate.docks()[0]->frame().origin, (Point{300, 400}));
    }
}

TEST(Restore, AFirstRunCreatesOneDefaultDockThatIsSaved) {
    AppHarness app;
    platform::LogCapture log;
    auto& delegate = app.make();
    delegate.restoreDocks();
    EXPECT_TRUE(log.contains("Successfully restored 0 docks"));
    EXPECT_TRUE(log.contains("No existing docks found - creating default dock for new user"));
    ASSERT_EQ(delegate.docks().size(), 1u);
    EXPECT_EQ(delegate.docks()[0]->dockState().customName(), "Dock 1");
    // Saving is delayed, so the clock is moved on before the file is read; directly after the
    // restore the default dock need not be on disk yet.
    app.scheduler.advance(0.5);
    EXPECT_NE(readText(app.store.primary()).find("\"Dock 1\""), std::string::npos);
    EXPECT_TRUE(app.alerts.shown.empty());
}

TEST(Restore, AnUnreadableFileWithoutBackupsGivesATemporaryDockAndRecoveryMode) {
    AppHarness app;
    // The text breaks off inside the docks array and does not parse, and no backup is written
    // beside it. Its content is kept so that the end of the test can show it was left untouched.
    writeText(app.store.primary(), "{ \"version\": 5, \"docks\": [ broken");
    const std::string before = readText(app.store.primary());
    // Answers are queued ahead of time, as the alert takes its answer at the moment it is shown,
    // which is during runPending() below.
    app.alerts.answers = {2};
    auto& delegate = app.make();
    delegate.restoreDocks();
    ASSERT_EQ(delegate.docks().size(), 1u);
    EXPECT_TRUE(delegate.persistenceDisabledDueToRecovery());
    EXPECT_TRUE(app.alerts.shown.empty());  // shown once the restore has returned
    app.scheduler.runPending();
    ASSERT_EQ(app.alerts.shown.size(), 1u);
    EXPECT_EQ(app.alerts.shown[0].message, "Failed to Load Dock Configuration");
    EXPECT_EQ(app.alerts.shown[0].style, DockAlert::Style::critical);
    app.scheduler.advance(1);
    EXPECT_FALSE(std::filesystem::exists(app.store.recovery()));  // the temporary dock arms no save

    // In recovery mode a real change still has to be kept somewhere. It goes to the recovery file,
    // while the unreadable primary file stays byte for byte as it was, so that its content is not
    // lost to the temporary dock.
    delegate.docks()[0]->dockState().setCustomName("Session work");
    delegate.scheduleSaveDocks(true);
    app.scheduler.advance(0.5);
    EXPECT_EQ(readText(app.store.primary()), before);
    EXPECT_NE(readText(app.store.recovery()).find("\"Session work\""), std::string::npos);
}

TEST(Restore, ALayoutPastTheBoundsOpensUpToThemAndKeepsItsFileByteForByte) {
    AppHarness app;
    V5 data;
    const auto floating = savedConfiguration().docks[1];
    // Twenty docks beyond the bound, and five items too many in the first, exercise both limits in
    // one layout. Each dock gets its own id, since repeated ids would be replaced on restore and
    // blur what is tested.
    for (std::size_t n = 0; n < kMaximumDocks + 20; ++n) {
        auto dock = floating;
        dock.id = Uuid::generate();
        dock.metadata.name = "Dock " + std::to_string(n);
        dock.elements.clear();
        // The first dock holds too many items as well.
        for (std::size_t i = 0; i < (n == 0 ? kMaximumElementsPerDock + 5 : 2); ++i)
            dock.elements.push_back(
                {storedItem("Item " + std::to_string(i), V5::DockItem::ItemType::application)});
        data.docks.push_back(std::move(dock));
    }
    app.persistence.save(data);
    const std::string before = readText(app.store.primary());
    app.alerts.answers = {1};
    auto& delegate = app.make();
    delegate.restoreDocks();
    // The leading docks are kept and the surplus is cut from the end. Names count from 0, so the
    // last one opened is "Dock " followed by kMaximumDocks - 1.
    ASSERT_EQ(delegate.docks().size(), kMaximumDocks);
    EXPECT_EQ(delegate.docks().back()->dockState().customName(), "Dock " + std::to_string(kMaximumDocks - 1));
    EXPECT_EQ(delegate.itemsModel(delegate.docks()[0]->dockState().id())->elements().size(),
              kMaximumElementsPerDock);
    EXPECT_FALSE(delegate.persistenceDisabledDueToRecovery());
    app.scheduler.runPending();
    ASSERT_EQ(app.alerts.shown.size(), 1u);
    EXPECT_EQ(app.alerts.shown[0].message, "Dock Layout Too Large");
    EXPECT_NE(app.alerts.shown[0].informativeText.find("This layout has " +
                                                       std::to_string(kMaximumDocks + 20) + " docks"),
              std::string::npos)
        << app.alerts.shown[0].informativeText;
    app.scheduler.advance(1);
    EXPECT_EQ(readText(app.store.primary()), before) << "opening writes nothing";

    // A change is saved to the file, with what was left out in its place.
    delegate.docks()[0]->dockState().setCustomName("Session work");
    delegate.scheduleSaveDocks(true);
    app.scheduler.advance(0.5);
    const V5 saved = decodeDockDataV5(readText(app.store.primary()));
    // The save must merge what was left out back in. The twenty docks and five items that were not
    // opened return beside the changed name, and the last dock is again number kMaximumDocks + 19.
    ASSERT_EQ(saved.docks.size(), kMaximumDocks + 20);
    EXPECT_EQ(saved.docks[0].metadata.name, "Session work");
    EXPECT_EQ(saved.docks[0].elements.size(), kMaximumElementsPerDock + 5);
    EXPECT_EQ(saved.docks.back().metadata.name, "Dock " + std::to_string(kMaximumDocks + 19));
    EXPECT_FALSE(std::filesystem::exists(app.store.recovery()));
}

TEST(Restore, AnExistingInstallWithNothingOnDiskStartsFreshAndSays) {
    AppHarness app;
    // This flag is what separates the case from a first run: with nothing on disk and no flag a
    // default dock appears silently, whereas with the flag the missing configuration is reported
    // to the user.
    app.store.defaults.set("hasSeenV4Onboarding", true);
    app.alerts.answers = {0, 1};  // copy the diagnostics, then OK
    auto& delegate = app.make();
    delegate.restoreDocks();
    EXPECT_FALSE(delegate.persistenceDisabledDueToRecovery());
    app.scheduler.runPending();
    EXPECT_EQ(app.alerts.messages(),
              (std::vector<std::string>{"Dock Configuration Not Found", "Diagnostics Copied"}));
    ASSERT_EQ(app.clipboard.size(), 1u);
    EXPECT_TRUE(app.clipboard[0].starts_with("Wharfside Dock Configuration Load Failure Diagnostics\n"));
    EXPECT_NE(app.clipboard[0].find("- Fresh starter dock created: Yes"), std::string::npos);
    app.scheduler.advance(0.5);
    EXPECT_TRUE(std::filesystem::exists(app.store.primary()));
}

TEST(Restore, TwoDocksWithOneIdBothKeepTheirItems) {
    AppHarness app;
    auto saved = savedConfiguration();
    // Item models are looked up by dock id, so two docks under one id could not both be reached.
    // The first keeps the stored id, and the second gets a new one and still has "Terminal".
    saved.docks[1].id = saved.docks[0].id;
    app.persistence.save(saved);
    platform::LogCapture log;
    auto& delegate = app.make();
    delegate.restoreDocks();
    ASSERT_EQ(delegate.docks().size(), 2u);
    const Uuid first = delegate.docks()[0]->dockState().id();
    const Uuid second = delegate.docks()[1]->dockState().id();
    EXPECT_EQ(first, saved.docks[0].id);
    EXPECT_NE(second, first);
    EXPECT_EQ(delegate.itemsModel(first)->elements().size(), 5u);
    EXPECT_EQ(delegate.itemsModel(second)->items()[0].name, "Terminal");
    bool logged = false;
    for (const auto& record : log.records())
        logged = logged || record.message.starts_with("Dock 'Tools' shares the id " + first.toString());
    EXPECT_TRUE(logged);
}

TEST(Restore, ElementsWithARepeatedIdGetFreshIdsSoRemovingOneKeepsTheOthers) {
    AppHarness app;
    auto saved = savedConfiguration();
    auto& work = saved.docks[0].elements;
    auto& tools = saved.docks[1].elements;
    // Taken as a copy, because the lines below write this value into three other elements,
    // including one in the second dock. Ids must be unique across all docks, not merely within
    // one.
    const Uuid shared = work[0].item()->id;               // "Mail"
    std::get<V5::DockItem>(work[2].value).id = shared;    // "Documents", same dock
    std::get<V5::WidgetData>(work[1].value).id = shared;  // the spacer
    std::get<V5::DockItem>(tools[0].value).id = shared;   // "Terminal", another dock
    app.persistence.save(saved);
    platform::LogCapture log;
    auto& delegate = app.make();
    delegate.restoreDocks();

    const auto& dock = delegate.docks()[0]->dockState();
    auto* model = delegate.itemsModel(dock.id());
    // insert() reports false for an id already present, so a repeat is named as it is found. The
    // total is the five elements of "Work" plus the one of "Tools", hence 6.
    std::set<Uuid> ids;
    for (const auto& window : delegate.docks())
        for (const auto& element : delegate.itemsModel(window->dockState().id())->elements())
            EXPECT_TRUE(ids.insert(element.id()).second) << "repeated " << element.id().toString();
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(model->elements()[0].id(), shared) << "the first keeps its id";
    // Report.pdf had an id of its own and must keep it; new ids are for the repeats alone.
    EXPECT_EQ(model->elements()[3].id(), work[3].item()->id);
    // The new ids are random, so each message is cut at " with ", just before that part. What
    // remains can be compared exactly, in the order the elements were restored.
    std::vector<std::string> lines;
    for (const auto& record : log.records())
        if (record.message.find(" with an earlier element; restored with the new id ") != std::string::npos)
            lines.push_back(record.message.substr(0, record.message.find(" with ")));
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "Widget 'com.wharfside.widget.spacer' of dock 'Work' shares the id " + shared.toString(),
                  "Item 'Documents' of dock 'Work' shares the id " + shared.toString(),
                  "Item 'Terminal' of dock 'Tools' shares the id " + shared.toString()}));

    // "Remove from Dock" on Mail leaves Documents, here and in what is saved.
    auto* canvas = dynamic_cast<DockCanvasController*>(delegate.docks()[0]->canvasController());
    ASSERT_TRUE(canvas);
    auto* view = qobject_cast<ContentView*>(canvas->root()->content());
    ASSERT_TRUE(view);
    // Goes through the view, as the menu command does. Four elements remain and Documents moves
    // from index 2 to 1; under a shared id the removal could have taken it along with Mail.
    view->removeItem(*model->elements()[0].item());
    const auto again = delegate.makeDockConfigurations();
    ASSERT_EQ(again.docks[0].elements.size(), 4u);
    EXPECT_EQ(again.docks[0].elements[1].item()->name, "Documents");
    EXPECT_EQ(again.docks[1].elements[0].item()->name, "Terminal");
}

// A path holding a NUL byte names no file: "/etc/hostname\0.png" must not be taken for
// "/etc/hostname". Each kind of item shows as one that cannot be found and goes back to the file as
// it was stored, also after the dock around it changed.
TEST(Restore, AnItemWhosePathHoldsANulShowsAsMissingAndIsSavedAsStored) {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal, 18 characters for the first path. Built from a plain C
    // string, the value would end at the NUL with 13 characters and the case would test nothing.
    const std::vector<std::pair<V5::DockItem::ItemType, std::string>> cases = {
        {V5::DockItem::ItemType::file, "/etc/hostname\0.png"s},
        {V5::DockItem::ItemType::folder, "/etc\0/"s},
        {V5::DockItem::ItemType::application, "/usr/share/applications/a.desktop\0"s},
    };
    for (const auto& [type, path] : cases) {
        SCOPED_TRACE(std::string(toRaw(type)));
        AppHarness app;
        auto saved = savedConfiguration();
        auto item = storedItem("hostname.png", type);
        item.path = path;
        saved.docks[1].elements.push_back({item});
        app.persistence.save(saved);
        auto& delegate = app.make();
        delegate.restoreDocks();

        const auto& tools = delegate.docks()[1]->dockState();
        const auto& elements = delegate.itemsModel(tools.id())->elements();
        ASSERT_EQ(elements.size(), 2u);
        ASSERT_TRUE(elements[1].item());
        EXPECT_EQ(elements[1].item()->name, "hostname.png");
        EXPECT_EQ(elements[1].item()->path, "") << "the live item names no file";

        // Renaming forces the dock to be written anew from its live state, where the path is
        // empty. The stored path with its NUL must survive that, which the comparison of the whole
        // element below checks.
        delegate.docks()[1]->dockState().setCustomName("Renamed");
        delegate.scheduleSaveDocks(true);
        app.scheduler.advance(0.5);
        const auto again = app.persistence.decodeConfiguration(readText(app.store.primary()));
        ASSERT_EQ(again.docks[1].elements.size(), 2u);
        EXPECT_EQ(again.docks[1].metadata.name, "Renamed");
        EXPECT_EQ(again.docks[1].elements[1], saved.docks[1].elements[1]);
    }
}

TEST(Restore, AnAutohidingDockAnnouncesItselfAndStartsItsTimer) {
    AppHarness app;
    auto saved = savedConfiguration();
    saved.docks.resize(1);
    saved.docks[0].screenAssignments.reset();
    saved.docks[0].behavior.autohide.enabled = true;
    app.persistence.save(saved);
    // The recorder is set up before the restore so that an announcement made too early would be
    // caught. It must come from the pending work afterwards, exactly once, with the dock's own
    // state as its object.
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {DockNotifications::dockAutohideStateChanged});
    auto& delegate = app.make();
    delegate.restoreDocks();
    const auto& state = delegate.docks()[0]->dockState();
    EXPECT_TRUE(posted.posted().empty());
    app.scheduler.runPending();
    ASSERT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(posted.posted()[0].object, &state);
    // The announcement alone does not start the timer; it is running once the clock has moved on
    // by half a second.
    EXPECT_FALSE(state.autohideTimer());
    app.scheduler.advance(0.5);
    EXPECT_TRUE(state.autohideTimer());
}

}  // namespace
}  // namespace wharfside::testing

namespace wharfside::testing {
namespace {

TEST(Restore, ADockWithoutCachedElementsIsBuiltFromTheRecordsItems) {
    AppHarness app;
    auto& delegate = app.make();
    DockDataV3::DockConfiguration record;
    record.id = Uuid::generate();
    record.metadata.name = "Old";
    record.appearance.iconSize = 45;
    record.behavior.collapse = DockDataV3::DockBehavior::CollapseSettings{"none", false, false};
    // The record carries items and no cached elements, so the restore has to build them itself. On
    // this path file and url entries come back as applications and just the folder keeps its type,
    // in the order stored.
    for (const auto type : {DockDataV3::DockItem::ItemType::file, DockDataV3::DockItem::ItemType::url,
                            DockDataV3::DockItem::ItemType::folder}) {
        DockDataV3::DockItem item;
        item.id = Uuid::generate();
        item.name = "Thing";
        item.path = "/things/thing";
        item.type = type;
        record.items.push_back(item);
    }
    delegate.restoreDockWindows({record});
    ASSERT_EQ(delegate.docks().size(), 1u);
    const auto items = delegate.itemsModel(record.id)->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].type, DockItemType::application);
    EXPECT_EQ(items[1].type, DockItemType::application);
    EXPECT_EQ(items[2].type, DockItemType::folder);
    EXPECT_TRUE(app.traces.contains("Using V3 items: 3 items", "RESTORE"));
    EXPECT_TRUE(app.traces.contains("Elements Count: 3 (3 items, 0 widgets)", "RESTORE"));
}

TEST(Restore, RespectingDockSpaceMovesToTheApplicationSettingOncePerInstallation) {
    AppHarness app;
    auto& delegate = app.make();
    V5 data;
    V5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.behavior.mode = {"floating"};
    dock.position.respectDockSpace = true;
    data.docks.push_back(dock);
    delegate.applyLoadedDockData(data);
    EXPECT_TRUE(app.settings().respectDockSpace());
    EXPECT_EQ(app.store.defaults.boolValue("respectDockSpaceMigrated"), true);

    // The user turns the setting off after the move. The second load brings a dock that still asks
    // for it, under a fresh id, and the migrated mark in the defaults must keep that from
    // switching it on again.
    app.settings().setRespectDockSpace(false);
    dock.id = Uuid::generate();
    delegate.applyLoadedDockData(V5{5, {dock}, {}});
    EXPECT_FALSE(app.settings().respectDockSpace());
}

TEST(Restore, AChangedScreenRegistryArmsASave) {
    AppHarness app;
    // Set before the data is applied, as that is when the registry is consulted. The data holds no
    // docks, so the notification and the file that appears after the delay stem from the registry
    // change and not from a restored dock.
    app.services.registryChanges = true;
    auto& delegate = app.make();
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {DockNotifications::dockConfigurationChanged});
    delegate.applyLoadedDockData(V5{});
    EXPECT_EQ(posted.posted().size(), 1u);
    app.scheduler.advance(0.5);
    EXPECT_TRUE(std::filesystem::exists(app.store.primary()));
}

}  // namespace
}  // namespace wharfside::testing
