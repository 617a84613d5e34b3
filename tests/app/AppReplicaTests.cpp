// Docks on every screen, after a drag, and out of the way of full-screen windows.
#include <gtest/gtest.h>

#include "../displays/DisplaysTestSupport.h"
#include "AppDelegateTestSupport.h"
#include "ScriptedResolving.h"
#include "app/CollapsedExpansion.h"
#include "model/DockNotifications.h"

namespace wharfside::testing {
namespace {

using platform::ScreenInfo;

// The displays stand side by side, from x = 0, 1920 and 3200, and differ in size, so the same
// fraction gives a different point on each. Their runtime ids \"1\", \"2\" and \"3\" are what the
// tests expect in a dock's screenId.
const ScreenInfo leftDisplay = monitor("1", "Left", Rect(0, 0, 1920, 1080), makeEdid(1, 11), true);
const ScreenInfo rightDisplay = monitor("2", "Right", Rect(1920, 0, 1280, 800), makeEdid(2, 22));
const ScreenInfo thirdDisplay = monitor("3", "Third", Rect(3200, 0, 1000, 500), makeEdid(3, 33));

// A delegate on displays the test chooses, with time and the resolver in the test's hands.
struct Displays {
    AppHarness app;
    // Declared after the harness because it is built from the harness's screens. Members are
    // destroyed in reverse order, so it also goes before the harness and whatever the harness
    // still holds.
    ScriptedResolving resolver{app.screens};
    AppDelegate* delegate = nullptr;

    explicit Displays(std::vector<ScreenInfo> screens = {leftDisplay, rightDisplay}) {
        app.sim.screens->setScreens(std::move(screens));
        // The harness and the docks' environment keep plain pointers to this object's own
        // resolver. Both are set before the delegate is made, so that no dock is created with
        // another one.
        app.resolving = &resolver;
        app.dock.environment.screens = &resolver;
        app.delegate = std::make_unique<AppDelegate>(app.collaborators(false));
        delegate = app.delegate.get();
    }
    // The docks go before the resolver they read.
    ~Displays() { app.delegate.reset(); }

    // The dock is flagged for all screens but has no replica until a reconcile runs. The reference
    // stays good while the delegate holds the window; making further docks doesn't move it.
    CustomWindow& newDock(bool everywhere = false) {
        delegate->makeNewDock(false);
        auto& window = *delegate->docks().back();
        window.dockState().setShowOnAllScreens(everywhere);
        return window;
    }
    std::string id(const ScreenInfo& screen) const { return resolver.enhancedStableID(screen); }
    std::string key(const ScreenInfo& screen) const { return delegate->replicaScreenKey(screen); }
    // Replicas are kept by dock id and then by screen key, and null means that either is absent.
    // The shared pointer lets a test hold on to a replica and ask whether it was closed after the
    // delegate has dropped it.
    std::shared_ptr<CustomWindow> replicaOn(const CustomWindow& dock, const ScreenInfo& screen) const {
        const auto& all = delegate->allScreenReplicaDocks();
        const auto found = all.find(dock.dockState().id());
        if (found == all.end()) return nullptr;
        const auto replica = found->second.find(key(screen));
        return replica == found->second.end() ? nullptr : replica->second;
    }
    std::size_t replicaCount(const CustomWindow& dock) const {
        const auto& all = delegate->allScreenReplicaDocks();
        const auto found = all.find(dock.dockState().id());
        return found == all.end() ? 0 : found->second.size();
    }
    void reconcile() { delegate->reconcileAllScreenReplicas(std::nullopt); }
    // Puts a window's lower-left corner here, as a drag leaves it.
    // Moved as a drag moves it, whose stored place waits for the drag's end.
    static void dropAt(CustomWindow& window, Point origin) {
        // Only the corner moves, and nothing is assigned to the new screen here: the test follows
        // with a reconcile or with updateScreenAssignmentAfterDrag, which work out the screen from
        // where the window lies.
        window.dockState().setIsDraggingWindow(true);
        window.setBaseFrame(Rect(origin, window.frame().size));
        window.dockState().setIsDraggingWindow(false);
    }
};

// MARK: replicas

TEST(AllScreenReplicas, KeyAScreenByItsTrimmedInstanceKeyElseItsRuntimeIdElseItsEnhancedStableId) {
    Displays world;
    struct Case {
        std::optional<std::string> instanceKey;
        std::string runtimeId;
        bool expectsStableId;
        std::string expected;
    };
    // Both ids are trimmed, and one that is blank after trimming counts as absent: \" \\n \" falls
    // through to the runtime id, and \" 2\\n\" becomes \"2\". Without the trimming, one screen
    // could have two keys and so two replicas.
    const std::vector<Case> cases{
        {" \tport-7\n", "2", false, "port-7"}, {" \n ", " 2\n", false, "2"}, {std::nullopt, "2", false, "2"},
        {std::nullopt, "  ", true, ""},        {"", "", true, ""},
    };
    for (const auto& c : cases) {
        ScreenInfo screen = rightDisplay;
        screen.runtimeId = c.runtimeId;
        // The scripted key is filed under the untrimmed runtime id, since the resolver is asked
        // about the screen as it stands.
        world.resolver.instanceKeys[c.runtimeId] = c.instanceKey;
        // The stable id is asked of the changed copy, not of the original display, because the
        // runtime id may enter into it.
        const std::string expected = c.expectsStableId ? world.id(screen) : c.expected;
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(world.delegate->replicaScreenKey(screen), expected)
            << "instance key " << c.instanceKey.value_or("(none)") << ", runtime id '" << c.runtimeId << "'";
    }
}

TEST(AllScreenReplicas, ABurstOfTheSevenNotificationsReconcilesOnceFiftyMillisecondsAfterTheLast) {
    Displays world({leftDisplay});
    auto& dock = world.newDock(true);
    // Hidden by the user, so that the reconcile itself announces nothing that would call for another.
    dock.isDockVisible = false;
    // The fixture doesn't start the observing itself. The other tests call the reconcile by hand
    // and so don't depend on the delay.
    world.delegate->observeDockAndScreenChanges();
    auto& center = platform::NotificationCenter::shared();
    for (const char* name :
         {DockNotifications::dockConfigurationChanged, DockNotifications::dockItemsChanged,
          DockNotifications::dockAdded, DockNotifications::dockRemoved,
          DockNotifications::dockVisibilityChanged, DockNotifications::screenRegistryChanged}) {
        center.post(name);
        // Each gap is 0.04 s, shorter than the wait of 0.05 s, so every notification comes while
        // the wait for the one before it is still running and has to start it afresh.
        world.app.scheduler.advance(0.04);
    }
    world.app.sim.screens->setScreens({leftDisplay, rightDisplay});  // the seventh: the screens changed
    EXPECT_EQ(world.replicaCount(dock), 0u) << "nothing ran during the burst";
    // The sixth notification was already 0.04 s old when the screens changed. Had the change not
    // restarted the wait, the reconcile would have run 0.01 s into this step.
    world.app.scheduler.advance(0.049);
    EXPECT_EQ(world.replicaCount(dock), 0u);
    world.app.scheduler.advance(0.002);
    EXPECT_EQ(world.replicaCount(dock), 1u) << "one reconcile 0.05 s after the last";
    // What the reconcile itself announced settles; then nothing is pending that would put the dock
    // back in its place.
    world.app.scheduler.advance(0.5);
    Displays::dropAt(dock, {700, 300});
    world.app.scheduler.advance(1);
    EXPECT_EQ(dock.frame().origin, (Point{700, 300}));
}

TEST(AllScreenReplicas, EveryOtherScreenGetsOneReplicaAtTheSameFractionShowingTheDocksItems) {
    Displays world({leftDisplay, rightDisplay, thirdDisplay});
    auto& dock = world.newDock(true);
    dock.dockState().positionPercentage = Point{0.25, 0.5};
    world.reconcile();

    EXPECT_EQ(dock.frame().origin, (Point{480, 540}));
    EXPECT_EQ(world.replicaCount(dock), 2u);
    // The fraction is taken of the whole display, without deducting the dock's size, and the
    // display's origin is added: 1920 + 0.25 * 1280 = 2240 and 0.5 * 800 = 400 on the right one.
    const std::vector<std::pair<ScreenInfo, Point>> expected{{rightDisplay, {1920 + 320, 400}},
                                                             {thirdDisplay, {3200 + 250, 250}}};
    for (const auto& [screen, origin] : expected) {
        const auto replica = world.replicaOn(dock, screen);
        ASSERT_TRUE(replica) << screen.name;
        EXPECT_EQ(replica->frame().origin, origin) << screen.name;
        EXPECT_TRUE(replica->isAllScreensReplica);
        EXPECT_EQ(replica->sourceDockId, dock.dockState().id());
        // A replica carries the id of its dock, so an id alone doesn't tell the two windows apart;
        // the replica flag or the screen does. The state is still its own, as the screen fields
        // below differ from the primary's.
        EXPECT_EQ(replica->dockState().id(), dock.dockState().id());
        EXPECT_EQ(replica->dockState().screenId, screen.runtimeId);
        EXPECT_EQ(replica->dockState().preferredScreenID, world.id(screen));
        EXPECT_EQ(replica->dockState().positionPercentage, (Point{0.25, 0.5}));
        EXPECT_TRUE(replica->canvasController()) << "shows the dock's items";
        EXPECT_TRUE(replica->isVisible());
    }
    const auto all = world.delegate->allDockWindows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().get(), &dock) << "primaries first";
    EXPECT_EQ(world.delegate->docks().size(), 1u) << "replicas are no docks of their own";
    // Stored once, with its flag.
    const auto stored = world.delegate->makeDockConfigurations();
    ASSERT_EQ(stored.docks.size(), 1u);
    EXPECT_TRUE(stored.docks[0].position.showOnAllScreens);
}

TEST(AllScreenReplicas, UnpluggingAScreenClosesExactlyItsReplicaAndPluggingItBackMakesANewOne) {
    Displays world({leftDisplay, rightDisplay, thirdDisplay});
    auto& dock = world.newDock(true);
    world.reconcile();
    // The test's own pointers keep both windows alive after the delegate lets go of them, so
    // isClosed() can still be asked.
    const auto onRight = world.replicaOn(dock, rightDisplay);
    const auto onThird = world.replicaOn(dock, thirdDisplay);
    ASSERT_TRUE(onRight && onThird);

    world.app.sim.screens->setScreens({leftDisplay, rightDisplay});
    world.reconcile();
    EXPECT_TRUE(onThird->isClosed());
    EXPECT_FALSE(onRight->isClosed());
    EXPECT_EQ(world.replicaOn(dock, rightDisplay), onRight) << "a replica found again is kept";
    EXPECT_EQ(world.replicaCount(dock), 1u);

    world.app.sim.screens->setScreens({leftDisplay, rightDisplay, thirdDisplay});
    world.reconcile();
    const auto again = world.replicaOn(dock, thirdDisplay);
    ASSERT_TRUE(again);
    // Comparing the pointers proves a new window only because onThird still holds the old one: its
    // address can't have been used again.
    EXPECT_NE(again, onThird);
    EXPECT_FALSE(again->isClosed());
}

TEST(AllScreenReplicas, ADockMovedOntoAReplicasScreenClosesThatReplicaAndGetsOneWhereItWas) {
    Displays world;
    auto& dock = world.newDock(true);
    dock.dockState().positionPercentage = Point{0.25, 0.5};
    world.reconcile();
    const auto onRight = world.replicaOn(dock, rightDisplay);
    ASSERT_TRUE(onRight);
    // x = 2000 lies on the right display, which spans 1920 to 3200. The drop leaves the stored
    // fraction at (0.25, 0.5), so the reconcile takes only the screen from it and puts the dock at
    // the fraction's place, not where it was dropped.
    Displays::dropAt(dock, {2000, 100});
    world.reconcile();
    // If the replica stayed, the dock would be shown twice on this display, at the very same
    // place.
    EXPECT_TRUE(onRight->isClosed());
    EXPECT_EQ(dock.dockState().screenId, "2");
    EXPECT_EQ(dock.frame().origin, (Point{1920 + 320, 400})) << "placed at its fraction of its new screen";
    const auto onLeft = world.replicaOn(dock, leftDisplay);
    ASSERT_TRUE(onLeft);
    EXPECT_EQ(onLeft->frame().origin, (Point{480, 540}));
    EXPECT_EQ(world.replicaCount(dock), 1u);
}

TEST(AllScreenReplicas, FollowThePrimarysVisibilityAndGoWhenTheDockStopsShowingEverywhere) {
    Displays world;
    auto& dock = world.newDock(true);
    // A dock that isn't on all screens goes through the same reconciles, to show that it gets no
    // replica.
    auto& plain = world.newDock(false);
    world.reconcile();
    const auto replica = world.replicaOn(dock, rightDisplay);
    ASSERT_TRUE(replica);
    EXPECT_TRUE(replica->isVisible());
    EXPECT_EQ(world.replicaCount(plain), 0u);

    // Only the flag is set; hiding the windows is left to the reconcile, for the primary as for
    // the replica.
    dock.isDockVisible = false;
    world.reconcile();
    EXPECT_FALSE(replica->isDockVisible);
    EXPECT_FALSE(replica->isVisible());
    EXPECT_FALSE(dock.isVisible()) << "the primary's visibility is synced too";

    dock.isDockVisible = true;
    world.reconcile();
    EXPECT_TRUE(replica->isVisible());

    dock.dockState().setShowOnAllScreens(false);
    world.reconcile();
    EXPECT_TRUE(replica->isClosed());
    // The dock's entry itself has to go, not just the replicas in it. The two windows left are the
    // two primaries.
    EXPECT_FALSE(world.delegate->allScreenReplicaDocks().contains(dock.dockState().id()));
    EXPECT_EQ(world.delegate->allDockWindows().size(), 2u);
}

// A copy of an auto-hide dock on all screens hides on its own, and a reconcile hands on the user's
// shown or hidden, never a show of its own: an auto-hidden dock and its copy stay hidden through it, and a
// hide and show of the user's still reach the replica.
TEST(AllScreenReplicas, AReconcileLeavesAnAutoHiddenDockAndItsReplicaHidden) {
    Displays world;
    auto& dock = world.newDock(true);
    dock.dockState().setAutohideEnabled(true);
    world.reconcile();
    const auto replica = world.replicaOn(dock, rightDisplay);
    ASSERT_TRUE(replica);
    const QTimer* hiding = replica->dockState().autohideTimer();
    EXPECT_TRUE(hiding && hiding->isActive()) << "the copy hides after the delay on its own";
    // Both are put into the hidden state by hand instead of waiting for their timers, which run in
    // real time.
    for (CustomWindow* window : {&dock, replica.get()}) window->dockState().setIsAutoHidden(true);
    world.reconcile();
    EXPECT_TRUE(dock.dockState().isAutoHidden());
    EXPECT_TRUE(replica->dockState().isAutoHidden());

    // This is the user's hide, a separate thing from the auto-hidden state set above: it has to
    // reach the replica's controller, and the show after it has to end the replica's auto-hidden
    // state as well.
    dock.isDockVisible = false;
    world.reconcile();
    EXPECT_FALSE(replica->autohideBehaviorController().isDockVisible());
    dock.isDockVisible = true;
    world.reconcile();
    EXPECT_TRUE(replica->autohideBehaviorController().isDockVisible());
    EXPECT_FALSE(replica->dockState().isAutoHidden()) << "shown by the user, the replica shows";
}

// Time goes by, as the program's timers and its queue see it.
void wait(Displays& world, double seconds) {
    // Two kinds of time run here. The scheduler moves only when advanced, while Qt's timers and
    // queued events need the event loop to spin. Small steps let the two take turns, so that work
    // queued by one is seen by the other, and many scheduled seconds pass in a short real time.
    for (double waited = 0; waited < seconds; waited += 0.05) {
        world.app.scheduler.advance(0.05);
        spinFor(1);
    }
}

// The program at rest posts nothing: with a dock on all screens restored at start (and another
// switched to all screens later), a fixed autohide dock and a plain one, nothing is posted once the
// start is over, and every dock on all screens is drawn whole on both displays.
TEST(AllScreenReplicas, ComeToRestAndTheProgramAtRestPostsNoNotification) {
    Displays world;
    DockDataV5 data;
    const auto dock = [](const char* name, double x) {
        DockDataV5::DockConfiguration d;
        d.id = Uuid::generate();
        d.metadata = {name, Date{}, Date{}};
        d.appearance.color = {DockDataV5::DockAppearance::Color::Type::hex, "#00000000"};
        d.behavior.mode = {"floating"};
        d.behavior.isVisible = true;
        d.position.coordinates = {x, 300};
        return d;
    };
    data.docks = {dock("Everywhere", 100), dock("Hiding", 0), dock("Plain", 900)};
    // The three docks differ in one respect each: the first is on all screens, the second is fixed
    // to the bottom edge and hides by itself, and the third stays as built until the loop switches
    // it on.
    data.docks[0].position.showOnAllScreens = true;
    data.docks[1].behavior.mode = {"fixed"};
    data.docks[1].position.pinnedEdge = DockDataV5::DockPosition::Edge::bottom;
    data.docks[1].behavior.autohide = {true, 1, 0.16};
    world.app.persistence.save(data);
    world.app.store.defaults.set("hasSeenV4Onboarding", true);
    world.app.store.defaults.set("showManagementWindowOnLaunch", false);
    world.delegate->performStartup();
    ASSERT_EQ(world.delegate->docks().size(), 3u);
    auto& plain = *world.delegate->docks()[2];
    // A missing replica counts as not drawn, and so does an alpha below 1 on either window: a fade
    // that is still running, or was left halfway, fails this.
    const auto drawnWhole = [&](CustomWindow& primary) {
        const auto replica = world.replicaOn(primary, rightDisplay);
        return replica && primary.isVisible() && replica->isVisible() && primary.alphaValue() == 1 &&
               replica->alphaValue() == 1;
    };
    auto& center = platform::NotificationCenter::shared();
    // The dock that the current pass waits for: the restored one first, then the plain one once it
    // is on all screens.
    CustomWindow* settling = world.delegate->docks()[0].get();
    for (const char* step : {"restored at start", "switched on while running"}) {
        SCOPED_TRACE(step);
        wait(world, 6);
        // At rest: the dock just put on all screens is drawn whole on both displays, the autohide
        // dock has hidden (its delay runs on a real timer, which a busy machine stretches past the
        // steps above), and nothing has been posted for a while since. A program that never rests
        // runs out of this wait.
        ASSERT_TRUE(spinUntil(
            [&] {
                // Quiet means that the count hasn't moved during two scheduled seconds and 300 ms
                // of the event loop. If something was posted, the condition fails and is tried
                // again from a new count until the time is up.
                const std::uint64_t before = center.postCount();
                wait(world, 2);
                spinFor(300);
                const QTimer* hiding = world.delegate->docks()[1]->dockState().autohideTimer();
                return center.postCount() == before && drawnWhole(*settling) &&
                       !(hiding && hiding->isActive()) &&
                       world.delegate->docks()[1]->dockState().isEffectivelyHidden();
            },
            30000));
        // The centre is shared and its count keeps growing, so only the difference over the next
        // ten seconds says anything.
        const std::uint64_t posted = center.postCount();
        wait(world, 10);
        EXPECT_EQ(center.postCount() - posted, 0u);
        EXPECT_TRUE(drawnWhole(*world.delegate->docks()[0]));
        // The first pass ends by switching the plain dock on, which the second pass then waits
        // for. At the end of the second pass the dock is on all screens already, and the same two
        // calls must leave it drawn whole.
        plain.dockState().setShowOnAllScreens(true);
        world.reconcile();
        settling = &plain;
    }
    EXPECT_TRUE(drawnWhole(plain));
}

TEST(AllScreenReplicas, AFixedDocksReplicaSitsOnTheSameEdgeOfItsScreen) {
    Displays world;
    auto& dock = world.newDock(true);
    dock.dockState().setMode(DockMode::fixed);
    dock.dockState().setPinnedEdge(DockEdge::bottom);
    world.reconcile();
    const auto replica = world.replicaOn(dock, rightDisplay);
    ASSERT_TRUE(replica);
    // Each window is centred on the bottom edge of its own display: the middle is x = 960 on the
    // left one and 1920 + 640 = 2560 on the right one.
    const Rect primary = dock.frame(), copy = replica->frame();
    EXPECT_DOUBLE_EQ(primary.minY(), 0);
    EXPECT_DOUBLE_EQ(copy.minY(), 0);
    EXPECT_DOUBLE_EQ(primary.midX(), leftDisplay.frame.midX());
    EXPECT_DOUBLE_EQ(copy.midX(), rightDisplay.frame.midX());
    // The stored place is relative to the replica's display. Only x needs the origin taken off, as
    // the display starts at y = 0.
    EXPECT_EQ(replica->dockState().positionOnScreen,
              (Point{copy.minX() - rightDisplay.frame.minX(), copy.minY()}));
}

// MARK: after a drag

TEST(PostDragPlacement, DroppingAReplicaMovesTheDockToTheSameCornerOfItsOwnScreen) {
    Displays world;
    auto& dock = world.newDock(true);
    dock.dockState().positionPercentage = Point{0.25, 0.5};
    world.reconcile();
    const auto replica = world.replicaOn(dock, rightDisplay);
    ASSERT_TRUE(replica);
    // This is the lower-left corner of the right display, the fraction (0, 0). The primary has to
    // go to the same fraction of its own display, which is the point (0, 0).
    Displays::dropAt(*replica, {1920, 0});
    world.delegate->updateScreenAssignmentAfterDrag(*replica, false);

    EXPECT_EQ(dock.dockState().positionPercentage, (Point{0, 0}));
    EXPECT_EQ(dock.frame().origin, (Point{0, 0}));
    EXPECT_EQ(replica->frame().origin, (Point{1920, 0}));
    EXPECT_EQ(dock.dockState().screenId, "1") << "the dock stays on its own screen";
    const auto lines = world.app.traces.messages("Position");
    // Moving the dock may have traced other lines before these, so the four are counted from the
    // end. The check on the size keeps the unsigned subtraction below from wrapping round.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], "Updated all-screen dock after replica drag:");
    EXPECT_EQ(lines[lines.size() - 3], "  Screen: " + world.resolver.uniqueName(rightDisplay) +
                                           " (enhanced: " + world.id(rightDisplay) + ")");
    EXPECT_EQ(lines[lines.size() - 2], "  Relative: (0.0, 0.0)");
    EXPECT_EQ(lines[lines.size() - 1], "  Percentage: (0.0, 0.0)");
}

// Dropped on the right display: an assigned dock keeps its screen; a free one takes the new one.
TEST(PostDragPlacement, OnlyADockWithoutAssignmentsTakesTheScreenItIsDroppedOn) {
    struct Case {
        bool assigned;
        std::string screenId;
        ScreenInfo preferred;
    };
    for (const auto& c : std::vector<Case>{{true, "1", leftDisplay}, {false, "2", rightDisplay}}) {
        Displays world;
        auto& dock = world.newDock();
        auto& state = dock.dockState();
        if (c.assigned) {
            // The assignment names the left display by its fingerprint, so the drop on the right
            // one goes against it.
            ScreenAssignment assignment;
            assignment.fingerprint = *world.resolver.edidFingerprint(leftDisplay);
            state.setScreenAssignments({assignment});
        }
        ASSERT_EQ(state.screenId, "1");
        Displays::dropAt(dock, {2000, 100});
        world.delegate->updateScreenAssignmentAfterDrag(dock, false);
        // The place is measured on the display that the dock was dropped on in both cases, even
        // where its screenId stays \"1\": 2000 - 1920 = 80, which is 80 / 1280 = 0.0625 of the
        // width.
        EXPECT_EQ(state.positionOnScreen, (Point{80, 100})) << c.assigned;
        EXPECT_EQ(state.positionPercentage, (Point{80.0 / 1280, 100.0 / 800})) << c.assigned;
        EXPECT_EQ(state.screenId, c.screenId) << c.assigned;
        EXPECT_EQ(state.preferredScreenID, world.id(c.preferred)) << c.assigned;
        EXPECT_TRUE(world.app.traces.contains("Updated after drag:", "Position"));
    }
}

// A bar of 300 x 60 with 40-point icons (its button 25 points in from its end) on a screen 530.4 or
// 530.6 wide: unfolding to the right overflows by 10, to the left by 9.6 or 9.4.
TEST(PostDragPlacement, TheOtherDirectionWinsOnlyByMoreThanHalfAPoint) {
    struct Case {
        double screenWidth;
        double anchorX;
        double current;
        double opposite;
        bool switches;
    };
    // With the button at 265.4, unfolding to the right ends at 265.4 + 275 = 540.4, 10 past the
    // edge; to the left it starts at 265.4 - 275 = -9.6. A gain of 0.4 isn't worth a turn, while
    // the 0.6 of the next case is. At 990 the leftward bar still ends at 1015, hence its 15.
    const std::vector<Case> cases{
        {530.4, 265.4, 10.0, 9.6, false}, {530.6, 265.6, 10.0, 9.4, true}, {1000, 500, 0, 0, false},
        {1000, 990, 265, 15, true},       {1000, 10, 15, 265, false},
    };
    for (const auto& c : cases) {
        const auto result =
            expansionCorrections(CollapseMode::leftToRight, CollapseMode::rightToLeft, 40, Size{300, 60},
                                 Point{c.anchorX, 250}, Rect(0, 0, c.screenWidth, 500));
        // Widths such as 530.4 have no exact binary form, so the overflows are compared with a
        // tiny tolerance.
        EXPECT_NEAR(result.current, c.current, 1e-9) << c.screenWidth << " " << c.anchorX;
        EXPECT_NEAR(result.opposite, c.opposite, 1e-9) << c.screenWidth << " " << c.anchorX;
        EXPECT_EQ(result.switches, c.switches) << c.screenWidth << " " << c.anchorX;
    }
}

DockElement applicationElement(const std::string& name) {
    return DockElement(
        DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application));
}

// A collapsed floating dock of eight applications, 60 points square while collapsed.
CustomWindow& collapsedDock(Displays& world, DockOrientation orientation) {
    auto& dock = world.newDock();
    std::vector<DockElement> elements;
    for (int i = 0; i < 8; ++i) elements.push_back(applicationElement("app" + std::to_string(i)));
    world.delegate->itemsModel(dock.dockState().id())->setElements(elements);
    dock.dockState().setOrientation(orientation);
    dock.dockState().setCollapseMode(CollapseMode::leftToRight);
    dock.dockState().setIsCollapsed(true);
    // The frame is set last, so that it is 60 x 60 whatever the items, orientation and collapse
    // mode before it did to the window's size.
    dock.setBaseFrame(Rect(800, 500, 60, 60));
    return dock;
}

TEST(PostDragPlacement, ACollapsedDockDroppedAgainstTheRightEdgeUnfoldsLeftwardsFromThenOn) {
    Displays world;
    auto& dock = collapsedDock(world, DockOrientation::horizontal);
    auto& state = dock.dockState();
    // The square touches the right edge at 1920, so a bar of eight icons has no room to unfold to
    // the right and plenty to the left.
    Displays::dropAt(dock, {1920 - 60, 500});
    world.delegate->updateScreenAssignmentAfterDrag(dock, false);
    EXPECT_EQ(state.collapseMode(), CollapseMode::rightToLeft);
    // Its button stays where the user left it: 27.5 points in from the left before, from the right now.
    const double inset = state.iconSize() * 0.5 + 5;
    ASSERT_TRUE(state.buttonScreenPosition);
    EXPECT_DOUBLE_EQ(state.buttonScreenPosition->x, 1920 - 60 + inset);
    // The button stays at 1860 + 27.5 = 1887.5, but now sits 27.5 in from the right end of the
    // square, 32.5 from its left. The window therefore moves 5 points, to x = 1855.
    EXPECT_DOUBLE_EQ(dock.frame().minX() + 60 - inset, 1920 - 60 + inset);
    EXPECT_EQ(dock.lastAppliedFrame, dock.frame());
    EXPECT_TRUE(world.app.traces.mentions(
        "[Position] Adapted collapsed dock expansion after drag: dockId=" + state.id().toString() +
        " screen=" + world.resolver.uniqueName(leftDisplay) + " mode=leftToRight->rightToLeft"));

    // Here both overflows are 0, and a turn needs a gain of more than half a point. The direction
    // last chosen is kept; the dock doesn't go back to the one it had before the first drop.
    Displays::dropAt(dock, {900, 500});
    world.delegate->updateScreenAssignmentAfterDrag(dock, false);
    EXPECT_EQ(state.collapseMode(), CollapseMode::rightToLeft)
        << "in the middle neither direction needs room";
}

TEST(PostDragPlacement, AVerticalDockWithAHorizontalExpansionIsNeverTurnedAround) {
    Displays world;
    auto& dock = collapsedDock(world, DockOrientation::vertical);
    // The dock is dropped into the corner of the right and top edges, where it has no room to
    // either of those sides, and its mode still has to stay as it was.
    Displays::dropAt(dock, {1920 - 60, 1080 - 60});
    world.delegate->updateScreenAssignmentAfterDrag(dock, false);
    EXPECT_EQ(dock.dockState().collapseMode(), CollapseMode::leftToRight);
    EXPECT_FALSE(world.app.traces.mentions("Adapted collapsed dock expansion"));
}

// MARK: full screen

// The full-screen state per screen (by runtime id) as the test publishes it.
class FakeFullscreen final : public FullscreenDetecting {
  public:
    // What was published and what a live check says are set apart from each other, so that a test
    // can make them disagree, as they do when a published state has gone stale.
    struct State {
        bool published = false;
        std::optional<DetectionMethod> method;
        bool live = false;
    };
    bool isFullscreen(const ScreenInfo& screen) const override { return state(screen).published; }
    std::optional<DetectionMethod> detectionMethod(const ScreenInfo& screen) const override {
        return state(screen).method;
    }
    bool detectBySpaceType(const ScreenInfo& screen) const override { return state(screen).live; }
    std::map<std::string, State> states;

  private:
    State state(const ScreenInfo& screen) const {
        // A screen without an entry is simply not full screen: nothing published, no method and a
        // live check that says no. The state is returned by value, so the default one doesn't
        // dangle.
        const auto found = states.find(screen.runtimeId);
        return found == states.end() ? State{} : found->second;
    }
};

struct FullscreenWorld : Displays {
    FakeFullscreen detection;
    CustomWindow& dock;

    // The base is complete by the time the dock is made, so newDock() can be used here. The
    // detection is connected only afterwards, in the body.
    FullscreenWorld() : dock(newDock()) { app.dock.environment.fullscreen = &detection; }
    // The detection is a member of this type and is destroyed before the base's destructor closes
    // the docks. The pointer is cleared first, so that closing them doesn't reach a detector that
    // is gone.
    ~FullscreenWorld() { app.dock.environment.fullscreen = nullptr; }

    // The left display's state.
    void publish(bool fullscreen, DetectionMethod method = DetectionMethod::axFullscreen, bool live = false) {
        // The entry is replaced as a whole. With full screen off the method is dropped, and with
        // the defaults the live check disagrees, which is the case that leads to a delayed hide.
        detection.states["1"] = {fullscreen, fullscreen ? std::optional(method) : std::nullopt, live};
    }
    void reevaluate() { delegate->reevaluateFullscreenVisibility(); }
    bool hidden() const { return dock.dockState().isHiddenForFullscreen(); }
    std::size_t events(const std::string& name) const {
        std::size_t count = 0;
        for (const auto& call : app.services.calls)
            if (call.starts_with("diagnostics.logEvent Fullscreen " + name + " ")) ++count;
        return count;
    }
};

TEST(FullscreenReaction, ALiveCheckThatSaysFullScreenHidesAtOnce) {
    FullscreenWorld world;
    world.publish(true, DetectionMethod::spaceType, true);
    world.reevaluate();
    EXPECT_TRUE(world.hidden());
    EXPECT_EQ(world.events("fullscreen.hideDeferred"), 0u);
    EXPECT_FALSE(world.delegate->hasPendingFullscreenHide(world.dock.dockState().id()));
}

TEST(FullscreenReaction, AnotherMethodHidesOnceFourHundredFiftyMillisecondsAfterTheFirstChange) {
    FullscreenWorld world;
    world.publish(true);
    // The re-evaluations come at 0, 0.2 and 0.4 s, and the loop ends at 0.6 s. A hide counted from
    // the first is due at 0.45 s and has run by then; had each one started the wait again, it
    // would be due only at 0.85 s.
    for (int i = 0; i < 3; ++i) {
        world.reevaluate();
        world.app.scheduler.advance(0.2);
    }
    EXPECT_TRUE(world.hidden()) << "0.45 s after the first re-evaluation, whatever followed";
    EXPECT_EQ(world.events("fullscreen.hideDeferred"), 1u);
    EXPECT_EQ(world.events("fullscreen.deferredHideExecuted"), 1u);
    EXPECT_TRUE(world.app.services.calls.back().starts_with(
        "diagnostics.logEvent Fullscreen fullscreen.deferredHideExecuted dock=" +
        world.dock.dockState().id().toString()));

    // A fresh world, re-evaluated just once, checks the delay from both sides: not yet hidden at
    // 0.44 s, hidden at 0.46 s.
    FullscreenWorld timing;
    timing.publish(true);
    timing.reevaluate();
    timing.app.scheduler.advance(0.44);
    EXPECT_FALSE(timing.hidden());
    timing.app.scheduler.advance(0.02);
    EXPECT_TRUE(timing.hidden());
}

TEST(FullscreenReaction, LeavingFullScreenBeforeTheConfirmationNeverHides) {
    FullscreenWorld world;
    world.publish(true);
    world.reevaluate();
    // The state ends 0.3 s into the 0.45 s wait. The second that passes afterwards goes well
    // beyond the time the hide was due, so a hide that was only reported as cancelled would still
    // show up.
    world.app.scheduler.advance(0.3);
    world.publish(false);
    world.reevaluate();
    EXPECT_EQ(world.events("fullscreen.deferredHideCancelled"), 1u);
    world.app.scheduler.advance(1);
    EXPECT_FALSE(world.hidden());
    EXPECT_EQ(world.events("fullscreen.deferredHideExecuted"), 0u);
}

TEST(FullscreenReaction, WithinThreeSecondsOfADisplayChangeAHiddenDockStaysHidden) {
    FullscreenWorld world;
    world.publish(true, DetectionMethod::spaceType, true);
    world.reevaluate();
    ASSERT_TRUE(world.hidden());
    // The grace period is measured on the store's clock, not on the scheduler, so the test moves
    // that clock by hand: 1 s is within the 3 s, and 1 + 2.5 = 3.5 s is past them.
    world.delegate->setLastScreenConfigurationChangeTime(world.app.store.clock.now());
    world.app.store.clock.advance(1);
    world.publish(false);
    world.reevaluate();
    EXPECT_TRUE(world.hidden());
    EXPECT_TRUE(world.app.traces.contains(
        "Within grace period (1.0s < 3.0s) - will not show docks from fullscreen", "Fullscreen Check"));
    EXPECT_TRUE(
        world.app.traces.contains("Dock 'Dock 1' staying hidden during grace period", "Fullscreen Check"));
    world.app.store.clock.advance(2.5);
    // The published state hasn't changed since the last call. The dock comes back because the
    // re-evaluation is made again after the grace period.
    world.reevaluate();
    EXPECT_FALSE(world.hidden());
}

TEST(FullscreenReaction, ADockTheUserHidIsNeverShown) {
    FullscreenWorld world;
    world.publish(true, DetectionMethod::spaceType, true);
    world.reevaluate();
    // The user's flag is turned off while the dock is already hidden for full screen. When full
    // screen ends, the dock keeps that hidden state too, instead of having it cleared and relying
    // on the flag alone.
    world.dock.isDockVisible = false;
    world.publish(false);
    world.reevaluate();
    EXPECT_TRUE(world.hidden());
    EXPECT_TRUE(
        world.app.traces.contains("Dock 'Dock 1' staying hidden (isDockVisible=false)", "Fullscreen Check"));
}

TEST(FullscreenReaction, AStateTheLiveCheckNoLongerConfirmsShowsTheDockAgain) {
    FullscreenWorld world;
    world.publish(true, DetectionMethod::spaceType, true);
    world.reevaluate();
    ASSERT_TRUE(world.hidden());
    // The state is still published, by the method of the live check, but that check now says no.
    // Such a state counts as over. With another method the live check's no doesn't end it, but
    // leads to the delayed hide of the tests above.
    world.publish(true, DetectionMethod::spaceType, false);
    world.reevaluate();
    EXPECT_FALSE(world.hidden());
    EXPECT_EQ(world.events("fullscreen.staleSpaceTypeShow"), 1u);
}

TEST(FullscreenReaction, ADesktopWidgetThatDoesNotHideOnFullScreenIsDeferredButNeverHidden) {
    FullscreenWorld world;
    world.dock.dockState().setHideOnFullscreen(false);
    world.dock.dockState().setActAsDesktopWidget(true);
    world.publish(true);
    world.reevaluate();
    // One second is past the 0.45 s delay. The deferral is logged all the same, and the dock's
    // setting has its effect by the end of the wait.
    world.app.scheduler.advance(1);
    EXPECT_EQ(world.events("fullscreen.hideDeferred"), 1u);
    EXPECT_FALSE(world.hidden());
}

TEST(FullscreenReaction, AReplicaOnAFullScreenDisplayHidesWhileItsDockStays) {
    FullscreenWorld world;
    auto& everywhere = world.newDock(true);
    world.reconcile();
    const auto replica = world.replicaOn(everywhere, rightDisplay);
    ASSERT_TRUE(replica);
    // Set directly because publish() writes only the left display's entry. Both primaries are on
    // the left display, so only the replica is affected, although it shares its dock's id.
    world.detection.states["2"] = {true, DetectionMethod::spaceType, true};
    world.reevaluate();
    EXPECT_TRUE(replica->dockState().isHiddenForFullscreen());
    EXPECT_FALSE(everywhere.dockState().isHiddenForFullscreen());
    EXPECT_FALSE(world.hidden());
}

// MARK: resigning active

TEST(ResignActive, LowersARaisedDesktopWidgetUnlessItIsBeingDragged) {
    Displays world;
    auto& resting = world.newDock();
    auto& dragged = world.newDock();
    // Each window first has to be a desktop widget with its level applied, so that there is a
    // raised state for the delegate to take back. The assertion makes sure that the raise took
    // hold.
    for (CustomWindow* window : {&resting, &dragged}) {
        window->dockState().setActAsDesktopWidget(true);
        window->updateWindowLevel();
        window->elevateDesktopWidgetInteraction();
        ASSERT_TRUE(window->desktopWidgetInteractionElevated());
    }
    dragged.isDragging = true;
    world.delegate->applicationWillResignActive();
    EXPECT_FALSE(resting.desktopWidgetInteractionElevated());
    EXPECT_EQ(resting.role(), platform::DockWindowRole::desktopWidget);
    EXPECT_TRUE(dragged.desktopWidgetInteractionElevated());
    // The first call skipped this window because of the drag, so it is still raised. The same call
    // lowers it once the drag is over.
    dragged.isDragging = false;
    world.delegate->applicationWillResignActive();
    EXPECT_FALSE(dragged.desktopWidgetInteractionElevated());
}

}  // namespace
}  // namespace wharfside::testing
