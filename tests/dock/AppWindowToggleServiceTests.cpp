// The window service's view of other applications' windows, on the stand-in window manager.
#include <gtest/gtest.h>

#include <thread>

#include "WindowServiceTestSupport.h"
#include "platform/JsonText.h"

namespace wharfside {
namespace {

using namespace window_service_testing;

// ---- Snapshots ----

TEST_F(WindowServiceTest, ASnapshotIsServedFor015SecondsAndThenRefreshedOnceInTheBackground) {
    windows.windowsByHandle[10] = window(kPid, Rect(0, 0, 400, 300), "First");
    service();
    ASSERT_EQ(queued.size(), 1u);  // the first refresh, queued at creation
    runQueued();
    ASSERT_EQ(windows.windowListReads, 1);
    windows.windowsByHandle[11] = window(kPid, Rect(0, 0, 400, 300), "Second");

    clock.set(Date{0.149});
    EXPECT_EQ(service().allWindowsSnapshot().size(), 1u);
    EXPECT_EQ(service().onScreenWindowNumberSnapshot(), std::set<int>{10});
    EXPECT_EQ(windows.windowListReads, 1);
    EXPECT_TRUE(queued.empty());

    // Stale on the main thread: the old list at once, and one refresh queued however often asked.
    clock.set(Date{0.15});
    EXPECT_EQ(service().allWindowsSnapshot().size(), 1u);
    EXPECT_EQ(service().allWindowsSnapshot().size(), 1u);
    EXPECT_EQ(service().onScreenWindowNumberSnapshot(), std::set<int>{10});
    EXPECT_EQ(queued.size(), 1u);
    EXPECT_EQ(windows.windowListReads, 1);
    runQueued();
    EXPECT_EQ(service().allWindowsSnapshot().size(), 2u);
    EXPECT_EQ(service().onScreenWindowNumberSnapshot(), (std::set<int>{10, 11}));

    // Elsewhere a stale snapshot is read again and stored.
    windows.windowsByHandle[12] = window(kPid, Rect(0, 0, 400, 300), "Third");
    clock.advance(0.2);
    onMain = false;
    EXPECT_EQ(service().allWindowsSnapshot().size(), 3u);
    EXPECT_TRUE(queued.empty());
    onMain = true;
    EXPECT_EQ(service().allWindowsSnapshot().size(), 3u);
}

TEST_F(WindowServiceTest, AListThatCannotBeReadKeepsThePreviousSnapshotAndItsTime) {
    windows.windowsByHandle[10] = window(kPid, Rect(0, 0, 400, 300));
    service();
    runQueued();
    windows.listReadable = false;
    clock.advance(1);
    // A refresh that fails stores nothing: the old list stays, still stale, so the next stale read
    // on the main thread queues another try.
    EXPECT_EQ(service().allWindowsSnapshot().size(), 1u);
    runQueued();
    EXPECT_EQ(service().allWindowsSnapshot().size(), 1u);
    EXPECT_EQ(queued.size(), 1u);
    onMain = false;
    EXPECT_EQ(service().cgWindows(kPid).size(), 1u);
    EXPECT_EQ(service().onScreenWindowNumberSnapshot(), std::set<int>{10});
}

TEST_F(WindowServiceTest, WithoutASnapshotTheFirstReaderOnTheMainThreadReadsAtOnce) {
    windows.windowsByHandle[10] = window(kPid, Rect(0, 0, 400, 300));
    EXPECT_EQ(service().allWindowsSnapshot().size(), 1u);
    EXPECT_EQ(queued.size(), 1u);  // the one of the creation, still pending
    // From another thread the read is the window list's own.
    clock.advance(1);
    std::size_t seen = 0;
    onMain = false;
    std::thread([&] { seen = service().allWindowsSnapshot().size(); }).join();
    EXPECT_EQ(seen, 1u);
}

// ---- Candidates and the last resort ----

TEST_F(WindowServiceTest, TheLastResortTakesTheLargestWindowTitledFirstThenOnScreen) {
    windows.windowsByHandle[77].desktop = 1;  // a known desktop for the untitled off-screen window
    windows.windowsByHandle[77].pid = kPid;
    struct Case {
        const char* name;
        std::vector<WindowListEntry> records;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"an off-screen titled 300x300 (10,090,000) beats an on-screen untitled 500x500 (5,250,000)",
         {record(1, Rect(0, 0, 500, 500), "", true), record(2, Rect(0, 0, 300, 300), "Notes", false)},
         2},
        {"of equal candidates the first wins",
         {record(3, Rect(0, 0, 400, 400), "A", true), record(4, Rect(0, 0, 400, 400), "B", true)},
         3},
        {"tiny and transparent windows are no candidates",
         {record(5, Rect(0, 0, 99, 500), "A", true), record(6, Rect(0, 0, 500, 500), "B", true, 0.005)},
         std::nullopt},
        {"an untitled off-screen window without a desktop is none",
         {record(7, Rect(0, 0, 500, 500), " ", false)},
         std::nullopt},
        {"an untitled off-screen window on a known desktop counts",
         {record(7, Rect(0, 0, 500, 500), "", false), record(77, Rect(0, 0, 200, 200), "", false)},
         77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(service().bestFallbackWindowNumber(c.records), c.expected);
    }
}

TEST_F(WindowServiceTest, UsableCandidatesNeedSizeAndOnScreenOrTitleOrTransparencyOrADesktop) {
    windows.windowsByHandle[9].pid = kPid;
    windows.windowsByHandle[9].desktop = std::nullopt;
    windows.windowsByHandle[9].title = "  ";
    struct Case {
        const char* name;
        WindowListEntry record;
        bool requireOnscreen;
        bool expected;
    };
    const Case cases[] = {
        {"off screen, untitled, transparent passes the loose test",
         record(9, Rect(0, 0, 300, 300), "", false, 0.0), false, true},
        {"the same opaque and without desktop fails", record(9, Rect(0, 0, 300, 300), "", false), false,
         false},
        {"with on screen required, off screen fails", record(9, Rect(0, 0, 300, 300), "Titled", false), true,
         false},
        {"titled off screen passes the loose test", record(9, Rect(0, 0, 300, 300), "Titled", false), false,
         true},
        {"99 x 500 always fails", record(9, Rect(0, 0, 99, 500), "Titled", true), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(service().isUsableWindowCandidate(c.record, c.requireOnscreen), c.expected);
    }
    // A blank name takes the other title where allowed.
    windows.windowsByHandle[9].title = " Other ";
    EXPECT_EQ(service().windowTitle(record(9, Rect(), "  ", true), true), "Other");
    EXPECT_EQ(service().windowTitle(record(9, Rect(), "  ", true), false), "");
}

// ---- Screens and Spaces ----

TEST_F(WindowServiceTest, WideShortStripsAreMeasuredAgainstTheirScreen) {
    struct Case {
        Rect frame;
        bool strip;
    };
    const Case cases[] = {
        {Rect(0, 0, 1400, 200), true},
        {Rect(0, 0, 1400, 300), false},       // height ratio above 0.26
        {Rect(0, 0, 1300, 200), false},       // width ratio below 0.68
        {Rect(3000, 3000, 1400, 200), true},  // outside every screen: the only one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.frame.size.width) + "x" +
                     testing::PrintToString(c.frame.size.height));
        EXPECT_EQ(service().isWideShortStrip(c.frame), c.strip);
    }
    screens.setScreens({});
    EXPECT_FALSE(service().isWideShortStrip(Rect(0, 0, 1400, 200)));
}

TEST(WindowServiceSpaces, TheBestMatchingFrameAndTheTargetSpace) {
    const std::vector<Rect> two = {Rect(0, 0, 1000, 1000), Rect(1000, 0, 1000, 1000)};
    EXPECT_EQ(AppWindowToggleService::indexOfBestMatchingFrame(Rect(900, 0, 200, 100), two),
              0u);  // equal: first
    EXPECT_EQ(AppWindowToggleService::indexOfBestMatchingFrame(Rect(1100, 0, 500, 100), two), 1u);
    EXPECT_EQ(AppWindowToggleService::indexOfBestMatchingFrame(Rect(2500, 0, 10, 10), two), 1u);  // nearest
    EXPECT_EQ(AppWindowToggleService::indexOfBestMatchingFrame(Rect(5000, 0, 10, 10), {two[0]}), 0u);
    EXPECT_EQ(AppWindowToggleService::indexOfBestMatchingFrame(Rect(0, 0, 10, 10), {}), std::nullopt);

    EXPECT_EQ(AppWindowToggleService::targetSpaceID({5, 3}, 4), 3);
    EXPECT_EQ(AppWindowToggleService::targetSpaceID({5, 3}, 5), std::nullopt);
    EXPECT_EQ(AppWindowToggleService::targetSpaceID({}, 1), std::nullopt);

    // A window without Spaces on the second display takes those of the other windows there.
    const std::vector<WindowSpaceResolutionCandidate> candidates = {{1, Rect(1100, 0, 300, 300), {}},
                                                                    {2, Rect(1200, 100, 300, 300), {2}},
                                                                    {3, Rect(100, 0, 300, 300), {1}},
                                                                    {4, Rect(1500, 0, 300, 300), {4}}};
    EXPECT_EQ(AppWindowToggleService::resolvedSpaceIDs(1, candidates, two), (std::set<int>{2, 4}));
    EXPECT_EQ(AppWindowToggleService::resolvedSpaceIDs(3, candidates, two), std::set<int>{1});
    EXPECT_EQ(AppWindowToggleService::resolvedSpaceIDs(1, {candidates[0], candidates[2]}, two),
              std::set<int>{});
    EXPECT_EQ(AppWindowToggleService::resolvedSpaceIDs(9, candidates, two), std::set<int>{});
}

TEST_F(WindowServiceTest, SpacesAreDesktopsCountedFromOne) {
    windows.desktopCount = 3;
    windows.current = 1;
    windows.windowsByHandle[10] = window(kPid, Rect(0, 0, 400, 300));
    windows.windowsByHandle[10].desktop = 2;
    windows.windowsByHandle[11] = window(kPid, Rect(0, 0, 400, 300));
    windows.windowsByHandle[11].sticky = true;
    windows.windowsByHandle[12] = window(kPid, Rect(0, 0, 400, 300));
    windows.windowsByHandle[12].desktop = std::nullopt;
    EXPECT_EQ(service().spaceIDs(10), std::set<int>{3});
    EXPECT_EQ(service().spaceIDs(11), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(service().spaceIDs(12), std::set<int>{});
    EXPECT_EQ(service().currentSpaceID(), 2);
    // On screen: the sticky window and the one of no desktop.
    EXPECT_EQ(service().currentSpaceIDs(service().allWindowsSnapshot()), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(service().onScreenWindowIDs(kPid), (std::set<std::uint32_t>{11, 12}));

    EXPECT_TRUE(service().switchToSpaceID(3));
    EXPECT_EQ(actions.desktopSwitches, std::vector<int>{2});
    EXPECT_EQ(service().currentSpaceID(), 3);
    EXPECT_FALSE(service().switchToSpaceID(0));  // none
    service().waitForCurrentSpace({3}, 0.15);    // there already: returns at once
}

// ---- Front process and public activation ----

TEST_F(WindowServiceTest, FrontProcessActivationAsksForTheWindowUnlessTheApplicationIsActivatedOnlyAsAWhole) {
    windows.windowsByHandle[10] = window(kPid, Rect(0, 0, 400, 300));
    EXPECT_TRUE(service().activateFrontProcess(10, application));
    EXPECT_EQ(windows.active, 10u);
    actions.accepts = false;
    EXPECT_FALSE(service().activateFrontProcess(10, application));
    actions.accepts = true;

    struct Case {
        const char* desktopId;
        bool listed;
    };
    defaults.setObject("WharfsidePublicActivationOnlyBundleIDs", Json::array({"Org.Example.Chat"}));
    const Case cases[] = {{"com.microsoft.teams2.desktop", true},
                          {"COM.Microsoft.Teams2", true},
                          {"org.example.chat.desktop", true},
                          {"org.example.chats.desktop", false},
                          {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktopId);
        platform::RunningApplication listed = application;
        listed.desktopId = c.desktopId;
        EXPECT_EQ(service().isPublicActivationOnly(listed), c.listed);
    }
    platform::RunningApplication teams = application;
    teams.desktopId = "com.microsoft.teams2.desktop";
    actions.activated.clear();
    EXPECT_FALSE(service().activateFrontProcess(10, teams));
    EXPECT_TRUE(actions.activated.empty());
    // A list that holds anything but texts names nothing.
    defaults.setObject("WharfsidePublicActivationOnlyBundleIDs", Json::array({"org.example.chat", 3}));
    platform::RunningApplication chat = application;
    chat.desktopId = "org.example.chat";
    EXPECT_FALSE(service().isPublicActivationOnly(chat));
}

// ---- Window elements ----

TEST_F(WindowServiceTest, ElementsAndRecordsMatchByFrameAndTitle) {
    windows.windowsByHandle[20] = window(kPid, Rect(0, 0, 600, 400), "Report");
    const auto element = [](Rect frame, std::string title) {
        WindowElement e;
        e.window = 20;
        e.topLeftFrame = frame;
        e.title = std::move(title);
        return e;
    };
    struct Case {
        const char* name;
        WindowListEntry record;
        WindowElement element;
        int score;
    };
    const Case cases[] = {
        {"frames 3 apart, equal titles", record(20, Rect(100, 100, 600, 400), "Report", true),
         element(Rect(103, 100, 600, 400), "Report"), 350},
        {"50 apart, titles that contain each other", record(20, Rect(100, 100, 600, 400), "Report", true),
         element(Rect(150, 100, 600, 400), "report - draft"), 100},
        {"30 apart, other titles", record(20, Rect(100, 100, 600, 400), "Report", true),
         element(Rect(100, 130, 600, 400), "Mail"), 160},
        {"a 99 x 300 record", record(20, Rect(100, 100, 99, 300), "Report", true),
         element(Rect(100, 100, 99, 300), "Report"), 0},
        {"an element without a frame", record(20, Rect(100, 100, 600, 400), "Report", true),
         element(Rect(100, 100, 0, 300), "Report"), 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(service().windowMatchScore(c.record, c.element), c.score);
    }
    // Its own number is kept only when its record agrees; else the best match of at least 140.
    const std::vector<WindowListEntry> records = {record(20, Rect(0, 0, 600, 400), "Elsewhere", true),
                                                  record(21, Rect(500, 500, 600, 400), "Report", true),
                                                  record(22, Rect(503, 500, 600, 400), "Report", true)};
    EXPECT_EQ(service().resolveWindowNumber(element(Rect(0, 2, 600, 400), "Other"), records, {}), 20u);
    EXPECT_EQ(service().resolveWindowNumber(element(Rect(500, 500, 600, 400), "Report"), records, {}), 21u);
    EXPECT_EQ(service().resolveWindowNumber(element(Rect(500, 500, 600, 400), "Report"), records, {21}), 22u);
    EXPECT_EQ(service().resolveWindowNumber(element(Rect(900, 0, 600, 400), "Other"), records, {}),
              std::nullopt);
}

TEST_F(WindowServiceTest, ExhaustiveFetchesAddUnlistedWindowsOfAWindowKind) {
    windows.windowsByHandle[30] = window(kPid, Rect(0, 0, 400, 300), "Listed");
    auto unlisted = window(kPid, Rect(0, 0, 400, 300), "Unlisted");
    unlisted.managed = false;
    windows.windowsByHandle[31] = unlisted;
    unlisted.type = WindowType::menu;
    windows.windowsByHandle[32] = unlisted;  // a menu is no window
    unlisted.type = std::nullopt;
    windows.windowsByHandle[33] = unlisted;  // no declared kind passes
    windows.windowsByHandle[40] = window(kPid + 1, Rect(0, 0, 400, 300), "Someone else's");

    const auto numbers = [](const std::vector<WindowElement>& elements) {
        std::vector<platform::WindowHandle> result;
        for (const auto& e : elements) result.push_back(e.window);
        return result;
    };
    EXPECT_EQ(numbers(service().fetchAXWindows(kPid, AXWindowDiscoveryMode::standard)),
              std::vector<platform::WindowHandle>{30});
    EXPECT_EQ(numbers(service().fetchAXWindows(kPid, AXWindowDiscoveryMode::exhaustive)),
              (std::vector<platform::WindowHandle>{30, 31, 33}));
    // Without the window manager's list, an exhaustive fetch still finds the unlisted ones.
    windows.listReadable = false;
    EXPECT_EQ(numbers(service().fetchAXWindows(kPid, AXWindowDiscoveryMode::exhaustive)),
              (std::vector<platform::WindowHandle>{31, 33}));
    EXPECT_TRUE(service().fetchAXWindows(kPid, AXWindowDiscoveryMode::standard).empty());
}

TEST_F(WindowServiceTest, WindowRulesTakeStandardWindowsAndDialogsWithControls) {
    const auto element = [](std::optional<std::string> subrole, bool buttons, std::optional<bool> fullscreen,
                            std::optional<bool> minimized) {
        WindowElement e;
        e.window = 1;
        e.subrole = std::move(subrole);
        e.canClose = buttons;
        e.fullscreen = fullscreen;
        e.minimized = minimized;
        return e;
    };
    struct Case {
        const char* name;
        WindowElement element;
        bool visible;    // with the minimised-state allowance
        bool described;  // without it
    };
    const Case cases[] = {
        {"a standard window with a button", element("AXStandardWindow", true, std::nullopt, std::nullopt),
         true, true},
        {"a dialog with a full-screen state", element("AXDialog", false, false, std::nullopt), true, true},
        {"another kind", element("AXUnknown", true, false, false), false, false},
        {"no readable kind, but a button", element(std::nullopt, true, std::nullopt, std::nullopt), true,
         true},
        {"only a minimised state", element("AXStandardWindow", false, std::nullopt, false), true, false},
        {"nothing at all", element("AXStandardWindow", false, std::nullopt, std::nullopt), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppWindowToggleService::isWindowElement(c.element, true), c.visible);
        EXPECT_EQ(AppWindowToggleService::isWindowElement(c.element, false), c.described);
    }
}

TEST_F(WindowServiceTest, TheElementCacheHolds64WindowsPerApplicationAndDropsWindowsThatWent) {
    for (std::uint32_t n = 1; n <= 64; ++n) {
        windows.windowsByHandle[n] = window(kPid, Rect(0, 0, 400, 300));
        service().cacheAXWindowElement(*windows.windowElement(n), n, kPid);
    }
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 64u);
    service().cacheAXWindowElement(*windows.windowElement(5), 5, kPid);  // again: replaced, nothing evicted
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 64u);
    windows.windowsByHandle[65] = window(kPid, Rect(0, 0, 400, 300));
    service().cacheAXWindowElement(*windows.windowElement(65), 65, kPid);
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 64u);
    EXPECT_TRUE(service().cachedAXWindowElement(65, kPid).has_value());
    service().cacheAXWindowElement(*windows.windowElement(65), 0, kPid);  // number 0 is never stored
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 64u);

    // A window that went away is reported missing and leaves the cache; a changed one is read anew.
    windows.windowsByHandle.erase(65);
    EXPECT_EQ(service().cachedAXWindowElement(65, kPid), std::nullopt);
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 63u);
    windows.windowsByHandle[10].title = "Renamed";
    EXPECT_EQ(service().cachedAXWindowElement(10, kPid)->title, "Renamed");

    // The first valid one, after dropping those that went.
    windows.windowsByHandle.erase(1);
    windows.windowsByHandle.erase(2);
    const auto first = service().firstValidCachedAXWindow(kPid);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->second, 3u);
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 62u);

    // An application that ends loses its elements and its remembered windows.
    service().lastFocusedWindowNumberByPID[kPid] = 3;
    service().lastDockClickWindowNumberByPID[kPid] = 3;
    applications.stopRunning(kPid);
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 0u);
    EXPECT_FALSE(service().lastFocusedWindowNumberByPID.contains(kPid));
    EXPECT_FALSE(service().lastDockClickWindowNumberByPID.contains(kPid));
}

TEST_F(WindowServiceTest, VisibleWindowsAndTheFocusedWindowAreCachedAndRemembered) {
    windows.windowsByHandle[50] = window(kPid, Rect(0, 0, 400, 300), "Back");
    windows.windowsByHandle[51] = window(kPid, Rect(0, 0, 400, 300), "Front");
    auto plain = window(kPid, Rect(0, 0, 400, 300), "Plain");
    plain.canClose = plain.canMinimize = plain.canMaximize = false;
    plain.state = std::nullopt;
    windows.windowsByHandle[52] = plain;
    windows.stacking = {51, 50, 52};
    const auto visible = service().collectVisibleWindows(kPid, AXWindowDiscoveryMode::standard);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].windowNumber, 50);
    EXPECT_EQ(visible[1].windowNumber, 51);
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 2u);

    // Without an active window of its own, the topmost.
    service().recordFocusedWindow(kPid);
    EXPECT_EQ(service().lastFocusedWindowNumberByPID[kPid], 51);
    windows.active = 50;
    service().recordFocusedWindow(kPid);
    EXPECT_EQ(service().lastFocusedWindowNumberByPID[kPid], 50);
    // A window without controls is not recorded.
    windows.active = 52;
    service().recordFocusedWindow(kPid);
    EXPECT_EQ(service().lastFocusedWindowNumberByPID[kPid], 50);
}

// ---- Descriptors ----

TEST_F(WindowServiceTest, DescriptorsCarryTitlesFramesAndStatesAndFocusedAndMainAreBothFocused) {
    windows.windowsByHandle[42] = window(kPid, Rect(10, 20, 800, 600), "Editor");
    windows.windowsByHandle[57] = window(kPid, Rect(30, 40, 700, 500), "");
    windows.windowsByHandle[60] = window(kPid, Rect(50, 60, 640, 480), "Minimised");
    windows.windowsByHandle[60].state->minimized = true;
    windows.windowsByHandle[60].canMaximize = false;
    windows.windowsByHandle[61] =
        window(kPid, Rect(0, 0, 80, 600), "Narrow");  // too small to match its record
    windows.active = 42;
    windows.mainWindows[kPid] = 57;
    const auto descriptors = service().refreshPreviewDescriptors(application);
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0],
              (PreviewWindowDescriptor{
                  42, "Editor", Rect(10, 20, 800, 600), true, {false, false, true, true, true, true}}));
    EXPECT_EQ(
        descriptors[1],
        (PreviewWindowDescriptor{
            57, "Terminal Window", Rect(30, 40, 700, 500), true, {false, false, true, true, true, true}}));
    // Maximisable still: its full-screen state can be read.
    EXPECT_EQ(descriptors[2],
              (PreviewWindowDescriptor{
                  60, "Minimised", Rect(50, 60, 640, 480), false, {true, false, false, true, true, true}}));
    EXPECT_EQ(service().cachedPreviewWindows(application), descriptors);
    EXPECT_EQ(service().cachedAXWindowElementCount(kPid), 3u);

    // An application without a name is a "Window"; its untitled window a "Window Window".
    platform::RunningApplication unnamed = application;
    unnamed.name.clear();
    service().invalidatePreviewCaches(kPid);
    EXPECT_EQ(service().refreshPreviewDescriptors(unnamed)[1].title, "Window Window");
}

TEST_F(WindowServiceTest, EarlierDescriptorsOutliveAWindowThatIsNoLongerReadAndAnEmptyBuildKeepsThemAll) {
    windows.windowsByHandle[70] = window(kPid, Rect(0, 0, 400, 300), "One");
    windows.windowsByHandle[71] = window(kPid, Rect(0, 0, 500, 300), "Two");
    windows.windowsByHandle[72] = window(kPid, Rect(0, 0, 600, 300), "Three");
    windows.windowsByHandle[72].state->minimized = true;
    ASSERT_EQ(service().refreshPreviewDescriptors(application).size(), 3u);

    // Window 72 is still listed but no longer read as an element (no controls, no state): its last
    // descriptor stays, minimised.
    auto& three = windows.windowsByHandle[72];
    three.canClose = three.canMinimize = three.canMaximize = false;
    three.state = std::nullopt;
    three.title = "Three renamed";
    clock.advance(1);
    onMain = false;
    const auto carried = service().refreshPreviewDescriptors(application);
    ASSERT_EQ(carried.size(), 3u);
    EXPECT_EQ(carried[2].windowID, 72u);
    EXPECT_EQ(carried[2].title, "Three renamed");
    EXPECT_TRUE(carried[2].state.isMinimized);

    // A build that finds nothing (no trust, no listing) returns and keeps the three cached ones.
    accessibility.trusted = false;
    clock.advance(1);
    EXPECT_EQ(service().refreshPreviewDescriptors(application), carried);
    EXPECT_EQ(service().previewDescriptors(application), carried);
    EXPECT_EQ(service().cachedPreviewWindows(application).size(), 3u);
    // Gone from the list too: dropped at the next build that finds anything.
    accessibility.trusted = true;
    windows.windowsByHandle.erase(72);
    clock.advance(1);
    EXPECT_EQ(service().refreshPreviewDescriptors(application).size(), 2u);
}

TEST_F(WindowServiceTest, ShareableWindowsComeFirstWhenTheirElementMatches) {
    windows.windowsByHandle[80] = window(kPid, Rect(0, 0, 800, 600), "");
    windows.windowsByHandle[81] = window(kPid, Rect(900, 0, 80, 600), "Palette");
    service().replaceCachedShareableWindows({{kPid,
                                              {{81, "Palette", Rect(900, 0, 80, 600), true},
                                               {80, "", Rect(0, 0, 800, 600), true},
                                               {99, "Gone", Rect(0, 0, 800, 600), false}}}});
    windows.windowsByHandle[80].title = "Window title";
    const auto descriptors = service().refreshPreviewDescriptors(application);
    ASSERT_EQ(descriptors.size(), 1u);  // the 80-point-wide window matches nothing
    EXPECT_EQ(descriptors[0].windowID, 80u);
    EXPECT_EQ(descriptors[0].title, "Window title");

    // Without trust the listing is described as it is, states from earlier descriptors.
    accessibility.trusted = false;
    const auto untrusted = service().refreshPreviewDescriptors(application);
    ASSERT_EQ(untrusted.size(), 3u);
    EXPECT_EQ(untrusted[0].title, "Palette");
    EXPECT_EQ(untrusted[1].title, "Terminal Window");
    EXPECT_EQ(untrusted[1].state, descriptors[0].state);
    EXPECT_EQ(untrusted[2].state, (PreviewWindowState{false, false, false, false, false, false}));
}

TEST_F(WindowServiceTest, ABrowsersStripOverItsWindowIsLeftOut) {
    screens.setScreens({screenOf(Rect(0, 0, 1440, 900), true)});
    windows.windowsByHandle[90] = window(kPid, Rect(0, 100, 1440, 800), "Page");
    windows.windowsByHandle[91] = window(kPid, Rect(0, 0, 1440, 200), "Tabs");
    const auto ids = [](const std::vector<PreviewWindowDescriptor>& descriptors) {
        std::vector<std::uint32_t> result;
        for (const auto& d : descriptors) result.push_back(d.windowID);
        return result;
    };
    platform::RunningApplication browser = application;
    browser.desktopId = "org.mozilla.firefox.desktop";
    EXPECT_EQ(ids(service().refreshPreviewDescriptors(browser)), std::vector<std::uint32_t>{90});
    EXPECT_EQ(ids(service().refreshPreviewDescriptors(application)), (std::vector<std::uint32_t>{90, 91}));

    // A 1440 x 90 strip over the top edge of a 1440 x 800 window goes; one that does not meet it stays.
    const std::vector<PreviewWindowDescriptor> over = {{90, "Page", Rect(0, 60, 1440, 800), true, {}},
                                                       {91, "Tabs", Rect(0, 0, 1440, 90), true, {}}};
    EXPECT_EQ(ids(service().filterBrowserStripWindows(over, browser)), std::vector<std::uint32_t>{90});
    const std::vector<PreviewWindowDescriptor> apart = {{90, "Page", Rect(0, 200, 1440, 700), true, {}},
                                                        {91, "Tabs", Rect(0, 0, 1440, 90), true, {}}};
    EXPECT_EQ(ids(service().filterBrowserStripWindows(apart, browser)), (std::vector<std::uint32_t>{90, 91}));

    struct Case {
        std::optional<std::string> desktopId;
        bool browser;
    };
    const Case cases[] = {{"org.example.WebKitViewer.desktop", true},
                          {"MyBROWSER.desktop", true},
                          {"com.google.Chrome.desktop", true},
                          {"org.example.Terminal.desktop", false},
                          {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktopId.value_or("none"));
        platform::RunningApplication a = application;
        a.desktopId = c.desktopId;
        EXPECT_EQ(AppWindowToggleService::isBrowser(a), c.browser);
    }
}

TEST(WindowService, UniqueDescriptorsKeepTheFirstOfEachWindow) {
    const std::vector<PreviewWindowDescriptor> descriptors = {
        {1, "a", std::nullopt, true, {}}, {2, "b", std::nullopt, true, {}}, {1, "c", std::nullopt, true, {}}};
    const auto unique = AppWindowToggleService::uniquePreviewDescriptors(descriptors);
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[0].title, "a");
    EXPECT_EQ(unique[1].title, "b");
}

}  // namespace
}  // namespace wharfside
