// The window previews' cache: when descriptors are rebuilt and capturable windows listed, and its
// observers of other applications, on the stand-ins with time and workers in the test's hands.
#include <gtest/gtest.h>

#include <deque>

#include "dock/items/AppWindowToggleService.h"
#include "dock/previews/PreviewWindowCacheService.h"
#include "model/DockNotifications.h"
#include "platform/PlatformInfo.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimWindowCapture.h"
#include "platform/sim/SimWindowObserver.h"
#include "platform/sim/SimWindowReader.h"
#include "platform/sim/SimWorkspaceEvents.h"

namespace wharfside {
namespace {

using platform::WindowObserver;

// Process ids of two ordinary applications and of the process the service counts as its own, which
// it must leave out.
constexpr int kTerminal = 501, kEditor = 502, kOwnPid = 900;

// A serial worker whose work waits until the test runs it; counts what it was given.
struct ManualQueue {
    std::deque<std::function<void()>> waiting;
    int submitted = 0;
    PreviewWindowCacheService::Worker worker() {
        // The worker holds a pointer to this queue, so the queue has to outlive the service it is
        // given to.
        return [this](std::function<void()> work) {
            ++submitted;
            waiting.push_back(std::move(work));
        };
    }
    void run() {
        // Work is taken off the queue before it runs, and the loop looks again after each piece,
        // so work that submits more to the same queue has that run too.
        while (!waiting.empty()) {
            auto work = std::move(waiting.front());
            waiting.pop_front();
            work();
        }
    }
};

// The listing, with a hook that runs while it is under way.
class HookedCapture final : public WindowImageCapture {
  public:
    using WindowImageCapture::WindowImageCapture;
    // The fetch is counted first, then the hook runs, then failure is decided: a failed listing
    // still counts as a fetch, and the hook can change the test's state before a result exists.
    std::optional<ShareableWindowsByPID> fetchShareableWindowsByPID() const override {
        ++fetches;
        if (duringFetch) duringFetch();
        if (failing) return std::nullopt;
        return WindowImageCapture::fetchShareableWindowsByPID();
    }
    // Mutable because the overridden fetch is const.
    mutable int fetches = 0;
    bool failing = false;
    std::function<void()> duringFetch;
};

platform::RunningApplication app(int pid, std::string name) {
    platform::RunningApplication a;
    a.pid = pid;
    a.name = std::move(name);
    return a;
}

class PreviewCacheTest : public ::testing::Test {
  protected:
    PreviewCacheTest() {
        addWindow(11, kTerminal, Rect(0, 0, 400, 300), "Shell");
        addWindow(21, kEditor, Rect(500, 0, 400, 300), "Notes");
        addWindow(31, kOwnPid, Rect(0, 500, 400, 300), "Dock");
        applications.startRunning(app(kTerminal, "Terminal"));
        applications.startRunning(app(kEditor, "Editor"));
        applications.startRunning(app(kOwnPid, "Wharfside"));
        accessibility.trusted = true;
        AppWindowToggleService::Collaborators windowServices(applications);
        windowServices.windows = &reader;
        windowServices.accessibility = &accessibility;
        windowServices.clock = &clock;
        // Snapshot work is dropped, so descriptors appear in these tests through the refreshes
        // that the test runs itself.
        windowServices.snapshotQueue = [](std::function<void()>) {};
        windows = std::make_unique<AppWindowToggleService>(std::move(windowServices));
    }
    // The version is set for the whole process, so it is cleared here to keep one test's value
    // from reaching the next.
    ~PreviewCacheTest() override { platform::PlatformInfo::setMajorVersion(std::nullopt); }

    void addWindow(platform::WindowHandle handle, int pid, Rect frame, std::string title) {
        platform::SimWindowReader::Window w;
        w.pid = pid;
        w.topLeftFrame = frame;
        w.title = std::move(title);
        // A handle already present is replaced.
        reader.windowsByHandle[handle] = w;
        // Window lists are read anew.
        clock.advance(1);
    }

    PreviewWindowCacheService& service() {
        if (!service_) {
            PreviewWindowCacheService::Collaborators c{*windows, applications, notifications, scheduler,
                                                       [this] { return enabled; }};
            c.capture = &capture;
            c.windowReader = &reader;
            c.observer = &observer;
            c.accessibility = &accessibility;
            c.workspaces = &workspaces;
            c.screens = &screens;
            c.ownPid = kOwnPid;
            c.refreshQueue = refreshes.worker();
            c.shareableRefreshQueue = listings.worker();
            // The observers' bookkeeping at once, on the test's thread.
            c.axRegistrationQueue = [](std::function<void()> work) { work(); };
            // Work meant for the main thread waits as well, which lets a test see the state
            // between a finished listing and the refreshes it causes.
            c.mainQueue = main.worker();
            service_ = std::make_unique<PreviewWindowCacheService>(std::move(c));
        }
        return *service_;
    }
    void setPreviews(bool on) {
        // The flag changes before the notice is posted, since a service that reacts during the
        // post reads it at once.
        enabled = on;
        notifications.post(DockNotifications::dockHoverPreviewsSettingChanged);
    }
    void runAll() {
        // A listing queues work on the main queue, and that queues refreshes, which come earlier
        // in the round and so wait for the next one. Five rounds leave room for such chains.
        for (int i = 0; i < 5; ++i) {
            listings.run();
            refreshes.run();
            main.run();
        }
    }
    std::vector<PreviewWindowDescriptor> cached(int pid) {
        return windows->cachedPreviewWindows(app(pid, ""));
    }
    std::size_t windowKeys(int pid) {
        // Kept in a variable so that both iterators belong to the same set of keys.
        const auto keys = service().registrations().registeredKeys;
        // There is one key for each pair of window and notification, so a count is the number of
        // windows times the number of window notifications.
        return std::count_if(keys.begin(), keys.end(),
                             [pid](const auto& k) { return k.pid == pid && k.isWindow(); });
    }
    std::size_t applicationKeys(int pid) {
        const auto keys = service().registrations().registeredKeys;
        return std::count_if(keys.begin(), keys.end(),
                             [pid](const auto& k) { return k.pid == pid && !k.isWindow(); });
    }
    // How many windows the listing stored for the process: without trust descriptors are built
    // from the listing alone.
    std::size_t listed(int pid) {
        // Trust is on again afterwards, whatever it was before.
        accessibility.trusted = false;
        const auto count = windows->resolvePreviewWindows(app(pid, "")).size();
        accessibility.trusted = true;
        return count;
    }
    // Starts the service with previews on and lets every first refresh run.
    void startWarm() {
        // Set before start(), which warms the applications when previews are already on.
        enabled = true;
        service().start();
        runAll();
        // Counts from here on belong to the test and not to the warm-up.
        refreshes.submitted = listings.submitted = 0;
    }

    platform::SimApplications applications;
    platform::SimWindowReader reader;
    platform::SimAccessibilityManager accessibility;
    platform::SimWindowCapture simCapture;
    HookedCapture capture{{&simCapture, &reader, {}}};
    platform::SimWindowObserver observer;
    platform::SimWorkspaceEvents workspaces;
    platform::SimScreens screens;
    platform::NotificationCenter notifications;
    platform::sim::ManualScheduler scheduler;
    platform::sim::ManualClock clock{Date{0}};
    ManualQueue refreshes, listings, main;
    bool enabled = false;
    std::unique_ptr<AppWindowToggleService> windows;

  private:
    std::unique_ptr<PreviewWindowCacheService> service_;
};

// ---- The setting ----

TEST_F(PreviewCacheTest,
       WithPreviewsOffStartOnlyObservesTheSettingAndTurningItOnWarmsEveryEligibleApplication) {
    service().start();
    // Long enough for a debounced request to come due, had start() made one.
    scheduler.advance(5);
    EXPECT_FALSE(service().isStarted());
    EXPECT_EQ(observer.creations, 0);
    EXPECT_EQ(refreshes.submitted + listings.submitted, 0);

    setPreviews(true);
    EXPECT_TRUE(service().isStarted());
    // Immediate: one refresh for each application but this one, and one listing.
    EXPECT_EQ(refreshes.submitted, 2);
    EXPECT_EQ(listings.submitted, 1);
    EXPECT_EQ(service().observedPIDs(), (std::set<int>{kTerminal, kEditor}));
    // One key for each notification of the application, and below one for each notification of its
    // single window.
    EXPECT_EQ(applicationKeys(kTerminal), std::size(WindowObserver::previewApplicationNotifications));
    EXPECT_EQ(windowKeys(kTerminal), std::size(WindowObserver::previewWindowNotifications));
    runAll();
    ASSERT_EQ(cached(kTerminal).size(), 1u);
    EXPECT_EQ(cached(kTerminal)[0].title, "Shell");
    EXPECT_EQ(cached(kEditor).size(), 1u);
    EXPECT_TRUE(cached(kOwnPid).empty());

    // Applied again while on: nothing new.
    refreshes.submitted = listings.submitted = 0;
    setPreviews(true);
    // Still the two observers from the first time.
    EXPECT_EQ(observer.creations, 2);
    EXPECT_EQ(refreshes.submitted + listings.submitted, 0);
}

TEST_F(PreviewCacheTest, TurningPreviewsOffEmptiesTheListingCancelsPendingWorkAndKeepsTheDescriptors) {
    startWarm();
    ASSERT_EQ(listed(kTerminal), 1u);
    applications.makeActive(kTerminal);  // a debounced refresh and listing
    setPreviews(false);
    // Read before time passes or a queue runs: the listing is emptied within the notice itself.
    EXPECT_EQ(listed(kTerminal), 0u);
    // Passes the debounce of the activation above, so a request that had not been cancelled would
    // show in the counts.
    scheduler.advance(1);
    runAll();
    EXPECT_FALSE(service().isStarted());
    EXPECT_EQ(refreshes.submitted + listings.submitted, 0);
    EXPECT_TRUE(service().observedPIDs().empty());
    EXPECT_TRUE(service().registrations().registeredKeys.empty());
    // Descriptors outlast the switch; the listing does not.
    EXPECT_EQ(cached(kTerminal).size(), 1u);
    // An activation no longer reaches the stopped service.
    applications.makeActive(kEditor);
    scheduler.advance(1);
    EXPECT_EQ(refreshes.submitted, 0);

    // Stopping ends the observation of the setting too.
    service().stop();
    // The notice is posted with the setting on, but the service no longer listens.
    setPreviews(true);
    EXPECT_FALSE(service().isStarted());
}

TEST_F(PreviewCacheTest, AListingThatCompletesAfterPreviewsWentOffStoresNothing) {
    // Turns previews off from inside the fetch, after the listing has begun and before its result
    // is handed back.
    capture.duringFetch = [this] { setPreviews(false); };
    enabled = true;
    service().start();
    // The listing runs alone, so the two warm-ups from the start are still waiting when previews
    // go off.
    listings.run();
    EXPECT_EQ(capture.fetches, 1);
    EXPECT_FALSE(service().isStarted());
    runAll();
    EXPECT_EQ(listed(kTerminal), 0u);
    // No refresh follows a dropped listing, and the warm-ups handed over before ran no more.
    EXPECT_EQ(refreshes.submitted, 2);
    // Those two warm-ups do run in runAll, yet store nothing now that the service is stopped.
    EXPECT_TRUE(cached(kTerminal).empty());
}

// ---- The listing ----

TEST_F(PreviewCacheTest, ASuccessfulListingIsStoredWholeAndRefreshesItsApplicationsAtOnce) {
    startWarm();
    EXPECT_EQ(listed(kTerminal), 1u);
    reader.windowsByHandle.erase(11);
    // Without this step the window list read earlier could still count as current and hold window
    // 11.
    clock.advance(1);
    // An immediate request reaches the worker without the scheduler moving.
    service().scheduleShareableRefresh(true);
    ASSERT_EQ(listings.submitted, 1);
    listings.run();
    EXPECT_EQ(listed(kTerminal), 0u);
    // The new listing takes the place of the old one: the terminal's entry goes because it is
    // missing from the result, while the editor's is there again.
    EXPECT_EQ(listed(kEditor), 1u);
    // The eligible applications of the listing are refreshed at once, from the main thread.
    EXPECT_EQ(refreshes.submitted, 0);
    main.run();
    // One refresh, for the editor: the terminal has no window in this listing, and this process is
    // not eligible.
    EXPECT_EQ(refreshes.submitted, 1);

    // A failed listing keeps what was stored.
    capture.failing = true;
    // With window 11 back, a stored result would list it, so the 0 below shows that the failed
    // listing changed nothing.
    addWindow(11, kTerminal, Rect(0, 0, 400, 300), "Shell");
    service().scheduleShareableRefresh(true);
    listings.run();
    EXPECT_EQ(listed(kTerminal), 0u);
    EXPECT_EQ(listed(kEditor), 1u);

    // Not usable (capture not allowed): the listing is emptied and nothing is fetched.
    simCapture.allowed = false;
    service().scheduleShareableRefresh(true);
    // Still the two requests from before: the permission is checked ahead of the queue, so no work
    // is submitted.
    EXPECT_EQ(listings.submitted, 2);
    EXPECT_EQ(listed(kEditor), 0u);
}

TEST_F(PreviewCacheTest, ListingRequestsAreDebouncedAndFromVersion26NeedSomethingOnScreen) {
    startWarm();
    service().scheduleShareableRefresh(false);
    scheduler.advance(0.2);
    service().scheduleShareableRefresh(false);
    // This is 0.44 s after the first request but 0.24 s after the second, and nothing has run: the
    // second request started the wait again. Another 0.02 s makes it 0.26 s and lets one listing
    // through.
    scheduler.advance(0.24);
    EXPECT_EQ(listings.submitted, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(listings.submitted, 1);

    listings.run();
    ASSERT_EQ(listed(kTerminal), 1u);

    platform::PlatformInfo::setMajorVersion(26);
    // Permission is still given here; what is missing is a window on screen.
    for (auto& [handle, w] : reader.windowsByHandle) w.mapped = false;
    clock.advance(1);
    service().scheduleShareableRefresh(true);
    // The count stays at 1 because the request ends before the queue, and it empties the stored
    // listing on the way.
    EXPECT_EQ(listings.submitted, 1);
    EXPECT_EQ(listed(kTerminal), 0u);
    // Below 26 the permission alone decides.
    platform::PlatformInfo::setMajorVersion(15);
    service().scheduleShareableRefresh(true);
    // The windows are still unmapped, and the request goes through all the same.
    EXPECT_EQ(listings.submitted, 2);
}

// ---- Descriptor refreshes ----

TEST_F(PreviewCacheTest,
       ThreeActivationsWithin015SecondsGiveOneRefreshAndAnImmediateRequestReplacesAPendingOne) {
    startWarm();
    // Activations come at 0, 0.05 and 0.10 s, and the loop ends at 0.15 s, 0.05 s after the last.
    // The step of 0.11 s below makes that 0.16 s, enough for the one refresh they share.
    for (int i = 0; i < 3; ++i) {
        applications.makeActive(kTerminal);
        scheduler.advance(0.05);
    }
    EXPECT_EQ(refreshes.submitted, 0);
    scheduler.advance(0.11);
    EXPECT_EQ(refreshes.submitted, 1);
    runAll();

    refreshes.submitted = 0;
    service().scheduleDescriptorRefresh(app(kEditor, "Editor"), false);
    service().scheduleDescriptorRefresh(app(kEditor, "Editor"), true);
    EXPECT_EQ(refreshes.submitted, 1);
    // The replaced request would have come due within this second and made the count 2.
    scheduler.advance(1);
    EXPECT_EQ(refreshes.submitted, 1);
}

TEST_F(PreviewCacheTest, HoverWarmUpsAreThrottledTo1Point5SecondsPerApplicationAlsoWhileStopped) {
    service().start();  // previews off
    const auto terminal = app(kTerminal, "Terminal");
    service().warmUpOnDemand(terminal);
    scheduler.advance(1.0);
    // Refused, being 1.0 s after the first. It does not restart the interval either: the request
    // at 1.5 s is let through although it comes 0.5 s after this one. The editor has an interval
    // of its own.
    service().warmUpOnDemand(terminal);
    service().warmUpOnDemand(app(kEditor, "Editor"));
    EXPECT_EQ(refreshes.submitted, 2);
    scheduler.advance(0.5);  // 1.5 s after the first
    service().warmUpOnDemand(terminal);
    EXPECT_EQ(refreshes.submitted, 3);
    refreshes.run();
    // Descriptors are built on demand even though the service is not started.
    EXPECT_EQ(cached(kTerminal).size(), 1u);

    // Neither this process nor one that does not run is warmed.
    service().warmUpOnDemand(app(kOwnPid, "Wharfside"));
    service().warmUpOnDemand(app(777, "Gone"));
    service().scheduleDescriptorRefresh(app(777, "Gone"), true);
    // None of the three requests reached the worker, the immediate one included.
    EXPECT_EQ(refreshes.submitted, 3);
}

TEST_F(PreviewCacheTest, AfterATerminationEveryEntryOfTheProcessGoesAndAListingRunsAtOnce) {
    startWarm();
    // Both maps are filled by hand, so that their entries are there to be removed.
    windows->lastFocusedWindowNumberByPID[kTerminal] = 11;
    windows->lastDockClickWindowNumberByPID[kTerminal] = 11;
    applications.makeActive(kTerminal);  // a pending refresh
    listings.submitted = 0;
    // These checks make sure there is something to lose; otherwise the empty results after the
    // termination would prove nothing.
    ASSERT_EQ(cached(kTerminal).size(), 1u);
    ASSERT_EQ(listed(kTerminal), 1u);
    ASSERT_GT(windows->cachedAXWindowElementCount(kTerminal), 0u);

    applications.stopRunning(kTerminal);
    EXPECT_EQ(listings.submitted, 1);  // immediate
    scheduler.advance(1);
    // The wait before it was longer than the debounce, so a pending refresh left in place would
    // have been submitted and could have brought the entries back.
    EXPECT_EQ(refreshes.submitted, 0);  // the pending refresh was cancelled
    EXPECT_TRUE(cached(kTerminal).empty());
    EXPECT_EQ(listed(kTerminal), 0u);
    EXPECT_FALSE(windows->lastFocusedWindowNumberByPID.contains(kTerminal));
    EXPECT_FALSE(windows->lastDockClickWindowNumberByPID.contains(kTerminal));
    EXPECT_EQ(windows->cachedAXWindowElementCount(kTerminal), 0u);
    EXPECT_EQ(service().observedPIDs(), std::set<int>{kEditor});
    EXPECT_EQ(applicationKeys(kTerminal) + windowKeys(kTerminal), 0u);
    // The other application's descriptors are untouched.
    EXPECT_EQ(cached(kEditor).size(), 1u);
}

TEST_F(PreviewCacheTest, DesktopAndScreenChangesRefreshEveryEligibleApplicationDebounced) {
    startWarm();
    // Two events at the same moment share one debounce: two applications give two refreshes rather
    // than four, and one listing.
    workspaces.switchWorkspace();
    platform::ScreenInfo added;
    added.runtimeId = "2";
    added.frame = added.visibleFrame = Rect(0, 0, 1280, 800);
    screens.add(added);
    EXPECT_EQ(refreshes.submitted, 0);
    scheduler.advance(0.25);
    EXPECT_EQ(refreshes.submitted, 2);
    EXPECT_EQ(listings.submitted, 1);
}

// ---- Observers ----

TEST_F(PreviewCacheTest, ObservingAnApplicationAgainRegistersOnlyWhatIsMissing) {
    startWarm();
    // The calls made while warming up are skipped by position, so the loop below sees the new ones
    // alone.
    const auto before = observer.calls.size();
    addWindow(12, kTerminal, Rect(0, 400, 400, 300), "Second shell");
    service().ensureAXObserver(app(kTerminal, "Terminal"));
    // The total is still 2, so the observer the terminal already had is used again.
    EXPECT_EQ(observer.creations, 2);
    // Only the new window's notices were asked for.
    ASSERT_EQ(observer.calls.size() - before, std::size(WindowObserver::previewWindowNotifications));
    for (auto it = observer.calls.begin() + static_cast<long>(before); it != observer.calls.end(); ++it)
        EXPECT_EQ(it->window, 12u);
    // Two windows now, each with a full set of keys.
    EXPECT_EQ(windowKeys(kTerminal), 2 * std::size(WindowObserver::previewWindowNotifications));

    // A registration that was there already counts as made; a failed one is tried again next time.
    observer.failingWindows.insert(13);
    addWindow(13, kTerminal, Rect(0, 800, 400, 300), "Third shell");
    service().registerWindowNotifications(kTerminal);
    // The third window's failed registrations leave no keys, which is why the next call asks for
    // them again.
    EXPECT_EQ(windowKeys(kTerminal), 2 * std::size(WindowObserver::previewWindowNotifications));
    observer.failingWindows.clear();
    service().registerWindowNotifications(kTerminal);
    EXPECT_EQ(windowKeys(kTerminal), 3 * std::size(WindowObserver::previewWindowNotifications));
}

TEST_F(PreviewCacheTest, AnApplicationWithoutWindowsDropsItsWindowKeysAndKeepsItsOwn) {
    startWarm();
    reader.windowsByHandle.erase(11);
    // The clock has not moved since the window went, so the registration does not depend on the
    // list's age.
    service().registerWindowNotifications(kTerminal);
    EXPECT_EQ(windowKeys(kTerminal), 0u);
    EXPECT_EQ(applicationKeys(kTerminal), std::size(WindowObserver::previewApplicationNotifications));
    EXPECT_EQ(windowKeys(kEditor), std::size(WindowObserver::previewWindowNotifications));

    // A list that cannot be read leaves the keys alone.
    reader.listReadable = false;
    service().registerWindowNotifications(kEditor);
    // An unreadable list is not the same as an empty one: taking it for empty would drop the keys
    // of windows that are still there.
    EXPECT_EQ(windowKeys(kEditor), std::size(WindowObserver::previewWindowNotifications));
}

TEST_F(PreviewCacheTest, WindowNoticesUpdateTheKeysAndRefreshTheirApplicationDebounced) {
    startWarm();
    addWindow(12, kTerminal, Rect(0, 400, 400, 300), "Second shell");
    service().handleAXNotification({kTerminal, 12}, WindowObserver::windowCreated);
    // Keys change within the notice; the refresh it asks for waits for the debounce.
    EXPECT_EQ(windowKeys(kTerminal), 2 * std::size(WindowObserver::previewWindowNotifications));
    EXPECT_EQ(windows->cachedAXWindowElementCount(kTerminal), 2u);
    service().handleAXNotification({kTerminal, 11}, WindowObserver::elementDestroyed);
    // The reader still lists window 11 here, so its keys go because of the notice and not because
    // a list was read again.
    EXPECT_EQ(windowKeys(kTerminal), std::size(WindowObserver::previewWindowNotifications));
    service().handleAXNotification({kTerminal, 12}, WindowObserver::titleChanged);
    EXPECT_EQ(refreshes.submitted + listings.submitted, 0);
    scheduler.advance(0.25);
    // Three notices about one application end in one refresh and one listing.
    EXPECT_EQ(refreshes.submitted, 1);
    EXPECT_EQ(listings.submitted, 1);

    // A notice of a process that does not run is ignored.
    service().handleAXNotification({777, 70}, WindowObserver::windowCreated);
    // Time enough for a debounced refresh, had the notice been taken up.
    scheduler.advance(1);
    EXPECT_EQ(refreshes.submitted, 1);
}

TEST_F(PreviewCacheTest, WithoutTrustASyncRemovesEveryObserver) {
    startWarm();
    ASSERT_EQ(service().observedPIDs().size(), 2u);
    accessibility.trusted = false;
    // The terminal is in the list handed over and loses its observer too, so it is the missing
    // trust that removes them and not absence from the list.
    service().syncAXObservers({app(kTerminal, "Terminal")});
    EXPECT_TRUE(service().observedPIDs().empty());
    EXPECT_TRUE(service().registrations().registeredKeys.empty());
    EXPECT_TRUE(observer.observed.empty());
}

}  // namespace
}  // namespace wharfside
