#pragma once

#include <memory>

#include "app/AppServices.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"

namespace wharfside {

struct DockContext;
class DockSpaceAXWorker;
class DockHoverPreviewManager;
class DockSpaceReservationService;
class FullscreenDetectionService;
class PreviewWindowCacheService;
class WindowImageCapture;
class RegistryKnownScreens;
class RunningAppsTracker;
class ScreenConfigurationService;

// The services of this build as the application delegate sees them: the dock context's layout,
// position validation and running-applications tracker, the desktop's icons, and the full-screen
// detection, which the dock context reads too, the screen configuration monitoring, the dock space
// reservation, the window previews' cache and the hover previews of running applications' icons
// (when the dock context has a window service), and the
// screen registry when one is given. Services that
// no part of the application provides yet stay absent. Lives as long as the delegate.
class DesktopServices {
  public:
    DesktopServices(platform::Platform& platform, platform::Scheduler& scheduler, DockContext& dock,
                    RegistryKnownScreens* knownScreens = nullptr);
    ~DesktopServices();

    AppServices services();

  private:
    class Layout;
    class RunningApps;
    class Icons;
    class Visibility;
    class Validation;
    class Fullscreen;
    class ScreenRegistration;
    class ScreenConfiguration;
    class Reservation;
    class Previews;

    std::unique_ptr<Layout> layout_;
    std::unique_ptr<RunningAppsTracker> tracker_;
    std::unique_ptr<RunningApps> runningApps_;
    std::unique_ptr<Icons> icons_;
    std::unique_ptr<Validation> validation_;
    std::unique_ptr<Visibility> visibility_;
    std::unique_ptr<FullscreenDetectionService> fullscreenDetection_;
    std::unique_ptr<Fullscreen> fullscreen_;
    std::unique_ptr<ScreenRegistration> screenRegistration_;
    std::unique_ptr<ScreenConfigurationService> screenConfigurationService_;
    std::unique_ptr<ScreenConfiguration> screenConfiguration_;
    // Outlives the service, which stops it.
    std::unique_ptr<DockSpaceAXWorker> reservationWorker_;
    std::unique_ptr<DockSpaceReservationService> reservationService_;
    std::unique_ptr<Reservation> reservation_;
    std::unique_ptr<WindowImageCapture> windowCapture_;
    std::unique_ptr<PreviewWindowCacheService> previewCache_;
    std::unique_ptr<Previews> previews_;
    // Gone before the cache it warms.
    std::unique_ptr<DockHoverPreviewManager> hoverPreviews_;
    DockContext& dock_;
};

}  // namespace wharfside
