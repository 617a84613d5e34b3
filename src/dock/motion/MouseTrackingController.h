#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dock/context/DockEnvironment.h"
#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "platform/PointerEvents.h"
#include "platform/Scheduler.h"

namespace wharfside {

class CustomWindow;
struct DockContext;
class DockState;

// The rectangle of the dock window's tracking area in the window's own coordinates (origin
// bottom-left, y up; `bounds` is the window's size): a collapsed hover-to-expand dock tracks its
// collapse button, a fixed autohide dock its window, any other dock its window grown by 25 points.
Rect trackingAreaRect(const DockState* state, Size bounds);
// Where the pointer counts as over the dock for hover-to-expand, global; `frame` is the window's.
Rect hoverZone(const DockState& state, const Rect& frame);
// The band at a screen's edge that reveals a hidden dock fixed to it, bounds included: 24 points deep
// within the dock's span widened by 10, when the window lies within 24 points of the edge. A window
// against the edge of the work area (`visibleFrame`) where panels leave it short of the screen's edge
// has the band from the screen's edge over the panels to 24 points past the work area's edge
// (`overPanel`). None for a window away from its edge.
struct FixedEdgeRevealBand {
    Rect bounds;
    bool overPanel = false;
};
std::optional<FixedEdgeRevealBand> fixedEdgeRevealBand(const Rect& windowFrame, const Rect& screenFrame,
                                                       const Rect& visibleFrame, DockEdge edge);
// Whether the pointer is where it reveals a hidden dock fixed to this edge of the screen: the band at
// the edge, when there is one; else the window's frame grown 12 points away from the edge and 10
// along it.
bool isInFixedEdgeRevealZone(Point point, const Rect& windowFrame, const Rect& screenFrame,
                             const Rect& visibleFrame, DockEdge edge);

// Watches the pointer for one dock window and starts the dock state's timers: reveals an autohide
// dock when the pointer comes near (a hidden fixed dock only after the pointer rested in the band at
// its edge for the reveal delay) and hides it after the pointer left, expands a collapsed
// hover-to-expand dock while the pointer rests on it, and re-arms the hot key's hide. Movements come
// from the dock window's own crossings and motion; a hidden autohide dock watches only its reveal
// area (the band at its edge, or around its frame); the desktop's pointer anywhere is followed only
// while it is near the dock beyond the window or a timer waits on where it goes (autohide, a folded
// or hover-unfolded hover-to-expand dock, a hot-key hide delay). A 0.25 s poll backs them up only
// where the window system reports none of this. A pointer away from a dock costs nothing, moving
// or resting, and so does a pointer resting on it. No reveal within 3 s of a screen change. Main
// thread.
class MouseTrackingController final : public MouseTrackingControlling {
  public:
    static constexpr double backupPollingInterval = 0.25;
    static constexpr double fixedEdgeRevealSpanPadding = 10.0;
    static constexpr double fixedVisibleDockPadding = 4.0;
    static constexpr double screenChangeGracePeriod = 3.0;

    MouseTrackingController(CustomWindow& window, DockContext& context);
    ~MouseTrackingController() override;
    MouseTrackingController(const MouseTrackingController&) = delete;
    MouseTrackingController& operator=(const MouseTrackingController&) = delete;

    // MouseTrackingControlling.
    void installTrackingView() override;
    void removeTrackingView() override;
    void refreshTrackingView() override;
    void startMouseMonitoring() override;
    // The movements anywhere are the one global monitor: appearance changes keep it.
    void removeGlobalMouseMonitor() override {}
    void removeBackupMouseMonitor() override;
    void removeBackupMouseObservers() override;
    bool stopBackupMousePolling() override;
    bool cancelFixedEdgeRevealTimer() override;
    void startAutohide() override;

    void installBackupMouseObservers();
    // Watches the pointer's movements anywhere on the desktop while monitoring and the dock's
    // settings call for it; ends the watch otherwise, so that no movement wakes the program for it.
    void updateMovementWatch();
    void updateBackupPolling();
    void handlePointerMovement();
    void startFixedEdgeRevealTimer();
    void cancelFixedEdgeRevealTimerIfNotNeeded();
    void fixedEdgeRevealTimerFired();
    // The pointer entered or left the tracking area.
    void mouseEntered();
    void mouseExited();

    bool isBackupPolling() const { return backupPoll_.isPending(); }
    bool isWatchingMovements() const { return static_cast<bool>(movements_); }
    // The area a hidden dock waits for the pointer in; none while no area is watched.
    std::optional<Rect> watchedRevealArea() const { return revealWatch_ ? revealArea_ : std::nullopt; }
    bool isFixedEdgeRevealPending() const { return fixedEdgeRevealTimer_.isPending(); }
    // The tracking area in window coordinates; none while no tracking view is installed.
    std::optional<Rect> trackingArea() const;

  private:
    struct TrackingView {
        Rect area;
        bool inside = false;
        // The pointer is over the dock window itself or over its canvas, whose motion is reported.
        bool overDockWindow = false;
        bool overCanvas = false;
        bool overWindow() const { return overDockWindow || overCanvas; }
        platform::PointerEvents::Subscription crossings;
        platform::PointerEvents::Subscription canvasCrossings;
    };

    std::shared_ptr<CustomWindow> window() const;
    std::shared_ptr<DockState> dockState() const;
    platform::PointerEvents* events() const;
    Point pointerLocation() const;
    bool isInGracePeriod() const;
    // Whether the pointer is over the panels between the dock and its screen's edge, in its band.
    bool isOverPanelsInBand(const CustomWindow& window, const DockState& state, Point p) const;
    std::optional<platform::ScreenInfo> dockScreen(const CustomWindow& window, const DockState& state) const;
    bool magnifiedContentContains(const CustomWindow& window, Point point) const;
    void updateAutohideNearness(bool near, DockState& state);
    std::optional<Rect> revealArea(const CustomWindow& window, const DockState& state) const;
    bool pointerMattersBeyondWindow(const DockState& state) const;
    void cancelFixedEdgeRevealTimerLogged();
    void scheduleBackupPoll();
    // Feeds a pointer position to the tracking view, which reports entering and leaving its area.
    void updateTrackingView(std::optional<Point> point);

    std::weak_ptr<CustomWindow> window_;
    std::weak_ptr<DockState> dockState_;
    DockContext& context_;
    platform::PointerEvents::Subscription movements_;
    platform::PointerEvents::Subscription revealWatch_;
    std::optional<Rect> revealArea_;
    bool monitoring_ = false;
    platform::Scheduler::Task backupPoll_;
    std::vector<platform::ObserverRegistration> backupMouseObservers_;
    std::vector<QMetaObject::Connection> applicationObservers_;
    platform::Scheduler::Task fixedEdgeRevealTimer_;
    std::optional<TrackingView> trackingView_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside
