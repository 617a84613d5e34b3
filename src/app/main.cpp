#include <unistd.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QLocale>
#include <QPixmapCache>
#include <QTimer>
#include <QUrl>

#include "app/AppDelegate.h"
#include "app/AppWidgetRuntimes.h"
#include "app/BadgeSystem.h"
#include "app/BundleInfo.h"
#include "app/CommandLine.h"
#include "app/CommandLineAnswers.h"
#include "app/DesktopServices.h"
#include "app/DiagnosticsExports.h"
#include "app/FolderPanels.h"
#include "app/HotkeyManager.h"
#include "app/MenuBarService.h"
#include "app/OpenedURLRouter.h"
#include "app/ParleyServiceSetup.h"
#include "app/SingleInstance.h"
#include "app/WharfsideApp.h"
#include "assistant/WharfsideMCPService.h"
#include "assistant/WharfsideMCPSettingsContent.h"
#include "backup/WharfsideBackupBundleService.h"
#include "controls/AppLogo.h"
#include "diagnostics/LogExport.h"
#include "displays/ScreenRegistry.h"
#include "dock/badges/BadgeObserver.h"
#include "dock/context/DockContext.h"
#include "dock/items/AppWindowToggleService.h"
#include "dock/layout/NotchPositionTransitionCoordinator.h"
#include "dock/motion/MouseTrackingController.h"
#include "dock/overlap/DockWindowOverlapController.h"
#include "dock/overlap/DockWindowOverlapMonitor.h"
#include "dock/screens/DockScreenAssignments.h"
#include "dock/screens/RegistryKnownScreens.h"
#include "dock/settings/DockSettingsClipboard.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/settings/DockTroubleshootingSummary.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/DockToolTips.h"
#include "dock/views/DynamicAppIcon.h"
#include "dock/views/IconPicker.h"
#include "dock/views/PlainTextRule.h"
#include "dock/views/TooltipManager.h"
#include "dock/views/WidgetMenu.h"
#include "dock/views/WindowModalRule.h"
#include "dock/window/CustomWindow.h"
#include "integrations/DockIntentsBus.h"
#include "integrations/DockIntentsCommandLine.h"
#include "integrations/ParleyConsentWindowController.h"
#include "integrations/ParleyIntegrationSettingsContent.h"
#include "integrations/WharfsideDataManager.h"
#include "integrations/WharfsideDesktopEntry.h"
#include "model/AppSettings.h"
#include "model/CustomIconManager.h"
#include "model/DisplayScreenResolving.h"
#include "model/DockPersistenceManager.h"
#include "model/NativeDockManager.h"
#include "model/NotificationSettings.h"
#include "model/WidgetRegistry.h"
#include "parley/apps/ParleyInbox.h"
#include "parley/contracts/WharfsideParleyContract.h"
#include "platform/DesktopEntries.h"
#include "platform/FileIcons.h"
#include "platform/GraphicsDrivers.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/Log.h"
#include "platform/LogConsole.h"
#include "platform/MainThreadFileCalls.h"
#include "platform/Paths.h"
#include "platform/PlatformInfo.h"
#include "platform/ProcessEnvironment.h"
#include "platform/QuitDeadline.h"
#include "platform/TerminationSignals.h"
#include "platform/UserDefaults.h"
#include "platform/linux/DBusDistributedNotifications.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/XConnection.h"
#include "services/BrindleServicesCoordinator.h"
#include "ui/items/CustomIconPickerSheet.h"
#include "ui/management/ManagementContext.h"
#include "ui/widgetpicker/LiveDockAccessibilityNotice.h"
#include "widgets/LauncherControls.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/clock/ClockView.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/ip/IPWidget.h"
#include "widgets/ip/IPWidgetFamily.h"
#include "widgets/livedock/LiveDockDesktop.h"
#include "widgets/livedock/LiveDockFamily.h"
#include "widgets/pet/PetWidgetFamily.h"
#include "widgets/shelf/ShelfCloudSyncService.h"
#include "widgets/shelf/ShelfConfigView.h"
#include "widgets/shelf/ShelfDataSourceStore.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/shelf/ShelfWidget.h"
#include "widgets/spaces/SpaceAwarenessDesktop.h"
#include "widgets/stacks/StackSettings.h"
#include "widgets/stripe/StripeWidget.h"
#include "widgets/system/BluetoothBatteryCell.h"
#include "widgets/system/BluetoothDeviceMonitor.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/MetronomeWidget.h"
#include "widgets/tools/TimerWidget.h"
#include "widgets/trash/TrashWidgetFamily.h"
#include "widgets/url/URLOpening.h"

int main(int argc, char** argv) {
    using namespace wharfside;
    // The help, the version and a wrong argument are answered before anything starts, with no
    // display.
    const CommandLineRequest request =
        readCommandLine(std::vector<std::string>(argv, argv + argc), std::getenv(kVerboseVariable.data()));
    if (const auto ended = answerCommandLine(request, argc, argv)) return *ended;
    // The docks repaint parts of their windows many times a second (an effect's frame, a swinging
    // pendulum), mostly over what they showed a moment before. Through shared memory the toolkit
    // waits for the X server (a round trip) before it paints over pixels the server may still read,
    // which wakes the program and its X thread once more each frame; sent over the connection, a
    // frame's picture costs less, as long as the socket has room for it.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    if (saysDisplayIsMissing()) return 1;
    // Goes last of all: a quit ends here at once when work on a disk is still under way.
    platform::QuitDeadline::EndOfMain endOfMain;
    QApplication application(argc, argv);
    // Before any window: no label guesses markup from a name it shows.
    PlainTextRule::install(application);
    // Before any window too: no dialog holds the docks.
    WindowModalRule::install(application);
    // Qt's pixmap cache keeps what its icons read from files (a theme icon is often drawn from a
    // 512-pixel picture, a megabyte) beside the pictures the docks keep of their own; a megabyte is
    // room enough for the windows' style pictures.
    QPixmapCache::setCacheLimit(1024);
    if (platform::XConnection* x = platform::XConnection::qt()) {
        x->holdUnreadRequests(1 << 20);
        // At a quit the docks leave the screen once the layout is written, and a quit the bound ends
        // shuts the connection, whatever threads of ours still wait on a disk.
        platform::QuitDeadline::setDisplay([x] { x->unmapApplicationWindows(); }, x->socket());
        QObject::connect(&application, &QObject::destroyed,
                         [] { platform::QuitDeadline::setDisplay({}, -1); });
    }
    // A session that ends or a kill quits like any other quit, the docks saved; from here on, as the
    // session may end while the program is still starting.
    const platform::TerminationSignals terminationSignals;
    // Before any view asks for an icon: Qt keeps what a lookup on the bare default theme answered.
    platform::preferFullIconTheme();
    platform::keepGraphicsDriversLoaded();
    QApplication::setApplicationName("Wharfside");
    QApplication::setOrganizationName("Wharfside");
    QApplication::setWindowIcon(appLogoIcon());
    // Docks live on even when no window of ours is open.
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> arguments;
    for (const auto& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());

    platform::Log::startFileLogging(platform::Paths::stateFolder());
    // From here on the main thread asks the file system nothing about a user's path: every such
    // question goes through the path questions, on a thread of its volume. The program's own files
    // are written and read where it runs.
    platform::MainThreadFileCalls::keep(
        {{platform::Paths::applicationSupport(), platform::Paths::dataHome() / "Wharfside",
          platform::Paths::configFolder(), platform::Paths::stateFolder(), platform::Paths::runtimeDir(),
          platform::Paths::rendezvousFolder(),
          platform::Paths::dataHome() / WharfsideDesktopEntry::kBundleIdentifier,
          platform::Paths::shortSocketFolder(),
          // The desktop's own settings: the time zone, default applications, autostart entries.
          platform::Paths::configHome(), "/etc"},
         {WharfsideDesktopEntry::kFileName, "mimeapps.list"},
         {platform::Paths::dataHome() / "applications"}});
    // This run's records, for the log export beside the file's.
    ProcessLogHistory processLog;
    // One copy per home: a later start hands its arguments to the running copy and ends. Where the
    // copies meet depends on the user and the home only, so that a start from an assistant's tool,
    // which passes little of the session's environment, finds the copy the session started.
    SingleInstance instance(platform::Paths::home(), platform::Paths::privateFolderAt(
                                                         platform::Paths::rendezvousFolder() / "Wharfside"));
    switch (instance.claim(arguments, std::chrono::seconds(20))) {
        case SingleInstance::Claim::handedOver:
            return 0;
        case SingleInstance::Claim::unanswered:
            return 1;
        case SingleInstance::Claim::primary:
        case SingleInstance::Claim::unguarded:
            break;
    }
    // What runs of this home that were cut short left behind goes, now that no other copy runs:
    // the short socket folder of earlier versions, and the shelves' drag copies.
    if (instance.isPrimary()) {
        auto leftovers = platform::Paths::sweepShortSocketFolder();
        if (const auto inboxes = platform::Paths::parleyInboxFolder())
            for (auto& socket : platform::Paths::removeUnansweredSockets(*inboxes))
                leftovers.push_back(socket);
        for (const auto& removed : leftovers)
            platform::Log("Startup").info("Removed what an earlier run left: " + removed.string());
        for (const auto& removed : ShelfDragStaging::removeLeftovers(ShelfFiles::standard().supportDirectory))
            platform::Log("Startup").info("Removed a drag copy an earlier run left: " + removed.string());
    }
    // Whether this is a first run is read before anything of this run writes the settings.
    DockPersistenceManager::shared().captureInstallState();

    // The desktop's services, chosen once for the whole run.
    platform::Platform desktop = platform::makeLinuxPlatform();
    // The application-wide settings, made on first use, reach this desktop's login items and
    // system dock.
    AppSettings::setSharedLoginItems(desktop.loginItems);
    NativeDockManager::setSharedSystemDock(desktop.systemDock, desktop.systemDockCommands);
    // The Bluetooth battery widgets' device list, made when the first of them asks for it.
    BluetoothDeviceMonitor::setEnvironment({desktop.bluetoothDevices, desktop.bluetooth.get(),
                                            &platform::Scheduler::main(), &platform::Clock::system(),
                                            "/sys/class/power_supply", &WidgetRuntimeRegistry::shared()});
    // Widget types must be known before any dock configuration is read, their views before any
    // dock shows.
    registerWidgetTypes(WidgetRegistry::shared());
    registerWidgetViews();
    // The Live Dock's page ends with the notice about window access, which belongs to the windows.
    setLiveDockAccessibilityNotice([&desktop](QWidget* parent) {
        return new LiveDockAccessibilityNotice(false, true, false, desktop.accessibility.get(),
                                               platform::Scheduler::main(), parent);
    });
    // Secrets the user types in stay in the desktop's keyring; the settings learn whether a payment
    // key is kept there as soon as the keyring answers, which the start does not wait for, and again
    // when a keyring that did not answer comes up.
    KeychainService::setSharedKeychain(desktop.keychain);
    AppSettings::shared().setKeychainQuery(
        [](const std::string& account, AppSettings::KeychainAnswer answer) {
            KeychainService::shared().perform<platform::KeychainPresence>(
                [account](const KeychainService& keychain) { return keychain.presence(account); },
                std::move(answer));
        });
    desktop.keychain->whenAvailable([] { AppSettings::shared().refreshStripeAPIKeyState(); });
    // Known displays, their labels and connections; registers the connected ones as it starts.
    ScreenRegistry screenRegistry({*desktop.screens, platform::UserDefaults::standard(),
                                   platform::NotificationCenter::shared(), platform::Scheduler::main(),
                                   platform::Clock::system()});
    DisplayScreenResolving screens(*desktop.screens, platform::Clock::system(), &screenRegistry);
    // What every dock window, view and service reaches beyond the dock; the delegate joins it.
    DockContext dock;
    dock.environment.screens = &screens;
    dock.environment.pointer = desktop.pointer.get();
    // Each dock window follows the pointer for autohide, hover-to-expand and the hot key's hide.
    dock.environment.makeMouseTracking =
        [&dock](CustomWindow& window) -> std::unique_ptr<MouseTrackingControlling> {
        return std::make_unique<MouseTrackingController>(window, dock);
    };
    dock.environment.power = desktop.power.get();
    // The user's wish for less motion, read whenever something is about to move.
    dock.environment.reduceMotion = [] {
        return platform::UserDefaults::standard().boolValue("reduceMotion").value_or(false);
    };
    // The one tooltip beside dock icons, for every dock.
    TooltipManager tooltips({platform::Scheduler::main(), {}});
    dock.environment.tooltips = &tooltips;
    // The tooltips of every view inside a dock are drawn by that one as well.
    DockToolTips dockToolTips;
    // Docks that hide under other applications' windows share one watch of the windows on screen.
    std::unique_ptr<DockWindowOverlapMonitor> overlapMonitor;
    if (desktop.windowList)
        overlapMonitor = std::make_unique<DockWindowOverlapMonitor>(
            DockWindowOverlapMonitor::Collaborators{*desktop.windowList,
                                                    platform::Scheduler::main(),
                                                    desktop.applications.get(),
                                                    desktop.workspaces.get(),
                                                    desktop.screens.get(),
                                                    static_cast<int>(::getpid()),
                                                    {},
                                                    {}});
    dock.environment.makeOverlapController =
        [&dock, monitor = overlapMonitor.get()](
            CustomWindow& window) -> std::unique_ptr<DockWindowOverlapControlling> {
        if (!monitor) return nullptr;
        return std::make_unique<DockWindowOverlapController>(
            window, DockWindowOverlapController::Collaborators{
                        *monitor, platform::Scheduler::main(), dock.environment.tooltips,
                        dock.environment.reduceMotion, [](const CustomWindow& shown) {
                            const auto* stacks = DockFolderPanelController::shared();
                            const auto* folders = FolderStackPanelController::shared();
                            return (stacks && stacks->isAnchored(shown)) ||
                                   (folders && folders->isAnchored(shown)) ||
                                   ShelfPanelController::shared().isAnchored(&shown);
                        }});
    };
    dock.services = DockServices::standard(desktop.applications.get());
    // Custom item icons: the user's library, and its picker in a panel of its own for a dock's icon.
    dock.services.customIcons = &CustomIconManager::shared();
    IconPickerWindows iconPickerWindows([](const IconPickerRequest& request) -> QWidget* {
        return new CustomIconPickerSheet(request, CustomIconManager::shared());
    });
    dock.services.iconPicker = &iconPickerWindows;
    // The stacks' settings pages reveal entries in the file manager and choose icons in the same picker.
    StackSettingsServices::shared().applications = desktop.applications.get();
    StackSettingsServices::shared().iconPicker = &iconPickerWindows;
    // Live clock and calendar faces stop while the machine sleeps and redraw when the time changes.
    DynamicAppIconScheduler::shared().setEventSources(desktop.power.get(), desktop.time.get());
    // Clock widgets follow the system's zone and clock as they change.
    ClockView::setSystemTimeEvents(desktop.time.get());
    dock.settings().followNotchEdgeRule(AppSettings::shared());
    // The IP widget's menu copies addresses to the desktop's clipboard.
    dock.services.widgetMenus.clipboard = desktop.clipboard.get();
    dock.services.widgetMenus.ipAddresses = &ipWidgetAddressRows();
    IPWidgetEnvironment::shared().clipboard = desktop.clipboard.get();
    // Links open and copy their addresses through the desktop; stacks open their entries.
    URLWidgetEnvironment::shared().applications = desktop.applications.get();
    URLWidgetEnvironment::shared().clipboard = desktop.clipboard.get();
    URLWidgetEnvironment::shared().notAnswering = [&dock](const std::string& path) {
        presentPathNotAnswering(&dock, path, false);
    };
    LauncherControlServices::shared().applications = desktop.applications.get();
    // The Bluetooth battery widget opens the desktop's Bluetooth settings.
    BluetoothSettingsOpener::shared().applications = desktop.applications.get();
    dock.services.widgetMenus.trash = &trashWidgetMenus();
    dock.services.widgetMenus.pet = &petWidgetMenus();
    dock.services.widgetMenus.timers = &timerWidgetRunStates();
    dock.services.widgetMenus.clickers = &clickerWidgetCounters();
    // Clickers write their counts back into their docks.
    ClickerWidget::setEnvironment(nullptr, [&dock] { return dock.delegate; });
    dock.services.widgetMenus.metronomes = &metronomeWidgetEngines();
    MetronomeWidget::environment().delegate = [&dock] { return dock.delegate; };
    StripeWidgetEnvironment::shared().openDashboard = [&dock] { return openStripeDashboard(dock); };
    StripeWidgetEnvironment::shared().openIntegrationSettings = [&dock] {
        if (auto* delegate = dynamic_cast<AppDelegate*>(dock.delegate))
            delegate->showSettingsWindow(SettingsCategory::integrations);
    };
    setShelfAccountSettingsOpener([&dock] {
        if (auto* delegate = dynamic_cast<AppDelegate*>(dock.delegate))
            delegate->showSettingsWindow(SettingsCategory::brindleServices);
    });
    StripeWidgetEnvironment::shared().dashboardHost =
        QUrl(QString::fromStdString(dock.services.widgetMenus.stripeDashboardURL)).host().toStdString();
    // Clicks on running applications and their window menus read and act on their windows.
    AppWindowToggleService::Collaborators windowServices(*desktop.applications);
    windowServices.windows = desktop.windowReader.get();
    windowServices.windowActions = desktop.windowActions.get();
    windowServices.accessibility = desktop.accessibility.get();
    windowServices.screens = desktop.screens.get();
    AppWindowToggleService windowToggle(std::move(windowServices));
    dock.services.windowToggle = &windowToggle;
    // The panels that show folders beside the docks: a folder item's, the app stacks', the folder
    // stacks'.
    FolderPanels folderPanels(desktop, dock);
    // An application's windows are described when it comes to the front or starts, so that its
    // item's menu lists them.
    QObject windowDescriptions;  // ends the connections before the service goes
    const auto describeWindows = [&windowToggle](const platform::RunningApplication& running) {
        windowToggle.refreshPreviewDescriptorsInBackground(running);
    };
    QObject::connect(desktop.applications.get(), &platform::Applications::applicationActivated,
                     &windowDescriptions, describeWindows);
    QObject::connect(desktop.applications.get(), &platform::Applications::applicationLaunched,
                     &windowDescriptions, describeWindows);

    // Notch docks move between placements folded and faded out, so their surface never jumps.
    NotchPositionTransitionCoordinator notchTransitions(
        {platform::Scheduler::main(), platform::NotificationCenter::shared(),
         [&dock](CustomWindow& window, NotchPlacement target, bool keepCollapsed,
                 std::function<void()> done) {
             dock.settings().applyEdgePosition(target.edge, target.alignment, window, keepCollapsed, 0,
                                               std::move(done));
         },
         dock.environment.reduceMotion});
    dock.environment.notchTransitions = &notchTransitions;

    // Copied dock settings travel on the desktop's clipboard.
    DockSettingsClipboard settingsClipboard(*desktop.clipboard, dock.settings());
    dock.settings().setClipboard(&settingsClipboard);
    // The troubleshooting summary copied beside the settings. Reading other windows and the screen
    // needs no permission on this desktop.
    RegistryKnownScreens knownScreens(screenRegistry);
    TroubleshootingSources troubleshooting;
    troubleshooting.formatDate = [](Date date) {
        const auto time = QDateTime::fromSecsSinceEpoch(
            static_cast<qint64>(date.secondsSinceReferenceDate + Date::kReferenceDateUnixOffset));
        return QLocale::system().toString(time, "d MMM yyyy, HH:mm:ss").toStdString();
    };
    troubleshooting.shortVersion = BundleInfo::main().shortVersion;
    troubleshooting.build = BundleInfo::main().version;
    troubleshooting.operatingSystem = platform::PlatformInfo::operatingSystemVersionString();
    troubleshooting.accessibilityTrusted = [] { return true; };
    troubleshooting.screenRecordingAllowed = [] { return true; };
    // Each dock's global shortcut, kept in the application's settings.
    platform::KeyboardShortcuts shortcuts(platform::UserDefaults::standard(), desktop.keyGrabs.get());
    HotkeyManager hotkeys(shortcuts, platform::NotificationCenter::shared());
    dock.services.keyboardShortcuts = &shortcuts;
    troubleshooting.hotkeyShortcut = [&hotkeys](const DockState& state) {
        return hotkeys.shortcutName(state);
    };
    troubleshooting.screens = &screens;
    troubleshooting.registry = &knownScreens;
    const DockTroubleshootingSummary troubleshootingSummary(troubleshooting);
    settingsClipboard.summary = [&troubleshootingSummary](CustomWindow& window) {
        return troubleshootingSummary.summary(window);
    };

    DesktopServices services(desktop, platform::Scheduler::main(), dock, &knownScreens);
    QtDockAlertPresenter alerts;
    // The icon in the desktop's status area and its menu; the application mode shows and hides it.
    MenuBarService menuBar(
        {.dock = dock, .applications = desktop.applications.get(), .registry = &knownScreens});
    AppSettings::shared().setPresentation(&menuBar);
    AppServices appServices = services.services();
    appServices.statusMenu = &menuBar;
    // The live objects of stateful widgets, released when their widget leaves its dock.
    AppWidgetRuntimes widgetRuntimes;
    appServices.widgetRuntimes = &widgetRuntimes;
    appServices.hotkeys = &hotkeys;
    // Badges: the counts applications show on their launcher entries, polled off the main thread.
    BadgeSystem badges(
        {BadgeObserver::create(makeDefaultBadgeReader(desktop.applicationBadges.get()),
                               platform::Scheduler::main(), platform::NotificationCenter::shared()),
         NotificationSettings::shared(), platform::NotificationCenter::shared(), platform::Scheduler::main(),
         dock, desktop.accessibility.get(), desktop.applications.get()});
    appServices.badges = &badges;
    // AI assistant access: started after launch when it is switched on, stopped first at quit.
    WharfsideMCPAdapter::Collaborators assistantHost;
    assistantHost.dock = &dock;
    assistantHost.screens = desktop.screens.get();
    assistantHost.version = [] { return BundleInfo::main().shortVersion; };
    assistantHost.customAppDirectories = [] { return AppSettings::shared().customAppDirectories(); };
    // The delegate exists once the program runs; until then the dispatcher finds no delegate.
    assistantHost.ensureNoDockIsDragging = [&dock] {
        if (auto* delegate = dynamic_cast<AppDelegate*>(dock.delegate)) delegate->ensureNoDockIsDragging();
    };
    assistantHost.flushPendingSaveForAutomation = [&dock] {
        if (auto* delegate = dynamic_cast<AppDelegate*>(dock.delegate))
            delegate->flushPendingSaveForAutomation();
    };
    assistantHost.appSettings = &AppSettings::shared();
    assistantHost.notificationSettings = &NotificationSettings::shared();
    assistantHost.accessibility = desktop.accessibility.get();
    assistantHost.showSettingsWindow = [&dock](const std::string& page) {
        if (auto* delegate = dynamic_cast<AppDelegate*>(dock.delegate))
            if (const auto category = fromRaw<SettingsCategory>(page))
                delegate->showSettingsWindow(*category);
    };
    DockScreenAssignments assistantScreenAssignments(dock, screens, knownScreens);
    assistantHost.screenAssignments = &assistantScreenAssignments;
    assistantHost.customIcons = &CustomIconManager::shared();
    assistantHost.windowActions = desktop.windowActions.get();
    WharfsideMCPService assistant({platform::UserDefaults::standard(), [] { return platform::isUITesting(); },
                                   std::nullopt, assistantHost});
    struct AssistantSwitch final : BackgroundService {
        explicit AssistantSwitch(WharfsideMCPService& service) : service(service) {}
        void start() override { service.start(); }
        void stop() override { service.stop(); }
        WharfsideMCPService& service;
    } assistantSwitch(assistant);
    appServices.assistant = &assistantSwitch;
    // Parley applications of this user find each other by their presence on the loopback interface
    // and prove who they are by their signed entries.
    const std::unique_ptr<parley::ParleyApplications> parleyApplications =
        ParleyServiceSetup::applications(desktop);
    // Consumers ask for access and for their ports over them; the handshake goes after the service.
    const std::unique_ptr<ParleyHandshake> parleyHandshake =
        ParleyServiceSetup::handshake(parleyApplications.get());
    // Paired applications reach the docks over Parley; the pairings stay in the desktop's keyring.
    // Another application gets access only once the user allows it in the consent window.
    ParleyConsentWindowController parleyConsent(desktop.windowActions.get());
    auto parleyCollaborators =
        ParleyServiceSetup::collaborators(desktop, dock, parleyApplications.get(), parleyHandshake.get());
    parleyCollaborators.consent = &parleyConsent;
    WharfsideParleyProviderService parleyService(std::move(parleyCollaborators));
    ParleyServiceSwitch parleySwitch(parleyService);
    appServices.parleyProvider = &parleySwitch;
    // The companion application reads every dock from the settings both share and sends show, hide
    // and toggle commands as session-bus signals.
    platform::DBusDistributedNotifications distributedNotifications;
    // The one data source of every Live Dock widget: this desktop's applications, the system dock's
    // preferences and their change signal, and the badges the dock already polls.
    LiveDockDataSource liveDock(liveDockDesktopCollaborators(
        desktop, &distributedNotifications,
        [&badges](const std::string& id) { return badges.cachedBadge(id); },
        [] { return NotificationSettings::shared().globalBadgesEnabled(); }));
    LiveDockDataSource::setShared(&liveDock);
    // The shelves: a data source per scope, asking about duplicates through the dock's alerts and
    // following the account; the cloud shelf keeps its files in the account's storage. Older shelf
    // layouts are brought in as docks are restored or imported.
    ShelfCloudSyncService shelfSync;
    ShelfDataSourceStore shelves(
        {ShelfFiles::standard(), &platform::Scheduler::main(), &alerts, &shelfSync,
         [] { return ShelfDataSourceStore::accountOf(BrindleServicesCoordinator::shared()); }, nullptr});
    ShelfDataSourceStore::setShared(&shelves);
    struct ShelfMigrationStep final : ShelfMigration {
        void migrateLegacyShelves(const DockDataV5& data) override {
            wharfside::migrateLegacyShelves(data.docks);
        }
    } shelfMigration;
    appServices.shelves = &shelfMigration;
    // The one data source of every Space Awareness widget: the window manager's desktops, this
    // desktop's applications and the badges the dock already polls.
    SpaceAwarenessDataSource spaceAwareness(spaceAwarenessDesktopCollaborators(
        desktop, screens, [&badges](const std::string& id) { return badges.cachedBadge(id); },
        [] { return NotificationSettings::shared().globalBadgesEnabled(); }));
    SpaceAwarenessDataSource::setShared(&spaceAwareness);
    platform::UserDefaults companionSuite(platform::UserDefaults::domainFile(WharfsideDataManager::kSuite));
    WharfsideDataManager companion({dock,
                                    platform::NotificationCenter::shared(),
                                    distributedNotifications,
                                    platform::Scheduler::main(),
                                    platform::Clock::system(),
                                    &companionSuite,
                                    {}});
    struct CompanionPublisher final : CompanionDataPublisher {
        explicit CompanionPublisher(WharfsideDataManager& manager) : manager(manager) {}
        void publishDocks() override { manager.updateSharedDocks(); }
        WharfsideDataManager& manager;
    } companionPublisher(companion);
    appServices.companionData = &companionPublisher;
    AppDelegate::Collaborators delegate{desktop,
                                        platform::UserDefaults::standard(),
                                        platform::NotificationCenter::shared(),
                                        platform::Scheduler::main(),
                                        platform::Clock::system(),
                                        DockPersistenceManager::shared(),
                                        []() -> AppSettings& { return AppSettings::shared(); },
                                        alerts,
                                        WidgetRegistry::shared(),
                                        screens,
                                        dock,
                                        appServices};
    delegate.isUITesting = [] { return platform::isUITesting(); };
    delegate.presentation = &menuBar;
    delegate.knownScreens = &knownScreens;
    delegate.widgetPanels = &folderPanels;
    delegate.troubleshootingSummary = [&settingsClipboard](const Uuid& dock) {
        return settingsClipboard.troubleshootingSummary(dock);
    };
    delegate.diagnosticsExports = [&](AppDelegate& appDelegate) {
        return makeDiagnosticsExports(
            appDelegate, {settingsClipboard, dock, screens, screenRegistry, knownScreens, processLog,
                          platform::Paths::stateFolder(), fileDialogSaveChooser()});
    };
    // The Integrations page: the Stripe key in the keyring, the dashboard in the browser, and the
    // pane of AI assistant access, whose tool and skill lie in this program's folder.
    const std::filesystem::path applicationFolder = [] {
        std::error_code ec;
        return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    }();
    delegate.integrations.keychain = &KeychainService::shared();
    delegate.integrations.openURL = [&desktop](const std::string& url) {
        try {
            desktop.applications->open({url});
        } catch (const platform::LaunchError&) {
        }
    };
    delegate.integrations.parleyPane = [&parleyService](QWidget* parent) {
        return new ParleyIntegrationSettingsContent(parleyService, parent);
    };
    delegate.integrations.assistantPane = [&assistant, &desktop, applicationFolder](QWidget* parent) {
        return new WharfsideMCPSettingsContent(
            {assistant, *desktop.clipboard, desktop.applications.get(), applicationFolder}, parent);
    };
    // The account service's dashboard links open in the default browser.
    {
        BrindleServicesCoordinator::Dependencies accountServices;
        accountServices.openURL = [&desktop](const QUrl& url) {
            try {
                desktop.applications->open({url.toString().toStdString()});
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        accountServices.cloud = &shelves;
        BrindleServicesCoordinator::shared().setDependencies(std::move(accountServices));
    }
    // Scripts and launchers reach the docks over the session bus and through the desktop entry.
    DockIntentsService intents(dock);
    intents.registerOn(QDBusConnection::sessionBus());
    {
        std::error_code ec;
        // An installed (signed) entry of the program is what peers prove it by: none in front of it.
        WharfsideDesktopEntry::install(platform::Paths::dataHome() / "applications",
                                       platform::DesktopEntries::applicationFolders(),
                                       std::filesystem::read_symlink("/proc/self/exe", ec));
        // The docks contract it serves, where consumers listing the providers read it.
        WharfsideDesktopEntry::installContract(
            platform::Paths::dataHome(),
            stringFromBytes(parley::contracts::WharfsideDocks::WharfsideDocksAPI::schema().canonicalJSON()));
    }
    // Backups take the live docks from the delegate while it runs and rebuild them after a restore.
    struct DelegateBackups final : BackupApplication {
        explicit DelegateBackups(DockContext& dock) : dock(dock) {}
        AppDelegate* delegate() const { return dynamic_cast<AppDelegate*>(dock.delegate); }
        void flushPendingSave() override {
            if (auto* d = delegate()) d->flushPendingSave();
        }
        DockDataV5 makeDockConfigurations() override {
            auto* d = delegate();
            return d ? d->makeDockConfigurations() : DockDataV5{};
        }
        DockDataV5 makeStoredConfiguration() override {
            auto* d = delegate();
            return d ? d->makeStoredConfiguration() : DockDataV5{};
        }
        std::vector<ShownDock> shownDocks() override {
            std::vector<ShownDock> shown;
            if (auto* d = delegate())
                for (const auto& window : d->docks())
                    shown.push_back({window->dockState().id(), window->dockState().customName()});
            return shown;
        }
        void applyImportedConfiguration(DockDataV5 data) override {
            if (auto* d = delegate()) d->applyImportedConfiguration(std::move(data));
        }
        DockContext& dock;
    } backupDelegate(dock);
    WharfsideBackupBundleService::shared().setApplication([&backupDelegate]() -> BackupApplication* {
        return backupDelegate.delegate() ? &backupDelegate : nullptr;
    });
    WharfsideApp wharfside(
        {delegate, platform::UserDefaults::standard(), platform::Scheduler::main(), alerts});
    // Links the program is asked to open: Parley messages, the sign-in callback, the companion's
    // settings link and shared-dock imports, downloaded into a folder of the user's own.
    NetworkImportPackageDownloader importDownloads(
        platform::Paths::privateRuntimeFolder().value_or(platform::Paths::stateFolder()) / "imports");
    OpenedURLRouter::Collaborators linkRouting{alerts, importDownloads, platform::Scheduler::main(),
                                               platform::Clock::system(),
                                               &BrindleServicesCoordinator::shared()};
    // A downloaded share package adds its docks through the backup service.
    struct SharePackageImports final : SharedDockImporting {
        Result importMoorpostPackage(const std::filesystem::path& file) override {
            const auto result = WharfsideBackupBundleService::shared().importMoorpostPackage(file);
            return {static_cast<int>(result.dockCount), static_cast<int>(result.elementCount),
                    static_cast<int>(result.iconCount), result.notOpened};
        }
    } sharePackageImports;
    linkRouting.importer = &sharePackageImports;
    linkRouting.showSettingsWindow = [&wharfside](SettingsCategory category) {
        wharfside.appDelegate().showSettingsWindow(category);
    };
    linkRouting.showManagementWindow = [&wharfside] { wharfside.appDelegate().showManagementWindow(); };
    linkRouting.parley = &parleyService;
    if (parleyApplications)
        linkRouting.judgeSender = [&parleyApplications](const platform::ProcessHandle& sender) {
            return parleyApplications->foreignCode(sender, platform::CodeTrust{});
        };
    OpenedURLRouter openedLinks(std::move(linkRouting));
    const auto takeArguments = [&wharfside, &openedLinks](const std::vector<std::string>& given,
                                                          bool handedOver) {
        auto& appDelegate = wharfside.appDelegate();
        const auto links = OpenedURLRouter::links(given);
        if (!links.empty()) openedLinks.routeOpenedURLs(links);
        // The first argument is the program.
        const auto hasOption = [&given](const char* option) {
            return given.size() > 1 && std::find(given.begin() + 1, given.end(), option) != given.end();
        };
        const bool recover = hasOption("--recover-docks");
        if (recover) {
            // A first start recovers once the docks it restored are revealed.
            auto* waiting = new QTimer(&appDelegate);
            waiting->setInterval(100);
            QObject::connect(waiting, &QTimer::timeout, &appDelegate, [waiting, &appDelegate] {
                if (appDelegate.isDeferringInitialDockVisibility()) return;
                waiting->deleteLater();
                appDelegate.recoverAllDocks();
            });
            waiting->start();
        }
        // A plain later start asks for the window; one in the background (the assistant's tool
        // starting the program it needs) asks for nothing to be shown.
        if (handedOver && links.empty() && !recover && !hasOption("--background"))
            appDelegate.showManagementWindow();
    };
    instance.onHandover = [takeArguments](const std::vector<std::string>& handed) {
        takeArguments(handed, true);
    };
    // Parley applications write their messages into the program's inbox; each goes on with its
    // proved sender. It opens with the presence once the launch has run: a peer that finds the
    // presence finds a program ready for its messages.
    std::unique_ptr<parley::ParleyInbox> parleyInbox;
    const auto openParleyInbox = [&parleyApplications, &parleyInbox, &openedLinks] {
        if (!parleyApplications) {
            platform::Log("Parley").error("No Parley inbox: the runtime folder has no private parley folder");
            return;
        }
        try {
            parleyInbox = std::make_unique<parley::ParleyInbox>(
                *parleyApplications, WharfsideDesktopEntry::kBundleIdentifier,
                std::vector<std::string>{WharfsideDesktopEntry::kParleyScheme},
                [&openedLinks](const std::string& url,
                               std::optional<parley::AuthenticatedAppMessage> message) {
                    openedLinks.routeParleyMessage(url, message);
                },
                [&openedLinks](const platform::ProcessHandle& sender) {
                    openedLinks.noteRefusedParleySender(sender);
                });
        } catch (const std::exception& error) {
            platform::Log("Parley").error(std::string("No Parley inbox: ") + error.what());
        }
    };
    // This start's own links and options are taken once the launch has run.
    QTimer::singleShot(0, [takeArguments, arguments, openParleyInbox] {
        openParleyInbox();
        takeArguments(arguments, false);
    });
    const int status = wharfside.run(application);
    // Peers stop finding the program before it stops reading what they send.
    parleyInbox.reset();
    // The lock itself is held until the very end, past the final save.
    instance.stopListening();
    dock.settings().setClipboard(nullptr);
    AppSettings::shared().setPresentation(nullptr);
    WharfsideBackupBundleService::shared().setApplication([] { return nullptr; });
    wharfside.finish();
    return endOfMain.status(status);
}
