#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <any>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/BundleInfo.h"
#include "app/ConfigurationLoadAlerts.h"
#include "app/DockRestoreMapping.h"
#include "app/DockSaveCoordinator.h"
#include "app/NotificationCoordinator.h"
#include "app/StartupDockVisibilityState.h"
#include "app/StoredDockConversion.h"
#include "app/StoredDockRecords.h"
#include "diagnostics/DiagnosticsExport.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/screens/DockScreens.h"
#include "dock/views/DockAlerts.h"
#include "model/AppSettings.h"
#include "model/DockDataV3.h"
#include "model/DockDataV5.h"
#include "model/DockLayoutBounds.h"
#include "model/DockPersistenceManager.h"
#include "model/ScreenResolving.h"
#include "model/WidgetRegistry.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "ui/settings/IntegrationsServices.h"
#include "ui/settings/SettingsCategory.h"

namespace wharfside {

class AboutWindowController;
class BluetoothPermissionManager;
class CustomWindow;
class DockAnimation;
class DockItemsModel;
class DockManager;
class KnownScreenRegistry;
class ManagementWindowController;
class OnboardingWindowController;
class SettingsWindowController;
class WidgetConfigWindowController;
class WharfsideBackupBundleService;
class WidgetPanels;
struct ImportExportServices;

// The application's one delegate: it owns every dock window and every dock's element model, starts
// and stops the services, restores the docks at launch and saves them after every change, creates
// docks, and opens the application's own windows. Reached through `AppDelegate::shared()` or, from
// the dock code, the dock context it joins while it lives. Main thread only.
class AppDelegate : public QObject, public DockAppDelegate {
    Q_OBJECT

  public:
    struct Collaborators {
        platform::Platform& platform;
        platform::UserDefaults& defaults;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
        DockPersistenceManager& persistence;
        // Made on first use.
        std::function<AppSettings&()> settings;
        DockAlertPresenter& alerts;
        const WidgetRegistry& widgets;
        const ScreenResolving& screens;
        // Handed to every dock window and view; the delegate installs itself in it while it lives.
        DockContext& dock;
        AppServices services = {};
        BundleInfo bundle = BundleInfo::main();
        BuildSettings build = BuildSettings::current();
        std::function<bool()> isUITesting = {};
        AppPresentation* presentation = nullptr;
        // Replaces the clipboard's text; Qt's clipboard when absent.
        std::function<void(const std::string&)> copyToClipboard = {};
        // The displays the management window's screen lists offer; the connected screens when absent.
        KnownScreenRegistry* knownScreens = nullptr;
        // The settings window's support exports, reading this delegate's docks when they run.
        std::function<DiagnosticsExportActions(AppDelegate&)> diagnosticsExports = {};
        // The support request's troubleshooting summary of a dock (none when no window has it), and
        // the hand-over of its mailto address (false when no mail application took it); the
        // desktop's default mail application when absent.
        std::function<std::optional<std::string>(const Uuid&)> troubleshootingSummary = {};
        std::function<bool(const std::string& url)> openMailURL = {};
        // The settings window's backups and where its exports are saved; the shared service and Qt's
        // file dialog when absent.
        WharfsideBackupBundleService* backups = nullptr;
        DiagnosticsSaveChooser chooseSaveLocation = {};
        // The settings window's Integrations page: the keychain, the browser and the panes.
        IntegrationsServices integrations = IntegrationsServices::standard();
        // The stack widgets' floating panels, which the items tab refreshes; none refreshes nothing.
        WidgetPanels* widgetPanels = nullptr;
    };

    static constexpr const char* kUpgradeNoticeKey = "hasShownWharfside5UpgradeNotice";
    static constexpr const char* kRespectDockSpaceMigratedKey = "respectDockSpaceMigrated";
    static constexpr double kRunningAppsInterval = 3.0;

    explicit AppDelegate(Collaborators collaborators, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The running delegate; set when it is made (from another thread: once the main loop ran).
    static AppDelegate* shared();

    // Start-up.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching() { performStartup(); }
    void performStartup();
    void applyUITestingDefaults();
    void presentOnboardingIfNeeded();
    void presentManagementWindowIfRequested();
    void presentUpgradeNoticeIfNeeded();

    // Termination, sleep and focus.
    void applicationWillTerminate() { performTermination(); }
    void performTermination();
    void workspaceWillSleep() { flushPendingSave(); }
    void workspaceWillPowerOff() { flushPendingSave(); }
    void applicationWillResignActive() {
        flushPendingSave();
        resetDesktopWidgetElevation();
    }

    // The application's own windows: created on first use and kept (onboarding until it closes).
    void showManagementWindow() { showManagementWindow(std::nullopt, "items"); }
    // With a dock, the window is then asked to select it and open the tab ("items", "properties").
    void showManagementWindow(std::optional<Uuid> dock, const std::string& destination);
    void showManagementWindow(std::optional<Uuid> dock, DockManagementDestination destination) override {
        showManagementWindow(dock, std::string(toRaw(destination)));
    }
    void openSettingsWindow();
    // What the settings window's Import / Export page works with.
    ImportExportServices importExportServices();
    // Opens the settings window, then asks it for the page.
    void showSettingsWindow(SettingsCategory category);
    void openAboutWindow();
    void openOnboardingWindow();
    // The management window's mirror of the docks, made on first use.
    DockManager& dockManager();
    // Asks for Bluetooth access for the widget picker; none where the platform has no Bluetooth.
    BluetoothPermissionManager* bluetoothPermissions();
    ManagementWindowController* managementWindowController() const {
        return managementWindowController_.get();
    }
    SettingsWindowController* settingsWindowController() const { return settingsWindowController_.get(); }
    // The application's commands, in a "Wharfside" menu of the management and settings windows:
    // "About Wharfside", then this command when one is given, then (in the management window)
    // "Keep These Docks…" (while a too large layout waits) and "Recover All Docks".
    void setCheckForUpdatesCommand(QAction* command) { checkForUpdatesCommand_ = command; }
    void addApplicationMenu(QWidget& window, bool withRecovery = false);
    AboutWindowController* aboutWindowController() const { return aboutWindowController_.get(); }
    OnboardingWindowController* onboardingWindowController() const {
        return onboardingWindowController_.get();
    }

    // Saving.
    // Every change ends in one of these; a change may have made room for what a too large layout
    // left out.
    void scheduleSaveDocks(bool postChange) override {
        saves_->scheduleSaveDocks(postChange);
        scheduleHeldBackLayoutCheck();
    }
    void saveDocks() { saves_->saveDocks(); }
    std::string persistDockConfiguration() { return saves_->persistDockConfiguration(); }
    void flushPendingSave() override {
        saves_->flushPendingSave();
        scheduleHeldBackLayoutCheck();
    }
    void ensureNoDockIsDragging() const { saves_->ensureNoDockIsDragging(); }
    std::string flushPendingSaveForAutomation() { return saves_->flushPendingSaveForAutomation(); }
    bool isAnyDockDragging() const;
    bool persistenceDisabledDueToRecovery() const { return saves_->persistenceDisabledDueToRecovery; }

    // The layout's bounds. A stored layout past them opened up to them: what was left out is held
    // here, counts against the room and is saved back in its place with the open docks, and the
    // user leaves that state either by removing enough that the whole layout fits (what was left out
    // then opens again) or by keeping the docks as they are open.
    std::size_t roomForDocks() const override;
    std::size_t roomForElements(const Uuid& dock) const override;
    const LayoutOverflow& heldBackLayout() const { return heldBack_; }
    void keepOpenedLayout();
    // Says what was left out and offers to keep the docks as they are open; nothing while the whole
    // layout is open.
    void presentHeldBackLayoutAlert();
    // Opens what was held back once the whole layout fits.
    void reopenHeldBackLayoutIfItFits();
    // Every primary dock in the newest stored form.
    DockDataV5 makeDockConfigurations();
    // What the file holds: those docks, and what a too large layout left out back in its place.
    DockDataV5 makeStoredConfiguration();

    // Restoring. (The delegate fixes whether this is an existing installation when it is made, before
    // the settings mark it as one.)
    struct LoadedConfiguration {
        std::optional<DockDataV5> data;
        std::exception_ptr error;
        bool missing = false;
    };
    LoadedConfiguration loadConfiguration();
    void restoreDocks();
    void restoreDocks(LoadedConfiguration loaded);
    void applyLoadedDockData(DockDataV5 data);
    void restoreDockWindows(const std::vector<DockDataV3::DockConfiguration>& configurations);
    const std::map<Uuid, std::vector<DockElement>>& v4ElementsCache() const { return v4ElementsCache_; }

    // Creating docks.
    void createNewDock() override { makeNewDock(true); }
    // `clearOfFirstWindows`: a fresh profile's first dock, placed clear of the Manager its start opens.
    void makeNewDock(bool save, bool clearOfFirstWindows = false);
    void placeNewDockWindow(CustomWindow& window, bool clearOfFirstWindows);
    void dockItemsDidChange(DockItemsModel& model, CustomWindow& window);
    void restoredItemsDidChange(CustomWindow& window, DockItemsModel& model);
    void updateRunningStatus();
    bool isUpdatingRunningStatus() const { return isUpdatingRunningStatus_; }

    // Removing and ordering docks.
    void removeDock(CustomWindow& window) override;
    void reorderDocks(std::vector<Uuid> order) override;
    // Main thread; what reorderDocks runs there.
    void applyDockOrder(const std::vector<Uuid>& order);
    void tearDownReplicas(const Uuid& dock);
    // Stops and forgets the run-time object a stateful widget keeps outside its dock.
    void releaseWidgetRuntime(const AnyDockWidget& widget);
    // The same for every widget of a dock that goes: removed, replaced, or at the program's end.
    void releaseWidgetRuntimes(const DockItemsModel& dock);

    // Replaces every dock by the docks of a configuration (a restored backup or an import): closes
    // them all, ends recovery mode, rebuilds through the launch restore, saves at once, announces.
    // From any thread; on the main thread before it returns.
    void applyImportedConfiguration(DockDataV5 data);
    void rebuildDocks(DockDataV5 data);

    // Duplicating docks.
    void duplicateDock(const Uuid& source) override;
    // A copy of one element with a new id; none for a widget whose type is not registered.
    std::optional<DockElement> duplicateElement(const DockElement& element);
    void duplicateItemsDidChange(DockItemsModel& model, CustomWindow& window);
    // Centres a dock on the main screen (its visible part for a fixed dock) and records that screen.
    void centerDockOnMainScreen(CustomWindow& window);
    // A copy of a fixed dock on its edge of the main screen, at an alignment no other dock there
    // takes, else beside them, so that every start puts it back there; floating in the middle, the
    // user told, when no place along the edge is left.
    void placeCopyOnEdge(CustomWindow& window);

    // Recovery: every primary dock in a cascade from the top-left of the main screen's visible
    // area, shown, its remembered screen forgotten; saved, and the user told. Nothing without a main
    // screen.
    void recoverAllDocks() override;
    // The next dock's place in the cascade; `offset` steps on (and starts again at the top-left
    // when the dock would leave the visible area).
    static Point recoveryOrigin(const Rect& visibleFrame, Size window, double& offset);
    // Where the first dock goes: clear of the Manager window, which opens centred on the same area.
    static Point firstDockOrigin(const Rect& visibleFrame, Size window);
    // Turns a dock between a horizontal and a vertical strip, sized for its items around its old
    // centre, snapped and saved.
    void toggleOrientation(CustomWindow& window) override;
    static Size toggledOrientationSize(DockOrientation from, std::size_t items, double iconSize,
                                       double spacing, CollapseMode collapseMode);

    // Puts a dock on the screen recorded for it, at its saved position (relative to the screen).
    void repositionDock(CustomWindow& window, std::optional<std::string> runtimeID,
                        std::optional<std::string> stableID, Point savedPosition) override;

    // Global hot keys: each primary dock whose hot key is on has its handler installed; a press
    // shows or hides the dock.
    void registerHotkeysForAllDocks();
    // After a dock's hot key was switched or its shortcut recorded.
    void updateHotkeyRegistration(const Uuid& dock) override;
    void handleHotkeyTrigger(const platform::Notification& notification);

    // Docks back on their displays. The dock's resolved screen, recorded as preferred when the
    // resolver is sure enough; none unless the answer names a connected screen.
    std::optional<platform::ScreenInfo> resolvedPreferredScreen(CustomWindow& window);

    // The start-up reveal: one pass over the primary docks, each placed on its target screen, then
    // shown unless a reason keeps it hidden, with one trace line per dock.
    void revealDocks(const std::string& reason, bool force);
    void applyStartupVisibility(CustomWindow& window, const std::string& reason, bool force);
    StartupDockVisibilityState startupVisibilityState(CustomWindow& window, bool force);
    std::optional<platform::ScreenInfo> startupVisibilityTargetScreen(CustomWindow& window);
    void positionForStartupVisibility(CustomWindow& window, const platform::ScreenInfo& target,
                                      const std::string& reason);

    // DockAppDelegate.
    std::vector<std::shared_ptr<CustomWindow>> docks() const override { return docks_; }
    std::vector<std::shared_ptr<CustomWindow>> allDockWindows() const override;
    DockItemsModel* itemsModel(const Uuid& dock) const override;
    std::vector<UnreadWidget> unreadWidgets(const Uuid& dock) const override;
    bool removeUnreadWidget(const Uuid& dock, const Uuid& widget) override;
    std::optional<Uuid> copyUnreadWidget(const Uuid& widget, const Uuid& to,
                                         std::optional<Uuid> after) override;
    void updateDockElements(std::vector<DockElement> elements, const Uuid& dock,
                            bool saveImmediately = false) override;
    void updateDockData(DockItemsModel& model, const Uuid& dock) override;
    void reconcileAllScreenReplicas(std::optional<Uuid> dock) override;
    void reconcileDocksWithScreens(bool showing) override;
    std::optional<Date> lastScreenConfigurationChangeTime() const override {
        return lastScreenConfigurationChangeTime_;
    }
    void setLastScreenConfigurationChangeTime(Date time) override {
        lastScreenConfigurationChangeTime_ = time;
    }
    bool isDeferringInitialDockVisibility() const override { return isDeferringInitialDockVisibility_; }
    void performPostDeferredReveal() override;
    void updateScreenAssignmentAfterDrag(CustomWindow& window, bool snap) override;

    // Docks on all screens: one replica window per connected screen but the dock's own, each with
    // its own copy of the dock's settings, showing the dock's items, placed as the dock is placed.
    // Dock and screen notifications reconcile them 0.05 s after the last of a burst.
    static constexpr double kReplicaReconcileDelay = 0.05;
    using ScreenReplicas = std::map<std::string, std::shared_ptr<CustomWindow>>;
    const std::map<Uuid, ScreenReplicas>& allScreenReplicaDocks() const { return allScreenReplicaDocks_; }
    void observeDockAndScreenChanges();
    void scheduleAllScreenReplicaReconcile();
    // Main thread; with no dock, every dock.
    void performReplicaReconcile(std::optional<Uuid> dock);
    void performReplicaReconcileOnce(std::optional<Uuid> dock);
    bool isReplicaReconcilesOwn(const platform::Notification& n) const;
    void reconcileReplicas(CustomWindow& primary);
    std::shared_ptr<CustomWindow> makeReplicaWindow(CustomWindow& primary,
                                                    const std::shared_ptr<DockItemsModel>& itemsModel,
                                                    const platform::ScreenInfo& screen);
    void tearDownAllReplicas();
    void syncReplicaVisibility(CustomWindow& window, CustomWindow& primary);
    // Puts a dock window on a screen the way the source dock is placed on its own.
    void placeDockWindow(CustomWindow& window, const DockState& source, const platform::ScreenInfo& screen);
    // The screen's trimmed instance key, else its trimmed runtime id, else its enhanced stable id.
    std::string replicaScreenKey(const platform::ScreenInfo& screen) const;
    // Lowers every desktop-widget dock raised for interaction that is not being dragged.
    void resetDesktopWidgetElevation();

    // Full-screen applications: docks set to hide on full screen get out of their way.
    static constexpr double kFullscreenHideConfirmationDelay = 0.45;
    static constexpr double kScreenChangeGracePeriod = 3.0;
    void fullscreenServiceStateDidChange(const platform::Notification&) { reevaluateFullscreenVisibility(); }
    void reevaluateFullscreenVisibility();
    void scheduleDeferredFullscreenHide(CustomWindow& window, const platform::ScreenInfo& screen);
    // The screen holding the window's centre, else the one it overlaps most; none when it overlaps none.
    std::optional<platform::ScreenInfo> screenForFullscreenCheck(const CustomWindow& window) const;
    void showAfterFullscreen(CustomWindow& window, bool inGracePeriod);
    bool hasPendingFullscreenHide(const Uuid& dock) const;

    // After a drag: a collapsed floating dock unfolds the way the screen leaves room for; the anchor
    // of a collapsed dock's button.
    void adaptCollapsedExpansionAfterDrag(CustomWindow& window, const platform::ScreenInfo& screen);
    void updateCollapseButtonAnchor(CustomWindow& window);
    // Badge counts (AppDelegateBadges.cpp).
    void scheduleBadgeCountRefresh() override;
    // Each application item's count becomes its badge's number (0 without one); the changed docks'
    // lists are stored, and one notification without sender or details says so.
    void refreshBadgeCountsInDockModels();
    // Widget settings: one configuration window at a time, and a widget rebuilt with a new
    // configuration under its id in its place.
    void showWidgetConfigWindow(const AnyDockWidget& widget, const Uuid& widgetId, const Uuid& dock,
                                WidgetConfigurationCallback onConfigChange,
                                WidgetConfigurationCallback onSave) override;
    // From any thread.
    void openWidgetSettings(const Uuid& widget, const Uuid& dock) override;
    std::optional<AnyDockWidget> widget(const Uuid& widgetId, const Uuid& dock) const;
    void updateWidgetConfiguration(const std::any& configuration, const Uuid& widget,
                                   const Uuid& dock) override;
    std::optional<AnyDockWidget> recreateWidget(const AnyDockWidget& widget, const std::any& configuration);
    // A settings window's configuration as the widget's live one with the fields the window changed
    // since `since` (its earlier state, encoded); none when it changed nothing. The window's own when
    // the widget is gone or the configuration is of another type, for the caller to report.
    std::optional<std::any> windowEditOfLiveWidget(const Uuid& widgetId, const Uuid& dock, const Bytes& since,
                                                   const std::any& configuration);
    std::optional<Bytes> encodeWidgetConfiguration(const std::any& configuration,
                                                   const std::string& identifier);
    WidgetConfigWindowController* widgetConfigWindowController() const {
        return widgetConfigWindowController_.get();
    }
    void tearDownStatefulWidget(const AnyDockWidget& widget) override { releaseWidgetRuntime(widget); }

  private:
    struct Observers;

    // The connected screens as the delegate's resolver reports them.
    DockScreens screens() const { return DockScreens(&c_.screens); }
    // A fixed dock on its pinned edge of the screen.
    void placeDockOnEdge(CustomWindow& window, const platform::ScreenInfo& screen);
    // A dock at its stored fractions of the screen's size (its lower-left corner at the centre
    // without them), from the base rectangle's origin; gives the offset it was placed at.
    Point placeDockByFraction(CustomWindow& window, const platform::ScreenInfo& screen, const Rect& base);
    void returnDocksToPreferredScreens(bool showingAllowed);
    void reconcileDockWithScreen(CustomWindow& window, bool showingAllowed);
    // Until the display-change service calls the reconciliation: a change of the connected screens
    // runs it with showing allowed, then a geometry pass and the debounced save.
    void followScreenChangesUntilMonitored();

    bool isUITesting() const;
    DockStateServices dockStateServices() const;
    void installItemsCallback(DockItemsModel& model, const std::shared_ptr<CustomWindow>& window,
                              bool restored);
    void attachCanvas(const std::shared_ptr<CustomWindow>& window,
                      const std::shared_ptr<DockItemsModel>& model);
    void applyRunningStatus(const std::vector<std::pair<Uuid, std::vector<DockElement>>>& result);
    // Takes the elements a save could not write out of their docks, on a later turn, and says which.
    void refuseUnwritableElements(const std::vector<UnwritableElement>& refused);
    // Stores, relays out, saves and announces a dock's changed elements; `count` writes the trace's count.
    void takeItemsChange(DockItemsModel& model, CustomWindow& window,
                         const std::function<void(std::ostream&)>& count);
    void presentLoadFailure(std::exception_ptr error, bool missing);
    // After a change that may have made room: a look on a later turn, not under the change.
    void scheduleHeldBackLayoutCheck();
    // Holds back what of the layout is past the bounds and leaves the rest; whether anything was.
    // Repeated ids get fresh values first, so that what is held back stays with the dock it was
    // read with, not with another that shared its id.
    bool holdBackWhatIsPastTheBounds(DockDataV5& data);
    // Gives every dock and element whose id an earlier one has a fresh id, and logs it.
    static void giveRepeatedIdsFreshValues(DockDataV5& data);
    void postManagementDockSelection(const Uuid& dock, const std::string& destination);
    template <class Controller>
    void openWindow(std::unique_ptr<Controller>& controller,
                    std::function<std::unique_ptr<Controller>()> create);

    Collaborators c_;
    std::vector<std::shared_ptr<CustomWindow>> docks_;
    std::map<Uuid, std::shared_ptr<DockItemsModel>> dockData_;
    bool isUpdatingRunningStatus_ = false;
    bool isDeferringInitialDockVisibility_ = false;
    std::optional<Date> lastScreenConfigurationChangeTime_;
    std::map<Uuid, std::vector<DockElement>> v4ElementsCache_;
    PendingEdgeSettings pending_;
    StoredDockRecords records_;
    LayoutOverflow heldBack_;
    std::unique_ptr<DockSaveCoordinator> saves_;
    std::unique_ptr<ConfigurationLoadAlerts> loadAlerts_;
    std::unique_ptr<NotificationCoordinator> notificationCoordinator_;
    std::unique_ptr<DockManager> dockManager_;
    // Serves the start-up syncs when no mirror was handed in.
    std::unique_ptr<ManagementMirror> ownMirror_;
    std::unique_ptr<BluetoothPermissionManager> bluetoothPermissions_;
    std::unique_ptr<ManagementWindowController> managementWindowController_;
    std::unique_ptr<SettingsWindowController> settingsWindowController_;
    std::unique_ptr<AboutWindowController> aboutWindowController_;
    std::unique_ptr<OnboardingWindowController> onboardingWindowController_;
    platform::Scheduler::Task parleyProviderStartTask_;
    std::unique_ptr<Observers> observers_;
    // The fade-ins of duplicated docks, by dock, while they run.
    std::map<Uuid, std::shared_ptr<DockAnimation>> fadeIns_;
    std::shared_ptr<WidgetConfigWindowController> widgetConfigWindowController_;
    std::shared_ptr<AppDelegate*> self_;
    double launchStart_ = 0;
    QPointer<QAction> checkForUpdatesCommand_;

    void cancelDeferredFullscreenHide(const Uuid& dock);
    void recordFullscreenEvent(const std::string& event, const std::string& details);
    std::vector<platform::ObserverRegistration> replicaTriggers_;
    QMetaObject::Connection screensTrigger_;
    std::map<Uuid, ScreenReplicas> allScreenReplicaDocks_;
    platform::Scheduler::Task allScreenReplicaReconcileWorkItem_;
    // Set while a reconcile places and shows windows: what that posts is its own doing.
    bool reconcilingReplicas_ = false;
    std::map<Uuid, platform::Scheduler::Task> pendingFullscreenHideWorkItems_;
};

}  // namespace wharfside
