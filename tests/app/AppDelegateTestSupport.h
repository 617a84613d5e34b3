/*
 * Runs a real AppDelegate on a simulated desktop and records what it asks of the services around
 * it. AppHarness owns the store, the manual scheduler, the simulated platform and the dock
 * context, and its `make` builds the delegate from them. RecordingServices stands behind most
 * service interfaces at once and writes each recorded call with the scheduler's time into one
 * list, so a test can check order and timing together. Fields such as `userDefaults`, `resolving`
 * and `widgetPanels` are read when the delegate is made, so they must be set before. Time moves
 * only when a test advances the scheduler.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/KeychainQueries.h"
#include "AppTestSupport.h"
#include "app/AppDelegate.h"
#include "app/HotkeyManager.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "dock/items/DockItemsModel.h"
#include "dock/screens/DockPositionValidationService.h"
#include "dock/window/CustomWindow.h"
#include "model/DisplayScreenResolving.h"
#include "model/NativeDockManager.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Log.h"
#include "platform/LoginItems.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimKeychain.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimScreens.h"
#include "widgets/core/KeychainService.h"

namespace wharfside::testing {

// The program's keyring, given once per test program: the revenue and match widgets look for their
// keys as they show.
inline void giveWidgetsAKeyring() {
    // The static is initialised on the first call and never again, so later calls cost nothing and
    // all tests of the program share one keychain. The lambda returns a value only to have
    // something to initialise.
    static const bool given = [] {
        KeychainService::setSharedKeychain(std::make_shared<platform::SimKeychain>());
        return true;
    }();
    (void)given;
}

// Every service the delegate starts, stops and calls, recording each call as "<call>@<seconds>".
class RecordingServices final : public LaunchDiagnostics,
                                public StatusMenuService,
                                public ScreenConfigurationMonitoring,
                                public RunningAppsTracking,
                                public BadgeCoordination,
                                public ManagementMirror,
                                public CompanionDataPublisher,
                                public FullscreenDetection,
                                public SpaceReservation,
                                public ShelfMigration,
                                public WidgetRuntimes,
                                public ScreenRegistryService {
  public:
    // The scheduler is used for its uptime alone and must outlive this object.
    explicit RecordingServices(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    // One interface serves two services, so each gets an object with its own name: the same
    // `start` is recorded as "parley.start" or "assistant.start".
    class Background final : public BackgroundService {
      public:
        Background(RecordingServices& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
        void start() override { owner_.record(name_ + ".start"); }
        void stop() override { owner_.record(name_ + ".stop"); }

      private:
        RecordingServices& owner_;
        std::string name_;
    };

    void record(const std::string& call) {
        std::ostringstream at;
        at << call << "@" << std::fixed << std::setprecision(2) << scheduler_.uptime();
        calls.push_back(at.str());
        if (onRecord) onRecord(call);
    }

    // Even the question is recorded, so a test that compares the whole list has to expect it.
    bool isEnabled() override {
        record("diagnostics.isEnabled");
        return diagnosticsOn;
    }
    void logEvent(const std::string& category, const std::string& event,
                  const std::string& details) override {
        record("diagnostics.logEvent " + category + " " + event + " " + details);
    }
    // The duration itself is left out of the entry, which keeps the text the same from run to run.
    void recordDuration(const std::string& event, const std::string& category, double,
                        const std::string& details) override {
        record("diagnostics.recordDuration " + event + " " + category + " " + details);
    }
    void installUncaughtExceptionReporter() override {
        record("diagnostics.installUncaughtExceptionReporter");
    }
    void setupStatusItem() override { record("statusMenu.setupStatusItem"); }
    void startMonitoring() override { record("screenConfiguration.startMonitoring"); }
    void stopMonitoring() override { record("screenConfiguration.stopMonitoring"); }
    void logDisplayFingerprintBanner() override { record("screenConfiguration.logDisplayFingerprintBanner"); }
    // The number is written in its shortest form, so the expected text in a test must use that
    // form too.
    void startTracking(double interval) override {
        record("runningApps.startTracking " + shortestDoubleText(interval));
    }
    void stopTracking() override { record("runningApps.stopTracking"); }
    // Notes that a launch was reported, not which application it was.
    void applicationDidLaunch(const platform::RunningApplication&) override {
        record("runningApps.launched");
    }
    void applicationDidTerminate(const platform::RunningApplication&) override {
        record("runningApps.terminated");
    }
    // This is the space reservation's start. The flag is set before recording, so a callback that
    // asks isStarted during the call already gets true.
    void start() override {
        started = true;
        record("spaceReservation.start");
    }
    void setupBadgeSystem() override { record("badges.setupBadgeSystem"); }
    void startBadgeObservation() override { record("badges.startBadgeObservation"); }
    // Answers from the map a test fills and records nothing. An id missing from the map has no
    // badge, which differs from a badge with the count 0.
    std::optional<BadgeValue> cachedBadge(const std::string& bundleID) const override {
        const auto found = cachedBadges.find(bundleID);
        return found == cachedBadges.end() ? std::nullopt : std::optional(found->second);
    }
    std::map<std::string, BadgeValue> cachedBadges;
    void updateDocksList() override { record("dockManager.updateDocksList"); }
    void publishDocks() override { record("companionData.publishDocks"); }
    void setupDetection() override { record("fullscreenDetection.setupDetection"); }
    void scheduleDetection() override { record("fullscreenDetection.scheduleDetection"); }
    // Reports the flag as it stands and leaves no entry. stop(reason) records its reason but does
    // not clear the flag; a test that needs it false sets `started` itself.
    bool isStarted() const override { return started; }
    void refresh(double after) override { record("spaceReservation.refresh " + shortestDoubleText(after)); }
    void stop(const std::string& reason) override { record("spaceReservation.stop " + reason); }
    // Of the stored docks only their number goes into the entry: two docks give
    // "shelves.migrateLegacyShelves 2".
    void migrateLegacyShelves(const DockDataV5& data) override {
        record("shelves.migrateLegacyShelves " + std::to_string(data.docks.size()));
    }
    // The five releases share the beginning "runtimes.", followed by the kind and the widget's id.
    // Tests pick them out of the list by that beginning, so a new one should keep it.
    void releaseTimerRunState(const Uuid& widget) override { record("runtimes.timer " + widget.toString()); }
    void releaseUsageSampler(const Uuid& widget) override { record("runtimes.sampler " + widget.toString()); }
    void releaseMetronomeEngine(const Uuid& widget) override {
        record("runtimes.metronome " + widget.toString());
    }
    void releaseClickerStore(const Uuid& widget) override { record("runtimes.clicker " + widget.toString()); }
    void unsubscribeBluetoothBattery(const Uuid& widget) override {
        record("runtimes.bluetooth " + widget.toString());
    }
    bool restoreAssignments(const std::vector<DockState*>& docks) override {
        record("screenRegistry.restoreAssignments " + std::to_string(docks.size()));
        // Whether the assignments changed anything is up to the test, through `registryChanges`;
        // the docks are only counted.
        return registryChanges;
    }

    // The preview cache and the space reservation share `start`; each has its own recorder.
    class PreviewCache final : public PreviewWindowCache {
      public:
        explicit PreviewCache(RecordingServices& owner) : owner_(owner) {}
        void start() override { owner_.record("previewCache.start"); }
        void stop() override { owner_.record("previewCache.stop"); }

      private:
        RecordingServices& owner_;
    };

    // Fills the table with pointers to this object and its members, so the table is good only
    // while they live. The validation comes from outside because it needs a dock context, and the
    // hot keys are added by AppHarness::collaborators.
    AppServices all(PostLaunchValidation* validation) {
        AppServices s;
        s.diagnostics = this;
        s.statusMenu = this;
        s.screenConfiguration = this;
        s.runningApps = this;
        s.previewCache = &previewCache;
        s.badges = this;
        s.positionValidation = validation;
        s.dockManager = this;
        s.companionData = this;
        s.parleyProvider = &parley;
        s.assistant = &assistant;
        s.fullscreenDetection = this;
        s.spaceReservation = this;
        s.shelves = this;
        s.widgetRuntimes = this;
        s.screenRegistry = this;
        return s;
    }

    std::vector<std::string> calls;
    // Told of each call as it is recorded.
    std::function<void(const std::string&)> onRecord;
    bool diagnosticsOn = true;
    // Set by the space reservation's start, or directly by a test.
    bool started = false;
    bool registryChanges = false;
    // These members are given `*this` while it is still being built. They only store the reference
    // and use it when a call arrives.
    Background parley{*this, "parley"};
    Background assistant{*this, "assistant"};
    PreviewCache previewCache{*this};

  private:
    platform::Scheduler& scheduler_;
};

// The position validation of the dock context, on the test's time, with its scheduling recorded.
class RecordingValidation final : public PostLaunchValidation {
  public:
    RecordingValidation(RecordingServices& services, DockContext& dock) : services_(services), dock_(dock) {}
    // Recorded first and then passed on, so the validation really takes place on the test's
    // scheduler as well as being listed.
    void schedulePostLaunchValidation() override {
        services_.record("validation.schedulePostLaunchValidation");
        dock_.validation().schedulePostLaunchValidation();
    }

  private:
    RecordingServices& services_;
    DockContext& dock_;
};

// Always says that the application is not registered, even after registering, so the settings can
// be exercised without touching the user's login items.
class NoLoginItems final : public platform::LoginItems {
  public:
    Status status() const override { return Status::notRegistered; }
    void registerApplication() override {}
    void unregisterApplication() override {}
};

// A delegate on the simulated desktop (one 1920 x 1080 screen) with a private store, settings and
// clock, time in the test's hands, and recording services.
class AppHarness {
  public:
    // Runs once all members exist. The dock context is pointed at the simulated screens and the
    // manual scheduler here, before any delegate can use it.
    AppHarness() {
        dock.environment.screens = &screens;
        dock.environment.scheduler = &scheduler;
        dock.services = DockServices::standard(nullptr);
    }
    // The delegate goes before any member is destroyed, so whatever it does while closing still
    // finds its services, store and log capture.
    ~AppHarness() { delegate.reset(); }

    // Connects a second display (number 2, 1280 x 800) to the right of the built-in one.
    platform::ScreenInfo plugSecondScreen() {
        // A copy of the current list, which hides the harness's member of the same name inside
        // this function. The list is changed and then handed back whole.
        auto screens = sim.screens->screens();
        // The left edge 1920 is the width of the first screen, so the two touch without
        // overlapping and the second reaches to 3200.
        const auto side = platform::simScreen(2, "Side Display", Rect(1920, 0, 1280, 800));
        screens.push_back(side);
        sim.screens->setScreens(screens);
        return side;
    }

    // A second call builds the new delegate before the old one is destroyed, so both exist for a
    // moment. References to the earlier delegate are invalid afterwards.
    AppDelegate& make(bool uiTesting = false, std::string nextGenerationURL = {}) {
        delegate = std::make_unique<AppDelegate>(collaborators(uiTesting, std::move(nextGenerationURL)));
        return *delegate;
    }

    AppDelegate::Collaborators collaborators(bool uiTesting, std::string nextGenerationURL = {}) {
        // Initialised by position, so the order here must follow the fields of Collaborators. The
        // settings are passed as a function, which puts off making them until they are first asked
        // for.
        AppDelegate::Collaborators c{sim.platform,
                                     userDefaults ? *userDefaults : store.defaults,
                                     platform::NotificationCenter::shared(),
                                     scheduler,
                                     store.clock,
                                     persistence,
                                     [this]() -> AppSettings& { return settings(); },
                                     alerts,
                                     WidgetRegistry::shared(),
                                     resolving ? *resolving : screens,
                                     dock};
        c.services = services.all(&validation);
        // Set after `all`, whose result replaces the whole table and has no hot keys.
        c.services.hotkeys = &hotkeys;
        c.bundle = {"1.2.0", "120"};
        c.build = {"help@example.org", "", std::move(nextGenerationURL)};
        c.isUITesting = [uiTesting] { return uiTesting; };
        // Copied texts are collected in `clipboard`, so the desktop's clipboard is left alone.
        c.copyToClipboard = [this](const std::string& text) { clipboard.push_back(text); };
        c.widgetPanels = widgetPanels;
        return c;
    }
    // The stack panels the delegate is given; set before `make`.
    WidgetPanels* widgetPanels = nullptr;
    // The application's settings the delegate is given, the store's when none; set before `make`.
    platform::UserDefaults* userDefaults = nullptr;

    // From here the order of the members counts. The store comes first because the defaults, clock
    // and folder of others are taken from it; `sim` precedes `screens` and `shortcuts`, `services`
    // and `dock` precede `validation`, and `hotkeys` follows the shortcuts it uses.
    StoreFixture store;
    platform::sim::ManualScheduler scheduler;
    platform::SimPlatform sim = platform::makeSimPlatform();
    DisplayScreenResolving screens{*sim.screens, store.clock};
    // Answers the delegate and its docks in place of `screens` when set (before `make`, together
    // with `dock.environment.screens`).
    const ScreenResolving* resolving = nullptr;
    DockContext dock;
    DockPersistenceManager persistence = store.makeStore();
    // Kept in a file inside the store's folder, so changes to the system dock's preferences stay
    // within the test.
    platform::sim::RecordingSystemDock dockPreferences{store.folder / "com.apple.dock.json"};
    NativeDockManager nativeDock{store.defaults, dockPreferences, dockPreferences};
    NoLoginItems loginItems;
    // Made on first use, as the application makes its settings.
    AppSettings& settings() {
        // Made once and kept, so that later calls, the delegate's among them, get the same object.
        // Questions the settings ask are answered "no" straight away. They use the store's
        // defaults even when `userDefaults` names others for the delegate.
        if (!settings_)
            settings_.emplace(AppSettings::Collaborators{
                store.defaults, platform::NotificationCenter::shared(),
                testing::answeredAtOnce([](const std::string&) { return false; }), nativeDock, loginItems});
        return *settings_;
    }
    std::optional<AppSettings> settings_;
    RecordingAlertPresenter alerts;
    platform::LogCapture traces;  // every line logged while the harness lives
    std::vector<std::string> clipboard;
    RecordingServices services{scheduler};
    RecordingValidation validation{services, dock};
    // Shortcuts in the harness's settings, pressed through the simulated key grabs.
    platform::KeyboardShortcuts shortcuts{store.defaults, sim.keyGrabs};
    HotkeyManager hotkeys{shortcuts, platform::NotificationCenter::shared()};
    // Empty until `make` is called. Being the last member, it depends on nothing declared after
    // it.
    std::unique_ptr<AppDelegate> delegate;
};

// The assistant's adapter as the program makes it, over the harness's docks and the delegate.
inline WharfsideMCPAdapter::Collaborators assistantCollaborators(AppHarness& app, AppDelegate& delegate) {
    // Gives the adapter pointers into the harness and callbacks into the delegate without owning
    // either, so both must outlive the adapter. After another `make` the callbacks would refer to
    // a delegate that is gone, and the adapter has to be built anew.
    WharfsideMCPAdapter::Collaborators c;
    c.dock = &app.dock;
    c.screens = app.sim.screens;
    c.clock = &app.store.clock;
    c.scheduler = &app.scheduler;
    c.ensureNoDockIsDragging = [&delegate] { delegate.ensureNoDockIsDragging(); };
    c.flushPendingSaveForAutomation = [&delegate] { delegate.flushPendingSaveForAutomation(); };
    return c;
}

}  // namespace wharfside::testing
