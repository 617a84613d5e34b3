/*
 * Builds the services that deal with the desktop and connects them to the dock context. The
 * constructor takes the platform's parts, leaves a service out when a part it depends on is
 * missing, and puts pointers to some of its objects into the context for the docks to use. Small
 * adapter classes pass calls on the application's interfaces to these services or to those of the
 * context. services() lends the adapters out as plain pointers, some of which may be null. The
 * destructor takes its pointers out of the context again, so the context has to outlive this
 * object.
 */
#include "DesktopServices.h"

#include <unistd.h>

#include "displays/DisplayFingerprintReport.h"
#include "dock/items/DockItemsModel.h"
#include "dock/items/RunningAppsTracker.h"
#include "dock/layout/NotchLayout.h"
#include "dock/previews/DockHoverPreviewManager.h"
#include "dock/previews/PreviewWindowCacheService.h"
#include "dock/previews/WindowImageCapture.h"
#include "dock/reservation/DockSpaceAXWorker.h"
#include "dock/reservation/DockSpaceReservationService.h"
#include "dock/screens/DockPositionValidationService.h"
#include "dock/screens/FullscreenDetectionService.h"
#include "dock/screens/RegistryKnownScreens.h"
#include "dock/screens/ScreenConfigurationService.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/AppSettings.h"
#include "model/CustomIconManager.h"
#include "platform/FileIcons.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

// Layout of dock windows by the dock lifecycle service.
class DesktopServices::Layout final : public DockLayoutUpdates {
  public:
    explicit Layout(DockContext& context) : context_(context) {}
    // The window's own context answers here, not the one this object holds.
    void applyLayout(CustomWindow& window, bool animated) override {
        window.context().lifecycle().applyLayout(window, animated);
    }
    // Queued, as the settings service's own entry does outside an automation batch.
    void updatePosition(const Uuid& dock, DockMode mode, std::optional<DockEdge> edge) override {
        // The identifier, mode and edge are copied into the queued call, but the context goes by
        // reference and has to exist until the main queue has run it. A caller cannot count on the
        // new position when this returns.
        platform::MainQueue::async(
            [&context = context_, dock, mode, edge] { context.settings().updatePosition(dock, mode, edge); });
    }
    // Changes the caller's state at once, unlike updatePosition(), so the result can be used right
    // after the call.
    void normalizeForNotch(DockState& state, bool allowBottomEdge) override {
        normalizeNotchLayout(state, allowBottomEdge);
    }

  private:
    DockContext& context_;
};

// Passes the calls on unchanged. The tracker keeps the state; this object holds only a reference,
// so the tracker has to be made first and live longer.
class DesktopServices::RunningApps final : public RunningAppsTracking {
  public:
    explicit RunningApps(RunningAppsTracker& tracker) : tracker_(tracker) {}
    void startTracking(double interval) override { tracker_.startTracking(interval); }
    void stopTracking() override { tracker_.stopTracking(); }
    void applicationDidLaunch(const platform::RunningApplication& application) override {
        tracker_.applicationDidLaunch(application);
    }
    void applicationDidTerminate(const platform::RunningApplication& application) override {
        tracker_.applicationDidTerminate(application);
    }

  private:
    RunningAppsTracker& tracker_;
};

// The post-launch passes of the position validation; the last one ends the start-up deferral.
class DesktopServices::Validation final : public PostLaunchValidation {
  public:
    explicit Validation(DockContext& context) : context_(context) {}
    // The validation service is looked up in the context at the time of the call, so building this
    // adapter does not touch it.
    void schedulePostLaunchValidation() override { context_.validation().schedulePostLaunchValidation(); }

  private:
    DockContext& context_;
};

// Calls the settings service directly, without the queue that the layout's updatePosition() goes
// through.
class DesktopServices::Visibility final : public DockVisibilitySetting {
  public:
    explicit Visibility(DockContext& context) : context_(context) {}
    void setVisibility(bool visible, const Uuid& dock) override {
        context_.settings().setVisibility(visible, dock);
    }

  private:
    DockContext& context_;
};

// Items show a custom icon from the library the dock's services hold, else the desktop's icon of
// their path.
class DesktopServices::Icons final : public ItemIcons {
  public:
    explicit Icons(DockContext& context) : context_(context) {}
    // Never read on the main thread: a picture not in memory is read by the library's readers.
    std::optional<QImage> customIcon(const Uuid& id) override { return customIconIfLoaded(id, nullptr, {}); }
    // The library is looked up at each call, since the context may hold none. In that case the
    // answer is empty and `arrived` is dropped without being called, so a caller must not depend
    // on hearing back. customIcon() comes through here as well, with no context and no callback,
    // and so takes only what the library can answer at once.
    std::optional<QImage> customIconIfLoaded(const Uuid& id, QObject* context,
                                             std::function<void(QImage)> arrived) override {
        if (CustomIconManager* library = context_.services.customIcons)
            return library->iconIfLoaded(id, context, std::move(arrived));
        return std::nullopt;
    }
    // Asks the icon store shared by the whole process, so this works without a custom icon library
    // too.
    std::optional<QImage> workspaceIcon(const std::string& path) override {
        return platform::FileIcons::shared().iconIfKept(path);
    }

  private:
    DockContext& context_;
};

// Lets the application set up and schedule detection. The docks do not go through this adapter:
// the constructor gives the context the service itself.
class DesktopServices::Fullscreen final : public FullscreenDetection {
  public:
    explicit Fullscreen(FullscreenDetectionService& service) : service_(service) {}
    void setupDetection() override { service_.setupDetection(); }
    void scheduleDetection() override { service_.scheduleDetection(); }

  private:
    FullscreenDetectionService& service_;
};

// The registry learns the restored docks' stored assignments.
class DesktopServices::ScreenRegistration final : public ScreenRegistryService {
  public:
    explicit ScreenRegistration(RegistryKnownScreens& known) : known_(known) {}
    // The result is the registry's, passed on as it is.
    bool restoreAssignments(const std::vector<DockState*>& docks) override {
        return known_.registerStoredAssignments(docks);
    }

  private:
    RegistryKnownScreens& known_;
};

// Display changes return the docks to their displays; the launch's report of the displays.
class DesktopServices::ScreenConfiguration final : public ScreenConfigurationMonitoring {
  public:
    // `screens` may be null; the report of the displays is then made from an empty list.
    ScreenConfiguration(ScreenConfigurationService& service, const platform::Screens* screens)
        : service_(service), screens_(screens) {}
    void startMonitoring() override { service_.startMonitoring(); }
    void stopMonitoring() override { service_.stopMonitoring(); }
    // The qualified name below is needed to reach the free function: inside this class the plain
    // name means this member, which takes no arguments.
    void logDisplayFingerprintBanner() override {
        wharfside::logDisplayFingerprintBanner(
            screens_ ? screens_->screens() : std::vector<platform::ScreenInfo>{},
            platform::Clock::system().now());
    }

  private:
    ScreenConfigurationService& service_;
    const platform::Screens* screens_;
};

// The strips of fixed docks: started after the first reveal, stopped at quit.
class DesktopServices::Reservation final : public SpaceReservation {
  public:
    explicit Reservation(DockSpaceReservationService& service) : service_(service) {}
    bool isStarted() const override { return service_.isStarted(); }
    void start() override { service_.start(); }
    void refresh(double afterSeconds) override { service_.refresh(afterSeconds); }
    // The text the interface passes is not used, as the service's stop() takes none.
    void stop(const std::string&) override { service_.stop(); }
    std::optional<Rect> availableFrame(const platform::ScreenInfo& screen) const override {
        return service_.availableFrame(screen);
    }

  private:
    DockSpaceReservationService& service_;
};

// The window previews' cache: started during launch, stopped at quit.
class DesktopServices::Previews final : public PreviewWindowCache {
  public:
    explicit Previews(PreviewWindowCacheService& service) : service_(service) {}
    void start() override { service_.start(); }
    void stop() override { service_.stop(); }

  private:
    PreviewWindowCacheService& service_;
};

// The steps follow what depends on what: a service is made before the adapter or the other service
// that takes a reference or pointer to it. The three adapters in the initialiser list need only
// the context, which they store without calling.
DesktopServices::DesktopServices(platform::Platform& platform, platform::Scheduler& scheduler,
                                 DockContext& dock, RegistryKnownScreens* knownScreens)
    : layout_(std::make_unique<Layout>(dock)),
      icons_(std::make_unique<Icons>(dock)),
      visibility_(std::make_unique<Visibility>(dock)),
      dock_(dock) {
    // The docks are fetched through a function, so the tracker gets those that exist when it asks
    // and not those present during construction.
    tracker_ = std::make_unique<RunningAppsTracker>(
        *platform.applications, scheduler, [&dock] { return RunningAppsTracker::delegateDocks(dock); });
    runningApps_ = std::make_unique<RunningApps>(*tracker_);
    validation_ = std::make_unique<Validation>(dock);
    // The context only borrows this pointer; the destructor clears it.
    dock.services.itemIcons = icons_.get();
    // Without known screens there is no adapter, and services() gives null for the screen
    // registry.
    if (knownScreens) screenRegistration_ = std::make_unique<ScreenRegistration>(*knownScreens);
    // Made whether or not there are known screens. The display, screen and power parts go in as
    // plain pointers, together with `knownScreens`, which may be null.
    screenConfigurationService_ =
        std::make_unique<ScreenConfigurationService>(ScreenConfigurationService::Collaborators{
            dock, scheduler, platform::Clock::system(), platform.displayReconfigurations.get(),
            platform.screens.get(), platform.power.get(), knownScreens});
    screenConfiguration_ =
        std::make_unique<ScreenConfiguration>(*screenConfigurationService_, platform.screens.get());
    // Both parts are handed over by reference, so both have to be there. Otherwise detection is
    // left out, the context's pointer stays as it was and services() gives null.
    if (platform.fullscreenWindows && platform.screens) {
        fullscreenDetection_ =
            std::make_unique<FullscreenDetectionService>(FullscreenDetectionService::Collaborators{
                *platform.fullscreenWindows, *platform.screens, scheduler, platform::Clock::system(),
                platform::NotificationCenter::shared(), platform.applications.get()});
        fullscreen_ = std::make_unique<Fullscreen>(*fullscreenDetection_);
        // The docks get the service itself and the application gets the adapter, so both work on
        // the same detection state.
        dock.environment.fullscreen = fullscreenDetection_.get();
    }
    // The reservation service takes accessibility by reference. Without it neither worker, service
    // nor adapter is made, and both reservation pointers in services() are null.
    if (platform.accessibility) {
        // Without a way to read, observe and move other windows the service keeps only the strips
        // of the dock windows.
        if (platform.windowReader && platform.windowList && platform.windowObserver && platform.windowMover)
            reservationWorker_ = std::make_unique<DockSpaceAXWorker>(
                DockSpaceReservationService::adjustmentDebounce,
                DockSpaceReservationService::stabilizationDelay,
                DockSpaceReservationService::startupSyncDelay, DockSpaceReservationService::frameTolerance,
                DockSpaceAXWorker::Collaborators{*platform.windowReader,
                                                 *platform.windowList,
                                                 *platform.windowObserver,
                                                 *platform.windowMover,
                                                 static_cast<int>(::getpid()),
                                                 {},
                                                 {}});
        // The worker comes first because its pointer is handed over here; it is null when one of
        // the four window parts is missing. The settings are reached through a function, so the
        // service reads them as they are when it asks.
        reservationService_ =
            std::make_unique<DockSpaceReservationService>(DockSpaceReservationService::Collaborators{
                dock, []() -> const AppSettings& { return AppSettings::shared(); },
                platform::NotificationCenter::shared(), scheduler, *platform.accessibility,
                platform.screens.get(), platform.applications.get(), platform.workspaces.get(),
                reservationWorker_.get(), static_cast<int>(::getpid())});
        reservation_ = std::make_unique<Reservation>(*reservationService_);
    }
    // The window toggle service is read from the context here, so it has to be in place before
    // this object is built. Adding it later brings neither the preview cache nor the hover panel.
    if (dock.services.windowToggle && platform.applications) {
        // Requests for the listing follow window notices closely: the window service's snapshot
        // of the list, at most 0.15 s old, answers whether anything is on screen.
        windowCapture_ = std::make_unique<WindowImageCapture>(
            WindowImageCapture::Collaborators{platform.windowCapture.get(), platform.windowReader.get(),
                                              [&toggle = *dock.services.windowToggle] {
                                                  return !toggle.onScreenWindowNumberSnapshot().empty();
                                              }});
        // What stands in the braces is required, which is why the toggle service and the
        // applications are tested above. The members assigned afterwards are plain pointers and
        // are passed on even when the platform lacks the part. The last entry in the braces asks
        // for the setting at each call, so a change is seen without building the cache again.
        PreviewWindowCacheService::Collaborators previews{
            *dock.services.windowToggle, *platform.applications, platform::NotificationCenter::shared(),
            scheduler, [] { return AppSettings::shared().enableDockHoverWindowPreviews(); }};
        previews.capture = windowCapture_.get();
        previews.windowReader = platform.windowReader.get();
        previews.observer = platform.previewWindowObserver.get();
        previews.accessibility = platform.accessibility.get();
        previews.workspaces = platform.workspaces.get();
        previews.screens = platform.screens.get();
        previews.ownPid = static_cast<int>(::getpid());
        // Made after the capture, whose pointer it receives, and before the hover panel, which
        // receives a pointer to this cache.
        previewCache_ = std::make_unique<PreviewWindowCacheService>(std::move(previews));
        previews_ = std::make_unique<Previews>(*previewCache_);
        // The one hover preview panel of every dock.
        DockHoverPreviewManager::Collaborators hover{
            *dock.services.windowToggle, *platform.applications, scheduler,
            platform::NotificationCenter::shared(),
            []() -> const AppSettings& { return AppSettings::shared(); }};
        // The same capture object the cache was given, so the panel and the cache share one and it
        // has to outlive both.
        hover.capture = windowCapture_.get();
        hover.accessibility = platform.accessibility.get();
        hover.cache = previewCache_.get();
        hover.screens = platform.screens.get();
        hoverPreviews_ = std::make_unique<DockHoverPreviewManager>(std::move(hover));
        // The docks reach the panel through the context; it is not among the pointers services()
        // hands out.
        dock.environment.hoverPreviews = hoverPreviews_.get();
    }
}

// The members are destroyed after this body has run, so the context lets go of the pointers while
// the objects still exist. Each one is cleared only if it still points to this object's own part;
// a pointer that someone else has put there since is left alone.
DesktopServices::~DesktopServices() {
    if (dock_.services.itemIcons == icons_.get()) dock_.services.itemIcons = nullptr;
    // If detection was not built, its pointer here is null. The comparison then holds only when
    // the context's pointer is null as well, and the assignment changes nothing.
    if (dock_.environment.fullscreen == fullscreenDetection_.get()) dock_.environment.fullscreen = nullptr;
    if (dock_.environment.hoverPreviews == hoverPreviews_.get()) dock_.environment.hoverPreviews = nullptr;
}

// The pointers are borrowed and good only while this object lives. Running applications, position
// validation, icons, layout, visibility and screen configuration are set by every construction.
// Fullscreen detection, the screen registry, space reservation and its refresh, and the preview
// cache are null when the constructor left them out, so their users have to check.
AppServices DesktopServices::services() {
    AppServices services;
    services.runningApps = runningApps_.get();
    services.positionValidation = validation_.get();
    services.icons = icons_.get();
    services.layout = layout_.get();
    services.dockVisibility = visibility_.get();
    services.fullscreenDetection = fullscreen_.get();
    services.screenRegistry = screenRegistration_.get();
    services.screenConfiguration = screenConfiguration_.get();
    services.spaceReservation = reservation_.get();
    // The service itself, beside its adapter in the line above. Both are made in the same block of
    // the constructor, so they are either both set or both null.
    services.spaceReservationRefresh = reservationService_.get();
    // The adapter for starting and stopping; the hover panel uses the cache service directly.
    services.previewCache = previews_.get();
    return services;
}

}  // namespace wharfside
