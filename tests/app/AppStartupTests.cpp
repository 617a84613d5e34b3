// The start-up sequence: every service in its order, the timed follow-ups, the one-time windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include <cstdio>
#include <cstdlib>

#include "../displays/DisplaysTestSupport.h"
#include "AppDelegateTestSupport.h"
#include "app/WharfsideApp.h"
#include "dock/items/DockItemsModel.h"
#include "model/WidgetRegistry.h"
#include "platform/Notification.h"
#include "platform/RunTables.h"
#include "ui/management/ManagementWindowController.h"
#include "ui/settings/AboutWindowController.h"
#include "ui/settings/OnboardingWindowController.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindowController.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/ClickerWidgetStore.h"
#include "widgets/worldcup/ScheduleStore.h"

namespace wharfside::testing {
namespace {

// Copies the calls that do not begin with the prefix, in their recorded order, so a test can
// compare the exact sequence of the rest when one service's entries are of no interest. An empty
// prefix would drop everything, since any string starts with it.
std::vector<std::string> without(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const auto& call : calls)
        if (!call.starts_with(prefix)) kept.push_back(call);
    return kept;
}

// Runs the start-up on a hand-driven scheduler and compares the complete call record. The number
// after "@" is the scheduler's time, so both the order and the moment of a call are fixed here.
TEST(Startup, CallsEveryServiceInOrderThenTheFollowUpsOnTime) {
    AppHarness app;
    auto& delegate = app.make();
    // Both settings are written before performStartup, to keep the onboarding and the management
    // window from opening. The checks at the end of the test depend on them.
    app.store.defaults.set(OnboardingWindowController::kSeenKey, true);
    app.store.defaults.set("showManagementWindowOnLaunch", false);
    delegate.performStartup();
    EXPECT_TRUE(delegate.isDeferringInitialDockVisibility());
    // The first run's default dock is created, and shown, without waiting for the reveal.
    ASSERT_EQ(delegate.docks().size(), 1u);
    EXPECT_TRUE(delegate.docks()[0]->isVisible());
    // The reveal comes after the last validation pass (2.4 s).
    app.scheduler.advance(2.44);
    // Advances add up: at 2.44 the deferral still holds and at 2.46 it is over, which pins the
    // reveal to the gap between the two.
    EXPECT_TRUE(delegate.isDeferringInitialDockVisibility());
    app.scheduler.advance(0.02);
    EXPECT_FALSE(delegate.isDeferringInitialDockVisibility());
    // Brings the clock from 2.46 to 3.00, past the last entry expected below, the one at 2.65.
    app.scheduler.advance(3 - 2.46);
    // The whole list is compared, so an extra, missing or swapped call fails as much as a late
    // one. A service added to the start-up needs its entry here, at its exact place. The docks=1
    // in the duration entry also shows that the default dock exists by the time the launch is
    // measured.
    EXPECT_EQ(app.services.calls, (std::vector<std::string>{
                                      "diagnostics.isEnabled@0.00",
                                      "diagnostics.logEvent Startup launch.start uiTesting=false@0.00",
                                      "diagnostics.installUncaughtExceptionReporter@0.00",
                                      "statusMenu.setupStatusItem@0.00",
                                      "screenConfiguration.startMonitoring@0.00",
                                      "screenConfiguration.logDisplayFingerprintBanner@0.00",
                                      "runningApps.startTracking 3.0@0.00",
                                      "previewCache.start@0.00",
                                      "badges.setupBadgeSystem@0.00",
                                      "shelves.migrateLegacyShelves 0@0.00",
                                      "screenRegistry.restoreAssignments 0@0.00",
                                      "badges.startBadgeObservation@0.00",
                                      "validation.schedulePostLaunchValidation@0.00",
                                      "fullscreenDetection.setupDetection@0.00",
                                      "diagnostics.recordDuration launch.didFinishLaunching Startup docks=1 "
                                      "uiTesting=false@0.00",
                                      "parley.start@0.00",
                                      "assistant.start@0.00",
                                      "dockManager.updateDocksList@0.10",
                                      "companionData.publishDocks@0.20",
                                      "dockManager.updateDocksList@2.55",
                                      "spaceReservation.start@2.65",
                                      "spaceReservation.refresh 0.05@2.65",
                                  }));
    EXPECT_TRUE(app.traces.contains("Performing initial sync", "DockManager"));
    // No window opened: only the docks.
    EXPECT_FALSE(delegate.onboardingWindowController() || delegate.managementWindowController());
    EXPECT_TRUE(app.alerts.shown.empty());
}

// The dock context holds a plain pointer to the delegate, set when the delegate is made and
// cleared when it is destroyed. Docks reach the delegate through that context, so the pointer must
// not outlive it.
TEST(Startup, TheDelegateServesTheDockContextWhileItLives) {
    AppHarness app;
    EXPECT_EQ(app.dock.delegate, nullptr);
    auto& delegate = app.make();
    // Both sides are compared as pointers to the interface, since the address of a base can differ
    // from that of the whole object.
    EXPECT_EQ(app.dock.delegate, static_cast<DockAppDelegate*>(&delegate));
    delegate.makeNewDock(false);
    ASSERT_EQ(delegate.docks().size(), 1u);
    EXPECT_EQ(&delegate.docks()[0]->context(), &app.dock) << "its docks are made on the same context";
    // The reference taken above is dead from here on, so just the context is asked.
    app.delegate.reset();
    EXPECT_EQ(app.dock.delegate, nullptr);
}

// Moves a dock to the wrong screen before each validation pass and checks that it is still astray
// just before the pass and home again right after it.
TEST(Startup, ThePositionValidationPassesRunAtTheirTimes) {
    AppHarness app;
    // Two screens side by side, set before the delegate is made. The left one covers x from 0 to
    // 1919 and the right one starts at 1920, so a window at x 2500 is on the right screen.
    app.sim.screens->setScreens({monitor("1", "Left", Rect(0, 0, 1920, 1080), makeEdid(1, 11), true),
                                 monitor("2", "Right", Rect(1920, 0, 1920, 1080), makeEdid(2, 22))});
    auto& delegate = app.make();
    delegate.performStartup();
    // The start-up reveal's first pass (at once) already puts the docks on their screens.
    app.scheduler.advance(0.01);
    auto& window = *delegate.docks()[0];
    // Taken after the first pass, so it is the place the dock was given and not the one it was
    // created at.
    const Point home = window.frame().origin;
    // Each pass brings a dock that strayed to another screen back to its own: moved there by the
    // window system, not by the dock's own frame changes, which its stored place follows.
    for (const double pass : {0.3, 0.8, 1.6, 2.4}) {
        // The size is kept and just the origin changes, so the comparison of origins below tells
        // the whole story.
        window.platformWindow().setFrame(Rect(Point{2500, 300}, window.frame().size));
        // Stops 0.01 s before the pass, whatever the clock shows. For the pass at 0.3 the clock is
        // at 0.01, so it advances 0.28 to 0.29; for the one at 0.8 it advances 0.49 from 0.30 to
        // 0.79.
        app.scheduler.advance(pass - 0.01 - app.scheduler.now());
        // Still astray: without this check a correction made too early would go unnoticed.
        EXPECT_EQ(window.frame().origin, (Point{2500, 300})) << pass;
        app.scheduler.advance(0.01);
        EXPECT_EQ(window.frame().origin, home) << pass;
    }
}

// A saved true makes the start-up write to the system dock's preferences, while a saved false
// leaves them untouched.
TEST(Startup, ReappliesTheSavedChoiceToHideTheSystemDock) {
    for (const bool hidden : {false, true}) {
        AppHarness app;
        // False is stored as well, so the first round covers a setting that is present and off,
        // not one that is missing.
        app.store.defaults.set("disableNativeMacOSDock", hidden);
        app.make().performStartup();
        // The history is read once the native dock has finished its work; read earlier, it could
        // still be empty in the hidden case.
        app.nativeDock.waitUntilIdle();
        // The two sides are opposites by design: for hidden = true the history must not be empty,
        // for false it must be.
        EXPECT_EQ(app.dockPreferences.history().empty(), !hidden) << hidden;
    }
}

TEST(Startup, WithDiagnosticsOffNoLaunchEventIsWritten) {
    AppHarness app;
    // Switched off before performStartup, whose first recorded call asks whether diagnostics are
    // enabled.
    app.services.diagnosticsOn = false;
    app.make().performStartup();
    app.scheduler.advance(3);
    const auto& calls = app.services.calls;
    // Counts both kinds of launch entry over the full three seconds, so one written by a later
    // follow-up would be caught too.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& c) {
                                return c.starts_with("diagnostics.logEvent") ||
                                       c.starts_with("diagnostics.recordDuration");
                            }),
              0);
    // The other services do not depend on diagnostics: this one still starts, once and at its
    // usual time.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "parley.start@0.00"), 1);
}

// In UI testing the start-up writes a fixed set of defaults and opens the manager by itself, with
// no onboarding and no upgrade notice in the way.
TEST(Startup, UITestingWritesItsDefaultsOpensTheManagerAndNothingElse) {
    AppHarness app;
    // The opposite of what the UI-testing start-up writes, so the true found below proves that a
    // stored choice is overwritten.
    app.store.defaults.set("showManagementWindowOnLaunch", false);
    // A download address is given on purpose: without one the upgrade notice would stay away for
    // that reason alone, and its absence at the end would prove nothing about UI testing.
    auto& delegate = app.make(true, "https://example.org/next");
    delegate.performStartup();
    const auto& calls = app.services.calls;
    // Index 1, because the question whether diagnostics are on is recorded first.
    EXPECT_EQ(calls[1], "diagnostics.logEvent Startup launch.start uiTesting=true@0.00");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "diagnostics.installUncaughtExceptionReporter@0.00"), 0);
    auto& defaults = app.store.defaults;
    // The two "seen" flags count the one-time windows as already shown, which is what keeps them
    // closed later in this test.
    EXPECT_EQ(defaults.boolValue("hasSeenV4Onboarding"), true);
    EXPECT_EQ(defaults.boolValue("hasShownWharfside5UpgradeNotice"), true);
    EXPECT_EQ(defaults.boolValue("accessibilityPermissionBannerSuppressed"), true);
    EXPECT_EQ(defaults.boolValue("showManagementWindowOnLaunch"), true);
    EXPECT_EQ(defaults.string("appMode"), "dockAppOnly");
    EXPECT_EQ(defaults.boolValue("SUEnableAutomaticChecks"), false);
    // The manager opens between 0.19 and 0.21 s, not within performStartup.
    app.scheduler.advance(0.19);
    EXPECT_FALSE(delegate.managementWindowController());
    app.scheduler.advance(0.02);
    ASSERT_TRUE(delegate.managementWindowController());
    EXPECT_TRUE(delegate.managementWindowController()->window()->isVisible());
    // Runs past the times at which onboarding and the notice appear in an ordinary start, about
    // 0.5 s and by 1.51 s, before checking that neither came.
    app.scheduler.advance(3);
    EXPECT_FALSE(delegate.onboardingWindowController());
    EXPECT_TRUE(app.alerts.shown.empty());
}

// An ordinary first start shows onboarding first and the upgrade notice later, and stores a flag
// for each one so that it does not come back.
TEST(Startup, OnboardingAndTheUpgradeNoticeAppearOnce) {
    AppHarness app;
    app.store.defaults.set("showManagementWindowOnLaunch", false);
    auto& delegate = app.make(false, "https://example.org/next");
    // Answers are indexes into the alert's buttons: 0 would be the download and 1 is the second
    // button. It has to be scripted before the alert runs.
    app.alerts.answers = {1};  // Maybe Later
    delegate.performStartup();
    app.scheduler.advance(0.49);
    EXPECT_FALSE(delegate.onboardingWindowController());
    app.scheduler.advance(0.02);
    ASSERT_TRUE(delegate.onboardingWindowController());
    EXPECT_EQ(delegate.onboardingWindowController()->window()->windowTitle(), "Welcome to Wharfside v1.2.0");
    // The flag is stored as soon as the window is shown, without waiting for it to be closed.
    EXPECT_EQ(app.store.defaults.boolValue("hasSeenV4Onboarding"), true);
    // The clock is now at 1.51 s, by which time the notice must have been shown.
    app.scheduler.advance(1);
    ASSERT_EQ(app.alerts.shown.size(), 1u);
    EXPECT_EQ(app.alerts.shown[0].message, "Wharfside 5 is available");
    EXPECT_EQ(app.alerts.shown[0].buttons, (std::vector<std::string>{"Download Wharfside 5", "Maybe Later"}));
    EXPECT_EQ(app.store.defaults.boolValue("hasShownWharfside5UpgradeNotice"), true);
    // Putting the notice off opens no address.
    EXPECT_TRUE(app.sim.applications->opened().empty());

    // The next launch shows neither.
    delegate.presentUpgradeNoticeIfNeeded();
    EXPECT_EQ(app.alerts.shown.size(), 1u);
}

// With an empty address there is nothing to download and the notice is not shown; with one it is
// shown, and its first button opens exactly that address.
TEST(Startup, TheUpgradeNoticeNeedsADownloadAddress) {
    for (const auto& [url, shown] :
         std::vector<std::tuple<std::string, bool>>{{"", false}, {"https://example.org/next", true}}) {
        // A new harness per case, since showing the notice stores a flag that would silence it in
        // a later case.
        AppHarness app;
        // Button 0 is the download. In the case without an address the answer is simply left over.
        app.alerts.answers = {0};
        app.make(false, url).presentUpgradeNoticeIfNeeded();
        EXPECT_EQ(app.alerts.shown.size(), shown ? 1u : 0u) << url;
        EXPECT_EQ(app.sim.applications->opened(),
                  shown ? std::vector<std::string>{url} : std::vector<std::string>{});
    }
}

// A second request for a window reuses its controller and steers it with a notification. For the
// manager that notification waits for the scheduler; for the settings it is posted within the
// call.
TEST(AuxiliaryWindows, AreMadeOnceAndSteeredOneTurnLater) {
    AppHarness app;
    auto& delegate = app.make();
    // Listens before the first window is requested, so the counts below cover everything posted in
    // this test.
    CenterNotificationRecorder posted(
        platform::NotificationCenter::shared(),
        {DockNotifications::managementDockSelectionRequested, DockNotifications::settingsCategoryRequested});
    // Names no dock, so it opens the window and posts no selection request; the count of 1 further
    // down belongs to the second call alone.
    delegate.showManagementWindow();
    auto* first = delegate.managementWindowController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->window()->windowTitle(), "Wharfside Manager");
    const Uuid dock = Uuid::generate();
    delegate.showManagementWindow(dock, "properties");
    EXPECT_EQ(delegate.managementWindowController(), first);
    // Nothing is posted during the call itself: the selection request goes out when the scheduler
    // runs its pending work.
    EXPECT_TRUE(posted.posted().empty());
    app.scheduler.runPending();
    ASSERT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(posted.posted()[0].userInfo(),
              (nlohmann::json{{"dockId", dock.toString()}, {"destination", "properties"}}));

    delegate.showSettingsWindow(SettingsCategory::importExport);
    auto* settings = delegate.settingsWindowController();
    // The window made by this request already heard it.
    EXPECT_EQ(settings->view()->selectedCategory(), SettingsCategory::importExport);
    // The window exists already, so the category reaches it through the notification and no new
    // controller is made.
    delegate.showSettingsWindow(SettingsCategory::general);
    EXPECT_EQ(settings->view()->selectedCategory(), SettingsCategory::general);
    EXPECT_EQ(delegate.settingsWindowController(), settings);
    EXPECT_EQ(settings->window()->windowTitle(), "Wharfside Settings");
    // One request from the manager plus two from the settings, the latter without running the
    // scheduler in between.
    ASSERT_EQ(posted.posted().size(), 3u);
    // The payload carries the category's display text, so renaming a category on screen also
    // changes what listeners receive.
    EXPECT_EQ(posted.posted()[1].userInfo(), (nlohmann::json{{"category", "Import / Export"}}));
    EXPECT_EQ(posted.posted()[2].userInfo(), (nlohmann::json{{"category", "General"}}));

    delegate.openAboutWindow();
    EXPECT_EQ(delegate.aboutWindowController()->window()->windowTitle(), "About Wharfside");
    // Looks the label up by its object name and gives null when there is none, hence the fatal
    // check before it is used.
    auto* version = delegate.aboutWindowController()->window()->findChild<QLabel*>("about.version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text(), "Version 1.2.0 (Build 120)");
}

// The onboarding controller lasts as long as its window: it is reused while the window is open and
// dropped after the close.
TEST(AuxiliaryWindows, ClosingOnboardingLetsTheNextRequestBuildItAnew) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.openOnboardingWindow();
    auto* first = delegate.onboardingWindowController();
    ASSERT_TRUE(first);
    // A request while it is open brings the same window forward.
    delegate.openOnboardingWindow();
    EXPECT_EQ(delegate.onboardingWindowController(), first);
    EXPECT_TRUE(first->window()->isVisible());
    first->window()->close();
    // The controller is let go through the main queue and not within close(), so the queue must
    // run before the check. The pointer taken above must not be used after this.
    drainMainQueue();
    EXPECT_FALSE(delegate.onboardingWindowController());
    delegate.openOnboardingWindow();
    // Checks just that a controller exists: a new one may happen to get the old one's address, so
    // comparing pointers would prove nothing.
    EXPECT_TRUE(delegate.onboardingWindowController());
}

// Quitting writes the layout at once, cancels the delayed save and stops the services in a fixed
// order.
TEST(Termination, StopsTheServicesInOrderAndWritesTheLatestLayout) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.performStartup();
    app.scheduler.advance(3);
    // Drops the start-up's entries, so the list compared below holds nothing but the shutdown.
    app.services.calls.clear();
    // Arms a delayed save; the end of the test shows that it does not fire after the quit.
    delegate.scheduleSaveDocks(true);
    // The start-up has saved by now. With that file gone, one found after the termination must
    // have been written by it.
    std::filesystem::remove(app.store.primary());
    delegate.performTermination();
    EXPECT_TRUE(std::filesystem::exists(app.store.primary()));
    app.scheduler.runPending();
    // The entries of the full-screen detection are left out and the rest must match exactly. They
    // bear 3.00 because the clock has not moved since the start-up.
    EXPECT_EQ(without(app.services.calls, "fullscreenDetection"),
              (std::vector<std::string>{"assistant.stop@3.00", "spaceReservation.stop serviceStop@3.00",
                                        "runningApps.stopTracking@3.00", "previewCache.stop@3.00",
                                        "screenConfiguration.stopMonitoring@3.00", "parley.stop@3.00"}));
    // The armed save was cancelled: nothing is written after the quit.
    std::filesystem::remove(app.store.primary());
    // Long enough for a save that was still armed to run.
    app.scheduler.advance(1);
    EXPECT_FALSE(std::filesystem::exists(app.store.primary()));
}

// A machine that sleeps or powers off may give the scheduler no further turn, so a pending save
// has to be written while the signal is being handled.
TEST(Termination, SleepAndPowerOffFlushThePendingSave) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.performStartup();
    app.scheduler.advance(3);
    // Pointers to members of one type, which lets the same steps run for both signals.
    for (const auto signal : {&platform::SimPowerEvents::sleep, &platform::SimPowerEvents::powerOff}) {
        // Removed in each round, or the file written for the first signal would satisfy the check
        // for the second.
        std::filesystem::remove(app.store.primary());
        delegate.scheduleSaveDocks(true);
        (app.sim.power->*signal)();
        // The scheduler has not advanced since the save was armed, so the file comes from the
        // signal and not from the delay.
        EXPECT_TRUE(std::filesystem::exists(app.store.primary()));
    }
}

}  // namespace
}  // namespace wharfside::testing

namespace wharfside::testing {
namespace {

// Checks what constructing the entry alone does in UI testing; performStartup is not called here.
TEST(Entry, UnderUITestingTheUpdaterIsNotStartedButItsCommandIsThere) {
    AppHarness app;
    auto delegate = app.collaborators(true);
    WharfsideApp entry({delegate, app.store.defaults, app.scheduler, app.alerts});
    EXPECT_FALSE(entry.updaterController().updater().isStarted());
    // The storage must refer to the entry's own controller and not to a second one.
    EXPECT_EQ(UpdaterControllerStorage::controller.get(), &entry.updaterController());
    EXPECT_EQ(entry.checkForUpdatesCommand().text(), "Check for Updates…");
    EXPECT_FALSE(entry.checkForUpdatesCommand().isEnabled());  // no feed: it cannot check
    // These two defaults are already there once the entry is constructed, before any start-up has
    // run.
    EXPECT_EQ(app.store.defaults.boolValue("hasSeenV4Onboarding"), true);
    EXPECT_EQ(app.store.defaults.string("appMode"), "dockAppOnly");
    EXPECT_FALSE(app.store.defaults.contains("hasShownWharfside5UpgradeNotice"));  // written by the start-up
    // The entry makes the delegate itself, and that one becomes the shared instance.
    EXPECT_EQ(AppDelegate::shared(), &entry.appDelegate());
}

// The counterpart of the test above: the updater runs, and the app mode used for UI testing is not
// written into the user's defaults.
TEST(Entry, OutsideUITestingTheUpdaterStarts) {
    AppHarness app;
    WharfsideApp entry({app.collaborators(false), app.store.defaults, app.scheduler, app.alerts});
    EXPECT_TRUE(entry.updaterController().updater().isStarted());
    EXPECT_FALSE(app.store.defaults.contains("appMode"));
}

}  // namespace
}  // namespace wharfside::testing

namespace wharfside::testing {
namespace {

// One widget of every type shown in a dock whose delegate leaves their live objects be, as it leaves
// those of a widget no dock shows any more (the test's services only record the releases). The
// run's end releases what the tables still hold while the application runs: the clicker's counter
// goes with it, and no table, nor the assistant's registry, keeps anything of any widget. Exits with
// 0 when so, naming what was left otherwise.
[[noreturn]] void finishWithEveryWidgetTypeLeftInItsTables() {
    giveWidgetsAKeyring();
    // Set before any widget exists, so that the schedule is asked for on this machine and not over
    // the network.
    platform::UserDefaults::standard().set(ScheduleStore::kServerSetting, "http://127.0.0.1:9");
    registerWidgetViews();
    // Lives outside the block below, so the findings can still be printed once the entry and the
    // harness are gone.
    std::vector<std::string> left;
    {
        // Declared before the entry and so destroyed after it, since the entry is built with the
        // harness's defaults, scheduler and alerts.
        AppHarness app;
        WharfsideApp entry({app.collaborators(true), app.store.defaults, app.scheduler, app.alerts});
        auto& delegate = entry.appDelegate();
        delegate.makeNewDock(false);
        const Uuid dock = delegate.docks()[0]->dockState().id();
        std::vector<DockElement> elements;
        std::optional<Uuid> clicker;
        for (const auto& type : WidgetRegistry::shared().allMetadata()) {
            const auto factory = WidgetRegistry::shared().factory(type.identifier);
            // No stored configuration is passed, so each widget starts with its defaults.
            elements.emplace_back((*factory)(Uuid::generate(), std::nullopt));
            // Remembers the id under which the clicker's counter is looked up later.
            if (type.identifier == ClickerWidget::metadata().identifier) clicker = elements.back().id();
        }
        delegate.itemsModel(dock)->setElements(elements);
        // Lets timed work and then queued events run, so the dock's widgets come to life and fill
        // the tables.
        app.scheduler.advance(1);
        QCoreApplication::processEvents();

        std::size_t before = 0;
        for (const auto& [table, count] : platform::RunTables::held()) before += count;
        // With nothing held beforehand, empty tables after the end would prove nothing, so this
        // counts as a failure too.
        if (before == 0) left.push_back("nothing was held before the end");
        std::shared_ptr<ClickerWidgetStore> store =
            clicker ? ClickerWidget::existingStore(*clicker) : nullptr;
        if (!store) left.push_back("no clicker counter before the end");
        bool counterWentWhileRunning = false;
        if (store)
            QObject::connect(store.get(), &QObject::destroyed, [&counterWentWhileRunning] {
                // Runs as the counter is destroyed and notes whether the application object still
                // exists at that moment, which an expired pointer alone could not tell.
                counterWentWhileRunning = QCoreApplication::instance() != nullptr;
            });
        const std::weak_ptr<ClickerWidgetStore> counter = store;
        // Gives up the test's own share. Kept, it would hold the counter alive through the end and
        // make the check below fail.
        store.reset();

        entry.finish();

        // Both are needed: the counter must be gone, and it must have gone while the application
        // was running.
        if (!counter.expired() || !counterWentWhileRunning) left.push_back("the clicker's counter");
        for (const auto& [table, count] : platform::RunTables::held())
            if (count > 0) left.push_back(std::to_string(count) + " " + table);
        for (const auto& element : elements)
            for (int role = int(WidgetRuntimeRole::counterStore);
                 role <= int(WidgetRuntimeRole::bluetoothSubscription); ++role)
                if (WidgetRuntimeRegistry::shared().object(element.id(), WidgetRuntimeRole(role)))
                    left.push_back(element.widget()->metadata().identifier + " in the assistant's registry");
    }
    for (const auto& what : left) std::fprintf(stderr, "left at the end: %s\n", what.c_str());
    // The exit code is the test's whole result. std::exit does not unwind this function, so the
    // block above had to end first for the entry and harness to be destroyed.
    std::exit(left.empty() ? 0 : 1);
}

// In a process of its own: the run's end releases the plugins for good.
TEST(Entry, TheRunsEndReleasesWhatTheWidgetTablesHoldWhileTheApplicationRuns) {
    // In this style the child process starts the test program afresh and runs just this test,
    // instead of going on from a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes when the child exits with 0; the names it prints to the error stream say what was
    // left.
    EXPECT_EXIT(finishWithEveryWidgetTypeLeftInItsTables(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wharfside::testing
