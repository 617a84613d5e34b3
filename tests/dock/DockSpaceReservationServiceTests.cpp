#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "DockWorld.h"
#include "dock/reservation/DockSpaceReservationService.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "platform/Log.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimWorkspaceEvents.h"

namespace wharfside {
namespace {

using namespace reservation;

// Records the commands with the requested revision each was posted under.
class RecordingWorker final : public DockSpaceReservationWorker {
  public:
    struct Posted {
        Command command;
        std::int64_t requestedRevision;
    };
    void raiseRequestedRevision(std::int64_t revision) override {
        requestedRevision = std::max(requestedRevision, revision);
    }
    void post(Command command) override { posted.push_back({std::move(command), requestedRevision}); }
    void stop() override {
        ++stops;
        requestedRevision = 0;
    }
    template <class T>
    std::vector<T> all() const {
        std::vector<T> result;
        for (const auto& p : posted)
            if (const auto* c = std::get_if<T>(&p.command)) result.push_back(*c);
        return result;
    }

    std::vector<Posted> posted;
    std::int64_t requestedRevision = 0;
    int stops = 0;
};

constexpr int kReservingPid = 4242;

platform::RunningApplication application(int pid, const std::string& name) {
    platform::RunningApplication result;
    result.pid = pid;
    result.name = name;
    return result;
}
const Rect kScreenFrame(0, 0, 1440, 900);
const Rect kVisibleFrame(0, 0, 1440, 875);

class DockSpaceReservation : public ::testing::Test {
  protected:
    DockSpaceReservation() {
        accessibility.trusted = true;
        applications.startRunning(application(501, "Files"));
        applications.startRunning(application(kReservingPid, "Wharfside"));
        settings().setRespectDockSpace(true);
    }
    ~DockSpaceReservation() override {
        service_.reset();
        settings().setRespectDockSpace(false);
        settings().setRespectDockSpaceActiveOnDrag(false);
    }
    static AppSettings& settings() { return AppSettings::shared(); }

    DockSpaceReservationService& service() {
        if (!service_)
            service_ =
                std::make_unique<DockSpaceReservationService>(DockSpaceReservationService::Collaborators{
                    world.context, []() -> const AppSettings& { return AppSettings::shared(); },
                    platform::NotificationCenter::shared(), world.scheduler.manual, accessibility,
                    &world.screens, &applications, &workspaces, &worker, kReservingPid});
        return *service_;
    }
    testing::TestDock& fixedDock(DockEdge edge, const Rect& frame) {
        return world.addDock(
            {},
            [edge](DockState& s) {
                s.setMode(DockMode::fixed);
                s.setPinnedEdge(edge);
            },
            frame);
    }
    testing::TestDock& bottomDock() { return fixedDock(DockEdge::bottom, Rect(300, 4, 840, 60)); }
    std::vector<std::string> lines() const { return log.messages("DockSpaceReservation"); }
    std::vector<std::string> epochLines() const {
        auto all = lines();
        std::erase_if(all, [](const std::string& line) { return !line.starts_with("reservation.epoch"); });
        return all;
    }

    platform::LogCapture log;
    testing::DockWorld world{{testing::screenWithVisibleFrame(1, "Main", kScreenFrame, kVisibleFrame, true)}};
    platform::SimAccessibilityManager accessibility;
    platform::SimApplications applications;
    platform::SimWorkspaceEvents workspaces;
    RecordingWorker worker;

  private:
    std::unique_ptr<DockSpaceReservationService> service_;
};

TEST_F(DockSpaceReservation, RefreshBeforeStartDoesNothing) {
    bottomDock();
    service().refresh(0.2);
    EXPECT_EQ(service().snapshotRevision(), 0);
    EXPECT_TRUE(worker.posted.empty());
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(world.factory.windows().back()->reservedSpace());
}

TEST_F(DockSpaceReservation, SettingOffStaysDisabledWithOneLine) {
    settings().setRespectDockSpace(false);
    bottomDock();
    service().start();
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "reservation.epoch state=disabled revision=1 reason=noEligibleReservations"});
    ASSERT_EQ(worker.posted.size(), 1u);
    EXPECT_EQ(worker.posted[0].command, Command(DisableMonitoring{1}));
    EXPECT_EQ(worker.posted[0].requestedRevision, 1);
    service().refresh(0.2);
    service().refresh(0.2);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(service().snapshotRevision(), 3);
    EXPECT_EQ(worker.all<DisableMonitoring>().back().revision, 3);
    EXPECT_FALSE(service().latestSnapshot());
    EXPECT_FALSE(service().availableFrame(world.screens.screens().front()));
}

TEST_F(DockSpaceReservation, ActiveRefreshLogsEachSnapshotAndHandsItOver) {
    bottomDock();
    service().start();
    for (int i = 0; i < 6; ++i) service().refresh(0.2);
    EXPECT_EQ(service().snapshotRevision(), 7);
    EXPECT_EQ(epochLines(),
              std::vector<std::string>{"reservation.epoch state=active revision=1 reason=snapshotUpdated"});
    EXPECT_EQ(lines().back(), "reservation.snapshot revision=7 screens=1 bands=1 activeOnDrag=false");
    EXPECT_EQ(lines().size(), 8u);

    const auto updates = worker.all<UpdateSnapshot>();
    ASSERT_EQ(updates.size(), 7u);
    EXPECT_EQ(updates.front().adjustmentDelay, 0.05);
    const auto& last = updates.back();
    EXPECT_EQ(last.snapshot.revision, 7);
    EXPECT_EQ(last.runningPIDs, (std::set<int>{501}));  // never this process
    EXPECT_TRUE(last.shouldResync);
    EXPECT_EQ(last.adjustmentDelay, 0.2);
    EXPECT_EQ(last.snapshot.coordinateReferenceMaxY, 900);
    ASSERT_EQ(last.snapshot.reservations.size(), 1u);
    EXPECT_EQ(last.snapshot.reservations[0].availableFrame, Rect(0, 64, 1440, 811));
    EXPECT_EQ(worker.posted.back().requestedRevision, 7);
    EXPECT_EQ(service().availableFrame(world.screens.screens().front()), Rect(0, 64, 1440, 811));
    EXPECT_EQ(service().snapshotRevision(), 7);  // asking changes nothing

    settings().setRespectDockSpaceActiveOnDrag(true);
    service().refresh(0.2);
    EXPECT_EQ(lines().back(), "reservation.snapshot revision=8 screens=1 bands=1 activeOnDrag=true");
}

TEST_F(DockSpaceReservation, DockNotificationsCoalesceAndScreenChangesRefreshAtOnce) {
    bottomDock();
    service().start();
    auto& center = platform::NotificationCenter::shared();
    const char* names[] = {DockNotifications::dockConfigurationChanged, DockNotifications::dockAdded,
                           DockNotifications::dockRemoved, DockNotifications::dockVisibilityChanged,
                           DockNotifications::dockAutohideStateChanged};
    for (const char* name : names) {
        center.post(name);
        world.scheduler.advance(0.05);
    }
    EXPECT_EQ(service().snapshotRevision(), 1);
    world.scheduler.advance(0.11 - 0.05);  // 0.11 s after the fifth
    EXPECT_EQ(service().snapshotRevision(), 1);
    world.scheduler.advance(0.02);
    EXPECT_EQ(service().snapshotRevision(), 2);
    world.scheduler.advance(1);
    EXPECT_EQ(service().snapshotRevision(), 2);
    EXPECT_EQ(worker.all<UpdateSnapshot>().back().adjustmentDelay, 0.2);

    center.post(DockNotifications::dockFullscreenHideStateChanged);
    world.scheduler.advance(0.05);
    auto screen = world.screens.screens().front();
    screen.visibleFrame = Rect(0, 0, 1440, 870);
    world.screens.update(screen);
    EXPECT_EQ(service().snapshotRevision(), 3);
    EXPECT_FALSE(service().hasPendingRefresh());
    world.scheduler.advance(1);
    EXPECT_EQ(service().snapshotRevision(), 3);
    EXPECT_EQ(service().latestSnapshot()->reservations[0].visibleFrame, Rect(0, 0, 1440, 870));

    workspaces.switchWorkspace();
    EXPECT_EQ(service().snapshotRevision(), 4);
    EXPECT_EQ(worker.all<UpdateSnapshot>().back().adjustmentDelay, 0.15);
}

TEST_F(DockSpaceReservation, WithoutPermissionPollsUntilGranted) {
    accessibility.trusted = false;
    bottomDock();
    service().start();
    EXPECT_TRUE(service().isPollingPermission());
    world.scheduler.advance(1.5);
    EXPECT_EQ(service().snapshotRevision(), 2);
    world.scheduler.advance(1.5);
    EXPECT_EQ(service().snapshotRevision(), 3);
    EXPECT_EQ(epochLines(),
              std::vector<std::string>{
                  "reservation.epoch state=untrusted revision=1 reason=accessibilityPermissionMissing"});
    EXPECT_EQ(worker.all<DisableMonitoring>().size(), 3u);
    EXPECT_TRUE(worker.all<UpdateSnapshot>().empty());
    // The window manager keeps the strip whether or not other windows can be read.
    EXPECT_TRUE(world.factory.windows().back()->reservedSpace());

    accessibility.trusted = true;
    world.scheduler.advance(1.5);
    EXPECT_EQ(epochLines().back(), "reservation.epoch state=active revision=4 reason=snapshotUpdated");
    EXPECT_FALSE(service().isPollingPermission());
    world.scheduler.advance(5);
    EXPECT_EQ(service().snapshotRevision(), 4);
}

TEST_F(DockSpaceReservation, StopForgetsTheSnapshotAndAStartObservesAgain) {
    bottomDock();
    service().start();
    ASSERT_TRUE(world.factory.windows().back()->reservedSpace());
    service().stop();
    EXPECT_EQ(service().snapshotRevision(), 0);
    EXPECT_FALSE(service().latestSnapshot());
    EXPECT_EQ(epochLines().back(), "reservation.epoch state=disabled revision=0 reason=serviceStop");
    EXPECT_EQ(worker.stops, 1);
    EXPECT_FALSE(world.factory.windows().back()->reservedSpace());
    service().stop();
    EXPECT_EQ(worker.stops, 1);

    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    world.scheduler.advance(1);
    EXPECT_EQ(service().snapshotRevision(), 0);

    service().start();
    service().start();  // observers once
    EXPECT_EQ(service().snapshotRevision(), 2);
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    world.scheduler.advance(1);
    EXPECT_EQ(service().snapshotRevision(), 3);
}

TEST_F(DockSpaceReservation, ApplicationsLaunchedActivatedAndTerminated) {
    bottomDock();
    service().start();
    worker.posted.clear();

    applications.startRunning(application(777, "Editor"));
    ASSERT_EQ(worker.posted.size(), 2u);
    EXPECT_EQ(worker.posted[0].command,
              Command(UpdateSnapshot{*service().latestSnapshot(), std::nullopt, false, std::nullopt}));
    EXPECT_EQ(worker.posted[1].command, Command(ScheduleTargetedSync{777, 1, 0.15}));
    EXPECT_EQ(worker.posted[1].requestedRevision, 1);

    worker.posted.clear();
    applications.makeActive(kReservingPid);
    accessibility.trusted = false;
    applications.makeActive(777);
    EXPECT_TRUE(worker.posted.empty());
    accessibility.trusted = true;

    applications.stopRunning(777);
    ASSERT_EQ(worker.posted.size(), 2u);
    EXPECT_EQ(worker.posted[0].command, Command(RemoveObserver{777}));
    EXPECT_EQ(worker.posted[1].command, Command(ScheduleAdjustment{1, {}, true, 0.15}));

    // Without a snapshot only the observer goes.
    settings().setRespectDockSpace(false);
    service().refresh(0.2);
    worker.posted.clear();
    applications.stopRunning(501);
    ASSERT_EQ(worker.posted.size(), 1u);
    EXPECT_EQ(worker.posted[0].command, Command(RemoveObserver{501}));
    applications.startRunning(application(778, "Viewer"));
    EXPECT_EQ(worker.posted.size(), 1u);
}

TEST_F(DockSpaceReservation, EachEligibleWindowCarriesItsOwnStrip) {
    auto& bottom = bottomDock();
    auto& left = fixedDock(DockEdge::left, Rect(0, 200, 48, 400));
    service().start();
    EXPECT_EQ(bottom.simWindow->reservedSpace(),
              (platform::ReservedSpace{platform::ScreenEdge::bottom, Rect(0, 0, 1440, 64)}));
    EXPECT_EQ(left.simWindow->reservedSpace(),
              (platform::ReservedSpace{platform::ScreenEdge::left, Rect(0, 0, 48, 875)}));

    struct Case {
        const char* name;
        std::function<void(testing::TestDock&)> change, undo;
    };
    const Case cases[] = {
        {"floating", [](auto& d) { d.state->setMode(DockMode::floating); },
         [](auto& d) { d.state->setMode(DockMode::fixed); }},
        {"auto-hidden", [](auto& d) { d.state->setIsAutoHidden(true); },
         [](auto& d) { d.state->setIsAutoHidden(false); }},
        {"not visible", [](auto& d) { d.window->isDockVisible = false; },
         [](auto& d) { d.window->isDockVisible = true; }},
        {"desktop widget", [](auto& d) { d.state->setActAsDesktopWidget(true); },
         [](auto& d) { d.state->setActAsDesktopWidget(false); }},
        {"hides on window hover", [](auto& d) { d.state->setHideOnWindowHover(true); },
         [](auto& d) { d.state->setHideOnWindowHover(false); }},
        {"no edge", [](auto& d) { d.state->setPinnedEdge(std::nullopt); },
         [](auto& d) { d.state->setPinnedEdge(DockEdge::bottom); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(bottom);
        service().refresh(0.2);
        EXPECT_FALSE(bottom.simWindow->reservedSpace());
        EXPECT_TRUE(left.simWindow->reservedSpace());
        c.undo(bottom);
        service().refresh(0.2);
        EXPECT_TRUE(bottom.simWindow->reservedSpace());
    }
    settings().setRespectDockSpace(false);
    service().refresh(0.2);
    EXPECT_FALSE(bottom.simWindow->reservedSpace());
    EXPECT_FALSE(left.simWindow->reservedSpace());
}

TEST_F(DockSpaceReservation, ReplicasReserveOnTheirOwnScreenUnlessTheirSourceHidesOnHover) {
    world.screens.add(testing::screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1280, 800),
                                                      Rect(1440, 0, 1280, 800), false));
    auto& primary = bottomDock();
    auto& replica = world.addDock(
        {},
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
        },
        Rect(1600, 0, 600, 50), false);
    replica.window->sourceDockId = primary.state->id();
    world.delegate.replicaWindows.push_back(replica.window);

    service().start();
    ASSERT_EQ(service().latestSnapshot()->reservations.size(), 2u);
    ASSERT_EQ(service().collectDockInputs().size(), 2u);
    EXPECT_EQ(service().collectDockInputs()[1].screenVisibleFrame, Rect(1440, 0, 1280, 800));
    EXPECT_EQ(replica.simWindow->reservedSpace(),
              (platform::ReservedSpace{platform::ScreenEdge::bottom, Rect(1440, 0, 1280, 50)}));

    primary.state->setHideOnWindowHover(true);
    EXPECT_TRUE(service().collectDockInputs().empty());
    service().refresh(0.2);
    EXPECT_FALSE(service().latestSnapshot());
    EXPECT_FALSE(replica.simWindow->reservedSpace());

    // A replica whose source is gone reserves for itself.
    world.delegate.primaryWindows.clear();
    EXPECT_EQ(service().collectDockInputs().size(), 1u);
}

TEST_F(DockSpaceReservation, NothingBeforeTheDocksAreFirstRevealed) {
    bottomDock();
    world.delegate.deferringInitialVisibility = true;
    EXPECT_TRUE(service().collectDockInputs().empty());
    EXPECT_FALSE(service().makeSnapshot(1));
    EXPECT_FALSE(service().availableFrame(world.screens.screens().front()));
    world.delegate.deferringInitialVisibility = false;
    EXPECT_EQ(service().availableFrame(world.screens.screens().front()), Rect(0, 64, 1440, 811));
}

TEST_F(DockSpaceReservation, HideOnWindowHoverChangeRefreshesSoon) {
    bottomDock();
    // What the delegate hands every dock state.
    DockStateServices services = world.services();
    services.spaceReservation = &service();
    auto state =
        std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock", services);
    service().start();
    platform::NotificationCenter::shared().post(DockNotifications::dockConfigurationChanged);
    state->setHideOnWindowHover(true);
    EXPECT_FALSE(service().hasPendingRefresh());
    EXPECT_EQ(service().snapshotRevision(), 2);
    EXPECT_EQ(worker.all<UpdateSnapshot>().back().adjustmentDelay, 0.2);
}

}  // namespace
}  // namespace wharfside
