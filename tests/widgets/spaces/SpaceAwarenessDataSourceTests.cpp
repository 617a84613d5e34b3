/*
 * Runs SpaceAwarenessDataSource against simulated services on a manual clock and checks when it
 * refreshes, which results it publishes and how long it retains minimized applications. An event
 * or request leads to a snapshot, whose results come back through runOnMain and are published or
 * dropped by generation. The tests follow this path in the trace lines, each stamped with the
 * clock's time. A direct requestRefresh starts at once, while events first wait for a quiet
 * moment. A derived fixture adds window change news and screens, and one test builds sources of
 * its own to check context keys.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "model/DisplayScreenResolving.h"
#include "model/DockState.h"
#include "platform/PlatformInfo.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimWindowListChanges.h"
#include "platform/sim/SimWorkspaceEvents.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/spaces/SpaceAwarenessDataSource.h"

namespace wharfside {
namespace {

using Trigger = SpaceAwarenessRefreshTrigger;

// Results set by the test; every request is kept.
class ScriptedSpaceSnapshot final : public SpaceAwarenessSnapshotting {
  public:
    // Keeps a copy of each request, so a test can see what the source knew when the refresh
    // started, such as the permission and the retained applications.
    SpaceFetchResults fastSnapshot(const SpaceAwarenessSnapshotRequest& request) override {
        requests.push_back(request);
        return results;
    }
    // Goes through fastSnapshot, so a legacy run is among the requests too: in the first test
    // three requests include one legacy run.
    SpaceFetchResults legacySnapshot(const SpaceAwarenessSnapshotRequest& request) override {
        ++legacyRuns;
        return fastSnapshot(request);
    }

    SpaceFetchResults results;
    std::vector<SpaceAwarenessSnapshotRequest> requests;
    int legacyRuns = 0;
};

// A trace line with the manual clock's time in seconds when it was written; starts() takes the
// refresh times from it.
struct TracedLine {
    double at;
    std::string text;
};

// The data source on a manual clock: snapshots run at once, and their results reach the main thread
// at once or when the test hands them over.
class SpaceSourceTest : public ::testing::Test {
  protected:
    // The source gets plain pointers to the fixture's services. It is declared last and so
    // destroyed before them. Window change news and screens are left out, which makes it poll.
    void SetUp() override {
        SpaceAwarenessDataSource::Collaborators c;
        c.scheduler = &scheduler;
        c.applications = &applications;
        c.workspaces = &workspaces;
        c.accessibility = &accessibility;
        c.snapshot = snapshot;
        c.runInBackground = [](std::function<void()> work) { work(); };
        // While results are held, they queue in the order their refreshes started, so held[0]
        // answers the first. The snapshot has run by then; only its delivery waits, and a test may
        // deliver in any order.
        c.runOnMain = [this](std::function<void()> work) {
            if (holdResults)
                held.push_back(std::move(work));
            else
                work();
        };
        c.trace = [this](const std::string& line) { lines.push_back({scheduler.now(), line}); };
        source = std::make_unique<SpaceAwarenessDataSource>(std::move(c));
    }

    // The refreshes started since `from`, as (time, trigger) pairs.
    std::vector<std::pair<double, std::string>> starts(std::size_t from = 0) const {
        std::vector<std::pair<double, std::string>> found;
        static const std::string prefix = "[spaceAwareness.refreshStart] ";
        // The start is an index into all lines, not into refreshes: a test notes lines.size() and
        // passes it later to leave out what came before.
        for (std::size_t i = from; i < lines.size(); ++i) {
            const std::string& text = lines[i].text;
            if (!text.starts_with(prefix)) continue;
            // The 8 is the length of "trigger=". The value runs to the next space, so
            // "trigger=manual hasAccessibility=false" gives "manual".
            const auto begin = text.find("trigger=") + 8;
            found.emplace_back(lines[i].at, text.substr(begin, text.find(' ', begin) - begin));
        }
        return found;
    }
    // Compares whole lines, where matching() goes by the beginning only.
    int count(const std::string& text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const TracedLine& line) { return line.text == text; }));
    }
    std::vector<std::string> matching(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : lines)
            if (line.text.starts_with(prefix)) found.push_back(line.text);
        return found;
    }

    platform::sim::ManualScheduler scheduler;
    platform::SimApplications applications;
    platform::SimWorkspaceEvents workspaces;
    platform::SimAccessibilityManager accessibility;
    // Shared with the source, so a test can change the results between two refreshes.
    std::shared_ptr<ScriptedSpaceSnapshot> snapshot = std::make_shared<ScriptedSpaceSnapshot>();
    bool holdResults = false;
    std::vector<std::function<void()>> held;
    std::vector<TracedLine> lines;
    std::unique_ptr<SpaceAwarenessDataSource> source;
};

// The bundle identifier equals the stable id, so the item can be matched to a running application
// even when the pid differs.
SpaceAwarenessItem appItem(const std::string& stableID, const std::string& name, std::int32_t pid) {
    SpaceAwarenessItem item;
    item.id = Uuid::generate();
    item.stableID = stableID;
    item.name = name;
    item.path = "/apps/" + name + ".desktop";
    item.bundleID = stableID;
    item.processIdentifier = pid;
    return item;
}

// Adds the .desktop suffix, so the tests name a process and its item by the same identifier.
platform::RunningApplication process(int pid, const std::string& desktopId) {
    platform::RunningApplication application;
    application.pid = pid;
    application.desktopId = desktopId + ".desktop";
    application.name = desktopId;
    return application;
}

TEST_F(SpaceSourceTest, MonitorsOnlyWhileAWidgetIsShown) {
    // Without a widget on screen not even a manual request starts a refresh.
    source->requestRefresh(Trigger::manual);
    EXPECT_TRUE(starts().empty());
    EXPECT_FALSE(source->isPolling());

    source->widgetDidAppear();
    // The second widget only raises the count: monitoring and the initial refresh start once.
    source->widgetDidAppear();
    EXPECT_TRUE(source->isMonitoring());
    EXPECT_TRUE(source->isPolling());
    EXPECT_TRUE(source->isCheckingPermission());
    EXPECT_EQ(count("[SpaceAwarenessDataSource] Started monitoring"), 1);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].second, "initial");

    source->widgetDidDisappear();
    EXPECT_TRUE(source->isMonitoring());
    source->widgetDidDisappear();
    // One more than appeared: the count stays at 0 instead of going to -1. The count is traced
    // again, which makes two lines with 0, but monitoring stops only once.
    source->widgetDidDisappear();
    EXPECT_EQ(source->activeWidgetCount(), 0);
    EXPECT_FALSE(source->isMonitoring());
    EXPECT_FALSE(source->isPolling());
    EXPECT_FALSE(source->isCheckingPermission());
    EXPECT_EQ(count("[SpaceAwarenessDataSource] Stopped monitoring (no active widgets)"), 1);
    EXPECT_EQ(count("[SpaceAwarenessDataSource] Widget disappeared, active count: 0"), 2);

    // Idle: nothing is scheduled, and events start nothing.
    const std::size_t before = lines.size();
    applications.startRunning(process(20, "org.example.Mail"));
    scheduler.advance(30);
    EXPECT_TRUE(starts(before).empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // The generation count goes on after a restart; older systems take the legacy snapshot.
    platform::PlatformInfo::setMajorVersion(15);
    source->widgetDidAppear();
    // The version is a setting for the whole process, so it is put back at once. It is read anew
    // for each refresh: the manual one below takes the fast snapshot again, and legacyRuns stays
    // at 1.
    platform::PlatformInfo::setMajorVersion(std::nullopt);
    EXPECT_NE(lines.back().text.find("Started monitoring"), std::string::npos);
    // Holds the generation given out last; the second initial refresh is traced as generation 2.
    EXPECT_EQ(source->refreshCoordinator().nextGeneration, 2u);
    EXPECT_EQ(snapshot->legacyRuns, 1);
    EXPECT_NE(matching("[spaceAwareness.refreshStart]")
                  .back()
                  .find("generation=2 trigger=initial hasAccessibility=false "
                        "useLegacyEnumeration=true"),
              std::string::npos);
    source->requestRefresh(Trigger::manual);
    EXPECT_EQ(snapshot->legacyRuns, 1);
    EXPECT_EQ(snapshot->requests.size(), 3u);
}

TEST_F(SpaceSourceTest, ABurstOfEventsRefreshesOnceWithItsLastTrigger) {
    source->widgetDidAppear();
    const std::size_t before = lines.size();
    // Each start begins the 300 ms wait anew. The last comes at 1.9 s, so the refresh is due at
    // 2.2 s: the clock stands at 2.0 after the loop, then at 2.19, just before it, and at 2.21,
    // just after.
    for (int i = 0; i < 20; ++i) {
        applications.startRunning(process(100 + i, "app" + std::to_string(i)));
        scheduler.advance(0.1);
    }
    // The twentieth came at 1.9 s.
    scheduler.advance(0.19);
    EXPECT_TRUE(starts(before).empty());
    scheduler.advance(0.02);
    ASSERT_EQ(starts(before).size(), 1u);
    EXPECT_NEAR(starts(before)[0].first, 2.2, 1e-9);
    EXPECT_EQ(starts(before)[0].second, "application_event");

    // An activation just before the polling tick at 3 s: one refresh, with the tick's trigger.
    scheduler.advance(0.7);
    // The clock is at 2.91 s, so the activation alone would refresh at 3.21 s. The tick at 3 s
    // goes through the same wait, moves the refresh to 3.3 s and replaces its trigger.
    applications.makeActive(105);
    scheduler.advance(0.5);
    ASSERT_EQ(starts(before).size(), 2u);
    EXPECT_NEAR(starts(before)[1].first, 3.3, 1e-9);
    EXPECT_EQ(starts(before)[1].second, "polling");
}

TEST_F(SpaceSourceTest, EachDesktopSwitchIsConfirmedAndABurstRefreshesFastOnce) {
    source->widgetDidAppear();
    scheduler.advance(1);
    const std::size_t before = lines.size();
    // The switches come at 1.00, 1.05 and 1.10 s. The fast refresh waits for 90 ms without another
    // switch: 1.10 + 0.09 = 1.19 s. The confirmations are not merged; each follows its own switch
    // by 350 ms.
    for (int i = 0; i < 3; ++i) {
        workspaces.switchWorkspace();
        if (i < 2) scheduler.advance(0.05);
    }
    // Ends at 2.10 s, after the last confirmation at 1.45 s and before the first polling tick at 3
    // s, so no other trigger gets into the list.
    scheduler.advance(1);
    EXPECT_EQ(count("[spaceAwareness.spaceDidChange] screensHaveSeparateSpaces=false"), 3);
    const std::vector<std::pair<double, std::string>> expected = {{1.19, "space_change_fast"},
                                                                  {1.35, "space_change_confirmation"},
                                                                  {1.40, "space_change_confirmation"},
                                                                  {1.45, "space_change_confirmation"}};
    const auto found = starts(before);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].first, expected[i].first, 1e-9) << i;
        EXPECT_EQ(found[i].second, expected[i].second) << i;
    }
}

TEST_F(SpaceSourceTest, DropsAStaleResultAndPublishesOnlyChanges) {
    // Set before the widget appears, so that the initial refresh is held as well.
    holdResults = true;
    source->widgetDidAppear();  // 1, initial
    int changed = 0;
    QObject::connect(source.get(), &SpaceAwarenessDataSource::itemsChanged, [&] { ++changed; });
    // The initial snapshot has already run and found nothing, so generation 1 carries an empty
    // result, while 2 and 3 both carry Mail.
    snapshot->results = {
        {"A", {{appItem("org.example.Mail", "Mail", 5)}, {"org.example.Mail"}, {5}, {}, {}, {}}}};
    source->requestRefresh(Trigger::manual);   // 2
    source->requestRefresh(Trigger::polling);  // 3
    ASSERT_EQ(held.size(), 3u);
    EXPECT_TRUE(source->isLoading());
    // The results come back in the reverse order.
    held[2]();
    // Generation 2 arrives after 3 but is not stale, since a polling refresh does not outrank a
    // manual one. It brings the same list, hence updated=false and no second signal.
    held[1]();
    // Superseded by 2 and dropped; published, its empty result would take Mail away again.
    held[0]();
    EXPECT_EQ(matching("[spaceAwareness.refreshComplete]"),
              (std::vector<std::string>{
                  "[spaceAwareness.refreshComplete] generation=3 trigger=polling contextCount=1 "
                  "appCount=1 contextKeys=[\"A\"] updated=true",
                  "[spaceAwareness.refreshComplete] generation=2 trigger=manual contextCount=1 "
                  "appCount=1 contextKeys=[\"A\"] updated=false"}));
    // Only the manual refresh may make the initial one stale; the polling one may not.
    EXPECT_EQ(matching("[spaceAwareness.refreshStale]"),
              (std::vector<std::string>{
                  "[spaceAwareness.refreshStale] generation=1 trigger=initial supersededBy=2"}));
    EXPECT_EQ(changed, 1);
    // Loading ends even though the last answer to arrive was dropped.
    EXPECT_FALSE(source->isLoading());
    ASSERT_EQ(source->items().size(), 1u);
    EXPECT_EQ(source->itemsByContext().at("A")[0].name, "Mail");

    // A stale result publishes nothing, not even when it differs.
    snapshot->results = {};
    source->requestRefresh(Trigger::polling);  // 4
    source->requestRefresh(Trigger::polling);  // 5
    // Generation 5: it empties the list and gives the second signal. Generation 4, delivered after
    // it, is stale, because between two polling refreshes the newer one wins.
    held[4]();
    held[3]();
    EXPECT_EQ(matching("[spaceAwareness.refreshStale]").back(),
              "[spaceAwareness.refreshStale] generation=4 trigger=polling supersededBy=5");
    EXPECT_TRUE(source->items().empty());
    EXPECT_EQ(changed, 2);
}

TEST_F(SpaceSourceTest, ARetainedApplicationLeavesTwoAndAHalfSecondsAfterItIsSeenAgain) {
    accessibility.trusted = true;
    source->widgetDidAppear();
    const SpaceAwarenessItem mail = appItem("org.example.Mail", "Mail", 5);
    // What a snapshot reports for a minimized Mail: process 5 runs, but no stable id is on screen.
    // The other result adds just that id.
    const SpaceFetchResult hidden{{}, {}, {5}, {{"org.example.Mail", 5}}, {}, {}};
    SpaceFetchResult onScreen = hidden;
    onScreen.onScreenStableIDs = {"org.example.Mail"};
    const auto retained = [&] {
        const auto& all = source->retainedMinimizedAppsByContext();
        return all.contains("A") && all.at("A").contains("org.example.Mail");
    };

    source->retainMinimizedApp(mail, "A");
    EXPECT_TRUE(retained());
    // Must be set before the clock moves: retaining asks for a manual refresh 300 ms later, and a
    // result without context A would let Mail go.
    snapshot->results = {{"A", hidden}};
    scheduler.advance(0.3);
    EXPECT_EQ(starts().back().second, "manual");
    EXPECT_TRUE(retained());
    EXPECT_EQ(snapshot->requests.back().retainedMinimizedAppsByContext.at("A").size(), 1u);

    struct Step {
        double at;
        bool onScreen;
        bool stillRetained;
    };
    // Moves the clock to each step's absolute time, so the times must rise. The result is set
    // before the clock moves, so a polling refresh on the way already sees the new state.
    const auto play = [&](std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            snapshot->results = {{"A", step.onScreen ? onScreen : hidden}};
            scheduler.advance(step.at - scheduler.now());
            source->requestRefresh(Trigger::manual);
            EXPECT_EQ(retained(), step.stillRetained) << step.at;
        }
    };
    // Seen at 1 s (and by the polling refresh at 3.3 s): kept at 3.4 s, gone at 3.6 s.
    play({{1.0, true, true}, {3.4, true, true}, {3.6, true, false}});

    // Leaving the screen in between forgets when it was seen.
    snapshot->results = {{"A", hidden}};
    source->retainMinimizedApp(mail, "A");
    // Being hidden at 4.5 s starts the count anew: seen again at 5.0 s, Mail stays until 7.5 s, so
    // it is there at 7.4 and gone at 7.6. Counted from the first sighting it would be gone by 7.4
    // already.
    play({{4.0, true, true}, {4.5, false, true}, {5.0, true, true}, {7.4, true, true}, {7.6, true, false}});

    // Gone when it no longer runs, or when its context is not in the result.
    for (const SpaceFetchResults& results :
         {SpaceFetchResults{{"A", {{}, {}, {}, {}, {}, {}}}}, SpaceFetchResults{{"B", hidden}}}) {
        // Retained anew in each round, because the round before removed it. In the first result A
        // is there but process 5 does not run; in the second it runs, but only B is reported.
        source->retainMinimizedApp(mail, "A");
        snapshot->results = results;
        source->requestRefresh(Trigger::manual);
        EXPECT_FALSE(retained());
    }
}

TEST_F(SpaceSourceTest, RetainedApplicationsGoWithoutTrustWhenTheyEndAndOnADesktopSwitch) {
    accessibility.trusted = true;
    source->widgetDidAppear();
    int permission = 0;
    QObject::connect(source.get(), &SpaceAwarenessDataSource::accessibilityPermissionChanged,
                     [&](bool) { ++permission; });
    source->retainMinimizedApp(appItem("org.example.Mail", "Mail", 5), "A");
    // Nothing announces the loss. The refresh reads the permission itself and drops the retained
    // applications before it fills its request, so the snapshot gets neither.
    accessibility.trusted = false;
    source->requestRefresh(Trigger::manual);
    EXPECT_TRUE(source->retainedMinimizedAppsByContext().empty());
    EXPECT_FALSE(source->hasAccessibilityPermission());
    EXPECT_TRUE(snapshot->requests.back().retainedMinimizedAppsByContext.empty());
    EXPECT_FALSE(snapshot->requests.back().hasAccessibility);

    // Lets the refresh that retaining asked for, due at 0.3 s, go by before the lines are marked.
    // The next advance then ends at 2.01 s, just after the check at 2 s.
    scheduler.advance(0.5);
    const std::size_t before = lines.size();
    accessibility.trusted = true;
    // The check every 2 s notices the grant; its refresh follows 300 ms later.
    scheduler.advance(1.51);
    EXPECT_TRUE(source->hasAccessibilityPermission());
    EXPECT_TRUE(starts(before).empty());
    scheduler.advance(0.3);
    ASSERT_EQ(starts(before).size(), 1u);
    EXPECT_EQ(starts(before)[0].second, "permission_change");
    EXPECT_NE(matching("[spaceAwareness.refreshStart]").back().find("hasAccessibility=true"),
              std::string::npos);
    // Connected after the start, so these are at least the loss and the grant.
    EXPECT_GE(permission, 2);
    {  // An ended application and a desktop switch.
        accessibility.trusted = true;
        applications.setInstalled(
            {{"org.example.Mail.desktop", "Mail", "", "", "", {}, "/apps/Mail.desktop"}});
        source->widgetDidAppear();
        source->retainMinimizedApp(appItem("org.example.Mail", "Mail", 5), "A");
        // A second context shows that the end of Mail touches only its own entry.
        source->retainMinimizedApp(appItem("org.example.Notes", "Notes", 6), "B");
        ASSERT_EQ(source->retainedMinimizedAppsByContext().size(), 2u);
        // Matched by bundle identifier although the process differs.
        applications.startRunning(process(50, "org.example.Mail"));
        applications.stopRunning(50);
        // The size counts contexts: A is gone as a key, not left behind with an empty map.
        EXPECT_EQ(source->retainedMinimizedAppsByContext().size(), 1u);
        EXPECT_TRUE(source->retainedMinimizedAppsByContext().contains("B"));

        workspaces.switchWorkspace();
        // Cleared by the switch itself: the clock has not moved, so no delayed refresh can have
        // done it.
        EXPECT_TRUE(source->retainedMinimizedAppsByContext().empty());
        EXPECT_EQ(count("[SpaceAwarenessDataSource] Cleared retained minimized apps after space change"), 1);
        // With nothing retained, a further switch traces no clearing.
        workspaces.switchWorkspace();
        EXPECT_EQ(count("[SpaceAwarenessDataSource] Cleared retained minimized apps after space change"), 1);
    }
}

// The data source told of the window manager's changes, over one screen or two.
class SpaceSourceOnWindowChanges : public SpaceSourceTest {
  protected:
    // Replaces the source from SetUp with one that also gets window change news and screens. It
    // must run before a widget appears, since the new source starts without any. The resolving
    // object goes first because it was built over the screens replaced next.
    void follow(std::size_t screenCount) {
        std::vector<platform::ScreenInfo> shown{platform::simScreen(1, "DP-1", {{0, 0}, {1920, 1080}}, true)};
        if (screenCount > 1) shown.push_back(platform::simScreen(2, "HDMI-1", {{1920, 0}, {1280, 1024}}));
        resolving.reset();
        screens = std::make_unique<platform::SimScreens>(shown);
        resolving = std::make_unique<DisplayScreenResolving>(*screens, platform::Clock::system());
        SpaceAwarenessDataSource::Collaborators c;
        c.scheduler = &scheduler;
        c.applications = &applications;
        c.workspaces = &workspaces;
        c.accessibility = &accessibility;
        c.windowChanges = &changes;
        c.screens = resolving.get();
        c.snapshot = snapshot;
        c.runInBackground = [](std::function<void()> work) { work(); };
        c.runOnMain = [](std::function<void()> work) { work(); };
        c.trace = [this](const std::string& line) { lines.push_back({scheduler.now(), line}); };
        source = std::make_unique<SpaceAwarenessDataSource>(std::move(c));
    }
    // This class's members are destroyed before the base's, and the source belongs to the base.
    // Without the reset it would outlive the window changes and screens it points to.
    void TearDown() override { source.reset(); }

    platform::SimWindowListChanges changes;
    std::unique_ptr<platform::SimScreens> screens;
    std::unique_ptr<DisplayScreenResolving> resolving;
};

TEST_F(SpaceSourceOnWindowChanges, RefreshesWhenTheWindowManagerSaysAndWaitsOtherwise) {
    follow(1);
    source->widgetDidAppear();
    ASSERT_EQ(starts().size(), 1u);
    // With window change news there is neither a polling timer nor a permission timer, which is
    // why nothing is pending below.
    EXPECT_TRUE(source->followsWindowChanges());
    EXPECT_FALSE(source->isPolling());
    EXPECT_FALSE(source->isCheckingPermission());
    // Nothing changes: nothing is scheduled, nothing refreshes.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(30);
    EXPECT_EQ(starts().size(), 1u);

    // A window opening writes several lists at once: one refresh, 300 ms after the last.
    for (int i = 0; i < 5; ++i) {
        // The changes come from 30.0 to 30.4 s, so the refresh is due at 30.4 + 0.3 = 30.7 s; the
        // loop itself ends at 30.5 s.
        changes.changeList();
        scheduler.advance(0.1);
    }
    scheduler.advance(0.3);
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_NEAR(starts()[1].first, 30.7, 1e-9);
    EXPECT_EQ(starts()[1].second, "application_event");
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A window manager starting is news of the lists too: the refresh reads the permission again.
    EXPECT_FALSE(source->hasAccessibilityPermission());
    // No timer looks for the grant here, so it stays unnoticed until a refresh runs, and the list
    // change brings one about.
    accessibility.trusted = true;
    changes.changeList();
    scheduler.advance(0.3);
    EXPECT_TRUE(source->hasAccessibilityPermission());

    // On one screen a moving window stays where it is shown.
    const std::size_t before = starts().size();
    changes.moveWindow();
    scheduler.advance(1);
    EXPECT_EQ(starts().size(), before);

    // Without a widget on screen the news is not followed.
    source->widgetDidDisappear();
    changes.changeList();
    // The news is not even scheduled, so nothing is left to be dropped later.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(1);
    EXPECT_EQ(starts().size(), before);
}

TEST_F(SpaceSourceOnWindowChanges, AMoveCountsOnTwoScreensAndARetainedAppIsLookedAtOnceAfterTheDelay) {
    follow(2);
    accessibility.trusted = true;
    source->widgetDidAppear();
    // With a second screen a move can change a window's context, so it takes the same 300 ms wait
    // and trigger as a change of the lists.
    changes.moveWindow();
    scheduler.advance(0.3);
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_EQ(starts()[1].second, "application_event");

    const SpaceAwarenessItem mail = appItem("org.example.Mail", "Mail", 5);
    const SpaceFetchResult hidden{{}, {}, {5}, {{"org.example.Mail", 5}}, {}, {}};
    SpaceFetchResult onScreen = hidden;
    onScreen.onScreenStableIDs = {"org.example.Mail"};
    const auto retained = [&] { return source->retainedMinimizedAppsByContext().contains("A"); };
    snapshot->results = {{"A", hidden}};
    source->retainMinimizedApp(mail, "A");
    // Runs the refresh that retaining asked for; it finds Mail running but not on screen, so no
    // removal is planned.
    scheduler.advance(0.3);
    EXPECT_TRUE(retained());
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "kept while minimised: nothing to look at later";

    // Its window comes back: the refresh that sees it is followed by one 2.5 s later, which lets it
    // go, and then nothing.
    snapshot->results = {{"A", onScreen}};
    changes.changeList();
    scheduler.advance(0.3);
    // The refresh ran at the very end of the advance, so this is the moment Mail was first seen on
    // screen.
    const double seen = scheduler.now();
    EXPECT_TRUE(retained());
    // Exactly the delay is enough: the look comes at 2.5 s after the sighting, and an application
    // seen that long ago is already let go. While the lists stay still, no other refresh would do
    // it.
    scheduler.advance(SpaceAwarenessDataSource::retainedVisibleRemovalDelay);
    EXPECT_FALSE(retained());
    EXPECT_NEAR(starts().back().first, seen + 2.5, 1e-9);
    EXPECT_EQ(starts().back().second, "polling");
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(SpaceAwarenessContexts, NameEachScreenDockAndWindow) {
    platform::SimScreens screens({platform::simScreen(1, "DP-1", {{0, 0}, {1920, 1080}}, true),
                                  platform::simScreen(2, "HDMI-1", {{1920, 0}, {1280, 1024}})});
    platform::sim::ManualScheduler scheduler;
    const DisplayScreenResolving resolving(screens, platform::Clock::system());
    SpaceAwarenessDataSource::Collaborators c;
    c.scheduler = &scheduler;
    c.screens = &resolving;
    c.trace = [](const std::string&) {};
    SpaceAwarenessDataSource source(std::move(c));

    const auto all = screens.screens();
    const std::string left = source.contextKey(all[0]), right = source.contextKey(all[1]);
    EXPECT_EQ(left, resolving.enhancedStableID(all[0]));
    EXPECT_NE(left, right);
    // From x = 2000 to 2300 the window lies wholly on the right screen, which spans 1920 to 3200.
    // The next one, from 1800 to 2000, has 120 of its 200 on the left and 80 on the right.
    EXPECT_EQ(source.contextKey(Rect{{2000, 100}, {300, 300}}), right);
    // Mostly on the left screen, and nowhere near either.
    EXPECT_EQ(source.contextKey(Rect{{1800, 100}, {200, 300}}), left);
    // Overlaps neither screen, so the nearer one is taken: the right screen ends at 3200, the left
    // at 1920.
    EXPECT_EQ(source.contextKey(Rect{{5000, 0}, {10, 10}}), right);

    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    // A dock's key is the preferred screen id without the blanks around it, then the screen id,
    // then a fixed fallback. A preferred id of blanks alone counts as absent, so the second check
    // gets "7".
    dock.preferredScreenID = "  stored-id\n";
    dock.screenId = "7";
    EXPECT_EQ(source.contextKey(dock), "stored-id");
    dock.preferredScreenID = " ";
    EXPECT_EQ(source.contextKey(dock), "7");
    dock.screenId.reset();
    EXPECT_EQ(source.contextKey(dock), SpaceAwarenessDataSource::fallbackContextKey);

    // A snapshot names windows' contexts from the screens taken with its request.
    SpaceAwarenessSnapshotRequest request;
    // The two lists run in parallel: each key belongs to the screen at the same index, so both
    // must be in the same order.
    request.screens = all;
    request.screenContextKeys = {left, right};
    request.fallbackContextKey = SpaceAwarenessDataSource::fallbackContextKey;
    EXPECT_EQ(request.contextKey(Rect{{2000, 100}, {300, 300}}), right);

    SpaceAwarenessDataSource::Collaborators none;
    none.scheduler = &scheduler;
    none.trace = [](const std::string&) {};
    SpaceAwarenessDataSource blind(std::move(none));
    // Without screens there is nothing to place a rectangle on, so it gets a fixed key.
    EXPECT_EQ(blind.contextKey(Rect{{0, 0}, {10, 10}}), "screen:unknown");
}

TEST_F(SpaceSourceTest, AssistantsReadEachWidgetsVisibleItems) {
    // Sharing the source is what makes the registry give out an object for its role; clearing it
    // below takes the object away.
    SpaceAwarenessDataSource::setShared(source.get());
    const auto object =
        WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::spaceAwarenessDataSource);
    ASSERT_TRUE(object);
    const Uuid widget = Uuid::generate();
    // A widget that has stored no items gives no list at all, not an empty one.
    EXPECT_FALSE(object->entries(widget));
    applications.setInstalled({{"org.example.Mail.desktop", "Mail", "", "", "", {}, "/apps/Mail.desktop"}});
    applications.startRunning(process(61, "org.example.Mail"));
    // The tile holds pid 60 while Mail now runs as 61. The entry gives both: pid from the item,
    // and running_pid from the application found by its identifier.
    SpaceAwarenessItem mail = appItem("org.example.Mail", "Mail", 60);
    mail.preferredWindowNumber = 4242;
    source->setVisibleItems(widget, {mail});
    const auto entries = object->entries(widget);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    const auto& entry = (*entries)[0];
    EXPECT_EQ(*entry["stable_id"]->stringValue(), "org.example.Mail");
    EXPECT_EQ(entry["pid"]->numberValue(), 60);
    EXPECT_EQ(entry["running_pid"]->numberValue(), 61);
    EXPECT_EQ(entry["preferredWindowNumber"]->numberValue(), 4242);
    // Takes the widget's list away altogether, so the answer is again the one from before it was
    // set.
    source->removeVisibleItems(widget);
    EXPECT_FALSE(object->entries(widget));
    SpaceAwarenessDataSource::setShared(nullptr);
    EXPECT_FALSE(WidgetRuntimeRegistry::shared().sharedObject(WidgetRuntimeRole::spaceAwarenessDataSource));
    // Does not depend on the shared pointer: it still gives this source after that was cleared.
    EXPECT_EQ(SpaceAwarenessDataSource::current(), source.get());
}

}  // namespace
}  // namespace wharfside
