#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dock/layout/NotchLayout.h"
#include "model/DockOptions.h"
#include "platform/Clock.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Pointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Uuid.h"

namespace wharfside {

namespace platform {
class PowerEvents;
}

class CustomWindow;
class ScreenResolving;

// The window-overlap controller of one dock window: fades the dock while other windows cover it.
class DockWindowOverlapControlling {
  public:
    virtual ~DockWindowOverlapControlling() = default;
    // True while other windows keep the dock hidden.
    virtual bool isSuppressed() const = 0;
    // Stops watching; a second call does nothing.
    virtual void stop() = 0;
    // Keeps the dock revealed for a while, whatever overlapping windows do.
    virtual void revealForHotkey() = 0;
};

// The pointer tracking of one dock window for autohide reveal and hover-to-expand.
class MouseTrackingControlling {
  public:
    virtual ~MouseTrackingControlling() = default;
    // Adds a tracking area when autohide, hover-to-expand or a hot-key hide delay needs one.
    virtual void installTrackingView() = 0;
    virtual void removeTrackingView() = 0;
    virtual void refreshTrackingView() = 0;
    virtual void startMouseMonitoring() = 0;
    virtual void removeGlobalMouseMonitor() = 0;
    virtual void removeBackupMouseMonitor() = 0;
    virtual void removeBackupMouseObservers() = 0;
    // Each stops its timer; true when there was one.
    virtual bool stopBackupMousePolling() = 0;
    virtual bool cancelFixedEdgeRevealTimer() = 0;
    // Autohide begins for the dock (it was restored, made or turned on): where the pointer rests
    // now counts as a movement would, and a dock the pointer is not near hides after its delay.
    virtual void startAutohide() = 0;
};

// What a tooltip beside a dock icon shows, where and when.
struct TooltipRequest {
    std::string text;
    // A symbol drawn before the text, in `iconColor`.
    std::optional<std::string> iconSystemName;
    Color iconColor{1, 1, 1, 1};
    // The icon's frame, global, y up.
    Rect iconFrame;
    // Where the icon is drawn now, when it moves (a magnified icon): read when the tooltip shows and
    // whenever the icon is said to have moved, so the tooltip stays over the icon as drawn.
    std::function<std::optional<Rect>()> drawnFrame;
    DockOrientation orientation = DockOrientation::horizontal;
    // Seconds from the request to the tooltip.
    double delay = 0.3;
    // When present, the tooltip goes by itself this long after it showed.
    std::optional<double> hideAfter;
};

// The icon tooltip presenter: at most one tooltip for all docks.
class TooltipHiding {
  public:
    virtual ~TooltipHiding() = default;
    // Stops a tooltip that is about to be shown.
    virtual void cancelPendingShow() = 0;
    virtual void hideTooltip() = 0;
    // Hides the tooltip only when it was asked for by this dock window.
    virtual void hideTooltipFor(const CustomWindow& window) = 0;
    // The icon of the tooltip shown moved: the tooltip is placed again over where it is drawn now.
    virtual void iconMoved() = 0;
    // Shows the tooltip beside an icon of the dock window after the request's delay, unless the dock
    // is held hidden by covering windows, collapsed or collapsing.
    virtual void showTooltip(const TooltipRequest& request, CustomWindow& window) = 0;
    // The dock window a tooltip is being prepared for, and its show that waits for its delay: the
    // next hover or `cancelPendingShow()` cancels it.
    virtual void setPendingShow(CustomWindow* window, platform::Scheduler::Task show) = 0;
};

// The window previews shown while the pointer rests on a running application's icon.
class HoverPreviewPresenting {
  public:
    struct Hover {
        Uuid itemID;
        int pid = 0;
        CustomWindow* dockWindow = nullptr;
        // The icon's frame, global, y up.
        Rect iconFrame;
        DockOrientation orientation = DockOrientation::horizontal;
    };
    virtual ~HoverPreviewPresenting() = default;
    // Refreshes what the application's windows look like, ahead of a preview.
    virtual void warmUpOnDemand(int pid) = 0;
    // Takes the hovered item as its current one (hovering, no pending hide) and schedules the panel.
    virtual void beginHover(const Hover& hover) = 0;
    virtual void hoverEnded(const Uuid& itemID) = 0;
    // Closes the previews at once, without fading: the icon was clicked.
    virtual void hidePreviewImmediately() = 0;
};

// How a screen was found to show an application in full screen.
enum class DetectionMethod { spaceType, axFullscreen, dockWindows, none };
std::string_view toRaw(DetectionMethod method);
std::optional<DetectionMethod> detectionMethodFromRaw(std::string_view raw);

// The last detected full-screen state per screen, and a live look at one screen.
class FullscreenDetecting {
  public:
    virtual ~FullscreenDetecting() = default;
    virtual bool isFullscreen(const platform::ScreenInfo& screen) const = 0;
    // How the published state of the screen was found; none without a state.
    virtual std::optional<DetectionMethod> detectionMethod(const platform::ScreenInfo& screen) const = 0;
    // Whether the screen shows an application in full screen now, by the most certain method,
    // without publishing anything.
    virtual bool detectBySpaceType(const platform::ScreenInfo& screen) const = 0;
};

// Moves a notch dock to another placement, staged so that the surface never jumps; the change of
// edge and alignment itself goes through the settings service's edge-position step.
class NotchPositionTransitioning {
  public:
    virtual ~NotchPositionTransitioning() = default;
    virtual void begin(CustomWindow& window, NotchPlacement target) = 0;
};

// What the dock code reaches of the desktop beyond its own library, part of the dock context.
// Every absent service is skipped: no screens, no overlap watch, no pointer tracking, no tooltips,
// no full-screen state, no refresh after a wake; an absent scheduler means the main thread's event
// loop; without a notch transition a notch dock moves to its new placement at once; without the
// desktop's pointer a drag knows its button only from the events that reach us.
struct DockEnvironment {
    const ScreenResolving* screens = nullptr;
    platform::Scheduler* scheduler = nullptr;
    std::function<std::unique_ptr<DockWindowOverlapControlling>(CustomWindow&)> makeOverlapController;
    std::function<std::unique_ptr<MouseTrackingControlling>(CustomWindow&)> makeMouseTracking;
    TooltipHiding* tooltips = nullptr;
    HoverPreviewPresenting* hoverPreviews = nullptr;
    FullscreenDetecting* fullscreen = nullptr;
    NotchPositionTransitioning* notchTransitions = nullptr;
    const platform::Pointer* pointer = nullptr;
    // The time of day that pauses after screen changes are measured on; the system clock when absent.
    const platform::Clock* clock = nullptr;
    // The desktop's sleep and wake, after which the glass plates refresh.
    platform::PowerEvents* power = nullptr;
    // Whether the user asked for less motion: springs and slides jump to their end. Off when absent.
    std::function<bool()> reduceMotion;
};

}  // namespace wharfside
