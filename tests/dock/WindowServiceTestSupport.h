// The window service on stand-ins, shared by its test files.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "dock/items/AppWindowToggleService.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimScreens.h"
#include "platform/sim/SimWindowActions.h"
#include "platform/sim/SimWindowReader.h"

namespace wharfside::window_service_testing {

using platform::SimWindowReader;
using platform::WindowElement;
using platform::WindowListEntry;
using platform::WindowType;

// Shared by the fixture's application and by record(), so that records belong to that application
// unless a test changes their owner.
inline constexpr int kPid = 4100;

// The visible frame equals the whole frame, as if no panel took any space. There are just two ids,
// so a test can tell one primary and one further screen apart.
inline platform::ScreenInfo screenOf(Rect frame, bool primary) {
    platform::ScreenInfo screen;
    screen.runtimeId = primary ? "1" : "2";
    screen.frame = frame;
    screen.visibleFrame = frame;
    screen.isPrimary = primary;
    return screen;
}

// Pass nullopt for a window that has no title at all, as opposed to an empty one.
inline SimWindowReader::Window window(int pid, Rect frame, std::optional<std::string> title = "Window") {
    SimWindowReader::Window w;
    w.pid = pid;
    w.topLeftFrame = frame;
    w.title = std::move(title);
    return w;
}

// The owner is fixed to kPid; a test about another process has to set ownerPid on the result.
inline WindowListEntry record(std::uint32_t number, Rect frame, std::string name, bool onScreen,
                              double alpha = 1) {
    WindowListEntry entry;
    entry.number = number;
    entry.ownerPid = kPid;
    entry.topLeftFrame = frame;
    entry.name = std::move(name);
    entry.isOnscreen = onScreen;
    entry.alpha = alpha;
    return entry;
}

// The service on stand-ins: a manual clock, refreshes queued until the test runs them, a
// 1920 x 1080 screen, and the defaults of a private file.
class WindowServiceTest : public ::testing::Test {
  protected:
    WindowServiceTest()
        : screens({screenOf(Rect(0, 0, 1920, 1080), true)}),
          defaults(folder.path().toStdString() + "/defaults.json") {
        application.pid = kPid;
        application.name = "Terminal";
        application.desktopId = "org.example.Terminal.desktop";
        applications.startRunning(application);
        accessibility.trusted = true;
    }

    AppWindowToggleService& service() {
        if (!service_) {
            AppWindowToggleService::Collaborators collaborators(applications);
            collaborators.windows = &windows;
            collaborators.windowActions = &actions;
            collaborators.accessibility = &accessibility;
            collaborators.screens = &screens;
            collaborators.defaults = &defaults;
            collaborators.clock = &clock;
            // Keeps the work instead of running it, so a test can look at the state between the
            // request for a refresh and the refresh itself.
            collaborators.snapshotQueue = [this](std::function<void()> work) {
                queued.push_back(std::move(work));
            };
            // Reads the flag at each call, so a test can act as another thread halfway through
            // without starting one.
            collaborators.isMainThread = [this] { return onMain; };
            collaborators.scheduler = &scheduler;
            service_ = std::make_unique<AppWindowToggleService>(std::move(collaborators));
        }
        return *service_;
    }
    // A second process of the application, as a terminal runs one per window: both are listed as
    // the application's processes. The second one's record.
    platform::RunningApplication startSecondProcess(int pid) {
        // The application is taken out and registered again because its list of processes changes.
        applications.stopRunning(application.pid);
        application.processes = {application.pid, pid};
        applications.startRunning(application);
        // Copied after the process list was set, so both records name both processes and differ
        // only in their own pid.
        platform::RunningApplication second = application;
        second.pid = pid;
        applications.startRunning(second);
        return second;
    }
    // The queue is emptied before anything runs. Work that queues more work then adds to a fresh
    // vector and does not disturb this loop; the addition waits for the next call.
    void runQueued() {
        auto work = std::move(queued);
        queued.clear();
        for (auto& item : work) item();
    }

    // The order of the members matters. The folder comes before the defaults, whose file lies in
    // it, and the windows before the actions that refer to them. The service is declared last, so
    // it is destroyed first, while everything it points to still exists.
    QTemporaryDir folder;
    platform::SimApplications applications;
    SimWindowReader windows;
    platform::SimWindowActions actions{windows};
    platform::SimAccessibilityManager accessibility;
    platform::SimScreens screens;
    platform::UserDefaults defaults;
    platform::sim::ManualClock clock{Date{0}};
    platform::sim::ManualScheduler scheduler;
    std::vector<std::function<void()>> queued;
    bool onMain = true;
    platform::RunningApplication application;

  private:
    std::unique_ptr<AppWindowToggleService> service_;
};

}  // namespace wharfside::window_service_testing
