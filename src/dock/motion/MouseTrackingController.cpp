/*
 * Turns pointer positions into dock reactions: expanding and folding on hover, hiding an autohide
 * dock once the pointer leaves and revealing it on return. Widget crossings, a motion watch, a
 * watch on the reveal area and a backup poll all lead to handlePointerMovement, which reads the
 * current position, updates the flags on the dock state and starts or stops timers. It then
 * readjusts the watches and, after them, the poll, whose need depends on which watches exist. The
 * motion and area watches require startMouseMonitoring first. Callbacks carry a weak token,
 * through which they notice that the controller is gone.
 */
#include "dock/motion/MouseTrackingController.h"

#include <QGuiApplication>
#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

namespace wharfside {

namespace {

// Serves twice: as the depth of the reveal band and as the distance within which a dock counts as
// placed at an edge.
constexpr double kEdgeBand = 24;
constexpr double kRevealZoneDepth = 12;
// The slack around an expanded dock within which the pointer still belongs to it.
constexpr double kExpandedMargin = 25;
constexpr double kCollapseButtonInset = 6;
constexpr double kNotchHoverFactor = 0.48;

const char* flagText(bool value) {
    return value ? "true" : "false";
}

bool isFixedEdgeAutohideDock(const DockState& state) {
    return state.autohideEnabled() && state.mode() == DockMode::fixed && state.pinnedEdge().has_value();
}

// With none of these three settings, no tracking view is installed and the pointer handler stops
// early.
bool tracksPointer(const DockState& state) {
    return state.autohideEnabled() || state.hoverToExpand() || state.hotkeyAutoHideDelay() > 0;
}

// Whether the dock follows the pointer beyond its own windows, whose crossings it hears anyway: an
// autohide dock (revealed near it or at its edge, hidden once it leaves), a hover-to-expand dock
// while folded or unfolded by hovering, and a dock whose hot key hides it again after a delay.
bool followsPointerBeyondWindow(const DockState& state) {
    return state.autohideEnabled() ||
           (state.hoverToExpand() && (state.isCollapsed() || state.isHoverExpanded)) ||
           state.hotkeyAutoHideDelay() > 0;
}

// The collapse button of a collapsed dock in a frame of this origin and size.
Rect collapseButton(CollapseMode mode, double side, Point origin, Size size) {
    // The y axis points up, so adding the inset to origin.y puts the button near the bottom. In a
    // 300 by 60 frame at (0, 0) with a side of 48, rightToLeft gives x = 300 - 48 - 6 = 246 and y
    // = 6.
    const double inset = kCollapseButtonInset;
    switch (mode) {
        case CollapseMode::none:
            return Rect(origin.x + (size.width - side) / 2, origin.y + (size.height - side) / 2, side, side);
        case CollapseMode::rightToLeft:
            return Rect(origin.x + size.width - side - inset, origin.y + inset, side, side);
        case CollapseMode::topToBottom:
            return Rect(origin.x + inset, origin.y + size.height - side - inset, side, side);
        case CollapseMode::leftToRight:
        case CollapseMode::bottomToTop:
            break;
    }
    // The lower left corner, shared by leftToRight and bottomToTop.
    return Rect(origin.x + inset, origin.y + inset, side, side);
}

}  // namespace

// The result is in the window's own coordinates, with the origin at its corner; updateTrackingView
// moves it to the screen. Without a state it is the bounds plus the margin.
Rect trackingAreaRect(const DockState* state, Size bounds) {
    const Rect all(0, 0, bounds.width, bounds.height);
    if (state) {
        if (state->hoverToExpand() && state->isCollapsed()) {
            // A collapsed notch dock is tracked over its whole window, other collapsed docks over
            // the button alone.
            if (state->layoutMode() == DockLayoutMode::notch) return all;
            return collapseButton(state->collapseMode(), state->iconSize(), {0, 0}, bounds);
        }
        // No margin here: for this kind of dock the handler judges the surroundings itself, by its
        // own padding while shown and by the reveal zone while hidden.
        if (state->autohideEnabled() && state->mode() == DockMode::fixed) return all;
    }
    return outsetRect(all, kExpandedMargin, kExpandedMargin);
}

// Screen coordinates, unlike trackingAreaRect. An expanded dock has a margin of 25 points; a
// collapsed one must be hit at its button, or near its frame in notch layout.
Rect hoverZone(const DockState& state, const Rect& frame) {
    if (state.layoutMode() == DockLayoutMode::notch && state.isCollapsed()) {
        // Icons of 48 points give a bar of 60 and a zone 28.8 points larger on each side. The
        // lower limit of 0 keeps a negative size from shrinking the zone.
        const double bar = std::max(state.iconSize() + 12, 0.0);
        return outsetRect(frame, kNotchHoverFactor * bar, kNotchHoverFactor * bar);
    }
    if (!state.isCollapsed()) return outsetRect(frame, kExpandedMargin, kExpandedMargin);
    return collapseButton(state.collapseMode(), state.iconSize(), {frame.minX(), frame.minY()},
                          {frame.width(), frame.height()});
}

// Tries the screen's own edge first and the work area's edge second, and returns nothing for a
// dock near neither. The flag in the result tells whether the band runs over a panel, which
// isOverPanelsInBand needs.
std::optional<FixedEdgeRevealBand> fixedEdgeRevealBand(const Rect& f, const Rect& s, const Rect& visible,
                                                       DockEdge edge) {
    const double pad = MouseTrackingController::fixedEdgeRevealSpanPadding;
    // A work area short of the screen's edge (a taskbar or panel along it) puts a dock placed against
    // it that far from the screen's edge, where a pointer pushed toward the edge stops over the panel:
    // the band then reaches from the screen's edge over the panel to the depth of the band past the
    // work area's edge.
    // A work area that is empty or off the screen (a stale one) counts as the whole screen.
    const bool onScreen = !visible.isEmpty() && containsPoint(s, {visible.midX(), visible.midY()});
    const Rect work = onScreen ? visible : s;
    // The check above looks at the work area's centre only, so its sides may still reach past the
    // screen and are cut back here.
    const double workMinX = std::max(work.minX(), s.minX()), workMaxX = std::min(work.maxX(), s.maxX());
    const double workMinY = std::max(work.minY(), s.minY()), workMaxY = std::min(work.maxY(), s.maxY());
    // Half of each rectangle is used: x and width of alongX, y and height of alongY. The zeros are
    // mere filling.
    const Rect alongX(f.minX() - pad, 0, f.width() + 2 * pad, 0),
        alongY(0, f.minY() - pad, 0, f.height() + 2 * pad);
    switch (edge) {
        case DockEdge::left: {
            // Only an upper limit, so a dock that has slid past the edge while hiding still gets
            // its band.
            if (f.minX() <= s.minX() + kEdgeBand)
                return FixedEdgeRevealBand{Rect(s.minX(), alongY.minY(), kEdgeBand, alongY.height()), false};
            // With the screen starting at 0, a panel 60 points wide and the dock at x = 60, the
            // first test fails (60 > 24) and this one holds (60 <= 84). The band then runs from 0
            // to 84.
            if (workMinX > s.minX() && f.minX() <= workMinX + kEdgeBand)
                return FixedEdgeRevealBand{
                    Rect(s.minX(), alongY.minY(), workMinX - s.minX() + kEdgeBand, alongY.height()), true};
            break;
        }
        case DockEdge::right: {
            // On a screen ending at 1920, a dock whose right side is at 1896 or beyond gets the
            // band from 1896 to 1920.
            if (s.maxX() - kEdgeBand <= f.maxX())
                return FixedEdgeRevealBand{
                    Rect(s.maxX() - kEdgeBand, alongY.minY(), kEdgeBand, alongY.height()), false};
            if (workMaxX < s.maxX() && workMaxX - kEdgeBand <= f.maxX())
                return FixedEdgeRevealBand{Rect(workMaxX - kEdgeBand, alongY.minY(),
                                                s.maxX() - workMaxX + kEdgeBand, alongY.height()),
                                           true};
            break;
        }
        case DockEdge::top: {
            // The top edge is the larger y, so this case mirrors the right edge, not the left.
            if (s.maxY() - kEdgeBand <= f.maxY())
                return FixedEdgeRevealBand{
                    Rect(alongX.minX(), s.maxY() - kEdgeBand, alongX.width(), kEdgeBand), false};
            if (workMaxY < s.maxY() && workMaxY - kEdgeBand <= f.maxY())
                return FixedEdgeRevealBand{Rect(alongX.minX(), workMaxY - kEdgeBand, alongX.width(),
                                                s.maxY() - workMaxY + kEdgeBand),
                                           true};
            break;
        }
        case DockEdge::bottom: {
            if (f.minY() <= s.minY() + kEdgeBand)
                return FixedEdgeRevealBand{Rect(alongX.minX(), s.minY(), alongX.width(), kEdgeBand), false};
            if (workMinY > s.minY() && f.minY() <= workMinY + kEdgeBand)
                return FixedEdgeRevealBand{
                    Rect(alongX.minX(), s.minY(), alongX.width(), workMinY - s.minY() + kEdgeBand), true};
            break;
        }
    }
    // More than 24 points from both edges. isInFixedEdgeRevealZone and revealArea then fall back
    // to a zone around the frame.
    return std::nullopt;
}

namespace {

// The window's own frame, extended 12 points away from its edge and 10 along it: where a hidden
// fixed dock away from its edge is revealed.
Rect revealZoneOffTheEdge(const Rect& f, DockEdge edge) {
    const double pad = MouseTrackingController::fixedEdgeRevealSpanPadding;
    switch (edge) {
        case DockEdge::left:
            return Rect(f.minX(), f.minY() - pad, f.width() + kRevealZoneDepth, f.height() + 2 * pad);
        // Growing away from a right edge means toward smaller x, so the origin moves by 12 as well
        // as the width. The top case does the same in y; left and bottom keep their origin.
        case DockEdge::right:
            return Rect(f.minX() - kRevealZoneDepth, f.minY() - pad, f.width() + kRevealZoneDepth,
                        f.height() + 2 * pad);
        case DockEdge::top:
            return Rect(f.minX() - pad, f.minY() - kRevealZoneDepth, f.width() + 2 * pad,
                        f.height() + kRevealZoneDepth);
        case DockEdge::bottom:
            return Rect(f.minX() - pad, f.minY(), f.width() + 2 * pad, f.height() + kRevealZoneDepth);
    }
    return f;
}

// Bounds included on every side.
bool inBand(const Rect& band, Point p) {
    return p.x >= band.minX() && p.x <= band.maxX() && p.y >= band.minY() && p.y <= band.maxY();
}

}  // namespace

bool isInFixedEdgeRevealZone(Point p, const Rect& f, const Rect& s, const Rect& visible, DockEdge edge) {
    // Where a band exists it decides alone: a pointer over the hidden dock's frame but outside the
    // band does not reveal it.
    if (const auto band = fixedEdgeRevealBand(f, s, visible, edge)) return inBand(band->bounds, p);
    return containsPoint(revealZoneOffTheEdge(f, edge), p);
}

MouseTrackingController::MouseTrackingController(CustomWindow& window, DockContext& context)
    : window_(window.weak_from_this()), dockState_(window.sharedDockState()), context_(context) {}

MouseTrackingController::~MouseTrackingController() {
    backupPoll_.cancel();
    fixedEdgeRevealTimer_.cancel();
    // These connections were made without a receiver object, so Qt does not end them with this
    // controller. They have to be cut by hand.
    for (const auto& connection : applicationObservers_) QObject::disconnect(connection);
}

// A closed window counts as gone even while someone still holds it, so callers need one null check
// for both cases.
std::shared_ptr<CustomWindow> MouseTrackingController::window() const {
    auto window = window_.lock();
    return window && !window->isClosed() ? window : nullptr;
}

std::shared_ptr<DockState> MouseTrackingController::dockState() const {
    return dockState_.lock();
}

platform::PointerEvents* MouseTrackingController::events() const {
    return context_.environment.pointer ? &context_.environment.pointer->events() : nullptr;
}

// Without a pointer source this gives a default point, not a real position, which is why
// handlePointerMovement checks for the source first.
Point MouseTrackingController::pointerLocation() const {
    return context_.environment.pointer ? context_.environment.pointer->location() : Point{};
}

// ---- Tracking view ----

void MouseTrackingController::installTrackingView() {
    const auto state = dockState();
    const auto w = window();
    if (!state || !w || !tracksPointer(*state)) return;
    // Starting over drops the old crossing watches and the inside flag, so a repeated call does
    // not leave two sets of watches.
    removeTrackingView();
    trackingView_.emplace();
    // Both of the dock's windows: the pointer goes from the dock window to the canvas once the canvas
    // takes it, and may leave the dock from either.
    const auto watch = [this](QWidget& widget, bool TrackingView::*over) {
        // The member pointer selects which of the two flags the callback writes, so one lambda
        // serves both windows.
        return events()->watch(
            widget, [this, over, alive = std::weak_ptr<bool>(alive_)](
                        platform::PointerEvents::Crossing crossing, const platform::PointerSample&) {
                // A crossing may still arrive after the view was removed, when there is no flag
                // left to write.
                if (!alive.lock() || !trackingView_) return;
                (*trackingView_).*over = crossing != platform::PointerEvents::Crossing::left;
                // The crossing's position is the pointer's while the handler runs (the current sample).
                handlePointerMovement();
            });
    };
    // Without pointer events the view still exists with its area, and updateTrackingView can work
    // from positions alone.
    if (events()) {
        if (QWidget* widget = w->platformWindow().widget())
            trackingView_->crossings = watch(*widget, &TrackingView::overDockWindow);
        if (const auto* canvas = w->canvasController(); canvas && canvas->canvasWidget())
            trackingView_->canvasCrossings = watch(*canvas->canvasWidget(), &TrackingView::overCanvas);
    }
    refreshTrackingView();
}

void MouseTrackingController::removeTrackingView() {
    trackingView_.reset();
}

// The area is stored and not recomputed on movement, so this must be called again when the
// window's size or a setting used by trackingAreaRect changes.
void MouseTrackingController::refreshTrackingView() {
    if (!trackingView_) return;
    const auto w = window();
    const Rect frame = w ? w->frame() : Rect();
    trackingView_->area = trackingAreaRect(dockState().get(), frame.size);
}

std::optional<Rect> MouseTrackingController::trackingArea() const {
    if (!trackingView_) return std::nullopt;
    return trackingView_->area;
}

// Compares the position with the last known side of the area and turns a change into mouseEntered
// or mouseExited. A position on the same side as before does nothing.
void MouseTrackingController::updateTrackingView(std::optional<Point> point) {
    if (!trackingView_) return;
    const bool wasInside = trackingView_->inside;
    const auto w = window();
    // A window that is not shown has no tracking area under the pointer.
    if (!w || !w->isVisible() || !point) {
        // The flag is cleared without mouseExited, so a window going out of view starts no hide or
        // fold timer from here.
        trackingView_->inside = false;
        return;
    }
    const Rect frame = w->frame();
    const bool inside = containsPoint(offsetRect(trackingView_->area, frame.minX(), frame.minY()), *point);
    if (inside == trackingView_->inside) return;
    // Stored before the handlers run, so that a call coming back here from them sees no second
    // crossing.
    trackingView_->inside = inside;
    if (inside)
        mouseEntered();
    else
        mouseExited();
    if (inside != wasInside) updateMovementWatch();
}

void MouseTrackingController::mouseEntered() {
    const auto w = window();
    // A dock suppressed because of overlap must not expand or reveal itself under the pointer.
    if (w && w->isOverlapSuppressed()) return;
    const auto state = dockState();
    if (!state) return;
    if (state->isCollapsed())
        platform::Log("Hover Debug")
            .info(std::string("Mouse entered collapsed dock - hoverToExpand: ") +
                  flagText(state->hoverToExpand()) +
                  ", isHoverExpanded: " + flagText(state->isHoverExpanded));
    // A collapsed dock starts its expand timer. One already expanded by hovering, handled in the
    // branch after it, only has its pending fold cancelled.
    if (state->hoverToExpand() && state->isCollapsed() && !state->isHoverExpanded) {
        platform::Log("Hover Debug").info("Starting hover expand timer");
        state->isMouseOverCollapsed = true;
        state->cancelHoverCollapse();
        state->scheduleHoverExpand();
    } else if (state->hoverToExpand() && state->isHoverExpanded) {
        state->isMouseOverCollapsed = true;
        state->cancelHoverCollapse();
    }
    // Reacts to the change from away to near. updateAutohideNearness uses the same flag, so
    // whichever runs first does the work and the other finds it done.
    if (state->autohideEnabled() && !state->isMouseNearDock) {
        state->isMouseNearDock = true;
        state->stopAutohideTimer();
        if (state->isAutoHidden()) {
            if (isInGracePeriod())
                platform::Log("Autohide").info("Mouse entered during screen change grace period - ignoring");
            else
                state->revealFromAutohide();
        }
    }
    if (state->hotkeyAutoHideDelay() > 0) state->stopHotkeyAutoHideTimer();
}

void MouseTrackingController::mouseExited() {
    const auto state = dockState();
    if (!state) return;
    // Leaving the tracking area is no exit while the pointer is over magnified icons, so no timer
    // may start yet.
    if (const auto w = window(); w && magnifiedContentContains(*w, pointerLocation())) return;
    if (state->isCollapsed() || state->isHoverExpanded)
        platform::Log("Hover Debug")
            .info(std::string("Mouse exited dock - isCollapsed: ") + flagText(state->isCollapsed()) +
                  ", isHoverExpanded: " + flagText(state->isHoverExpanded));
    if (state->hoverToExpand()) {
        // A dock opened by hovering is folded after its delay. One that is still collapsed has
        // nothing to fold, so only its pending expansion is stopped.
        if (state->isHoverExpanded) {
            state->isMouseOverCollapsed = false;
            state->stopHoverExpandTimer();
            state->scheduleHoverCollapse();
        } else if (state->isCollapsed()) {
            state->isMouseOverCollapsed = false;
            state->stopHoverExpandTimer();
        }
    }
    if (state->autohideEnabled() && state->isMouseNearDock) {
        state->isMouseNearDock = false;
        state->scheduleAutohide();
    }
    if (state->hotkeyAutoHideDelay() > 0) state->scheduleHotkeyAutoHide();
}

// ---- Monitoring ----

void MouseTrackingController::startMouseMonitoring() {
    // Everything from an earlier call is taken down first, so that calling this again does not
    // double the observers. It also clears monitoring_, which is why the flag is set afterwards.
    removeBackupMouseMonitor();
    if (stopBackupMousePolling())
        PerformanceDiagnostics::logMouseTrackingEvent("backupPolling.stop", dockState().get());
    removeBackupMouseObservers();
    monitoring_ = true;
    updateMovementWatch();
    installBackupMouseObservers();
    updateBackupPolling();
    cancelFixedEdgeRevealTimerIfNotNeeded();
}

void MouseTrackingController::removeBackupMouseMonitor() {
    // Must be cleared along with the watches, or the next updateMovementWatch would create them
    // again.
    monitoring_ = false;
    movements_.reset();
    revealWatch_.reset();
    revealArea_.reset();
}

std::optional<Rect> MouseTrackingController::revealArea(const CustomWindow& window,
                                                        const DockState& state) const {
    // A hidden dock is found only where the pointer reveals it: the band at its edge (a fixed dock)
    // or around its frame (any other).
    const Rect f = window.frame();
    // An autohide dock that is not pinned has no edge to reveal from, so the usual 25-point margin
    // around its frame serves.
    if (state.mode() != DockMode::fixed || !state.pinnedEdge())
        return outsetRect(f, kExpandedMargin, kExpandedMargin);
    const auto screen = dockScreen(window, state);
    if (!screen) return std::nullopt;
    const Rect& s = screen->frame;
    // The zone of isInFixedEdgeRevealZone, on the screen; the band's far bounds are inside it.
    Rect zone = revealZoneOffTheEdge(f, *state.pinnedEdge());
    if (const auto band = fixedEdgeRevealBand(f, s, screen->visibleFrame, *state.pinnedEdge()))
        zone = Rect(band->bounds.minX(), band->bounds.minY(), band->bounds.width() + 1,
                    band->bounds.height() + 1);
    const double left = std::max(zone.minX(), s.minX()), right = std::min(zone.maxX(), s.maxX());
    const double bottom = std::max(zone.minY(), s.minY()), top = std::min(zone.maxY(), s.maxY());
    // Nothing of the zone lies on the dock's screen, so there is no area to watch and
    // updateMovementWatch falls back to movements anywhere.
    if (right <= left || top <= bottom) return std::nullopt;
    return Rect(left, bottom, right - left, top - bottom);
}

bool MouseTrackingController::pointerMattersBeyondWindow(const DockState& state) const {
    // Over the dock window its own motion tells; beyond it only while the pointer is near the dock
    // or a timer waits on where it goes.
    if (trackingView_ && trackingView_->overWindow()) return false;
    const bool near =
        state.isMouseNearDock || state.isMouseOverCollapsed || (trackingView_ && trackingView_->inside);
    return near || state.autohideTimer() || state.hotkeyAutoHideTimer() || state.hoverCollapseTimer() ||
           state.hoverExpandTimer() || fixedEdgeRevealTimer_.isPending();
}

// Brings both watches in line with the current state: the area watch for a hidden autohide dock,
// the general one for the rest. It changes only what differs, so it can be called on each
// movement.
void MouseTrackingController::updateMovementWatch() {
    const auto state = dockState();
    const auto w = window();
    auto* pointerEvents = events();
    // A hidden autohide dock waits for the pointer in its reveal area alone.
    const bool hidden =
        monitoring_ && state && w && pointerEvents && state->autohideEnabled() && state->isAutoHidden();
    const std::optional<Rect> area = hidden ? revealArea(*w, *state) : std::nullopt;
    // Registered again only when the area differs, for instance after the window moved. The old
    // watch is released before the new one is requested.
    if (area != revealArea_) {
        revealWatch_.reset();
        revealArea_ = area;
        if (area)
            revealWatch_ = pointerEvents->watchArea(
                *area, [this, alive = std::weak_ptr<bool>(alive_)](auto, const platform::PointerSample&) {
                    if (alive.lock()) handlePointerMovement();
                });
    }
    // Elsewhere, or where no area can be watched, the movements anywhere, only while they matter.
    bool wanted = monitoring_ && state && followsPointerBeyondWindow(*state);
    // Without crossing reports nothing would tell when to begin watching again, so the general
    // watch then stays on for as long as the dock follows the pointer. With them, a hidden dock
    // needs it only if the area watch could not be set up.
    if (wanted && pointerEvents && pointerEvents->reportsCrossings())
        wanted = hidden ? !revealWatch_ : pointerMattersBeyondWindow(*state);
    if (wanted == static_cast<bool>(movements_)) return;
    if (!wanted) {
        movements_.reset();
        return;
    }
    // Begun on news that came late (a crossing the program was slow to read), the watch looks where
    // the pointer is: a movement since then reached no one.
    if (pointerEvents)
        movements_ = pointerEvents->watchMotion(
            [this, alive = std::weak_ptr<bool>(alive_)](const auto&) {
                if (alive.lock()) handlePointerMovement();
            },
            true);
}

void MouseTrackingController::installBackupMouseObservers() {
    auto& center = platform::NotificationCenter::shared();
    const std::weak_ptr<bool> alive = alive_;
    // A notification without an object, or from an object that is no dock's state, is this dock's.
    const auto concernsThisDock = [this](const platform::Notification& n) {
        // Once the state is gone, no notification concerns this dock.
        const auto state = dockState();
        if (!state) return false;
        if (!n.object || n.object == state.get()) return true;
        // Another window's state object still counts as this dock's when the two ids are equal, so
        // the ids are compared and not just the addresses.
        if (auto* delegate = context_.delegate)
            for (const auto& other : delegate->allDockWindows())
                if (n.object == &other->dockState()) return other->dockState().id() == state->id();
        return true;
    };
    backupMouseObservers_.emplace_back(center,
                                       center.addObserver(DockNotifications::dockAutohideStateChanged,
                                                          [this, alive, concernsThisDock](const auto& n) {
                                                              if (!alive.lock() || !concernsThisDock(n))
                                                                  return;
                                                              updateBackupPolling();
                                                              cancelFixedEdgeRevealTimerIfNotNeeded();
                                                          }));
    backupMouseObservers_.emplace_back(center,
                                       center.addObserver(DockNotifications::dockCollapsedStateChanged,
                                                          [this, alive, concernsThisDock](const auto& n) {
                                                              if (alive.lock() && concernsThisDock(n))
                                                                  updateBackupPolling();
                                                          }));
    // One reason for polling in updateBackupPolling depends on the application being active, so a
    // change of that has to be followed.
    if (qGuiApp)
        applicationObservers_.push_back(
            QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, [this, alive](auto) {
                if (alive.lock()) updateBackupPolling();
            }));
    // Settings and folding decide whether movements anywhere are needed; `changed` comes once the
    // writes of a turn are done, hover flags included.
    if (const auto state = dockState())
        applicationObservers_.push_back(QObject::connect(state.get(), &DockState::changed, [this, alive] {
            if (!alive.lock()) return;
            updateMovementWatch();
            updateBackupPolling();
        }));
}

void MouseTrackingController::removeBackupMouseObservers() {
    backupMouseObservers_.clear();
    // Clearing the list alone would leave the connections working, and the next
    // startMouseMonitoring would add a second set.
    for (const auto& connection : applicationObservers_) QObject::disconnect(connection);
    applicationObservers_.clear();
}

// Tells whether a poll was really pending, so callers log a stop only when there was one.
bool MouseTrackingController::stopBackupMousePolling() {
    const bool pending = backupPoll_.isPending();
    backupPoll_.cancel();
    return pending;
}

void MouseTrackingController::updateBackupPolling() {
    const auto state = dockState();
    if (!state) return;
    const bool active = qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
    // First finds the docks that could need a poll at all. A fixed autohide dock qualifies in any
    // application state, while another hidden dock does so only while the application is active.
    // The tests further down then drop those already served by a watch.
    bool needed = isFixedEdgeAutohideDock(*state) ||
                  (active && state->autohideEnabled() && state->isAutoHidden()) ||
                  (state->hoverToExpand() && (state->isCollapsed() || state->isHoverExpanded));
    // Where the window system reports the reveal area's crossings, the dock window's and the
    // movements that matter, a poll adds nothing: a window that moves or changes its shape under a
    // resting pointer is crossed as well. Where it reports movements only, the poll runs while the
    // pointer is at the dock, whose frame may change under it.
    const bool near =
        state->isMouseNearDock || state->isMouseOverCollapsed || (trackingView_ && trackingView_->inside);
    // A hidden dock is polled only without an area watch, and then only if there is no motion
    // watch either or the pointer is at the dock. Where crossings are reported for a shown dock,
    // the poll stands in for a motion watch that matters but is absent. Otherwise a motion watch
    // limits the poll to a pointer at the dock.
    if (needed && state->autohideEnabled() && state->isAutoHidden())
        needed = !revealWatch_ && (!movements_ || near);
    else if (needed && events() && events()->reportsCrossings() && trackingView_)
        needed = !movements_ && pointerMattersBeyondWindow(*state);
    else if (needed && movements_)
        needed = near;
    if (needed) {
        // A running poll is left alone. Restarting it here would push it back on each movement,
        // and it might not fire while the pointer keeps moving.
        if (backupPoll_.isPending()) return;
        PerformanceDiagnostics::logBackupPollingEvent("backupPolling.start", dockState().get(), 0.25);
        scheduleBackupPoll();
    } else if (stopBackupMousePolling()) {
        PerformanceDiagnostics::logMouseTrackingEvent("backupPolling.stop", dockState().get());
    }
}

void MouseTrackingController::scheduleBackupPoll() {
    backupPoll_ =
        context_.scheduler().schedule(backupPollingInterval, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.lock()) return;
            // The next poll is queued before the handler runs, so that updateBackupPolling inside
            // the handler can cancel it. Queued afterwards, it would undo that stop and polling
            // would go on.
            scheduleBackupPoll();
            handlePointerMovement();
        });
}

void MouseTrackingController::startAutohide() {
    const auto state = dockState();
    if (!state || !state->autohideEnabled()) return;
    // A dock that followed nothing before has no tracking area yet.
    if (!trackingView_) installTrackingView();
    // Brings isMouseNearDock up to date before it is read, or a dock with the pointer resting on
    // it would be sent into hiding.
    handlePointerMovement();
    if (!state->isMouseNearDock) state->scheduleAutohide();
}

// ---- The pointer handler ----

bool MouseTrackingController::magnifiedContentContains(const CustomWindow& window, Point point) const {
    const auto* canvas = window.canvasController();
    return canvas && canvas->magnifiedContentContains(point);
}

// Takes no event and works from the current position, which lets crossings, watches and the poll
// share it. It settles hovering, nearness and the edge reveal in this order, since nearness of a
// collapsed dock depends on the hover result.
void MouseTrackingController::handlePointerMovement() {
    const auto state = dockState();
    const auto w = window();
    if (!state || !w || !context_.environment.pointer) return;
    const Point p = pointerLocation();
    // Runs before the early exits below, so the inside flag stays current for a suppressed dock
    // too. It may call mouseEntered or mouseExited, so the flags read further down can already
    // have changed.
    updateTrackingView(p);
    if (w->isOverlapSuppressed()) {
        // The flags are reset directly and not through updateAutohideNearness, so suppression does
        // not start an autohide timer here.
        state->isMouseNearDock = false;
        state->isMouseOverCollapsed = false;
        state->stopHoverExpandTimer();
        cancelFixedEdgeRevealTimerLogged();
        updateBackupPolling();
        return;
    }
    if (!tracksPointer(*state)) return;
    const Rect f = w->frame();
    PerformanceDiagnostics::logBackupPollingTick(*state);

    // Stays false for a dock that does not expand on hover, and such a dock is then not near while
    // collapsed, unless the pointer is over its magnified icons.
    bool over = false;
    if (state->hoverToExpand()) {
        const bool was = state->isMouseOverCollapsed;
        // Used from both places where the pointer can arrive: the hover zone and the magnified
        // icons outside it. The pending fold is cancelled before an expansion is considered.
        const auto enter = [&] {
            state->isMouseOverCollapsed = true;
            state->cancelHoverCollapse();
            if (state->isCollapsed() && !state->isHoverExpanded) state->scheduleHoverExpand();
        };
        if (containsPoint(hoverZone(*state, f), p)) {
            over = true;
            if (!was) enter();
        } else {
            // Outside the zone the magnified icons still count as the dock. The leave steps run
            // once, when the pointer is in neither.
            over = magnifiedContentContains(*w, p);
            if (over != was) {
                if (over) {
                    enter();
                } else {
                    state->isMouseOverCollapsed = false;
                    state->stopHoverExpandTimer();
                    // Only a dock opened by hovering folds again; one that was expanded in another
                    // way stays open.
                    if (state->isHoverExpanded) state->scheduleHoverCollapse();
                }
            }
        }
    }

    // What counts as near depends on the dock. Collapsed, it is the hover result. A fixed autohide
    // dock counts only while shown, because a hidden one is revealed through the delayed timer
    // further down. Other docks use the 25-point margin.
    bool near = false;
    if (state->isCollapsed())
        near = state->hoverToExpand() && over;
    else if (state->autohideEnabled() && state->mode() == DockMode::fixed)
        near = !state->isAutoHidden() &&
               (containsPoint(outsetRect(f, fixedVisibleDockPadding, fixedVisibleDockPadding), p) ||
                isOverPanelsInBand(*w, *state, p));
    else
        near = containsPoint(outsetRect(f, kExpandedMargin, kExpandedMargin), p);
    near = near || magnifiedContentContains(*w, p);

    // Entering the reveal zone does not show the dock at once: it starts a timer, and a movement
    // out of the zone cancels it.
    if (state->autohideEnabled() && state->isAutoHidden() && state->mode() == DockMode::fixed &&
        state->pinnedEdge()) {
        const auto screen = dockScreen(*w, *state);
        // The position must be on the dock's own screen, since the zone's padding can reach over
        // onto a neighbouring one.
        if (screen && containsPoint(screen->frame, p) &&
            isInFixedEdgeRevealZone(p, f, screen->frame, screen->visibleFrame, *state->pinnedEdge()))
            startFixedEdgeRevealTimer();
        else
            cancelFixedEdgeRevealTimerLogged();
    } else if (fixedEdgeRevealTimer_.isPending()) {
        // The dock was revealed or its settings changed while the timer was running, so the timer
        // has lost its purpose.
        cancelFixedEdgeRevealTimerLogged();
    }

    if (state->autohideEnabled()) updateAutohideNearness(near, *state);
    if (state->hotkeyAutoHideDelay() > 0) {
        // A near pointer stops the timer on each call, while leaving starts it once, when the flag
        // falls.
        if (near) {
            state->isMouseNearDock = true;
            state->stopHotkeyAutoHideTimer();
        } else if (state->isMouseNearDock) {
            state->isMouseNearDock = false;
            state->scheduleHotkeyAutoHide();
        }
    }
    // The watches come first because updateBackupPolling looks at which of them exist.
    updateMovementWatch();
    updateBackupPolling();
}

void MouseTrackingController::updateAutohideNearness(bool near, DockState& state) {
    // Acts on changes only: otherwise each movement away from the dock would schedule the hide
    // anew.
    if (near == state.isMouseNearDock) return;
    state.isMouseNearDock = near;
    if (!near) {
        state.scheduleAutohide();
        return;
    }
    // Comes before the hidden check, because a dock still shown needs just this: its pending hide
    // must not go through under the pointer.
    state.stopAutohideTimer();
    if (!state.isAutoHidden()) return;
    if (isInGracePeriod())
        platform::Log("Autohide").info("Mouse near dock during screen change grace period - ignoring");
    else
        state.revealFromAutohide();
}

std::optional<platform::ScreenInfo> MouseTrackingController::dockScreen(const CustomWindow& window,
                                                                        const DockState& state) const {
    // The window's own screen comes first. The stored identifiers, screenId before
    // preferredScreenID, help while the window is on no screen.
    if (auto screen = window.screen()) return screen;
    const auto screens = context_.screens();
    for (const auto* identifier : {&state.screenId, &state.preferredScreenID})
        if (*identifier)
            if (auto screen = screens.withIdentifier(**identifier)) return screen;
    return std::nullopt;
}

bool MouseTrackingController::isOverPanelsInBand(const CustomWindow& window, const DockState& state,
                                                 Point p) const {
    // Revealed from over a panel, the dock stays while the pointer rests there: it would hide and
    // come back again and again otherwise.
    if (!state.pinnedEdge()) return false;
    const auto screen = dockScreen(window, state);
    if (!screen) return false;
    const auto band =
        fixedEdgeRevealBand(window.frame(), screen->frame, screen->visibleFrame, *state.pinnedEdge());
    // With a 60-point panel on the left and the dock at x = 60, a pointer at x = 5 lies in the
    // band from 0 to 84 and keeps the dock shown. A band without a panel does not count here.
    return band && band->overPanel && inBand(band->bounds, p);
}

bool MouseTrackingController::isInGracePeriod() const {
    const auto* delegate = context_.delegate;
    const auto changed = delegate ? delegate->lastScreenConfigurationChangeTime() : std::nullopt;
    // With no delegate or no recorded screen change there is no grace period.
    if (!changed) return false;
    const auto& clock = context_.environment.clock ? *context_.environment.clock : platform::Clock::system();
    // A change time later than now gives a negative difference, which also counts as within the
    // period.
    return clock.now().secondsSinceReferenceDate - changed->secondsSinceReferenceDate <
           screenChangeGracePeriod;
}

// ---- Fixed-edge reveal ----

void MouseTrackingController::startFixedEdgeRevealTimer() {
    const auto state = dockState();
    // A pending timer is not restarted, so the delay runs from entering the zone and moving about
    // inside it does not prolong it.
    if (!state || fixedEdgeRevealTimer_.isPending()) return;
    const double delay = state->autohideRevealDelay();
    PerformanceDiagnostics::logFixedRevealTimerStart(*state);
    fixedEdgeRevealTimer_ = context_.scheduler().schedule(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) fixedEdgeRevealTimerFired();
    });
}

bool MouseTrackingController::cancelFixedEdgeRevealTimer() {
    const bool pending = fixedEdgeRevealTimer_.isPending();
    fixedEdgeRevealTimer_.cancel();
    return pending;
}

void MouseTrackingController::cancelFixedEdgeRevealTimerLogged() {
    if (cancelFixedEdgeRevealTimer())
        PerformanceDiagnostics::logMouseTrackingEvent("fixedRevealTimer.cancel", dockState().get());
}

void MouseTrackingController::cancelFixedEdgeRevealTimerIfNotNeeded() {
    const auto state = dockState();
    // A hidden fixed autohide dock may still be revealed by the timer, so it keeps it. In other
    // cases, a missing state included, the timer is cancelled.
    if (state && state->autohideEnabled() && state->mode() == DockMode::fixed && state->isAutoHidden())
        return;
    cancelFixedEdgeRevealTimerLogged();
}

void MouseTrackingController::fixedEdgeRevealTimerFired() {
    // Emptied first, so the timer no longer counts as pending for anything the reveal triggers.
    fixedEdgeRevealTimer_ = {};
    const auto state = dockState();
    const auto w = window();
    // The conditions are checked again because the dock may have been shown, unpinned or given
    // other settings during the delay.
    if (!state || !w || !state->autohideEnabled() || state->mode() != DockMode::fixed ||
        !state->isAutoHidden() || !state->pinnedEdge())
        return;
    const Point p = pointerLocation();
    const auto screen = dockScreen(*w, *state);
    // The position is read afresh too: without a motion report, the pointer may have left the zone
    // without cancelling the timer.
    if (!screen || !containsPoint(screen->frame, p) ||
        !isInFixedEdgeRevealZone(p, w->frame(), screen->frame, screen->visibleFrame, *state->pinnedEdge()))
        return;
    // This reveal is dropped, not postponed. As the timer is no longer pending, the next handler
    // call with the pointer in the zone starts a new one.
    if (isInGracePeriod()) {
        platform::Log("Autohide").info("Fixed edge reveal during screen change grace period - ignoring");
        return;
    }
    // Set before the reveal so that the handler notices when the pointer is not near the shown
    // dock: the flag then changes to false and the hide is scheduled. Left false, it would show no
    // change and the dock would stay out.
    state->isMouseNearDock = true;
    state->stopAutohideTimer();
    PerformanceDiagnostics::logFixedRevealTimerReveal(*state);
    state->revealFromAutohide();
}

}  // namespace wharfside
