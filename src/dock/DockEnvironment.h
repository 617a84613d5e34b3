#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/Screens.h"

namespace wharfside {

class CustomWindow;
class ScreenResolving;

// Later work of the dock code on the main thread. The program uses the main queue's timers; tests
// install one whose time they move themselves.
class DockScheduler {
  public:
    class Work {
      public:
        void cancel() { cancelled_ = true; }
        bool isCancelled() const { return cancelled_; }

      private:
        std::atomic<bool> cancelled_ = false;
    };
    using Handle = std::shared_ptr<Work>;

    virtual ~DockScheduler();
    // Seconds on a clock that only moves forward.
    virtual double now() const = 0;
    // Runs the work on the main thread once the delay (seconds) has passed, unless it was cancelled.
    virtual Handle after(double seconds, std::function<void()> work) = 0;
};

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
};

// The icon tooltip presenter.
class TooltipHiding {
  public:
    virtual ~TooltipHiding() = default;
    // Stops a tooltip that is about to be shown.
    virtual void cancelPendingShow() = 0;
    virtual void hideTooltip() = 0;
};

// The last detected full-screen state per screen.
class FullscreenDetecting {
  public:
    virtual ~FullscreenDetecting() = default;
    virtual bool isFullscreen(const platform::ScreenInfo& screen) const = 0;
};

// What the dock code reaches beyond its own library, installed once by the program (and by tests).
// Every absent service is skipped: no screens, no overlap watch, no pointer tracking, no tooltips,
// no full-screen state; an absent scheduler means the main queue's timers.
struct DockEnvironment {
    const ScreenResolving* screens = nullptr;
    DockScheduler* scheduler = nullptr;
    std::function<std::unique_ptr<DockWindowOverlapControlling>(CustomWindow&)> makeOverlapController;
    std::function<std::unique_ptr<MouseTrackingControlling>(CustomWindow&)> makeMouseTracking;
    TooltipHiding* tooltips = nullptr;
    FullscreenDetecting* fullscreen = nullptr;
};

// The one environment of the process. Main thread only.
DockEnvironment& dockEnvironment();
DockScheduler& dockScheduler();

}  // namespace wharfside
