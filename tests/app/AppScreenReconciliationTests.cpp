// Docks back on their displays: the reconciliation after a change of displays, repositioning one
// dock, and the start-up reveal.
#include <gtest/gtest.h>

#include <deque>

#include "../displays/DisplaysTestSupport.h"
#include "AppDelegateTestSupport.h"
#include "ScriptedResolving.h"
#include "dock/motion/AutohideBehaviorController.h"

namespace wharfside::testing {
namespace {

using platform::ScreenInfo;

// Two displays side by side: the main one of 1440 x 900 and a 2560 x 1440 one to its right.
const ScreenInfo mainDisplay = monitor("1", "Main", Rect(0, 0, 1440, 900), makeEdid(1, 11), true);
// Its frame begins at x = 1440, where the main display ends, so a dock at offset x on it stands at
// 1440 + x on the desktop. The two frames differ in both width and height, so a stored fraction
// gives another offset on each of them.
const ScreenInfo wideDisplay = monitor("2", "Wide", Rect(1440, 0, 2560, 1440), makeEdid(2, 22));

// A delegate on the two displays whose resolver the test may script, and no display-change service,
// so that the delegate follows the screens itself.
struct TwoDisplays {
    // Declared before the resolver, which is built from its screens; members are constructed in
    // the order of their declaration.
    AppHarness app;
    ScriptedResolving resolver{app.screens};
    // Not owning: the harness holds the delegate, and this is only a shortcut to it.
    AppDelegate* delegate = nullptr;

    // The displays are set and the resolver put in place before the delegate is built. The harness
    // and the docks' environment get the same resolver, so a scripted answer reaches both.
    TwoDisplays() {
        app.sim.screens->setScreens({mainDisplay, wideDisplay});
        app.resolving = &resolver;
        app.dock.environment.screens = &resolver;
        auto c = app.collaborators(false);
        c.services.screenConfiguration = nullptr;
        app.delegate = std::make_unique<AppDelegate>(c);
        delegate = app.delegate.get();
    }

    // The docks go before the resolver they read.
    ~TwoDisplays() { app.delegate.reset(); }

    // Takes the last dock of the delegate's list as the new one. Tests hold on to the returned
    // reference while they make further docks.
    CustomWindow& newDock() {
        delegate->makeNewDock(false);
        return *delegate->docks().back();
    }
    // Worked out from the screen description alone, so tests can also ask for the id of a display
    // they have unplugged.
    std::string id(const ScreenInfo& screen) const { return app.screens.enhancedStableID(screen); }
    // Runs the scheduled work first and the main queue second, so that whatever the scheduled work
    // posts there is done as well before the test looks.
    void settle() {
        app.scheduler.advance(1);
        drainMainQueue();
    }
    std::vector<std::string> debugLines() const { return app.traces.messages("DEBUG"); }
};

// An empty optional gives an answer that counts as resolved but names no display. That is a
// different input from ScreenMissing, and the table below tries both.
ScreenResolved resolvedTo(std::optional<ScreenInfo> screen) {
    ScreenResolved resolved;
    resolved.screen = std::move(screen);
    resolved.confidence = ScreenIdentityConfidence::authoritativeEDID;
    resolved.reason = ScreenResolutionReason::edidExactMatch;
    return resolved;
}

// Puts a dock at an offset on a screen, as a drag there leaves it.
void placeAt(CustomWindow& window, const ScreenInfo& screen, Point offset) {
    // Frame, current screen, preferred screen, offset and fraction are set together, so that they
    // agree. Offset (300, 200) on the wide display gives the origin (1740, 200) and the fractions
    // 300/2560 and 200/1440.
    auto& state = window.dockState();
    const Rect& f = screen.frame;
    window.setFrame(Rect(Point{f.minX() + offset.x, f.minY() + offset.y}, window.frame().size), false);
    state.screenId = screen.runtimeId;
    state.recordPreferredScreen(screen);
    state.positionOnScreen = offset;
    // Fractions of the full frame, not of the visible one, and measured to the dock's lower-left
    // corner. They let a dock keep its relative place on a display of another size.
    state.positionPercentage = Point{offset.x / f.width(), offset.y / f.height()};
}

// Looks for a fragment, not a whole line, so the expected text can leave out the parts of a trace
// that a case is not about.
bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& line) { return line.find(text) != line.npos; });
}

// What the pass does with each answer of the resolver, for a dock attached to its display or not.
// The dock sits hidden on the main display at (100, 100), stored at 25 % across and 75 % up, and
// belongs to the wide display.
TEST(ScreenReconciliation, ActsOnEachAnswerOfTheResolverForAttachedAndFreeDocks) {
    // One row holds the scripted answer and what should follow from it. The origin is expected
    // whether or not the pass may show docks; the shown flag counts only when it may.
    struct Case {
        std::string name;
        ScreenResolutionResult answer;
        bool attached;
        Point origin;
        bool shown;
        std::string trace;  // "<id>" stands for the dock's preferred display
    };
    // The fractions 0.25 and 0.75 give 640 and 1080 on the 2560 x 1440 display, whose own x of
    // 1440 is then added, and 360 and 675 on the 1440 x 900 one.
    const Point stays{100, 100}, onWide{1440 + 640.0, 1080.0}, onMain{360, 675};
    ScreenAmbiguous ambiguous;
    // Two default candidates are enough, since only their number shows up in the expected trace.
    ambiguous.candidates.resize(2);
    ambiguous.reason = ScreenResolutionReason::ambiguousDuplicateEDID;
    const ScreenUnsettled unsettled{ScreenResolutionReason::snapshotUnsettled};
    const ScreenMissing missing{ScreenResolutionReason::edidMissingNoFallback};
    // Attachment changes the outcome only where no display is found: a free dock moves to the main
    // display and is shown, an attached one stays put and hidden. When the dock's display is named
    // it moves there either way, and ambiguous or unsettled answers leave both kinds as they were.
    const std::vector<Case> cases{
        {"elsewhere, free", resolvedTo(wideDisplay), false, onWide, true,
         "returning to preferred screen <id>"},
        {"elsewhere, attached", resolvedTo(wideDisplay), true, onWide, true,
         "returning to preferred screen <id>"},
        {"here, free", resolvedTo(mainDisplay), false, stays, true,
         "not attached, showing on current screen"},
        {"here, attached", resolvedTo(mainDisplay), true, stays, true,
         "attached and on preferred screen <id>, showing"},
        {"ambiguous, free", ambiguous, false, stays, false,
         "screen assignment ambiguous (ambiguousDuplicateEDID, candidates=2); preserving current visibility "
         "and "
         "metadata"},
        {"ambiguous, attached", ambiguous, true, stays, false, "screen assignment ambiguous"},
        {"unsettled, free", unsettled, false, stays, false,
         "screen assignment unsettled (snapshotUnsettled); preserving current visibility and metadata"},
        {"unsettled, attached", unsettled, true, stays, false, "screen assignment unsettled"},
        {"missing, free", missing, false, onMain, true, "Preserved preferredScreenID: <id> for auto-return"},
        {"missing, attached", missing, true, stays, false,
         "attached to screen <id>, hiding until reconnection"},
        {"no screen, free", resolvedTo(std::nullopt), false, onMain, true,
         "Preserved preferredScreenID: <id>"},
        {"no screen, attached", resolvedTo(std::nullopt), true, stays, false, "hiding until reconnection"},
    };
    for (const auto& c : cases) {
        // With showing off the expected position and trace are the same and only the visibility
        // differs, so a pass that may not show docks still has to place them.
        for (const bool showing : {true, false}) {
            SCOPED_TRACE(c.name + (showing ? ", showing" : ", not showing"));
            // A new world for each run, because the pass rewrites the position, screen and
            // visibility of the dock.
            TwoDisplays world;
            auto& window = world.newDock();
            auto& state = window.dockState();
            // The rows that expect the dock to stay rely on this starting point.
            ASSERT_EQ(window.frame().origin, stays);
            const std::string preferred = world.id(wideDisplay);
            state.preferredScreenID = preferred;
            state.preferredScreenName = "Wide";
            // Chosen not to match the dock's real place: (100, 100) is not 25 % and 75 % of the
            // main display. A move made from the fraction can thus be told from no move.
            state.positionPercentage = Point{0.25, 0.75};
            state._attachedToScreen = c.attached;
            // Starting hidden makes both outcomes visible: a dock seen afterwards was shown by the
            // pass, and one whose visibility is preserved is still hidden.
            window.hide();
            // Scripted only after the dock exists, so that its creation does not run on this
            // answer.
            world.resolver.answer = c.answer;
            world.delegate->reconcileDocksWithScreens(showing);
            world.settle();
            EXPECT_EQ(window.frame().origin, c.origin);
            EXPECT_EQ(window.isVisible(), c.shown && showing);
            if (c.origin == onWide) {
                // The offset is kept relative to the display: 2080 on the desktop less the
                // display's 1440 is 640.
                EXPECT_EQ(state.positionOnScreen, (Point{640, 1080}));
                EXPECT_EQ(state.screenId, "2");
            }
            // The current screen and the preferred one part here: the dock stands on display 1
            // while its preferred id, checked next, still names the wide one.
            if (c.origin == onMain) {
                EXPECT_EQ(state.screenId, "1");
            }
            // Only an answer that names a display may touch what the dock remembers of its own.
            if (c.origin != onWide) {
                EXPECT_EQ(state.preferredScreenID, preferred);
            }
            if (c.origin == stays && !c.shown) {
                EXPECT_EQ(state.preferredScreenName, "Wide");
            }
            // Works on a copy, as the row is const and used for two runs. The id is filled in here
            // because it comes from the world made for this run; rows without the marker are
            // compared as written.
            std::string trace = c.trace;
            if (const auto at = trace.find("<id>"); at != trace.npos) trace.replace(at, 4, preferred);
            EXPECT_TRUE(anyLineContains(world.debugLines(), trace)) << trace;
        }
    }
}

TEST(ScreenReconciliation, PinsAFixedDockToItsEdgeOfTheVisibleFrame) {
    TwoDisplays world;
    auto right = monitor("3", "Right", Rect(0, 0, 1440, 900), makeEdid(3, 33), true);
    // The visible frame starts 25 above the bottom and is 875 high, so centring in it gives
    // another y than centring in the full frame would.
    right.visibleFrame = Rect(0, 25, 1440, 875);
    auto& window = world.newDock();
    // The dock was made on the first pair of displays. Replacing the main one by display 3 takes
    // away the screen it was created on.
    world.app.sim.screens->setScreens({wideDisplay, right});
    auto& state = window.dockState();
    state.setMode(DockMode::fixed);
    state.setPinnedEdge(DockEdge::right);
    state.setEdgeAlignment(DockEdgeAlignment::center);
    // This place lies on the wide display, so the dock has to change displays as well as snap to
    // the edge.
    window.setBaseFrame(Rect(Point{2000, 300}, Size{60, 400}));
    world.resolver.answer = resolvedTo(right);
    world.delegate->reconcileDocksWithScreens(true);
    // x = 1440 - 60 = 1380 and y = 25 + (875 - 400) / 2 = 262.5. The full frame would have given y
    // = 250.
    EXPECT_EQ(window.frame(), Rect(Point{1380, 262.5}, Size{60, 400}));
    EXPECT_EQ(state.positionOnScreen, (Point{1380, 262.5}));
    EXPECT_EQ(state.screenId, "3");
}

TEST(ScreenReconciliation, ADockWithoutHintsAdoptsItsDisplayAndDocksOnAllScreensAreLeftAlone) {
    TwoDisplays world;
    auto& plain = world.newDock();
    auto& everywhere = world.newDock();
    // Without a preferred id the pass has nothing to return the dock to, so it records the display
    // the dock already stands on.
    plain.dockState().preferredScreenID.reset();
    everywhere.dockState().preferredScreenID.reset();
    everywhere.dockState().setShowOnAllScreens(true);
    const Point before = everywhere.frame().origin;
    world.app.services.calls.clear();
    world.delegate->reconcileDocksWithScreens(true);
    EXPECT_EQ(plain.dockState().preferredScreenID, world.id(mainDisplay));
    EXPECT_FALSE(everywhere.dockState().preferredScreenID.has_value());
    EXPECT_EQ(everywhere.frame().origin, before);
    // The dock's id in a debug line would mean that the pass had made a decision about it.
    EXPECT_FALSE(anyLineContains(world.debugLines(), everywhere.dockState().id().toString()));
    // The pass ends with the replicas: the dock shown everywhere has one on the wide display.
    const auto& replicas = world.delegate->allScreenReplicaDocks();
    // Must hold before the next line, as at() throws for a missing key.
    ASSERT_TRUE(replicas.contains(everywhere.dockState().id()));
    EXPECT_EQ(replicas.at(everywhere.dockState().id()).size(), 1u);
}

// The display a dock lives on goes and comes back; the delegate follows the screens itself.
TEST(ScreenReconciliation, AFreeDockWaitsOnTheMainDisplayAndAnAttachedOneHidesUntilItsDisplayReturns) {
    TwoDisplays world;
    world.delegate->performStartup();
    // Lets the start-up work run out before the docks are made. The stored dock in the start-up
    // test further down is revealed after about 2.5, so 3 is past that point.
    world.app.scheduler.advance(3);
    auto& free = world.newDock();
    auto& attached = world.newDock();
    // Both docks get the same place, so that what happens to them differs only through the
    // attachment set next.
    for (auto* window : {&free, &attached}) placeAt(*window, wideDisplay, Point{300, 200});
    attached.dockState()._attachedToScreen = true;
    const std::string wide = world.id(wideDisplay);
    const Point attachedAt = attached.frame().origin;
    world.settle();
    ASSERT_TRUE(free.isVisible() && attached.isVisible());
    // Counts the docks in the stored data, not the saves. The new docks must not all be stored
    // yet, or the later comparison could not find more.
    const auto savesBefore = world.app.persistence.loadDockData().docks.size();

    // The resolver's word on the wide display: gone, then back.
    world.resolver.answer = ScreenMissing{ScreenResolutionReason::edidMissingNoFallback};
    // The answer is scripted before the display goes, because the removal itself sets off the pass
    // that will ask for it.
    world.app.sim.screens->remove("2");
    world.settle();
    // The fraction is kept, not the offset: 300/2560 of 1440 is 168.75 and 200/1440 of 900 is 125.
    EXPECT_EQ(free.frame().origin, (Point{300.0 / 2560 * 1440, 200.0 / 1440 * 900}));
    EXPECT_EQ(free.dockState().screenId, "1");
    EXPECT_EQ(free.dockState().preferredScreenID, wide);
    EXPECT_TRUE(free.isVisible());
    EXPECT_TRUE(
        world.app.traces.contains("Preserved preferredScreenID: " + wide + " for auto-return", "DEBUG"));
    // The attached dock keeps its old desktop coordinates, although no display covers them now;
    // hiding is what keeps it out of the way.
    EXPECT_EQ(attached.frame().origin, attachedAt);
    EXPECT_FALSE(attached.isVisible());
    EXPECT_EQ(attached.dockState().preferredScreenID, wide);
    // Saving is delayed, so the clock has to move on before the stored data can be compared.
    world.app.scheduler.advance(5);
    EXPECT_GT(world.app.persistence.loadDockData().docks.size(), savesBefore) << "the change is saved";

    world.resolver.answer = resolvedTo(wideDisplay);
    // As with the removal, the new answer is in place before the display returns and starts the
    // pass.
    world.app.sim.screens->add(wideDisplay);
    world.settle();
    // The fraction leads back to the old offset: 168.75/1440 of 2560 is 300. A tolerance is
    // allowed because 200/1440 has no exact binary value.
    EXPECT_NEAR(free.frame().origin.x, 1440 + 300, 1e-9);
    EXPECT_NEAR(free.frame().origin.y, 200, 1e-9);
    EXPECT_EQ(free.dockState().screenId, "2");
    EXPECT_TRUE(world.app.traces.contains(
        "Dock " + free.dockState().id().toString() + " returning to preferred screen " + wide, "DEBUG"));
    // Compared exactly, unlike the free dock: this one never moved, so no arithmetic has touched
    // its origin.
    EXPECT_EQ(attached.frame().origin, attachedAt);
    EXPECT_TRUE(attached.isVisible());
}

// Two monitors without an EDID, as virtual and some projector outputs are: nothing but the recorded
// hints tells where a dock belongs, and the screen it was moved to must not answer for its own.
TEST(ScreenReconciliation, DocksOfADisplayWithoutAnEdidLeaveAndReturnByTheirRecordedScreen) {
    TwoDisplays world;
    const ScreenInfo plainMain = monitor("1", "MAIN", Rect(0, 0, 1440, 900), {}, true);
    // Same size as the main display, so the fractions give the offset (300, 200) on both. No
    // answer is scripted in this test; the hints recorded by placeAt have to do.
    const ScreenInfo plainSide = monitor("2", "SIDE", Rect(1440, 0, 1440, 900), {});
    world.app.sim.screens->setScreens({plainMain, plainSide});
    world.delegate->performStartup();
    world.app.scheduler.advance(3);
    auto& free = world.newDock();
    auto& attached = world.newDock();
    for (auto* window : {&free, &attached}) placeAt(*window, plainSide, Point{300, 200});
    ASSERT_FALSE(free.dockState().preferredScreenFingerprint) << "no EDID, no fingerprint";
    attached.dockState()._attachedToScreen = true;
    const Point attachedAt = attached.frame().origin;
    world.settle();
    ASSERT_TRUE(free.isVisible() && attached.isVisible());

    // The docks stood at x = 1740. The free one is expected at 300 on the main display, with its
    // preferred id still naming the monitor that left.
    world.app.sim.screens->remove("2");
    world.settle();
    EXPECT_EQ(free.frame().origin, (Point{300, 200}));
    EXPECT_EQ(free.dockState().screenId, "1");
    EXPECT_EQ(free.dockState().preferredScreenID, world.id(plainSide));
    EXPECT_TRUE(free.isVisible());
    EXPECT_FALSE(attached.isVisible());

    // Another pass while the monitor is away changes nothing: the main screen it waits on is not taken
    // for its own.
    world.delegate->reconcileDocksWithScreens(true);
    EXPECT_EQ(free.frame().origin, (Point{300, 200}));
    EXPECT_FALSE(attached.isVisible());

    world.app.sim.screens->add(plainSide);
    world.settle();
    EXPECT_NEAR(free.frame().origin.x, 1440 + 300, 1e-9);
    EXPECT_NEAR(free.frame().origin.y, 200, 1e-9);
    EXPECT_EQ(free.dockState().screenId, "2");
    EXPECT_EQ(attached.frame().origin, attachedAt);
    EXPECT_TRUE(attached.isVisible());
}

// MARK: repositioning one dock

TEST(RepositionDock, PlacesAFloatingDockAtItsSavedOffsetOnItsDisplay) {
    TwoDisplays world;
    // The second display is given the main one's size here, so offset and fraction cannot disagree
    // because of a difference in size.
    world.app.sim.screens->setScreens(
        {mainDisplay, monitor("2", "Wide", Rect(1440, 0, 1440, 900), makeEdid(2, 22))});
    auto& window = world.newDock();
    auto& state = window.dockState();
    const auto second = world.app.sim.screens->screens()[1];
    state.recordPreferredScreen(second);
    // The saved point is relative to the display: 1440 + 100 and 0 + 50 give the origin (1540,
    // 50), while the state goes on holding (100, 50).
    world.delegate->repositionDock(window, "2", world.id(second), Point{100, 50});
    EXPECT_EQ(window.frame().origin, (Point{1540, 50}));
    EXPECT_EQ(state.positionOnScreen, (Point{100, 50}));
    EXPECT_EQ(state.screenId, "2");
    EXPECT_TRUE(
        world.app.traces.contains("Floating mode - using saved position: (1540.0, 50.0)", "REPOSITION"));
}

TEST(RepositionDock, WithoutADisplayAFreeDockFallsBackToTheMainOneAndAnAttachedDockStays) {
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached" : "free");
        TwoDisplays world;
        auto& window = world.newDock();
        auto& state = window.dockState();
        window.setBaseFrame(Rect(Point{1600, 100}, Size{600, 80}));
        state.positionPercentage = Point{0.9, 0.9};
        state.preferredScreenID = "gone";
        state._attachedToScreen = attached;
        world.resolver.answer = ScreenMissing{ScreenResolutionReason::legacyMissing};
        // No connected display has the id 9 and the resolver finds none either. The saved offset
        // (10, 10) belongs to the missing display, and neither outcome below uses it.
        world.delegate->repositionDock(window, "9", "gone", Point{10, 10});
        // An attached dock keeps its frame, its fraction and its preferred id, so nothing has to
        // be restored when its display returns.
        if (attached) {
            EXPECT_EQ(window.frame().origin, (Point{1600, 100}));
            EXPECT_EQ(state.positionPercentage, (Point{0.9, 0.9}));
            EXPECT_TRUE(world.app.traces.contains("Preserving preferredScreenID: gone", "REPOSITION"));
            continue;
        }
        // The fraction asks for x = 0.9 * 1440 = 1296, but a dock 600 wide must start at 840 or
        // less to fit. For y, 810 + 80 = 890 fits into 900 and stands.
        EXPECT_EQ(window.frame().origin, (Point{840, 810}));
        ASSERT_TRUE(state.positionPercentage);
        // The fraction is worked out again from the place the dock really got, so x drops from 0.9
        // to 840/1440, about 0.583.
        EXPECT_DOUBLE_EQ(state.positionPercentage->x, 840.0 / 1440);
        EXPECT_DOUBLE_EQ(state.positionPercentage->y, 0.9);
        EXPECT_EQ(state.positionOnScreen, (Point{840, 810}));
        EXPECT_EQ(state.screenId, "1");
        EXPECT_EQ(state.preferredScreenID, "gone") << "kept, so the dock can return";
        // The trace gives the point as computed from the fraction, before it is moved back inside
        // the display.
        EXPECT_TRUE(world.app.traces.contains("Using percentage position: 0.9, 0.9 -> (1296.0, 810.0)",
                                              "REPOSITION"));
    }
}

TEST(RepositionDock, CentresAFreeDockWithoutAFractionAndRecomputesAFixedDockFromItsEdge) {
    TwoDisplays world;
    auto& floating = world.newDock();
    floating.setBaseFrame(Rect(Point{1600, 100}, Size{600, 80}));
    floating.dockState().preferredScreenID.reset();
    // With no fraction left to apply, the dock is centred on the main display.
    floating.dockState().positionPercentage.reset();
    world.resolver.answer = ScreenMissing{ScreenResolutionReason::legacyMissing};
    world.delegate->repositionDock(floating, std::nullopt, std::nullopt, Point{});
    // Centred by its size: (1440 - 600) / 2 = 420 and (900 - 80) / 2 = 410.
    EXPECT_EQ(floating.frame().origin, (Point{420, 410}));
    // Recorded only because the dock had no preferred display. In the test above the id "gone" is
    // kept through the same fallback.
    EXPECT_EQ(floating.dockState().preferredScreenID, world.id(mainDisplay))
        << "the main display is recorded";

    auto& fixed = world.newDock();
    fixed.dockState().setMode(DockMode::fixed);
    fixed.dockState().setPinnedEdge(DockEdge::bottom);
    fixed.setBaseFrame(Rect(Point{1600, 600}, Size{400, 60}));
    // Changes the answer from missing to the wide display, so the fixed dock is placed on a
    // display that was found.
    world.resolver.answer = resolvedTo(wideDisplay);
    world.delegate->repositionDock(fixed, "2", world.id(wideDisplay), Point{5, 5});
    EXPECT_EQ(fixed.frame().origin.y, 0) << "on the bottom edge, whatever the saved position";
    // Uses the width the dock has after the call, so the check holds even if the fixed mode
    // resizes it. At a width of 400 it would be 1440 + 1080 = 2520.
    EXPECT_EQ(fixed.frame().origin.x, 1440 + (2560 - fixed.frame().size.width) / 2);
}

// MARK: the start-up reveal

StartupDockVisibilityState showable() {
    // A state for which no reason to hide holds. It is attached and has a target, so a case can
    // take away one condition and see the effect of that alone.
    StartupDockVisibilityState s;
    s.allowShowing = true;
    s.isDockVisible = true;
    s.attachedToScreen = true;
    s.hasStartupVisibilityTargetScreen = true;
    return s;
}

TEST(StartupVisibility, TheFirstReasonThatHoldsKeepsADockHidden) {
    // One assignment with a label and one without: the reason prints the first as label and
    // fingerprint, the second as the bare fingerprint.
    std::vector<ScreenAssignment> unplugged(2);
    unplugged[0].fingerprint = "A1";
    unplugged[0].label = "Studio";
    unplugged[1].fingerprint = "B2";
    unplugged[1].label = "";
    struct Case {
        std::string name;
        std::function<void(StartupDockVisibilityState&)> change;
        std::optional<std::string> reason;
    };
    // Several rows set more than one flag and expect the reason that ranks higher. The order is
    // deferral, showing not allowed, hidden by hand, autohide, full screen, assignments, and last
    // the missing target.
    const std::vector<Case> cases{
        {"showable", [](auto&) {}, std::nullopt},
        {"deferred, and hidden by hand",
         [](auto& s) {
             // Deferral also comes with showing switched off, so it has to be tested before the
             // plain "not allowed", or its own reason would never be given.
             s.allowShowing = false;
             s.isDeferringInitialDockVisibility = true;
             s.isDockVisible = false;
         },
         "startup visibility is deferred"},
        {"not allowed",
         [](auto& s) {
             s.allowShowing = false;
             s.isAutoHidden = true;
         },
         "showing disabled for this reconciliation pass"},
        {"hidden by hand and auto-hidden",
         [](auto& s) {
             s.isDockVisible = false;
             s.isAutoHidden = true;
         },
         "manual visibility is off (isDockVisible=false)"},
        {"auto-hidden and full screen",
         [](auto& s) {
             s.isAutoHidden = true;
             s.isHiddenForFullscreen = true;
         },
         "autohide is active"},
        {"full screen", [](auto& s) { s.isHiddenForFullscreen = true; }, "fullscreen hiding is active"},
        {"on all screens, none connected",
         [&](auto& s) {
             // A dock on all screens is bound to no single display, so neither the unplugged
             // assignments nor the missing target hides it.
             s.showOnAllScreens = true;
             s.screenAssignments = unplugged;
             s.hasStartupVisibilityTargetScreen = false;
         },
         std::nullopt},
        {"assignments unplugged", [&](auto& s) { s.screenAssignments = unplugged; },
         "no connected assigned screen (assignments: Studio [A1], B2)"},
        {"free without a target",
         [](auto& s) {
             // Only an attached dock needs its target; a free one can be shown elsewhere.
             s.attachedToScreen = false;
             s.hasStartupVisibilityTargetScreen = false;
         },
         std::nullopt},
        {"assignment connected",
         [&](auto& s) {
             // One connected assignment is enough, even though the list itself is the same as in
             // the unplugged row.
             s.screenAssignments = unplugged;
             s.hasAnyConnectedAssignedScreen = true;
         },
         std::nullopt},
        {"attached without a target",
         [](auto& s) {
             s.hasStartupVisibilityTargetScreen = false;
             s.preferredScreenName = "Wide";
         },
         "assigned/preferred screen is unavailable (preferredScreenID=nil, preferredScreenName=Wide, "
         "screenId=nil)"},
    };
    for (const auto& c : cases) {
        auto state = showable();
        c.change(state);
        // An empty reason means that the dock may be shown.
        EXPECT_EQ(state.hiddenReason(), c.reason) << c.name;
    }
    // The assignments must take part in the comparison: two states that differ in them alone are
    // unequal, and equal again once both have the same list.
    auto a = showable(), b = showable();
    b.screenAssignments = unplugged;
    EXPECT_NE(a, b);
    a.screenAssignments = unplugged;
    EXPECT_EQ(a, b);
}

TEST(StartupVisibility, AStoredDockStaysHiddenWhileDeferredAndIsRevealedOnce) {
    TwoDisplays world;
    DockDataV5 data;
    DockDataV5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {"Tools", at("2021-01-01T00:00:00Z"), at("2021-06-01T00:00:00Z")};
    dock.appearance.color = {DockDataV5::DockAppearance::Color::Type::hex, "#00000000"};
    dock.appearance.iconSize = 40;
    dock.behavior.mode = {"floating"};
    dock.behavior.autohide = {false, 1, 0.16};
    dock.behavior.isVisible = true;
    dock.position.coordinates = {300, 200};
    dock.position.screenId = "2";
    dock.position.preferredScreenId = world.id(wideDisplay);
    data.docks.push_back(dock);
    // Stored before the start-up, which restores the docks from this data.
    world.app.persistence.save(data);
    world.app.store.defaults.set("hasSeenV4Onboarding", true);
    world.delegate->performStartup();
    // Exactly the stored dock: none is lost and no other is added. The next line also needs the
    // list not to be empty.
    ASSERT_EQ(world.delegate->docks().size(), 1u);
    auto& window = *world.delegate->docks()[0];
    // An empty name makes the trace fall back to 'Unnamed Dock'. It is set before the clock moves,
    // so the first visibility line already carries it.
    window.dockState().setCustomName("");
    const std::string line = "Dock " + dock.id.toString() + " 'Unnamed Dock' ";
    // Long enough for the check after the restore, but well short of the deferred reveal.
    world.app.scheduler.advance(0.01);
    EXPECT_TRUE(world.app.traces.contains(line + "hidden after post-restore: startup visibility is deferred",
                                          "StartupVisibility"));
    EXPECT_FALSE(window.isVisible());

    world.app.scheduler.advance(2.5);
    // Advancing the scheduler alone may not have shown the window yet, so the test waits for it,
    // up to a limit.
    spinUntil([&] { return window.isVisible(); }, 1000);
    EXPECT_TRUE(world.app.traces.contains(line + "visible after post-deferred reveal", "StartupVisibility"));
    const auto lines = world.app.traces.messages("StartupVisibility").size();
    // Counts afresh at each call, so the same lambda serves for before and after. It picks two
    // kinds of service calls by their prefix and ignores the others.
    const auto followUps = [&] {
        const auto& calls = world.app.services.calls;
        return std::count_if(calls.begin(), calls.end(), [](const auto& call) {
            return call.starts_with("dockManager.updateDocksList") || call.starts_with("spaceReservation");
        });
    };
    world.app.scheduler.advance(1);  // the reveal's own follow-ups
    const auto before = followUps();
    // The reveal has already happened, so calling it again must add neither a trace nor a
    // follow-up. The clock is advanced afterwards to give delayed ones the chance to appear.
    world.delegate->performPostDeferredReveal();
    world.app.scheduler.advance(1);
    EXPECT_EQ(world.app.traces.messages("StartupVisibility").size(), lines);
    EXPECT_EQ(followUps(), before);
}

TEST(StartupVisibility, ADockOffItsTargetIsHandedToTheRepositioningAtItsPlaceThere) {
    TwoDisplays world;
    auto& window = world.newDock();
    auto& state = window.dockState();
    // Built before the move from the wide display's name; the line is expected only when the dock
    // really changes place.
    const std::string moved = "Positioned dock " + state.id().toString() + " on " +
                              world.app.screens.uniqueName(wideDisplay) + " before post-restore";
    // Neither a fraction nor a position: its lower-left corner goes to the display's centre.
    state.positionPercentage.reset();
    state.positionOnScreen.reset();
    world.resolver.answer = resolvedTo(wideDisplay);
    world.delegate->positionForStartupVisibility(window, wideDisplay, "post-restore");
    // The centre is 1440 + 2560 / 2 = 2720 and 1440 / 2 = 720. The dock's size is not taken off,
    // unlike the centring in repositionDock.
    EXPECT_EQ(window.frame().origin, (Point{1440 + 1280, 720}));
    EXPECT_TRUE(world.app.traces.contains(moved, "StartupVisibility"));
    // A stored fraction wins over a stored position.
    state.positionPercentage = Point{0.25, 0.75};
    // The scripted answer is kept equal to the display passed in, so that the repositioning
    // resolves to the same target.
    world.resolver.answer = resolvedTo(mainDisplay);
    world.delegate->positionForStartupVisibility(window, mainDisplay, "post-restore");
    // 0.25 * 1440 = 360 and 0.75 * 900 = 675.
    EXPECT_EQ(window.frame().origin, (Point{360, 675}));
    // Already there: only the display is recorded as preferred, and nothing is traced.
    state.preferredScreenID.reset();
    // Taken after the two moves, so that only a line from the third call could change the count.
    const auto traced = world.app.traces.messages("StartupVisibility").size();
    world.delegate->positionForStartupVisibility(window, mainDisplay, "post-restore");
    EXPECT_EQ(window.frame().origin, (Point{360, 675}));
    EXPECT_EQ(state.preferredScreenID, world.id(mainDisplay));
    EXPECT_EQ(world.app.traces.messages("StartupVisibility").size(), traced);
}

}  // namespace
}  // namespace wharfside::testing
