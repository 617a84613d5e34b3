// What a click on a running application's icon does to its windows, and the actions on one
// previewed window, on the stand-in window manager with time in the test's hands.
#include <gtest/gtest.h>

#include "WindowServiceTestSupport.h"
#include "platform/JsonText.h"

namespace wharfside {

// Failures name the result's kind and window.
void PrintTo(const DockItemActivationResult& result, std::ostream* out) {
    *out << static_cast<int>(result.kind) << "(" << (result.window ? std::to_string(*result.window) : "nil")
         << ")";
}

namespace {

using namespace window_service_testing;
using Kind = DockItemActivationResult::Kind;
using Policy = DockItemSpacePolicy;

// Must differ from the process ids of the application under test, 4100 and, where a second process
// runs, 4200.
constexpr int kOtherPid = 999;

class ActivationTest : public WindowServiceTest {
  protected:
    ActivationTest() {
        platform::RunningApplication other;
        other.pid = kOtherPid;
        other.name = "Other";
        applications.startRunning(other);
    }
    // Resets the window manager's list but not the service's memory of clicked and focused
    // windows, nor the current desktop. Loops that depend on those reset them as well. The active
    // window goes too, since it would otherwise name a handle no longer in the list.
    void clearWindows() {
        windows.windowsByHandle.clear();
        windows.stacking.clear();
        windows.active.reset();
    }
    // A 400 x 300 window of the application on desktop 0, in front of those added before.
    void addWindow(platform::WindowHandle handle, std::string title = "Window", int pid = kPid) {
        windows.windowsByHandle[handle] = window(pid, Rect(100, 100, 400, 300), std::move(title));
        // The front of the list is the front of the screen, so adding 11 and then 10 leaves 10 in
        // front. A handle added twice without clearing would be stacked twice.
        windows.stacking.insert(windows.stacking.begin(), handle);
    }
    // Without a process id for the press, the service judges by the application in front at the
    // click. That difference decides whether a click steps to the next window.
    DockItemActivationResult click(
        DockItemActivationBehavior behavior = DockItemActivationBehavior::openOrFocus,
        Policy policy = Policy::allowSwitchToTargetWindowSpace,
        std::optional<int> frontmostPidAtPress = std::nullopt) {
        DockItemActivationRequest request;
        request.behavior = behavior;
        request.spacePolicy = policy;
        request.frontmostPidAtPress = frontmostPidAtPress;
        // Returning true makes a launch count as successful; tests that need a failing launch
        // build their own request.
        request.launchOrReopen = [this] {
            ++launches;
            return true;
        };
        // Each click sees the windows as they are now.
        service().refreshWindowSnapshots();
        return service().handleDockItemActivation(application, request);
    }
    // Adds up over all clicks of a test, so loops set it back to 0 before a case that checks it.
    int launches = 0;
};

// ---- The window choice ----

TEST(DockClickSelection, TargetsFollowPreferredRememberedFocusedAndMainWindowsAndCycleOnlyWhenAsked) {
    struct Case {
        const char* name;
        DockClickWindowSelectionState state;
        std::optional<int> target;
        // Compared only in the cases whose target is the preferred window; elsewhere the value has
        // no effect.
        std::optional<int> fallback;
    };
    // Leaves the preferred, focused and main windows unset, so a case shows the effect of just the
    // sources it adds.
    const auto state = [](std::vector<int> ordered, std::optional<int> last, bool cycle) {
        DockClickWindowSelectionState s;
        s.orderedWindowNumbers = std::move(ordered);
        s.lastActivatedWindowNumber = last;
        s.shouldCycle = cycle;
        return s;
    };
    // Window 7 is not among the current desktop's 1 and 2, yet an explicit preference wins even
    // under the policy that keeps the desktop. The remembered 2 is on the current desktop and
    // becomes the fallback.
    auto preferredElsewhere = state({7, 1, 2}, 2, false);
    preferredElsewhere.preferredWindowNumber = 7;
    preferredElsewhere.spacePolicy = Policy::preserveCurrentSpace;
    preferredElsewhere.currentSpaceWindowNumbers = std::set<int>{1, 2};
    // 9 is not in the ordered list, so it is passed over. The main window 2 is then taken ahead of
    // 1, which merely comes first.
    auto preferredUnknown = state({1, 2}, std::nullopt, false);
    preferredUnknown.preferredWindowNumber = 9;
    preferredUnknown.mainWindowNumber = 2;
    // The policy keeps the desktop and the set of its windows is empty, so not even the remembered
    // window 1 may be chosen.
    auto nothingOnScreen = state({1, 2}, 1, false);
    nothingOnScreen.spacePolicy = Policy::preserveCurrentSpace;
    nothingOnScreen.currentSpaceWindowNumbers = std::set<int>{};
    // With 7 as the sole window, a fallback could only repeat the target, so there must be none.
    auto preferredIsTheOnlyChoice = state({7}, std::nullopt, false);
    preferredIsTheOnlyChoice.preferredWindowNumber = 7;
    // Nothing is remembered here, so the order of the remaining sources shows: focused 3 comes
    // before main 2, and both before 1, the first in the list.
    auto focusedOverMain = state({1, 2, 3}, std::nullopt, false);
    focusedOverMain.focusedWindowNumber = 3;
    focusedOverMain.mainWindowNumber = 2;
    const Case cases[] = {
        {"cycling steps from the remembered B to C", state({1, 2, 3}, 2, true), 3, std::nullopt},
        {"cycling wraps from C to A", state({1, 2, 3}, 3, true), 1, std::nullopt},
        {"without cycling the remembered window again", state({1, 2, 3}, 2, false), 2, std::nullopt},
        {"a remembered window that is gone: the focused one", focusedOverMain, 3, std::nullopt},
        {"a known preferred window on another desktop, with the remembered one as fallback",
         preferredElsewhere, 7, 2},
        {"an unknown preferred window is ignored", preferredUnknown, 2, std::nullopt},
        {"nothing of the current desktop: no target", nothingOnScreen, std::nullopt, std::nullopt},
        {"a fallback that is the preferred window itself is none", preferredIsTheOnlyChoice, 7, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state.selectTarget(), c.target);
        // Skips the unknown preference 9, whose target is 2: the fallback is checked only where
        // the preference was actually taken.
        if (c.state.preferredWindowNumber && c.target == c.state.preferredWindowNumber) {
            EXPECT_EQ(c.state.selectFallbackTarget(), c.fallback);
        }
    }
}

TEST_F(ActivationTest, RepeatedClicksOnTheFrontmostApplicationCycleInStackingOrder) {
    struct Case {
        const char* name;
        std::vector<platform::WindowHandle> stacking;
        std::optional<int> remembered;
        int frontmost;
        int expected;
    };
    // Stepping needs the application in front, more than one window and a remembered window still
    // in the list. 55 is not listed, so that case lands on 11, the front one, although 10 has the
    // lower number.
    const Case cases[] = {
        {"remembered B of A, B, C: C", {10, 11, 12}, 11, kPid, 12},
        {"remembered C: wraps to A", {10, 11, 12}, 12, kPid, 10},
        {"not frontmost: the remembered window again", {10, 11, 12}, 11, kOtherPid, 11},
        {"one window never cycles", {10}, 10, kPid, 10},
        {"a remembered window that closed is forgotten: the focused one", {11, 10}, 55, kPid, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearWindows();
        // Windows are added back to front because each goes on top: for 10, 11, 12 the calls are
        // 12, 11, 10.
        for (auto it = c.stacking.rbegin(); it != c.stacking.rend(); ++it) addWindow(*it);
        windows.active.reset();
        // The previous case's click left its own window here, which would otherwise decide this
        // case's starting point.
        service().lastDockClickWindowNumberByPID.erase(kPid);
        if (c.remembered) service().lastDockClickWindowNumberByPID[kPid] = *c.remembered;
        // These clicks carry no process id for the press, so this setting is what turns stepping
        // on or off.
        applications.makeActive(c.frontmost);
        EXPECT_EQ(click(), (DockItemActivationResult{Kind::focusedWindow, c.expected}));
        EXPECT_EQ(windows.active, static_cast<platform::WindowHandle>(c.expected));
        // Reading with brackets inserts 0 for a missing entry, so a click that remembered nothing
        // fails here as 0 instead of passing unnoticed.
        EXPECT_EQ(service().lastDockClickWindowNumberByPID[kPid], c.expected);
        EXPECT_EQ(service().lastFocusedWindowNumberByPID[kPid], c.expected);
    }
}

TEST_F(ActivationTest, ClicksCycleThroughTheWindowsOfEveryProcessOfTheApplicationInFrontAtThePress) {
    // A terminal that runs one process per window: both are the application, kept under the first.
    constexpr int kSecondPid = 4200;
    const platform::RunningApplication second = startSecondProcess(kSecondPid);
    addWindow(10, "First", kPid);
    addWindow(20, "Second", kSecondPid);
    // Lies in front of both other windows but belongs to another application, so it must not turn
    // up in the cycle.
    addWindow(30, "Other", kOtherPid);
    windows.active = 10;
    // The process in front when each press began; at the click itself another application has the
    // active window, as it had when a dock took the focus on the press.
    const auto pressOnFrontmost = [&] {
        // Takes the process id from the active window, so the id follows the window reached by the
        // previous click: 4100 for window 10, 4200 for window 20. An active window must therefore
        // be set before each press.
        const int pressed = windows.windowsByHandle.at(*windows.active).pid;
        // Puts the other application in front before the click is handled. A service that ignored
        // the press and looked now would see no reason to step.
        applications.makeActive(kOtherPid);
        return click(DockItemActivationBehavior::openOrFocus, Policy::allowSwitchToTargetWindowSpace,
                     pressed);
    };
    EXPECT_EQ(pressOnFrontmost(), (DockItemActivationResult{Kind::focusedWindow, 10}))
        << "the first click keeps the focused window, of the first process";
    EXPECT_EQ(pressOnFrontmost(), (DockItemActivationResult{Kind::focusedWindow, 20}))
        << "the second steps to the window of the other process";
    // The next press therefore comes from process 4200, and must still count as a press on the
    // same application.
    EXPECT_EQ(windows.active, 20u);
    EXPECT_EQ(pressOnFrontmost(), (DockItemActivationResult{Kind::focusedWindow, 10}));
    // One entry for the whole application, under its first process. With a separate entry for
    // 4200, the step from 20 back to 10 would have to start from a different memory than the step
    // before it.
    EXPECT_EQ(service().lastDockClickWindowNumberByPID, (std::map<int, int>{{kPid, 10}}));
    // Asking through the second process must give the full list, not just that process.
    EXPECT_EQ(service().processesOf(kSecondPid), (std::vector<int>{kPid, kSecondPid}));
    EXPECT_EQ(service().applicationKey(kSecondPid), kPid);

    // Asked at the click instead, the other application is in front: no step, the remembered window.
    EXPECT_EQ(click(), (DockItemActivationResult{Kind::focusedWindow, 10}));
    // The second process's own entry reaches the same application.
    EXPECT_TRUE(service().isApplicationActive(second, kSecondPid));
    EXPECT_FALSE(service().isApplicationActive(second, kOtherPid));
    EXPECT_FALSE(service().isApplicationActive(second, 0)) << "no application was in front";
}

// ---- The click ----

TEST_F(ActivationTest, AClickBringsTheApplicationsWindowInFrontOfAnotherAndPrintsItsDecision) {
    // The stack is now 20, 10, 11 from front to back. The click should pick 10, the application's
    // own frontmost window, and leave 11 where it is.
    addWindow(11);
    addWindow(10);
    addWindow(20, "Other", kOtherPid);
    windows.active = 20;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(click(), (DockItemActivationResult{Kind::focusedWindow, 10}));
    // Ends the capture, so it has to come before the checks that may print their own failures.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(windows.active, 10u);
    EXPECT_EQ(windows.frontToBack().front(), 10u);
    // Two candidates means window 20 of the other application was not counted, and no remembered
    // window is right for a first click. The expected text stops at the elapsed time, whose value
    // differs from run to run.
    EXPECT_NE(printed.find("[AppWindowToggleService] Activation decision for pid=4100: cgCandidates=2, "
                           "cachedPreviewDescriptors=0, cgWindow=true, selectionCandidate=true, "
                           "fallbackCandidate=true, cachedWindow=false, rememberedWindow=false, "
                           "axBackedWindow=true, decision=activate existing window, elapsedMs="),
              std::string::npos)
        << printed;
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(applications.activated().empty()) << "the window itself, not the application as a whole";
}

TEST_F(ActivationTest, AnApplicationWithoutAWindowWorthActivatingIsReopenedAndAnEndedOneLaunchedAtOnce) {
    struct Case {
        const char* name;
        Rect frame;
        bool onScreen;
        std::optional<double> opacity;
    };
    // In the first two cases one side is 99 and the other 500, so a single short side is enough to
    // rule a window out. The third is large enough and fails on opacity alone.
    const Case cases[] = {
        {"99 points wide, on screen", Rect(0, 0, 99, 500), true, std::nullopt},
        {"99 points high, minimised with a title", Rect(0, 0, 500, 99), false, std::nullopt},
        {"opacity below 0.01", Rect(0, 0, 500, 500), true, 0.005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearWindows();
        addWindow(10, "Tiny");
        windows.windowsByHandle[10].topLeftFrame = c.frame;
        // The on-screen flag becomes the minimised state, so the second case shows that a titled
        // minimised window is held to the same size limit.
        windows.windowsByHandle[10].state->minimized = !c.onScreen;
        windows.windowsByHandle[10].opacity = c.opacity;
        service().lastFocusedWindowNumberByPID[kPid] = 77;  // a window that is no longer listed
        launches = 0;
        EXPECT_EQ(click(), (DockItemActivationResult{Kind::launchedOrReopened, std::nullopt}));
        EXPECT_EQ(launches, 1);
        EXPECT_TRUE(actions.activated.empty());
        // Reopening has to drop the stale 77, or later clicks would start from a window that no
        // longer exists.
        EXPECT_FALSE(service().lastFocusedWindowNumberByPID.contains(kPid));
    }

    // An ended application: launched without a look at the windows.
    addWindow(11, "Big");
    applications.stopRunning(kPid);
    // Read after the application has ended and just before the request, so any later increase
    // comes from handling the request itself.
    const int reads = windows.windowListReads;
    launches = 0;
    // Built by hand rather than with click(), which refreshes the window snapshots first and whose
    // launch reports success. Here the launch returns false, and the result must turn into a
    // failure.
    DockItemActivationRequest request;
    request.launchOrReopen = [this] {
        ++launches;
        return false;
    };
    EXPECT_EQ(service().handleDockItemActivation(application, request),
              (DockItemActivationResult{Kind::failed, std::nullopt}));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(windows.windowListReads, reads);
}

TEST_F(ActivationTest, AnApplicationActivatedOnlyAsAWholeIsNeverRaisedWindowByWindow) {
    addWindow(10);
    // This id alone changes the outcome: window 10 is an ordinary window that a click would
    // otherwise focus. The result names no window because none was chosen.
    application.desktopId = "com.microsoft.teams2.desktop";
    EXPECT_EQ(click(), (DockItemActivationResult{Kind::requestedAppActivation, std::nullopt}));
    EXPECT_EQ(applications.activated(), std::vector<int>{kPid});
    EXPECT_TRUE(actions.activated.empty());
}

TEST_F(ActivationTest, ToggleMinimizeMinimisesTheFrontWindowAndTheNextClickRestoresAndActivatesIt) {
    addWindow(11);
    addWindow(10);
    const auto toggle = DockItemActivationBehavior::toggleMinimize;
    EXPECT_EQ(click(toggle), (DockItemActivationResult{Kind::toggledWindow, 10}));
    EXPECT_EQ(actions.minimized, std::vector<platform::WindowHandle>{10});
    EXPECT_TRUE(windows.windowsByHandle[10].state->minimized);

    // Both clicks report the same kind and window, so the minimised state and the recorded
    // requests are what tell them apart. The second click must return to the minimised 10, not
    // move on to 11, which is still visible.
    EXPECT_EQ(click(toggle), (DockItemActivationResult{Kind::toggledWindow, 10}));
    EXPECT_EQ(actions.restored, std::vector<platform::WindowHandle>{10});
    EXPECT_FALSE(windows.windowsByHandle[10].state->minimized);
    EXPECT_EQ(windows.active, 10u);
    // The count stays at 1: the restoring click must not minimise the window again.
    EXPECT_EQ(actions.minimized.size(), 1u);
}

TEST_F(ActivationTest, AWindowOnAnotherDesktopIsReachedBySwitchingThereWhetherFocusingOrToggling) {
    for (const auto behavior :
         {DockItemActivationBehavior::openOrFocus, DockItemActivationBehavior::toggleMinimize}) {
        SCOPED_TRACE(static_cast<int>(behavior));
        windows.desktopCount = 2;
        // The previous pass ended on desktop 1. Without this the window would already be on the
        // current desktop and no switch would be needed.
        windows.current = 0;
        clearWindows();
        addWindow(10, "Away");
        windows.windowsByHandle[10].desktop = 1;
        actions.desktopSwitches.clear();
        // Toggling also reports a focused window here, not a toggled one, because the window is
        // brought into view first.
        EXPECT_EQ(click(behavior), (DockItemActivationResult{Kind::focusedWindow, 10}));
        EXPECT_EQ(actions.desktopSwitches, std::vector<int>{1});
        EXPECT_EQ(windows.current, 1);
        EXPECT_EQ(windows.active, 10u);
        EXPECT_TRUE(actions.minimized.empty()) << "a window of another desktop is focused, not minimised";
    }
}

TEST_F(ActivationTest, KeepingTheDesktopSkipsWindowsElsewhereAndUnhidesAHiddenApplicationAsALastResort) {
    windows.desktopCount = 2;
    addWindow(10, "Away");
    windows.windowsByHandle[10].desktop = 1;
    EXPECT_EQ(click(DockItemActivationBehavior::openOrFocus, Policy::preserveCurrentSpace),
              (DockItemActivationResult{Kind::failed, std::nullopt}));
    // The failed click must leave no trace: neither a desktop switch nor a raised window.
    EXPECT_TRUE(actions.desktopSwitches.empty());
    EXPECT_TRUE(actions.activated.empty());

    applications.hide(kPid);
    EXPECT_EQ(click(DockItemActivationBehavior::openOrFocus, Policy::preserveCurrentSpace),
              (DockItemActivationResult{Kind::requestedAppActivation, std::nullopt}));
    // Hiding the application is the one thing that changed, and it turns the failure into a
    // request. The lists hold everything since the test began, so a single entry also proves that
    // the first click asked for nothing.
    EXPECT_EQ(applications.unhidden(), std::vector<int>{kPid});
    EXPECT_EQ(applications.activated(), std::vector<int>{kPid});
    EXPECT_TRUE(actions.desktopSwitches.empty());
}

TEST_F(ActivationTest, ThePublicActivationOfAnEndedApplicationFailsSoTheLastResortLaunchesIt) {
    EXPECT_TRUE(service().requestPublicActivation(application));
    applications.stopRunning(kPid);
    EXPECT_FALSE(service().requestPublicActivation(application));
    // Planted so the launch below can be seen to forget the old window of the ended application.
    service().lastFocusedWindowNumberByPID[kPid] = 10;
    DockItemActivationRequest request;
    request.launchOrReopen = [this] {
        ++launches;
        return true;
    };
    // With the application gone, the public request is refused, so the launch callback is the
    // remaining way to succeed.
    EXPECT_EQ(service().performLastResortActivation(application, request),
              (DockItemActivationResult{Kind::launchedOrReopened, std::nullopt}));
    EXPECT_EQ(launches, 1);
    EXPECT_FALSE(service().lastFocusedWindowNumberByPID.contains(kPid));
    EXPECT_EQ(applications.activated(), std::vector<int>{kPid}) << "only the first, running, request";
}

// ---- The follow-ups of a raise ----

TEST_F(ActivationTest, TheCheckAfterARaiseRaisesAgainAndAsksForTheApplicationOnlyWhenTheWindowStayedAway) {
    struct Case {
        const char* name;
        bool minimised;
        int desktop;
        bool frontmost;
        // Counts only the raises made when the delayed check runs, not those made by the focus
        // call itself.
        std::size_t raisesAtCheck;
        std::vector<int> applicationRequests;
    };
    const Case cases[] = {
        {"in front and focused: nothing more", false, 0, true, 0, {}},
        {"minimised before: raised again, never the application as a whole", true, 0, false, 3, {}},
        {"still elsewhere and not minimised before: the application as a whole", false, 1, false, 2, {kPid}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows.desktopCount = 2;
        windows.current = 0;
        clearWindows();
        addWindow(10);
        windows.windowsByHandle[10].state->minimized = c.minimised;
        windows.windowsByHandle[10].desktop = c.desktop;
        applications.makeActive(c.frontmost ? kPid : kOtherPid);
        // Dereferenced without a test, so the window has to be in the list by now.
        const auto element = *windows.windowElement(10);
        // The window manager leaves a window of another desktop where it is.
        actions.accepts = c.desktop == 0;
        service().refreshWindowSnapshots();
        // The list of application requests keeps growing over the cases, so the position is noted
        // and only the entries after it are compared. They cover both the focus call and the
        // check.
        const std::size_t before = applications.activated().size();
        // Reports failure when the window manager refuses, but the delayed check is still expected
        // to run, as the third case shows.
        EXPECT_EQ(service().focusWindowElement(element, 10, application), c.desktop == 0);
        actions.accepts = c.desktop == 0;
        const std::size_t raised = actions.activated.size();
        // Brackets the check: nothing more may be raised up to 0.11 s, and everything expected
        // must have happened by 0.13 s.
        scheduler.advance(0.11);
        EXPECT_EQ(actions.activated.size(), raised);
        scheduler.advance(0.02);
        EXPECT_EQ(actions.activated.size() - raised, c.raisesAtCheck);
        EXPECT_EQ(std::vector<int>(applications.activated().begin() + static_cast<long>(before),
                                   applications.activated().end()),
                  c.applicationRequests);
        EXPECT_EQ(actions.restored.size(), c.minimised ? 1u : 0u) << "restored once, by the raise";
        // The restore count is compared as a total, so a restore left from the second case would
        // spoil the third.
        actions.restored.clear();
        actions.activated.clear();
    }
    actions.accepts = true;
}

TEST_F(ActivationTest, ABrowsersWindowIsRaisedAgainAt005And016Seconds) {
    // Focuses the same window for the given application and returns how many raises fell into each
    // of four time steps.
    const auto raisesAround = [this](const platform::RunningApplication& app) {
        clearWindows();
        addWindow(10, "Page");
        windows.windowsByHandle[10].pid = app.pid;
        service().refreshWindowSnapshots();
        PreviewWindowDescriptor descriptor;
        descriptor.windowID = 10;
        descriptor.title = "Page";
        descriptor.frame = Rect(100, 100, 400, 300);
        EXPECT_TRUE(service().focusPreviewWindow(descriptor, app));
        std::vector<std::size_t> added;
        // The steps end at 0.049, 0.051, 0.158 and 0.162 s, so the second and fourth are narrow
        // windows around 0.05 and 0.16. The third also spans the ordinary check after a raise,
        // which is why neither run compares it.
        for (const double step : {0.049, 0.002, 0.107, 0.004}) {
            const std::size_t before = actions.activated.size();
            scheduler.advance(step);
            added.push_back(actions.activated.size() - before);
        }
        // Lets the remaining follow-ups run out, so that none from the first application is
        // counted for the second.
        scheduler.advance(1);
        return added;
    };
    const auto terminal = raisesAround(application);
    // A copy that differs only in its id, with the same process and window, so the extra raises
    // can come from nothing else.
    platform::RunningApplication browser = application;
    browser.desktopId = "org.mozilla.firefox.desktop";
    const auto firefox = raisesAround(browser);
    EXPECT_EQ(terminal[0], 0u);
    EXPECT_EQ(terminal[1], 0u);
    EXPECT_EQ(terminal[3], 0u);
    EXPECT_EQ(firefox[0], 0u);
    EXPECT_GT(firefox[1], 0u) << "at 0.05 s";
    EXPECT_GT(firefox[3], 0u) << "at 0.16 s";
}

// ---- Preview windows ----

TEST(DescriptorEvidence, ScoresWeighNumbersTitlesFramesAndTheWindowListRecord) {
    const Rect frame(100, 100, 400, 300);
    // Sets neither window numbers nor a window list record, so title and frame are the only
    // evidence until a case adds more.
    const auto evidence = [&](std::string elementTitle, Rect elementFrame) {
        DescriptorWindowEvidence e;
        e.windowNumber = 10;
        e.targetTitle = "Report draft";
        e.targetFrame = frame;
        e.elementTitle = std::move(elementTitle);
        e.elementFrame = elementFrame;
        return e;
    };
    auto byNumbers = evidence("Something else", Rect(900, 900, 100, 100));
    byNumbers.ownNumber = byNumbers.resolvedNumber = 10;
    // Without a target frame there is nothing to compare frames with, and the titles differ, so
    // the 220 comes from the two numbers.
    byNumbers.targetFrame.reset();
    // The element's own title is blank and its frame far away, so the total of 350 has to come
    // from the record.
    auto withRecord = evidence("", Rect(900, 900, 100, 100));
    withRecord.hasRecord = true;
    withRecord.targetOnScreen = false;
    withRecord.recordOnScreen = false;
    withRecord.recordTitle = "Report draft";
    withRecord.recordFrame = Rect(101, 101, 400, 300);
    struct Case {
        const char* name;
        DescriptorWindowEvidence evidence;
        int score;
    };
    const Case cases[] = {
        {"own and resolved number: 220 whatever the title", byNumbers, 220},
        {"an equal title and a frame 10 points off", evidence("Report draft", Rect(110, 100, 400, 300)), 200},
        {"a contained title and a frame 30 points off", evidence("report", Rect(130, 100, 400, 300)), 150},
        {"a frame within 2 points alone", evidence("", Rect(101, 101, 400, 300)), 220},
        {"a record: both off screen, the same title, a frame 2 points off", withRecord, 90 + 60 + 80 + 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppWindowToggleService::descriptorEvidenceScore(c.evidence), c.score);
    }
}

TEST_F(ActivationTest, ADescriptorFocusesTheWindowItMatchesAndOtherwiseAsksByItsNumber) {
    addWindow(11, "Mail");
    addWindow(10, "Report draft");
    windows.active.reset();
    service().refreshWindowSnapshots();
    PreviewWindowDescriptor report;
    report.windowID = 10;
    report.title = "Report draft";
    // 10 points off the real frame of 100, 100: a descriptor may be slightly out of date and still
    // find its window.
    report.frame = Rect(110, 100, 400, 300);
    EXPECT_TRUE(service().focusPreviewWindow(report, application));
    EXPECT_EQ(windows.active, 10u);
    EXPECT_EQ(service().lastDockClickWindowNumberByPID[kPid], 10);

    // A window that went away and resembles none: the number alone, and the application as a whole.
    PreviewWindowDescriptor gone;
    gone.windowID = 99;
    gone.title = "Calendar";
    gone.frame = Rect(1200, 700, 200, 150);
    // Drops the raises made for the report, so the list below can show 99 and nothing else.
    actions.activated.clear();
    // Succeeds although window 99 is not in the list, so the result says that the requests went
    // out, not that a window came forward.
    EXPECT_TRUE(service().focusDescriptorWindow(gone.windowID, application, gone.title, gone.frame, true));
    EXPECT_EQ(actions.activated, std::vector<platform::WindowHandle>{99});
    EXPECT_EQ(applications.activated(), std::vector<int>{kPid});
}

TEST_F(ActivationTest, PreviewButtonsMinimiseRestoreZoomAndGoFullScreen) {
    addWindow(11, "Fixed size");
    windows.windowsByHandle[11].canMaximize = false;
    addWindow(10, "Document");
    service().refreshWindowSnapshots();

    // The same call twice gives opposite requests: the first maximises, the second undoes it.
    EXPECT_TRUE(service().toggleZoom(10, application));
    EXPECT_TRUE(service().toggleZoom(10, application));
    EXPECT_EQ(actions.maximizeRequests,
              (std::vector<std::pair<platform::WindowHandle, bool>>{{10, true}, {10, false}}));
    // A window that cannot be maximised is sent to full screen instead, with no maximise request
    // added.
    EXPECT_TRUE(service().toggleZoom(11, application));
    EXPECT_EQ(actions.fullScreenRequests, (std::vector<std::pair<platform::WindowHandle, bool>>{{11, true}}));

    EXPECT_TRUE(service().toggleMinimize(10, application));
    EXPECT_TRUE(windows.windowsByHandle[10].state->minimized);
    // Cleared so that window 10 being active afterwards proves the restoring call activated it as
    // well.
    windows.active.reset();
    EXPECT_TRUE(service().toggleMinimize(10, application));
    EXPECT_FALSE(windows.windowsByHandle[10].state->minimized);
    EXPECT_EQ(windows.active, 10u);

    // From here both buttons must refuse before asking the window manager for anything: the totals
    // stay at one minimise and two maximise requests from the earlier calls.
    accessibility.trusted = false;
    EXPECT_FALSE(service().toggleMinimize(10, application));
    EXPECT_FALSE(service().toggleZoom(10, application));
    EXPECT_EQ(actions.minimized.size(), 1u);
    EXPECT_EQ(actions.maximizeRequests.size(), 2u);
}

}  // namespace
}  // namespace wharfside
