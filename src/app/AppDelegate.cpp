/*
 * Holds the docks' windows and models and joins them to the services passed in through
 * Collaborators, several of which may be null. The constructor builds the save, alert and
 * notification coordinators; performStartup then starts the services, restores the docks and
 * schedules the remaining steps; performTermination saves before it tears down replicas and stops
 * tracking. Work put off through the scheduler holds a weak pointer to self_, so it does nothing
 * once the delegate is gone. Auxiliary windows are made at the first request through openWindow
 * and kept for reuse.
 */
#include "AppDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>

#include "app/AppDelegateLog.h"
#include "app/UpdaterController.h"
#include "app/WidgetConfigurationEncoding.h"
#include "backup/WharfsideBackupBundleService.h"
#include "backup/WharfsideMoorpostAPIClient.h"
#include "dock/items/DockItemsModel.h"
#include "dock/screens/DockPositionValidationService.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/BluetoothPermissionManager.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopEntriesCatalogue.h"
#include "platform/JsonText.h"
#include "platform/MainQueue.h"
#include "platform/PlatformInfo.h"
#include "platform/ProcessEnvironment.h"
#include "platform/QuitDeadline.h"
#include "ui/management/DockManager.h"
#include "ui/management/ManagementContext.h"
#include "ui/management/ManagementWindowController.h"
#include "ui/management/WharfsideShareOptionsView.h"
#include "ui/settings/AboutWindowController.h"
#include "ui/settings/OnboardingWindowController.h"
#include "ui/settings/SettingsWindowController.h"
#include "ui/settings/WharfsideImportWizardView.h"

namespace wharfside {

namespace {

// Not an owning pointer: the constructor sets it and the destructor clears it, so shared() gives
// null outside that span.
AppDelegate* sharedDelegate = nullptr;

std::string text(bool value) {
    return value ? "true" : "false";
}

// The process-wide performance diagnostics.
class ProcessLaunchDiagnostics final : public LaunchDiagnostics {
  public:
    bool isEnabled() override { return PerformanceDiagnostics::isEnabled(); }
    void logEvent(const std::string& category, const std::string& event,
                  const std::string& details) override {
        // LaunchDiagnostics takes the category first and PerformanceDiagnostics the event, so the
        // two change places here. Both are strings, and a mix-up would compile.
        PerformanceDiagnostics::logEvent(event, category, [&details] { return details; });
    }
    void recordDuration(const std::string& event, const std::string& category, double seconds,
                        const std::string& details) override {
        // The 1 is passed between category and seconds; here the event already comes first on both
        // sides.
        PerformanceDiagnostics::recordDuration(event, category, 1, seconds, [&details] { return details; });
    }
    void installUncaughtExceptionReporter() override {
        PerformanceDiagnostics::installUncaughtExceptionReporter();
    }
};

// The delegate's own mirror of the docks, as the start-up sees it.
class DelegateMirror final : public ManagementMirror {
  public:
    // Keeps just the reference. The manager behind it is made by dockManager() at the first
    // updateDocksList, so the mirror can be built while the delegate is still being constructed.
    explicit DelegateMirror(AppDelegate& delegate) : delegate_(delegate) {}
    void updateDocksList() override { delegate_.dockManager().updateDocksList(); }

  private:
    AppDelegate& delegate_;
};

}  // namespace

const platform::Log& appDelegateLog() {
    // Made at the first call and shared by later ones, which spares callers any dependence on the
    // order in which static objects are initialised.
    static const platform::Log log(std::string(platform::Log::kSubsystem), "AppDelegate");
    return log;
}

// Registrations that end with the delegate.
struct AppDelegate::Observers {
    std::vector<platform::ObserverRegistration> notifications;
    std::vector<QMetaObject::Connection> connections;
    ~Observers() {
        // Qt would drop these connections when the delegate's QObject base is destroyed, but that
        // comes after its members have gone. Disconnecting here ends them while the members are
        // being destroyed.
        for (auto& connection : connections) QObject::disconnect(connection);
    }
};

AppDelegate::AppDelegate(Collaborators collaborators, QObject* parent)
    : QObject(parent),
      c_(std::move(collaborators)),
      observers_(std::make_unique<Observers>()),
      self_(std::make_shared<AppDelegate*>(this)) {
    // Filled in before anything else, because isUITesting() calls the function without checking
    // that there is one.
    if (!c_.isUITesting) c_.isUITesting = [] { return platform::isUITesting(); };
    c_.persistence.captureInstallState();
    if (!c_.copyToClipboard)
        c_.copyToClipboard = [](const std::string& report) {
            if (auto* clipboard = QGuiApplication::clipboard())
                clipboard->setText(QString::fromStdString(report));
        };
    // These callbacks hold a bare this, unlike scheduled work: the coordinator belongs to the
    // delegate. The initialiser is positional, so the order of the callbacks has to follow the
    // order of the struct's fields.
    saves_ = std::make_unique<DockSaveCoordinator>(DockSaveCoordinator::Collaborators{
        c_.persistence, c_.scheduler, c_.notifications, c_.alerts, [this] { return isAnyDockDragging(); },
        [this] { return makeStoredConfiguration(); },
        [this] { showSettingsWindow(SettingsCategory::importExport); },
        [this](const std::vector<UnwritableElement>& refused) { refuseUnwritableElements(refused); }});
    loadAlerts_ = std::make_unique<ConfigurationLoadAlerts>(ConfigurationLoadAlerts::Collaborators{
        c_.alerts, c_.persistence, c_.clock, c_.bundle, c_.build.supportAddress,
        platform::PlatformInfo::operatingSystemVersionString(), c_.copyToClipboard,
        [this] { showSettingsWindow(SettingsCategory::importExport); }});
    // The applications service is dereferenced here and must exist by now; workspaces is handed on
    // as a pointer and may be null.
    notificationCoordinator_ =
        std::make_unique<NotificationCoordinator>(NotificationCoordinator::Collaborators{
            *c_.platform.applications, c_.platform.workspaces.get(), c_.scheduler, c_.services.runningApps,
            c_.services.fullscreenDetection});
    // A mirror supplied from outside is kept. Otherwise the delegate stands in with its own, so
    // the first sync in performStartup has something to call.
    if (!c_.services.dockManager) {
        ownMirror_ = std::make_unique<DelegateMirror>(*this);
        c_.services.dockManager = ownMirror_.get();
    }
    // The shared pointer and the dock context's delegate are set on the main thread. Built
    // elsewhere, the delegate queues the assignment, and shared() may still be null for a while
    // after the constructor returns.
    if (platform::MainQueue::isMainThread()) {
        sharedDelegate = this;
        c_.dock.delegate = this;
    } else {
        platform::MainQueue::async([weak = std::weak_ptr(self_)] {
            if (auto self = weak.lock()) {
                sharedDelegate = *self;
                (*self)->c_.dock.delegate = *self;
            }
        });
    }
}

// Goes from the outside in: pending work is cancelled first, then replicas, widget runtimes,
// windows and models go. Leaving this to the members' own destruction would let docks reach a
// delegate that is already partly gone.
AppDelegate::~AppDelegate() {
    parleyProviderStartTask_.cancel();
    // The docks go before the delegate they reach through their context.
    allScreenReplicaReconcileWorkItem_.cancel();
    for (auto& [dock, work] : pendingFullscreenHideWorkItems_) work.cancel();
    tearDownAllReplicas();
    // Their widgets leave with them: a chiming timer falls silent and a metronome stops here, while
    // the application still runs, as at a dock's removal.
    for (const auto& [id, model] : dockData_) releaseWidgetRuntimes(*model);
    // Closes the windows while dockData_ still holds their models; the models are dropped two
    // steps later.
    for (auto& window : docks_) window->close();
    docks_.clear();
    dockData_.clear();
    // Cleared only if it still points here, so that a delegate made later, which has taken the
    // place over, is not unset by the end of an earlier one. The same holds for the dock context
    // below.
    if (sharedDelegate == this) sharedDelegate = nullptr;
    if (c_.dock.delegate == this) c_.dock.delegate = nullptr;
}

AppDelegate* AppDelegate::shared() {
    return sharedDelegate;
}

bool AppDelegate::isUITesting() const {
    return c_.isUITesting();
}

// Collects pointers without taking ownership. The dock settings and space reservation entries come
// straight from the services and can be null.
DockStateServices AppDelegate::dockStateServices() const {
    DockStateServices services;
    services.notifications = &c_.notifications;
    services.screens = &c_.screens;
    services.dockSettings = c_.services.dockVisibility;
    services.spaceReservation = c_.services.spaceReservationRefresh;
    return services;
}

// MARK: start-up

void AppDelegate::applicationWillFinishLaunching() {
    if (isUITesting() && c_.presentation)
        c_.presentation->setActivationPolicy(AppPresentation::ActivationPolicy::regular);
}

// Gives a UI test a known start. Onboarding and the upgrade notice count as seen, automatic update
// checks are off, and the management window is asked for. These values go into the ordinary
// defaults, so outside a UI test the method must leave at once.
void AppDelegate::applyUITestingDefaults() {
    if (!isUITesting()) return;
    c_.defaults.set(OnboardingWindowController::kSeenKey, true);
    c_.defaults.set(kUpgradeNoticeKey, true);
    c_.defaults.set("accessibilityPermissionBannerSuppressed", true);
    c_.defaults.set("showManagementWindowOnLaunch", true);
    c_.defaults.set("appMode", "dockAppOnly");
    c_.defaults.set(Updater::kAutomaticChecksKey, false);
    if (c_.presentation) c_.presentation->setActivationPolicy(AppPresentation::ActivationPolicy::regular);
}

// Runs in one pass on the calling thread, with the less urgent steps handed to the scheduler. The
// order matters: test defaults are written before settings are consulted, observers and screen
// monitoring are in place before the docks are restored, and the first sync and publishing follow
// the restore.
void AppDelegate::performStartup() {
    // Static because the reference taken from it may be used whenever no diagnostics service was
    // supplied; it holds no state of its own.
    static ProcessLaunchDiagnostics processDiagnostics;
    LaunchDiagnostics& diagnostics = c_.services.diagnostics ? *c_.services.diagnostics : processDiagnostics;
    auto& s = c_.services;
    const bool measuring = diagnostics.isEnabled();
    // Read again at the end of this method under the same measuring flag, so the start time is not
    // needed when diagnostics are off.
    if (measuring) launchStart_ = c_.scheduler.uptime();
    applyUITestingDefaults();
    const bool uiTesting = isUITesting();
    if (measuring) diagnostics.logEvent("Startup", "launch.start", "uiTesting=" + text(uiTesting));
    if (!uiTesting) diagnostics.installUncaughtExceptionReporter();
    if (s.statusMenu) s.statusMenu->setupStatusItem();
    notificationCoordinator_->setupObservers();
    if (s.screenConfiguration) {
        s.screenConfiguration->startMonitoring();
        s.screenConfiguration->logDisplayFingerprintBanner();
    } else {
        // Without the screen configuration service, the delegate listens to screen changes itself,
        // so docks still follow a monitor being plugged in or removed.
        followScreenChangesUntilMonitored();
    }
    if (s.runningApps) s.runningApps->startTracking(kRunningAppsInterval);
    if (s.previewCache) s.previewCache->start();
    if (s.badges) s.badges->setupBadgeSystem();
    // Raised before restoreDocks so that it is in force while the docks are being created. The
    // revealDocks step scheduled below comes after the restore.
    isDeferringInitialDockVisibility_ = true;
    c_.settings().reapplyNativeDockPreference();
    c_.persistence.removeLeftoverTemporaryFiles();
    restoreDocks();
    // Settings that could not be read were put aside as the program started: the user hears of it
    // once the docks are up, as of a dock file that could not be read.
    if (const auto failure = c_.defaults.loadFailure())
        c_.scheduler.after(0, [weak = std::weak_ptr(self_), failure = *failure] {
            if (const auto self = weak.lock()) (*self)->loadAlerts_->presentSettingsLoadFailureAlert(failure);
        });

    // The lambda made next captures this merely to reach the scheduler during this method. What it
    // schedules locks the weak pointer and passes the delegate as an argument, so steps should use
    // that argument and not capture this.
    const auto weak = std::weak_ptr(self_);
    const auto later = [this, weak](double seconds, std::function<void(AppDelegate&)> work) {
        return c_.scheduler.schedule(seconds, [weak, work = std::move(work)] {
            if (auto self = weak.lock()) work(**self);
        });
    };
    later(0, [](AppDelegate& d) { d.revealDocks("post-restore", false); });
    if (s.positionValidation) s.positionValidation->schedulePostLaunchValidation();
    // Delays count from this point, not from one another: 0 reveals the docks, 0.1 s syncs the
    // mirror, 0.2 s publishes them and 1.5 s may show the upgrade notice.
    later(0.1, [](AppDelegate& d) {
        platform::Log("DockManager").info("Performing initial sync");
        if (auto* mirror = d.c_.services.dockManager) mirror->updateDocksList();
    });
    later(0.2, [](AppDelegate& d) {
        if (auto* publisher = d.c_.services.companionData) publisher->publishDocks();
    });
    // Cancelling first keeps a repeated start-up from leaving two starts pending. The task is
    // stored in a member so that performTermination and the destructor can call it off.
    parleyProviderStartTask_.cancel();
    parleyProviderStartTask_ = later(0, [](AppDelegate& d) {
        if (auto* provider = d.c_.services.parleyProvider) provider->start();
    });
    later(0, [](AppDelegate& d) {
        if (auto* assistant = d.c_.services.assistant) assistant->start();
    });
    if (s.fullscreenDetection) s.fullscreenDetection->setupDetection();
    auto& n = c_.notifications;
    // The callbacks capture this directly. The registrations are kept in observers_, which belongs
    // to the delegate, so they must not be moved to an owner that lives longer.
    observers_->notifications.emplace_back(n, n.addObserver(DockNotifications::fullscreenStateDidChange,
                                                            [this](const platform::Notification& note) {
                                                                fullscreenServiceStateDidChange(note);
                                                            }));
    observers_->notifications.emplace_back(
        n, n.addObserver(DockNotifications::dockHotkeyTriggered,
                         [this](const platform::Notification& note) { handleHotkeyTrigger(note); }));
    observeDockAndScreenChanges();
    // Runs once the docks are restored and the observers are in place; no single dock is named
    // here.
    reconcileAllScreenReplicas(std::nullopt);
    if (auto* power = c_.platform.power.get()) {
        observers_->connections.push_back(
            connect(power, &platform::PowerEvents::willSleep, this, &AppDelegate::workspaceWillSleep));
        observers_->connections.push_back(
            connect(power, &platform::PowerEvents::willPowerOff, this, &AppDelegate::workspaceWillPowerOff));
    }
    // The order of these lines is not the order of events: the management window comes at 0.2 s,
    // onboarding at 0.5 s and the upgrade notice at 1.5 s.
    later(0.5, [](AppDelegate& d) { d.presentOnboardingIfNeeded(); });
    later(0.2, [](AppDelegate& d) { d.presentManagementWindowIfRequested(); });
    later(1.5, [](AppDelegate& d) { d.presentUpgradeNoticeIfNeeded(); });
    // Measures this method alone. Steps handed to the scheduler for a later turn, such as the
    // first sync at 0.1 s, are not part of the recorded duration.
    if (measuring)
        diagnostics.recordDuration(
            "launch.didFinishLaunching", "Startup", c_.scheduler.uptime() - launchStart_,
            "docks=" + std::to_string(docks_.size()) + " uiTesting=" + text(uiTesting));
}

void AppDelegate::presentOnboardingIfNeeded() {
    // A missing value counts as not seen, so a first run opens the window.
    if (!c_.defaults.boolValue(OnboardingWindowController::kSeenKey).value_or(false)) openOnboardingWindow();
}

void AppDelegate::presentManagementWindowIfRequested() {
    if (isUITesting() || c_.settings().showManagementWindowOnLaunch()) showManagementWindow();
}

void AppDelegate::presentUpgradeNoticeIfNeeded() {
    if (isUITesting()) return;
    // Without a download address there is nothing to offer.
    if (c_.build.nextGenerationURL.empty()) return;
    if (c_.defaults.boolValue(kUpgradeNoticeKey).value_or(false)) return;
    // Recorded before the alert is shown, since runModal blocks until it is answered. The notice
    // therefore counts as shown even if the program ends while it is up.
    c_.defaults.set(kUpgradeNoticeKey, true);
    const auto choice = c_.alerts.runModal(
        {.message = "Wharfside 5 is available",
         .informativeText = "A new version of Wharfside is available as a separate app, and upgrading is "
                            "free.\n\nWharfside 5 can import all the docks and "
                            "settings of this app.",
         .buttons = {"Download Wharfside 5", "Maybe Later"},
         .style = DockAlert::Style::informational});
    // Index 0 is the download button. Maybe Later gives 1 and closing the alert gives -1, and both
    // leave things as they are.
    if (choice == 0) c_.platform.applications->open({c_.build.nextGenerationURL});
}

// MARK: termination

void AppDelegate::performTermination() {
    // The order protects the user's changes: drags end, then the pending save and the defaults are
    // written, and after that come replicas, tracking, caches and observers. A step that may block
    // belongs after the save.
    auto& s = c_.services;
    if (s.assistant) s.assistant->stop();
    parleyProviderStartTask_.cancel();
    // The handle is emptied as well as cancelled, so nothing refers to the old task any more.
    parleyProviderStartTask_ = {};
    // Not waited for: the quit goes on, and the stop may not get to run before the process ends.
    // Once this delegate is gone, so may the provider be, which stops itself as it goes.
    c_.scheduler.after(0, [weak = std::weak_ptr(self_), provider = s.parleyProvider] {
        if (provider && !weak.expired()) provider->stop();
    });
    {
        // Written from memory, on this thread, however long it takes: the steps below may wait on
        // threads that sit on a disk, and the process may then end before they do.
        const platform::QuitDeadline::Saving saving;
        // A drag still going on would keep the last save from being written.
        for (const auto& window : allDockWindows()) window->endDrag();
        // Comes after endDrag has been called on each dock window, because the save coordinator
        // was given isAnyDockDragging.
        saves_->flushPendingSave();
        platform::UserDefaults::flushAll();
    }
    // Placed after the block so that the Saving object has been destroyed before the save is
    // reported as done.
    platform::QuitDeadline::saved();
    platform::QuitDeadline::takeWindowsDown();
    tearDownAllReplicas();
    if (s.spaceReservation) s.spaceReservation->stop("serviceStop");
    if (s.runningApps) s.runningApps->stopTracking();
    if (s.previewCache) s.previewCache->stop();
    notificationCoordinator_->removeAllObservers();
    if (s.screenConfiguration) s.screenConfiguration->stopMonitoring();
}

// MARK: auxiliary windows

template <class Controller>
void AppDelegate::openWindow(std::unique_ptr<Controller>& controller,
                             std::function<std::unique_ptr<Controller>()> create) {
    // The create function runs when there is no controller yet. Later calls show the same one
    // again, so whatever create captured or read stays as it was the first time.
    if (!controller) controller = create();
    controller->showWindow();
}

DockManager& AppDelegate::dockManager() {
    // Made at first use, which may come from the mirror's first sync or from the management
    // window, whichever is earlier. Both then share one manager.
    if (!dockManager_)
        dockManager_ = std::make_unique<DockManager>(
            DockManager::Collaborators{c_.dock, c_.notifications, c_.scheduler});
    return *dockManager_;
}

void AppDelegate::showManagementWindow(std::optional<Uuid> dock, const std::string& destination) {
    // The context below is built once, with the controller. Its callbacks capture this and so
    // depend on the delegate outliving their use.
    openWindow<ManagementWindowController>(managementWindowController_, [this] {
        ManagementContext context{dockManager(),
                                  c_.dock,
                                  c_.notifications,
                                  c_.scheduler,
                                  c_.alerts,
                                  [this] { openAboutWindow(); },
                                  [this] { openSettingsWindow(); },
                                  c_.knownScreens,
                                  &c_.settings(),
                                  c_.platform.accessibility.get(),
                                  bluetoothPermissions()};
        context.supportAddress = c_.build.supportAddress;
        context.widgetPanels = c_.widgetPanels;
        context.troubleshootingSummary = c_.troubleshootingSummary;
        context.encodeWidgetConfiguration = [](const std::any& configuration, const std::string& identifier) {
            return encodeWidgetConfigurationForIdentifier(configuration, identifier).data;
        };
        // A handler supplied from outside takes precedence. The built-in one returns true on
        // success, and on failure logs the reason and returns false, so the caller can tell.
        context.openMailURL = c_.openMailURL ? c_.openMailURL : [](const std::string& url) {
            const auto failure =
                platform::openWithSchemeHandler(*platform::DesktopEntriesCatalogue::shared().entries(), url);
            if (failure) appDelegateLog().error("The support mail could not be opened: " + *failure);
            return !failure;
        };
        context.shareDock = [this](const DockInfo& dock) {
            auto* applications = c_.platform.applications.get();
            WharfsideShareOptionsView sheet(
                dock,
                {c_.backups ? *c_.backups : WharfsideBackupBundleService::shared(),
                 WharfsideMoorpostAPIClient::shared(), MoorpostSettings::baseAddress(c_.defaults),
                 [applications](const std::string& url) {
                     // The sheet calls this from inside Qt's event loop, which exceptions must not
                     // cross. A browser that fails to start is logged instead.
                     try {
                         if (applications) applications->open({url});
                     } catch (const std::exception& error) {
                         appDelegateLog().error(std::string("The browser could not be opened: ") +
                                                error.what());
                     }
                 }},
                QApplication::activeWindow());
            // Blocks until the sheet is closed. That is why it can live on the stack and hold a
            // reference to the dock passed in.
            sheet.exec();
        };
        auto controller = std::make_unique<ManagementWindowController>(std::move(context));
        addApplicationMenu(*controller->window(), true);
        return controller;
    });
    // Without a dock the window is just shown, and the destination is ignored.
    if (!dock) return;
    // One turn later, so a window made just now is listening.
    c_.scheduler.after(0, [weak = std::weak_ptr(self_), dock = *dock, destination] {
        if (auto self = weak.lock()) (*self)->postManagementDockSelection(dock, destination);
    });
}

BluetoothPermissionManager* AppDelegate::bluetoothPermissions() {
    // Stays null on a system without a Bluetooth service, and the management context receives that
    // null. Otherwise the manager is made at the first request and reused.
    if (!bluetoothPermissions_ && c_.platform.bluetooth)
        bluetoothPermissions_ = std::make_unique<BluetoothPermissionManager>(*c_.platform.bluetooth);
    return bluetoothPermissions_.get();
}

void AppDelegate::postManagementDockSelection(const Uuid& dock, const std::string& destination) {
    // The id travels as text, so observers have to parse it back into a Uuid.
    c_.notifications.post(DockNotifications::managementDockSelectionRequested, nullptr,
                          {{"dockId", dock.toString()}, {"destination", destination}});
}

void AppDelegate::openSettingsWindow() {
    openWindow<SettingsWindowController>(settingsWindowController_, [this] {
        // The frame function starts empty and is filled in when there is a reservation service;
        // without one, the window gets the screens alone.
        ReservedSpaceAwareWindowController::ReservedSpace space{&c_.screens, {}};
        if (auto* reservation = c_.services.spaceReservation)
            space.availableFrame = [reservation](const platform::ScreenInfo& screen) {
                return reservation->availableFrame(screen);
            };
        SettingsWindowController::Collaborators window{
            c_.settings(),
            c_.notifications,
            c_.defaults,
            c_.scheduler,
            *c_.platform.accessibility,
            std::move(space),
            c_.diagnosticsExports ? c_.diagnosticsExports(*this) : DiagnosticsExportActions{},
            [applications = c_.platform.applications.get()](const std::filesystem::path& file) {
                if (applications) applications->reveal(file);
            },
            importExportServices(),
            c_.platform.screenRecording.get(),
            c_.platform.windowList.get(),
            c_.platform.applications.get(),
            c_.dock.services.customIcons,
            UpdatesServices{[]() -> platform::SoftwareUpdater* {
                                // Looked up at each call and not when the window is built, so an
                                // updater controller set later is still found. Until then the
                                // answer is null.
                                const auto controller = UpdaterControllerStorage::controller;
                                return controller ? &controller->updater() : nullptr;
                            },
                            VersionEntries{c_.bundle.shortVersion, c_.bundle.version}}};
        window.integrations = c_.integrations;
        auto controller = std::make_unique<SettingsWindowController>(std::move(window));
        addApplicationMenu(*controller->window());
        return controller;
    });
}

// Adds the menu bar through the window's layout; a window without a layout is left unchanged. The
// bar and its actions belong to the window and go with it, while the callbacks reach back to this
// delegate.
void AppDelegate::addApplicationMenu(QWidget& window, bool withRecovery) {
    auto* layout = window.layout();
    if (!layout) return;
    auto* bar = new QMenuBar(&window);
    bar->setObjectName("applicationMenuBar");
    auto* menu = bar->addMenu("Wharfside");
    menu->setObjectName("applicationMenu");
    menu->addAction("About Wharfside", this, [this] { openAboutWindow(); });
    // Checked once, while the window is being made. A command set afterwards does not appear in a
    // window that already exists.
    if (checkForUpdatesCommand_) menu->addAction(checkForUpdatesCommand_);
    if (withRecovery) {
        menu->addSeparator();
        // While a too large layout waits, its alert and the choice it offers stay reachable here.
        auto* keep = menu->addAction("Keep These Docks…", this, [this] {
            // One such alert up at a time.
            loadAlerts_->withdrawLayoutTooLargeAlert();
            presentHeldBackLayoutAlert();
        });
        keep->setObjectName("applicationMenu.keepTheseDocks");
        keep->setVisible(!heldBack_.empty());
        // Visibility is worked out again each time the menu opens, since heldBack_ can change
        // while the window is up. With keep as the context object, the connection ends when the
        // action does.
        connect(menu, &QMenu::aboutToShow, keep, [this, keep] { keep->setVisible(!heldBack_.empty()); });
        menu->addAction("Recover All Docks", this, [this] { recoverAllDocks(); });
    }
    layout->setMenuBar(bar);
    // The bar takes its height from the window: the content keeps the room its minimum asks for.
    window.setMinimumSize(window.minimumSize().expandedTo(layout->totalMinimumSize()));
    // Grows the window where needed and leaves larger sizes alone. For example, a 600x400 window
    // whose minimum has become 500x424 ends up 600x424, as width and height are compared
    // separately.
    window.resize(window.size().expandedTo(window.minimumSize()));
}

ImportExportServices AppDelegate::importExportServices() {
    ImportExportServices services;
    // The same choice as for sharing a dock: the supplied backup service if there is one,
    // otherwise the shared one.
    services.backups = c_.backups ? c_.backups : &WharfsideBackupBundleService::shared();
    services.persistence = &c_.persistence;
    services.alerts = &c_.alerts;
    services.chooseSaveLocation = c_.chooseSaveLocation ? c_.chooseSaveLocation : fileDialogSaveChooser();
    services.openFolder = [applications =
                               c_.platform.applications.get()](const std::filesystem::path& folder) {
        if (applications) applications->open({folder.string()});
    };
    // Modal to the window it came from only: the docks and the Manager answer while it reads.
    services.openImportWizard = [backups = services.backups, alerts = &c_.alerts] {
        // Has no owner here besides its parent window: WA_DeleteOnClose makes it delete itself.
        // Since show() returns at once, it must not be a local variable like the share sheet.
        auto* wizard = new WharfsideImportWizardView({*backups, *alerts}, QApplication::activeWindow());
        wizard->setAttribute(Qt::WA_DeleteOnClose);
        wizard->setWindowModality(Qt::WindowModal);
        wizard->show();
    };
    services.clock = &c_.clock;
    return services;
}

void AppDelegate::showSettingsWindow(SettingsCategory category) {
    // The window has to exist before the category is posted, or a first request would have no
    // settings window to receive it. Unlike the dock selection for the management window, this is
    // posted in the same turn.
    openSettingsWindow();
    c_.notifications.post(DockNotifications::settingsCategoryRequested, nullptr,
                          {{"category", std::string(toRaw(category))}});
}

void AppDelegate::openAboutWindow() {
    openWindow<AboutWindowController>(aboutWindowController_, [this] {
        return std::make_unique<AboutWindowController>(
            c_.settings(), *c_.platform.accessibility, c_.scheduler,
            VersionEntries{c_.bundle.shortVersion, c_.bundle.version});
    });
}

void AppDelegate::openOnboardingWindow() {
    openWindow<OnboardingWindowController>(onboardingWindowController_, [this] {
        const BuildSettings& build = c_.build;
        return std::make_unique<OnboardingWindowController>(OnboardingWindowController::Collaborators{
            c_.defaults, c_.settings(), *c_.platform.applications, c_.bundle.shortVersion,
            OnboardingLinks{build.supportAddress, build.companionWebsiteURL, build.integrationDemoURL},
            QGuiApplication::windowIcon(), [weak = std::weak_ptr(self_)] {
                // Drops the controller when it calls back, so the next openOnboardingWindow builds
                // a fresh one. The other auxiliary windows keep theirs.
                if (auto self = weak.lock()) (*self)->onboardingWindowController_.reset();
            }});
    });
}

// MARK: what the dock code asks of the delegate

DockItemsModel* AppDelegate::itemsModel(const Uuid& dock) const {
    // Gives null for an unknown dock. The pointer is borrowed from dockData_ and is valid while
    // that entry remains.
    const auto found = dockData_.find(dock);
    return found == dockData_.end() ? nullptr : found->second.get();
}

std::vector<DockAppDelegate::UnreadWidget> AppDelegate::unreadWidgets(const Uuid& dock) const {
    std::vector<UnreadWidget> widgets;
    // Kept elements that are not widgets are skipped. The after value goes along unchanged, so the
    // caller can tell where each widget belongs.
    for (const auto& kept : records_.keptElements(dock))
        if (const auto* widget = kept.data.widget())
            widgets.push_back({widget->id, widget->widgetIdentifier, kept.after});
    return widgets;
}

// MARK: the display-change caller, until the display-change service takes it over

void AppDelegate::followScreenChangesUntilMonitored() {
    auto* screens = c_.platform.screens.get();
    // Does nothing when the screen configuration service exists, which keeps one screen change
    // from being handled twice.
    if (!screens || c_.services.screenConfiguration) return;
    observers_->connections.push_back(connect(screens, &platform::Screens::screensChanged, this, [this] {
        // Docks are matched to the screens first, then the geometry pass is requested and the save
        // scheduled, so both follow the new arrangement.
        reconcileDocksWithScreens(true);
        c_.dock.validation().requestGeometryPass("screen reconciliation (screen change)", false);
        scheduleSaveDocks(true);
    }));
}

}  // namespace wharfside
