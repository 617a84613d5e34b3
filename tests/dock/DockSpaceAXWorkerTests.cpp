#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "dock/reservation/DockSpaceAXWorker.h"
#include "platform/Log.h"
#include "platform/sim/SimWindowList.h"
#include "platform/sim/SimWindowObserver.h"
#include "platform/sim/SimWindowReader.h"

namespace wharfside {
namespace {

using namespace reservation;
using platform::ListedWindow;
using platform::ObservedElement;
using platform::SimWindowReader;
using platform::WindowObserver;
using platform::WindowState;
using platform::WindowType;

constexpr int kOwnPid = 4242;
constexpr double kReferenceMaxY = 900;
const Rect kVisible(0, 0, 1440, 875);

// A reservation of one screen with the given insets, as the snapshot builds it.
ScreenReservation reservation(ScreenInsets insets) {
    ScreenReservation r;
    r.screenID = "screen-1";
    r.insets = insets;
    r.visibleFrame = kVisible;
    r.availableFrame =
        Rect(kVisible.minX() + insets.left, kVisible.minY() + insets.bottom,
             kVisible.width() - insets.left - insets.right, kVisible.height() - insets.bottom - insets.top);
    if (insets.bottom > 0) r.reservedBands.push_back(Rect(0, 0, kVisible.width(), insets.bottom));
    if (insets.top > 0)
        r.reservedBands.push_back(Rect(0, kVisible.maxY() - insets.top, kVisible.width(), insets.top));
    if (insets.left > 0) r.reservedBands.push_back(Rect(0, 0, insets.left, kVisible.height()));
    if (insets.right > 0)
        r.reservedBands.push_back(Rect(kVisible.maxX() - insets.right, 0, insets.right, kVisible.height()));
    return r;
}

DockSpaceReservationSnapshot snapshot(std::int64_t revision, bool activeOnDrag = false,
                                      ScreenInsets insets = {0, 64, 0, 0}) {
    DockSpaceReservationSnapshot s;
    s.revision = revision;
    s.reservations = {reservation(insets)};
    s.activeOnDrag = activeOnDrag;
    s.coordinateReferenceMaxY = kReferenceMaxY;
    return s;
}

// Top-left based, as the window system reports frames: y counted down from the primary screen's top.
Rect topLeft(const Rect& frame) {
    return Rect(frame.minX(), kReferenceMaxY - frame.maxY(), frame.width(), frame.height());
}

class DockSpaceAXWorkerTest : public ::testing::Test {
  protected:
    DockSpaceAXWorker& worker() {
        if (!worker_)
            worker_ = std::make_unique<DockSpaceAXWorker>(
                0.15, 0.25, 0.25, 1.0,
                DockSpaceAXWorker::Collaborators{
                    reader, list, observer, mover, kOwnPid, [this] { return clock; }, {}});
        return *worker_;
    }
    // A window of a process, with its frame in the snapshot's coordinates (y up).
    void addWindow(platform::WindowHandle handle, int pid, const Rect& frame,
                   WindowType type = WindowType::normal, WindowState state = {}) {
        reader.windowsByHandle[handle] = {pid, type, state, std::nullopt, topLeft(frame)};
        list.windows.push_back({handle, pid, 0, type, std::nullopt, topLeft(frame)});
    }
    Rect frameOf(platform::WindowHandle handle) {
        return platform::frameFromTopLeft(*reader.windowsByHandle.at(handle).topLeftFrame, kReferenceMaxY);
    }
    void advance(double seconds) {
        clock += seconds;
        worker().runDueTimers();
    }

    double clock = 100;
    SimWindowReader reader;
    platform::SimWindowList list;
    platform::SimWindowObserver observer;
    platform::SimWindowMover mover{&reader};
    std::unique_ptr<DockSpaceAXWorker> worker_;
};

// MARK: scheduling and revisions

TEST_F(DockSpaceAXWorkerTest, AnArmedPassIsBroughtForwardButNeverPostponed) {
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(1), std::nullopt, false, std::nullopt});
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt) << "a snapshot without a delay runs no pass";

    w.queueAdjustment({1, false, {7}}, 0.15);
    w.queueAdjustment({1, false, {8}}, 0);
    EXPECT_EQ(w.pendingAdjustmentFireDate(), clock);
    EXPECT_EQ(w.state().pendingAdjustment, (DockSpaceAXAdjustmentRequest{1, false, {7, 8}}));

    advance(0);
    EXPECT_EQ(w.pendingAdjustmentFireDate(), std::nullopt);
    w.queueAdjustment({1, false, {7}}, 0);
    w.queueAdjustment({1, true, {}}, 0.15);
    EXPECT_EQ(w.pendingAdjustmentFireDate(), clock);
    EXPECT_EQ(w.state().pendingAdjustment, (DockSpaceAXAdjustmentRequest{1, true, {7}}));
}

TEST_F(DockSpaceAXWorkerTest, RevisionsOnlyRiseAndOldWorkIsDropped) {
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(7), std::set<int>{}, true, 0.2});
    w.handle(DisableMonitoring{5});
    EXPECT_EQ(w.state().latestRevision, 7);
    EXPECT_EQ(w.latestSnapshot(), std::nullopt);
    EXPECT_EQ(w.nextTimerDue(), std::nullopt) << "disabling drops the armed pass";

    w.handle(UpdateSnapshot{snapshot(7), std::nullopt, false, std::nullopt});
    w.handle(ScheduleTargetedSync{501, 6, 0.15});
    EXPECT_TRUE(w.pendingObserverSyncPIDs().empty());
    EXPECT_EQ(w.nextTimerDue(), std::nullopt);
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt);
    EXPECT_EQ(w.state().pendingStabilization, std::nullopt);

    w.handle(ScheduleAdjustment{6, {501}, false, 0});
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt);

    // An older snapshot is still held, but its passes stop at once.
    w.handle(UpdateSnapshot{snapshot(3), std::nullopt, false, std::nullopt});
    EXPECT_EQ(w.state().latestRevision, 7);
    EXPECT_FALSE(w.isRevisionCurrent(3));
}

TEST_F(DockSpaceAXWorkerTest, ATargetedSyncObservesAfterTheStartupDelayAndStabilisesAfterThePass) {
    addWindow(11, 501, Rect(100, 20, 400, 300));
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(2), std::nullopt, false, std::nullopt});
    w.raiseRequestedRevision(2);
    w.handle(ScheduleTargetedSync{501, 2, 0.15});
    EXPECT_EQ(w.pendingObserverSyncPIDs(), std::set<int>{501});
    EXPECT_EQ(w.stabilizationFireDate(), clock + 0.25);

    advance(0.15);
    EXPECT_EQ(frameOf(11), Rect(100, 64, 400, 300)) << "the targeted pass lifted the window";
    EXPECT_TRUE(observer.observed.empty()) << "observers wait for the start-up delay";

    advance(0.1);
    EXPECT_EQ(observer.observed, std::set<int>{501});
    // The stabilisation of the sync and the one of the pass that wrote: one more pass, which finds
    // nothing to do.
    const auto writes = mover.writes.size();
    advance(0.25);
    advance(0.25);
    EXPECT_EQ(mover.writes.size(), writes);
    EXPECT_EQ(w.nextTimerDue(), std::nullopt);
}

TEST_F(DockSpaceAXWorkerTest, ANewerSnapshotDropsAnOlderStabilisation) {
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(2), std::nullopt, false, std::nullopt});
    w.scheduleStabilization({2, false, {501}});
    w.handle(UpdateSnapshot{snapshot(3), std::nullopt, false, std::nullopt});
    EXPECT_EQ(w.state().pendingStabilization, std::nullopt);
    advance(0.3);
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt);
    EXPECT_EQ(w.nextTimerDue(), std::nullopt);
}

// MARK: target frames

TEST_F(DockSpaceAXWorkerTest, TargetFramesKeepWindowsInTheFreeArea) {
    struct Case {
        const char* name;
        ScreenInsets insets;
        Rect frame;
        Rect target;
    };
    const Case cases[] = {
        // Beside a left strip of 80 within the tolerance: snapped to the free area's edge.
        {"near the left strip", {0, 64, 80, 0}, Rect(80.5, 30, 400, 300), Rect(80, 64, 400, 300)},
        {"a point off the left strip", {0, 64, 80, 0}, Rect(81, 30, 400, 300), Rect(81, 64, 400, 300)},
        {"taller, bottom strip", {0, 64, 0, 0}, Rect(100, -10, 400, 900), Rect(100, 64, 400, 811)},
        {"taller, top strip", {64, 0, 0, 0}, Rect(100, -10, 400, 900), Rect(100, 0, 400, 811)},
        {"into the right strip", {0, 0, 0, 100}, Rect(1200, 200, 300, 300), Rect(1040, 200, 300, 300)},
        {"into the top strip", {64, 0, 0, 0}, Rect(100, 700, 300, 300), Rect(100, 511, 300, 300)},
        // Only a bottom strip: the window is lifted and pulled back inside the screen.
        {"off the left edge", {0, 64, 0, 0}, Rect(-50, 20, 300, 200), Rect(0, 64, 300, 200)},
        {"wider than the screen", {0, 64, 0, 0}, Rect(-100, 20, 1600, 200), Rect(0, 64, 1440, 200)},
    };
    auto& w = worker();
    for (const auto& c : cases) EXPECT_EQ(w.targetFrame(c.frame, reservation(c.insets)), c.target) << c.name;
}

TEST_F(DockSpaceAXWorkerTest, OnlyWindowsInAStripOrTooLargeNeedAdjusting) {
    struct Case {
        const char* name;
        Rect frame;
        bool needs;
    };
    const ScreenReservation bottom = reservation({0, 64, 0, 0});
    const Case cases[] = {
        {"overlapping the strip", Rect(100, 63, 400, 300), true},
        {"touching the strip", Rect(100, 64, 400, 300), false},
        {"wider by the tolerance", Rect(0, 100, 1441, 300), false},
        {"wider beyond the tolerance", Rect(0, 100, 1441.5, 300), true},
        {"taller beyond the tolerance", Rect(0, 64, 300, 813), true},
    };
    auto& w = worker();
    for (const auto& c : cases) EXPECT_EQ(w.needsAdjustment(c.frame, bottom), c.needs) << c.name;
}

// MARK: the pass

TEST_F(DockSpaceAXWorkerTest, AFullPassMovesStandardWindowsAndDialogsOnly) {
    addWindow(11, 501, Rect(100, 20, 400, 300));
    addWindow(12, 501, Rect(600, 20, 400, 300), WindowType::dialog);
    addWindow(21, 502, Rect(100, 20, 400, 300), WindowType::utility);
    addWindow(31, 503, Rect(100, 20, 400, 300), WindowType::normal, WindowState{.minimized = true});
    addWindow(41, 504, Rect(0, 0, 1440, 900), WindowType::normal, WindowState{.fullscreen = true});
    addWindow(51, 505, Rect(100, 63.5, 400, 300));  // within a point of its place
    addWindow(61, kOwnPid, Rect(100, 20, 400, 300));
    // A type or state that cannot be read does not keep a window from moving.
    addWindow(71, 506, Rect(700, 20, 300, 200));
    reader.windowsByHandle[71].type = std::nullopt;
    reader.windowsByHandle[71].state = std::nullopt;
    platform::LogCapture log;
    auto& w = worker();
    w.raiseRequestedRevision(3);
    w.handle(UpdateSnapshot{snapshot(3), std::nullopt, false, 0});
    advance(0);

    EXPECT_EQ(frameOf(11), Rect(100, 64, 400, 300));
    EXPECT_EQ(frameOf(12), Rect(600, 64, 400, 300));
    EXPECT_EQ(frameOf(71), Rect(700, 64, 300, 200));
    for (const auto untouched : {21u, 31u, 41u, 51u, 61u})
        for (const auto& write : mover.writes) EXPECT_NE(write.window, untouched);
    // Size before position, the position top-left based.
    ASSERT_GE(mover.writes.size(), 2u);
    EXPECT_EQ(mover.writes[0], (platform::SimWindowMover::Write{11, Size{400, 300}, std::nullopt}));
    EXPECT_EQ(mover.writes[1], (platform::SimWindowMover::Write{11, std::nullopt, Point{100, 900 - 364}}));
    EXPECT_TRUE(
        log.mentions("reservation.axWrite revision=3 pid=501 result=attempted", "DockSpaceReservation"));
    EXPECT_TRUE(log.mentions("reservation.scan revision=3 kind=full candidates=", "DockSpaceReservation"));
    EXPECT_TRUE(log.mentions(" adjustedPIDs=2 durationMs=", "DockSpaceReservation"));
    // 501 and 506 wrote; the stabilisation looks once more.
    EXPECT_EQ(w.state().pendingStabilization, (DockSpaceAXAdjustmentRequest{3, true, {}}));
}

TEST_F(DockSpaceAXWorkerTest, TheFullScanFiltersTheWindowList) {
    const Rect inStrip = topLeft(Rect(100, 20, 400, 300));
    list.windows = {
        {1, 501, 0, WindowType::normal, std::nullopt, inStrip},
        {2, std::nullopt, 0, WindowType::normal, std::nullopt, inStrip},
        {3, 0, 0, WindowType::normal, std::nullopt, inStrip},
        {4, kOwnPid, 0, WindowType::normal, std::nullopt, inStrip},
        {5, 505, 20, WindowType::dock, std::nullopt, inStrip},
        {6, 506, 0, WindowType::normal, 0.0, inStrip},
        {7, 507, 0, WindowType::normal, 0.5, inStrip},
        {8, 508, 0, WindowType::normal, std::nullopt, topLeft(Rect(100, 20, 1, 300))},
        {9, 509, 0, WindowType::normal, std::nullopt, topLeft(Rect(100, 200, 400, 300))},
        {10, 510, 0, WindowType::normal, std::nullopt, topLeft(Rect(3000, 20, 400, 300))},
        {11, 511, 0, WindowType::normal, std::nullopt, std::nullopt},
    };
    // Windows that name no process, themselves or through their client leader, are candidates too,
    // as the windows of none.
    EXPECT_EQ(worker().fullScanCandidatePIDs({reservation({0, 64, 0, 0})}, kReferenceMaxY),
              (std::set<int>{platform::kWindowsWithoutProcess, 501, 507}));
    list.listReadable = false;
    EXPECT_TRUE(worker().fullScanCandidatePIDs({reservation({0, 64, 0, 0})}, kReferenceMaxY).empty());
}

TEST_F(DockSpaceAXWorkerTest, AWindowOfNoProcessMovesAndOneSizedInStepsIsWrittenOnce) {
    addWindow(81, platform::kWindowsWithoutProcess, Rect(100, 20, 400, 300));
    list.windows.back().pid = std::nullopt;
    // A terminal taller than the free area, sized in steps of its character cell.
    addWindow(91, 601, Rect(600, 20, 483, 850));
    reader.windowsByHandle[91].sizeIncrement = Size{6, 13};
    auto& w = worker();
    w.raiseRequestedRevision(3);
    w.handle(UpdateSnapshot{snapshot(3), std::nullopt, false, 0});
    advance(0);
    EXPECT_EQ(frameOf(81), Rect(100, 64, 400, 300));
    EXPECT_EQ(frameOf(91), Rect(600, 64, 483, 811));

    // The terminal takes the size of its next whole line, under the top it was given, which reaches
    // 5 points into the strip: that is its target met, not a window to write again.
    reader.windowsByHandle[91].topLeftFrame->size.height += 5;
    ASSERT_EQ(frameOf(91), Rect(600, 59, 483, 816));
    const auto writes = mover.writes.size();
    w.queueAdjustment({3, true, {}}, 0);
    advance(0);
    EXPECT_EQ(mover.writes.size(), writes);
    // Without steps of its own, the same frame is written again.
    reader.windowsByHandle[91].sizeIncrement.reset();
    w.queueAdjustment({3, true, {}}, 0);
    advance(0);
    EXPECT_GT(mover.writes.size(), writes);
}

TEST_F(DockSpaceAXWorkerTest, APassForASupersededRevisionStopsBeforeItsFirstProcessAndStillLogs) {
    addWindow(11, 501, Rect(100, 20, 400, 300));
    platform::LogCapture log;
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(4), std::nullopt, false, std::nullopt});
    w.queueAdjustment({4, false, {501}}, 0);
    w.raiseRequestedRevision(5);
    advance(0);
    EXPECT_TRUE(mover.writes.empty());
    EXPECT_TRUE(
        log.mentions("reservation.scan revision=4 kind=targeted candidates=1 adjustedPIDs=0 durationMs=",
                     "DockSpaceReservation"));
    EXPECT_FALSE(w.state().isAdjusting);
    EXPECT_EQ(w.state().pendingStabilization, std::nullopt);
}

// MARK: observers

TEST_F(DockSpaceAXWorkerTest, ObservingAProcessAgainOnlySkipsItsRegistrations) {
    addWindow(11, 501, Rect(100, 200, 400, 300));
    addWindow(12, 501, Rect(600, 200, 400, 300));
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(1), std::nullopt, false, std::nullopt});
    w.ensureObserver(501);
    EXPECT_EQ(observer.calls.size(), 3u + 14u);
    EXPECT_EQ(w.registrations().count(), 17u);
    EXPECT_EQ(w.lastObservedFrames().size(), 2u);

    w.ensureObserver(501);
    EXPECT_EQ(observer.calls.size(), 17u) << "all registrations are known: none is asked again";
    EXPECT_EQ(observer.creations, 1);

    // A registration that failed is tried again next time.
    observer.failingWindows = {12};
    w.removeObserver(501);
    w.ensureObserver(501);
    EXPECT_EQ(w.registrations().count(), 10u);
    observer.failingWindows.clear();
    w.registerWindowNotifications(501);
    EXPECT_EQ(w.registrations().count(), 17u);

    // A window that went away loses its registrations; the process keeps its own.
    reader.windowsByHandle.erase(12);
    w.registerWindowNotifications(501);
    EXPECT_EQ(w.registrations().count(), 10u);
    reader.windowsByHandle.erase(11);
    w.registerWindowNotifications(501);
    EXPECT_EQ(w.registrations().count(), 3u);

    // Processes that no longer run lose their observers at a sync; the windows that name no
    // process are watched whatever runs.
    w.syncObservers({502});
    const std::set<int> watched{platform::kWindowsWithoutProcess, 502};
    EXPECT_EQ(w.observedPIDs(), watched);
    EXPECT_EQ(observer.observed, watched);
}

TEST_F(DockSpaceAXWorkerTest, MinimisingForgetsTheFrameAndDestroyingAlsoTheRegistrations) {
    addWindow(11, 501, Rect(100, 200, 400, 300));
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(1), std::nullopt, false, std::nullopt});
    w.ensureObserver(501);
    w.handleNotification(WindowObserver::windowMiniaturized, {501, 11});
    EXPECT_TRUE(w.lastObservedFrames().empty());
    EXPECT_EQ(w.registrations().count(), 10u);
    w.handleNotification(WindowObserver::windowDeminiaturized, {501, 11});
    EXPECT_EQ(w.lastObservedFrames().size(), 1u);
    EXPECT_EQ(w.state().pendingAdjustment, (DockSpaceAXAdjustmentRequest{1, false, {501}}));
    w.handleNotification(WindowObserver::elementDestroyed, {501, 11});
    EXPECT_TRUE(w.lastObservedFrames().empty());
    EXPECT_EQ(w.registrations().count(), 3u);
}

TEST_F(DockSpaceAXWorkerTest, MovesAndResizesQueueAPassOnlyWhereTheyCanReachAStrip) {
    addWindow(11, 501, Rect(100, 200, 400, 300));
    auto resize = [&](double width, double height) {
        reader.windowsByHandle[11].topLeftFrame = topLeft(Rect(100, 200, width, height));
        worker().handleNotification(WindowObserver::windowResized, {501, 11});
    };
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(1), std::nullopt, false, std::nullopt});
    resize(400, 300);
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt) << "the first resize only records the frame";
    resize(300, 200);
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt) << "shrinking";
    resize(301, 200);
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt) << "growth within the tolerance";
    resize(303, 200);
    EXPECT_EQ(w.state().pendingAdjustment, (DockSpaceAXAdjustmentRequest{1, false, {501}}));
    EXPECT_EQ(w.pendingAdjustmentFireDate(), clock + 0.15);
    w.handleNotification(WindowObserver::windowMoved, {501, 11});
    w.handle(DisableMonitoring{1});

    // With correction while dragging, every move and resize queues a pass.
    w.handle(UpdateSnapshot{snapshot(2, true), std::nullopt, false, std::nullopt});
    resize(200, 100);
    EXPECT_EQ(w.state().pendingAdjustment, (DockSpaceAXAdjustmentRequest{2, false, {501}}));
    w.handle(DisableMonitoring{2});
    w.handle(UpdateSnapshot{snapshot(3, true), std::nullopt, false, std::nullopt});
    w.handleNotification(WindowObserver::windowMoved, {501, 11});
    EXPECT_EQ(w.state().pendingAdjustment, (DockSpaceAXAdjustmentRequest{3, false, {501}}));
}

TEST_F(DockSpaceAXWorkerTest, AMoveWithoutDragCorrectionQueuesNothing) {
    addWindow(11, 501, Rect(100, 200, 400, 300));
    auto& w = worker();
    w.handle(UpdateSnapshot{snapshot(1), std::nullopt, false, std::nullopt});
    w.handleNotification(WindowObserver::windowMoved, {501, 11});
    EXPECT_EQ(w.state().pendingAdjustment, std::nullopt);
    EXPECT_EQ(w.lastObservedFrames().size(), 1u);
    w.handleNotification(WindowObserver::windowCreated, {501, 12});
    EXPECT_EQ(w.state().pendingAdjustment, (DockSpaceAXAdjustmentRequest{1, false, {501}}));
    EXPECT_EQ(w.stabilizationFireDate(), clock + 0.25);
}

// MARK: the thread

// Blocks the worker thread in its first observer creation until the test lets it go.
class BlockingObserver final : public WindowObserver {
  public:
    // The first process observed holds the thread until released; a sync observes more than one.
    bool createObserver(int) override {
        if (blocked.exchange(true)) return false;
        entered.set_value();
        release.get_future().wait();
        return false;
    }
    void removeObserver(int) override {}
    Registration addNotification(int, platform::WindowHandle, const std::string&) override {
        return Registration::failure;
    }
    int fileDescriptor() override { return -1; }
    void dispatch(const Handler&) override {}

    std::atomic<bool> blocked = false;
    std::promise<void> entered;
    std::promise<void> release;
};

TEST(DockSpaceAXWorkerThread, TheFirstPostWaitsForTheLoopAndLaterPostsDoNot) {
    SimWindowReader reader;
    platform::SimWindowList list;
    BlockingObserver observer;
    platform::SimWindowMover mover;
    std::atomic<bool> loopStarted = false;
    DockSpaceAXWorker worker(0.15, 0.25, 0.25, 1.0,
                             {reader, list, observer, mover, kOwnPid, {}, [&] {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                  loopStarted = true;
                              }});
    worker.stop();  // nothing to stop yet
    EXPECT_FALSE(worker.isThreadRunning());

    worker.raiseRequestedRevision(1);
    worker.post(UpdateSnapshot{snapshot(1), std::set<int>{501}, true, std::nullopt});
    EXPECT_TRUE(loopStarted);
    observer.entered.get_future().wait();
    // The thread is busy with the first command: posting still returns at once.
    const auto before = std::chrono::steady_clock::now();
    worker.post(ScheduleAdjustment{1, {501}, false, 0});
    worker.post(RemoveObserver{501});
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    observer.release.set_value();
    worker.stop();
    EXPECT_FALSE(worker.isThreadRunning());
    EXPECT_EQ(worker.requestedRevision(), 0);
}

// Counts the writes for a test on another thread; the writes themselves are read after a stop.
class CountingMover final : public platform::WindowMover {
  public:
    explicit CountingMover(SimWindowReader& reader) : mover_(&reader) {}
    bool setFrameSize(platform::WindowHandle window, const Size& size) override {
        mover_.setFrameSize(window, size);
        ++count;
        return true;
    }
    bool setFrameTopLeft(platform::WindowHandle window, const Point& topLeft) override {
        mover_.setFrameTopLeft(window, topLeft);
        ++count;
        return true;
    }
    bool waitFor(int writes) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count < writes && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return count >= writes;
    }
    std::atomic<int> count = 0;

  private:
    platform::SimWindowMover mover_;
};

TEST(DockSpaceAXWorkerThread, TheThreadRunsItsTimersAndStartsAgainAfterAStop) {
    SimWindowReader reader;
    platform::SimWindowList list;
    platform::SimWindowObserver observer;
    CountingMover mover(reader);
    const Rect inStrip = topLeft(Rect(100, 20, 400, 300));
    reader.windowsByHandle[11] = {501, WindowType::normal, WindowState{}, std::nullopt, inStrip};
    list.windows = {{11, 501, 0, WindowType::normal, std::nullopt, inStrip}};
    DockSpaceAXWorker worker(0.15, 0.25, 0.25, 1.0, {reader, list, observer, mover, kOwnPid, {}, {}});
    worker.raiseRequestedRevision(1);
    worker.post(UpdateSnapshot{snapshot(1), std::nullopt, false, 0.05});
    ASSERT_TRUE(mover.waitFor(2));
    worker.stop();
    EXPECT_EQ(platform::frameFromTopLeft(*reader.windowsByHandle[11].topLeftFrame, kReferenceMaxY),
              Rect(100, 64, 400, 300));

    // A fresh thread after the stop.
    reader.windowsByHandle[11].topLeftFrame = inStrip;
    worker.raiseRequestedRevision(2);
    worker.post(UpdateSnapshot{snapshot(2), std::nullopt, false, 0});
    EXPECT_TRUE(worker.isThreadRunning());
    ASSERT_TRUE(mover.waitFor(4));
    worker.stop();
    EXPECT_EQ(platform::frameFromTopLeft(*reader.windowsByHandle[11].topLeftFrame, kReferenceMaxY),
              Rect(100, 64, 400, 300));
}

}  // namespace
}  // namespace wharfside
