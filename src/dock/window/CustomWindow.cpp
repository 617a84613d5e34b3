/*
 * Sets up one dock's platform window and keeps its visibility, opacity, pointer pass-through, role
 * and stacking in step with the dock state. Creation wires the window to screens, notifications
 * and state changes; those callbacks then lead back into a few central steps. Requested alpha and
 * the overlap fade meet in `applyEffectiveAlpha`, pointer requests in `composePassThrough`, and
 * role changes in `updateWindowLevel`. Where a canvas is attached, it is told after the dock
 * window has changed. Showing, hiding, lowering and fading all end in `postVisibilityChange`,
 * which compares the state before and after and announces real differences.
 */
#include "dock/window/CustomWindow.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/motion/DockAnimation.h"
#include "dock/screens/DockScreens.h"
#include "dock/window/DockDragWatch.h"
#include "dock/window/DockLifecycleService.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

// Stores what it is given and nothing more. The wiring needs a weak pointer to the window, which
// exists only once a shared pointer owns it, so `create` does that part.
CustomWindow::CustomWindow(std::shared_ptr<DockState> dockState, std::unique_ptr<platform::DockWindow> window,
                           DockContext& context)
    : context_(context), dockState_(std::move(dockState)), window_(std::move(window)) {}

std::string CustomWindow::titleOf(const DockState& state) {
    return state.customName().empty() ? "Dock" : state.customName();
}

std::shared_ptr<CustomWindow> CustomWindow::create(const Rect& contentRect,
                                                   std::shared_ptr<DockState> dockState,
                                                   platform::DockWindowFactory& factory,
                                                   DockContext& context) {
    // The constructor is private, so `std::make_shared` cannot reach it. The state is copied into
    // the window here, which leaves `dockState` usable for the rest of this function.
    std::shared_ptr<CustomWindow> window(
        new CustomWindow(dockState, factory.create(titleOf(*dockState)), context));
    window->setPlatformFrame(contentRect);
    // Where the window manager puts the window (and each late answer of it) is the frame everything
    // laid out over the window follows.
    window->window_->setFrameObserver([raw = window.get()] { emit raw->frameChanged(raw->frame()); });
    dockState->window = window;
    // The autohide animator must exist before the observers below are added: their handlers use it
    // without a null check. Pointer tracking is optional, but it has to be made before
    // `configureWindow`, which installs and starts it.
    window->autohide_ = std::make_unique<AutohideBehaviorController>(window, dockState, context);
    if (const auto& makeTracking = context.environment.makeMouseTracking)
        window->mouseTracking_ = makeTracking(*window);
    window->configureWindow();
    window->configureOverlapController();

    auto& center = platform::NotificationCenter::shared();
    // The callbacks hold the window weakly. A strong pointer kept in the window's own observers
    // would keep it alive forever.
    std::weak_ptr<CustomWindow> weak = window;
    // Autohide and full-screen changes concern the dock whose state (or a copy of it) posted them.
    const auto concernsDock = [weak](const platform::Notification& n) {
        // A notice without an object concerns no dock. Otherwise the window's own state matches
        // directly, and another window's state matches when both carry the same dock id: with one
        // dock shown on two screens, a notice posted by either state reaches both windows.
        const auto w = weak.lock();
        if (!w || !n.object) return std::shared_ptr<CustomWindow>();
        if (n.object == w->dockState_.get()) return w;
        if (auto* delegate = w->context_.delegate)
            for (const auto& other : delegate->allDockWindows())
                if (n.object == &other->dockState() && other->dockState().id() == w->dockState().id())
                    return w;
        return std::shared_ptr<CustomWindow>();
    };
    // Not filtered by dock: a collapse notice from any dock refreshes this window's appearance.
    window->observers_.emplace_back(
        center, center.addObserver(DockNotifications::dockCollapsedStateChanged, [weak](const auto&) {
            if (auto w = weak.lock()) w->updateWindowAppearance();
        }));
    window->observers_.emplace_back(
        center,
        center.addObserver(DockNotifications::dockAutohideStateChanged, [concernsDock](const auto& n) {
            const auto w = concernsDock(n);
            if (!w) return;
            const auto& state = w->dockState();
            if (auto* tracking = w->mouseTracking_.get()) {
                // The tracking view stays while at least one setting needs the pointer. With
                // autohide and hover-to-expand off, a hotkey delay of 0 removes it and a delay of
                // 2 keeps it.
                if (state.autohideEnabled() || state.hoverToExpand() || state.hotkeyAutoHideDelay() > 0)
                    tracking->installTrackingView();
                else
                    tracking->removeTrackingView();
            }
            w->autohide_->updateVisibilityForHidingStates();
        }));
    window->observers_.emplace_back(
        center,
        center.addObserver(DockNotifications::dockFullscreenHideStateChanged, [concernsDock](const auto& n) {
            if (const auto w = concernsDock(n)) w->autohide_->updateVisibilityForHidingStates();
        }));
    // A drag shows in the dock state, whether the window or its content began it; the title follows
    // the dock's name.
    connect(dockState.get(), &DockState::propertyWritten, window.get(), [weak](DockState::Property property) {
        const auto w = weak.lock();
        if (!w) return;
        if (property == DockState::Property::customName) w->window_->setTitle(titleOf(*w->dockState_));
        // Only a write that leaves the flag true starts the watch; the write that ends a drag does
        // nothing here.
        if ((property == DockState::Property::isDraggingWindow && w->dockState_->isDraggingWindow()) ||
            (property == DockState::Property::isReordering && w->dockState_->isReordering()))
            w->watchDrag();
    });
    return window;
}

CustomWindow::~CustomWindow() {
    // Pending work and observers go first, so that neither can call into a window that is being
    // taken apart. The animation and the tracking follow while the members they work on still
    // exist.
    demoteWork_.cancel();
    observers_.clear();
    if (frameAnimation_) frameAnimation_->interrupt();
    if (auto* tracking = mouseTracking_.get()) {
        tracking->removeGlobalMouseMonitor();
        tracking->removeBackupMouseMonitor();
        // The stop and cancel calls report whether something was running, so the log gets an entry
        // only for a real stop.
        if (tracking->stopBackupMousePolling())
            PerformanceDiagnostics::logMouseTrackingEvent("backupPolling.stop", dockState_.get());
        tracking->removeBackupMouseObservers();
        if (tracking->cancelFixedEdgeRevealTimer())
            PerformanceDiagnostics::logMouseTrackingEvent("fixedRevealTimer.cancel", dockState_.get());
        tracking->removeTrackingView();
    }
    if (overlapController_) overlapController_->stop();
}

void CustomWindow::configureWindow() {
    const auto& state = *dockState_;
    // A notch dock has no shadow, nor does one whose background is practically transparent
    // (opacity 0.01 or less).
    hasShadow_ = state.layoutMode() != DockLayoutMode::notch && state.backgroundOpacity() > 0.01;
    updateWindowLevel();
    setIgnoresMouseEvents(false);
    window_->widget()->installEventFilter(this);
    // Without a GUI application there are no screens to follow. Screens present now are watched
    // here and later ones as they are added. The window is the context of each connection, so Qt
    // drops them when it is destroyed.
    if (qGuiApp) {
        const auto watch = [this](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, &CustomWindow::screenParametersChanged);
            connect(screen, &QScreen::availableGeometryChanged, this, &CustomWindow::screenParametersChanged);
        };
        for (QScreen* screen : QGuiApplication::screens()) watch(screen);
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
            watch(screen);
            screenParametersChanged();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &CustomWindow::screenParametersChanged);
    }
    rebuildContextMenu();
    if (auto* tracking = mouseTracking_.get()) {
        tracking->installTrackingView();
        tracking->startMouseMonitoring();
    }
}

void CustomWindow::setCanvasController(std::shared_ptr<DockCanvasControlling> controller) {
    canvasController_ = std::move(controller);
    // The pointer over the canvas is over the dock: the tracking hears its crossings too.
    if (auto* tracking = mouseTracking_.get()) tracking->installTrackingView();
}

// ---- Alpha and pass-through ----

void CustomWindow::setAlphaValue(double alpha) {
    requestedDockAlpha_ = alpha;
    applyEffectiveAlpha();
}

void CustomWindow::setIgnoresMouseEvents(bool ignores) {
    requestedIgnoresMouseEvents_ = ignores;
    composePassThrough();
}

// The shape is kept even while the window ignores the pointer, and takes effect once it accepts
// the pointer again.
void CustomWindow::setInputShape(std::optional<std::vector<Rect>> shape) {
    if (shape == inputShape_) return;
    inputShape_ = std::move(shape);
    composePassThrough();
}

void CustomWindow::composePassThrough() {
    // Any one reason is enough, and a fade counts as soon as it begins: at an overlap opacity of
    // 0.98 clicks already pass through. A low requested alpha alone does not have this effect.
    const bool ignores = requestedIgnoresMouseEvents_ || isOverlapSuppressed() || overlapOpacity < 0.99;
    // An empty input region lets every click through to the windows beneath.
    auto region = ignores ? std::optional<std::vector<Rect>>(std::vector<Rect>{}) : inputShape_;
    // Both values are compared because a new shape can change the region while the ignore flag
    // stays the same.
    if (ignores == ignoresMouseEvents_ && window_->inputRegion() == region) return;
    ignoresMouseEvents_ = ignores;
    window_->setInputRegion(std::move(region));
}

void CustomWindow::applyEffectiveAlpha() {
    // The two factors multiply: a requested alpha of 0.8 during a fade at 0.5 shows as 0.4. The
    // request itself is kept, so the dock returns to 0.8 when the fade ends.
    const double alpha = requestedDockAlpha_ * overlapOpacity;
    window_->setOpacity(alpha);
    composePassThrough();
    if (canvasController_) {
        canvasController_->setCanvasAlpha(alpha);
        canvasController_->updateMousePassThrough();
    }
    emit drawingStateChanged();
    // The window is neither shown nor hidden here, so its present visibility is also the earlier
    // one. A notice goes out only if the alpha changed the effective visibility.
    postVisibilityChange(window_->isVisible());
}

void CustomWindow::configureOverlapController() {
    // Safe to repeat while the setting is on: an existing controller is kept and not started anew.
    if (dockState_->hideOnWindowHover()) {
        if (!overlapController_)
            if (const auto& make = context_.environment.makeOverlapController)
                overlapController_ = make(*this);
        return;
    }
    // The controller must be gone before the alpha is applied, since `isOverlapSuppressed` asks it
    // and would otherwise keep the pointer passing through. The fade is then put back to 1 here,
    // as its writer no longer exists.
    if (overlapController_) {
        overlapController_->stop();
        overlapController_.reset();
    }
    const double previous = overlapOpacity;
    overlapOpacity = 1.0;
    applyEffectiveAlpha();
    if (canvasController_) canvasController_->overlapOpacityDidChange(previous, 1.0);
}

bool CustomWindow::isOverlapSuppressed() const {
    return overlapController_ && overlapController_->isSuppressed();
}

std::optional<platform::ScreenInfo> CustomWindow::screen() const {
    return context_.screens().containing(frame());
}

bool CustomWindow::isEffectivelyVisible() const {
    // Every condition must hold. A window that is shown can still count as unseen: a requested
    // alpha of 0.1 with a fade of 0.05 gives 0.005, below the limit.
    return isDockVisible && !dockState_->isEffectivelyHidden() && window_->isVisible() &&
           requestedDockAlpha_ * overlapOpacity > 0.01 && !isOverlapSuppressed();
}

// ---- Level and ordering ----

void CustomWindow::setRole(platform::DockWindowRole role) {
    role_ = role;
    window_->setLevel(platform::windowLevel(role));
    if (canvasController_) canvasController_->setCanvasRole(role);
}

void CustomWindow::setOnAllWorkspaces(bool onAll) {
    onAllWorkspaces_ = onAll;
    window_->setOnAllWorkspaces(onAll);
    if (canvasController_) canvasController_->setCanvasOnAllWorkspaces(onAll);
}

void CustomWindow::updateWindowLevel() {
    const auto& state = *dockState_;
    // Leaving desktop-widget mode also ends a raised state and its pending return, so neither
    // carries over if the mode is turned on again.
    if (!state.actAsDesktopWidget()) {
        desktopWidgetInteractionElevated_ = false;
        demoteWork_.cancel();
    }
    // Every role shows on all workspaces.
    if (state.actAsDesktopWidget() && !desktopWidgetInteractionElevated_) {
        setRole(platform::DockWindowRole::desktopWidget);
        setOnAllWorkspaces(true);
        lower();
        return;
    }
    // All three settings are needed for the overlay role; a notch dock aligned elsewhere on the
    // top edge gets the ordinary dock role. A desktop widget raised for interaction also comes
    // this way.
    const bool notchAtTopCentre = state.layoutMode() == DockLayoutMode::notch &&
                                  state.pinnedEdge() == DockEdge::top &&
                                  state.edgeAlignment() == DockEdgeAlignment::center;
    setRole(notchAtTopCentre ? platform::DockWindowRole::notchOverlay : platform::DockWindowRole::dock);
    setOnAllWorkspaces(true);
}

// `wasVisible` must be read before the window is changed, or a show or hide goes unnoticed. A fade
// from alpha 0 to 1 on a shown window posts a notice through `effective` alone, and its
// `isVisible` value is then true both before and after.
void CustomWindow::postVisibilityChange(bool wasVisible) {
    const bool visible = window_->isVisible();
    // A fade counts as well as showing and hiding: a dock that fades in from autohide becomes
    // visible to the user when its alpha does, after its window was shown.
    const bool effective = isEffectivelyVisible();
    if (visible == wasVisible && effective == announcedEffectivelyVisible_) return;
    // Recorded before anyone is told, so a listener that causes another call here does not set off
    // the same notice again.
    announcedEffectivelyVisible_ = effective;
    emit drawingStateChanged();
    DockNotifications::postForDock(platform::NotificationCenter::shared(),
                                   DockNotifications::dockVisibilityChanged, this, dockState_->id(),
                                   std::pair{"isVisible", visible});
    // The menu offers "Show Dock" or "Hide Dock" by what is shown now.
    if (visible != wasVisible) rebuildContextMenu();
}

void CustomWindow::show() {
    const bool wasVisible = window_->isVisible();
    window_->show();
    window_->raise();
    if (canvasController_) canvasController_->syncVisibility();
    postVisibilityChange(wasVisible);
}

void CustomWindow::lower() {
    // A hidden dock stays hidden: it only takes its place at the back for when it shows again.
    const bool wasVisible = window_->isVisible();
    window_->lower();
    if (canvasController_) canvasController_->syncVisibility();
    postVisibilityChange(wasVisible);
}

void CustomWindow::hide() {
    const bool wasVisible = window_->isVisible();
    window_->hide();
    if (canvasController_) canvasController_->syncVisibility();
    postVisibilityChange(wasVisible);
}

// The level comes first because it settles the role. A resting desktop widget is then lowered
// after being shown, so that it comes up behind other windows and not in front.
void CustomWindow::showRespectingDesktopWidget() {
    updateWindowLevel();
    if (dockState_->actAsDesktopWidget() && !desktopWidgetInteractionElevated_) {
        const bool wasVisible = window_->isVisible();
        window_->show();
        window_->lower();
        if (canvasController_) canvasController_->syncVisibility();
        postVisibilityChange(wasVisible);
    } else {
        show();
    }
}

void CustomWindow::close() {
    if (overlapController_) {
        overlapController_->stop();
        overlapController_.reset();
    }
    // Canvas and content host are released before `hide`, which therefore no longer syncs the
    // canvas. Listeners to the visibility notice from `hide` still find `isClosed()` false, as the
    // flag is set last.
    canvasController_.reset();
    contentHost_.reset();
    hide();
    closed_ = true;
}

// ---- Desktop-widget mode ----

}  // namespace wharfside
