// Application, workspace and full-screen events forwarded to the services that react to them.
#include <gtest/gtest.h>

#include <QWidget>

#include "AppTestSupport.h"
#include "app/NotificationCoordinator.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimWorkspaceEvents.h"

namespace wharfside::testing {
namespace {

class RecordingTracker final : public RunningAppsTracking {
  public:
    void startTracking(double) override {}
    void stopTracking() override {}
    void applicationDidLaunch(const platform::RunningApplication& app) override {
        events.push_back("launch " + app.name);
    }
    void applicationDidTerminate(const platform::RunningApplication& app) override {
        events.push_back("terminate " + app.name);
    }
    std::vector<std::string> events;
};

class CountingDetection final : public FullscreenDetection {
  public:
    void setupDetection() override {}
    void scheduleDetection() override { ++passes; }
    int passes = 0;
};

class Coordinator : public ::testing::Test {
  protected:
    Coordinator() : coordinator({applications, &workspaces, scheduler, &tracker, &detection}) {}

    platform::SimApplications applications;
    platform::SimWorkspaceEvents workspaces;
    platform::sim::ManualScheduler scheduler;
    RecordingTracker tracker;
    CountingDetection detection;
    NotificationCoordinator coordinator;
};

TEST_F(Coordinator, LaunchesAndTerminationsReachTheTracker) {
    platform::LogCapture log;
    coordinator.setupObservers();
    EXPECT_TRUE(
        log.contains("Notification observers setup complete: 6 observers", "NotificationCoordinator"));
    applications.startRunning({42, std::nullopt, "Editor", "", "/usr/bin/editor", "editor"});
    applications.stopRunning(42);
    EXPECT_EQ(tracker.events, (std::vector<std::string>{"launch Editor", "terminate Editor"}));

    coordinator.removeAllObservers();
    EXPECT_TRUE(log.contains("All observers removed", "NotificationCoordinator"));
    applications.startRunning({43, std::nullopt, "Viewer", "", "/usr/bin/viewer", "viewer"});
    EXPECT_EQ(tracker.events.size(), 2u);
}

TEST_F(Coordinator, ActivationsWorkspaceSwitchesAndOurFullScreenWindowsAskForADetectionPass) {
    coordinator.setupObservers();
    applications.startRunning({42, std::nullopt, "Editor", "", "/usr/bin/editor", "editor"});
    scheduler.runPending();
    EXPECT_EQ(detection.passes, 0);  // a launch alone is no reason

    applications.makeActive(42);
    EXPECT_EQ(detection.passes, 0);  // the pass runs on a later turn
    scheduler.runPending();
    EXPECT_EQ(detection.passes, 1);

    workspaces.switchWorkspace();
    scheduler.runPending();
    EXPECT_EQ(detection.passes, 2);

    QWidget window;
    window.show();
    window.showFullScreen();
    drainMainQueue();
    scheduler.runPending();
    EXPECT_EQ(detection.passes, 3);
    window.showNormal();
    drainMainQueue();
    scheduler.runPending();
    EXPECT_EQ(detection.passes, 4);
}

TEST_F(Coordinator, SettingUpTwiceHandlesEachEventTwice) {
    coordinator.setupObservers();
    coordinator.setupObservers();
    EXPECT_EQ(coordinator.observerCount(), 12u);
    applications.startRunning({7, std::nullopt, "Twice", "", "/usr/bin/twice", "twice"});
    EXPECT_EQ(tracker.events.size(), 2u);
}

}  // namespace
}  // namespace wharfside::testing
