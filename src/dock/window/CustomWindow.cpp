#include "dock/window/CustomWindow.h"

#include <fmt/format.h>

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/motion/DockAnimation.h"
#include "dock/screens/DockScreens.h"
#include "dock/settings/DockQuickMenu.h"
#include "dock/window/DockDragWatch.h"
#include "dock/window/DockLifecycleService.h"
#include "dock/window/DragSnapping.h"
#include "dock/window/FrameAnchoring.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/ScreenGeometry.h"

namespace wharfside {

namespace {

constexpr double kRightClickDemotionDelay = 2.5;

}  // namespace

CustomWindow::CustomWindow(std::shared_ptr<DockState> dockState, std::unique_ptr<platform::DockWindow> window,
                           DockContext& context)
    : context_(context), dockState_(std::move(dockState)), window_(std::move(window)) {}

std::shared_ptr<CustomWindow> CustomWindow::create(const Rect& contentRect,
                                                   std::shared_ptr<DockState> dockState,
                                                   platform::DockWindowFactory& factory,
                                                   DockContext& context) {
    const std::string title = dockState->customName().empty() ? "Dock" : dockState->customName();
    std::shared_ptr<CustomWindow> window(new CustomWindow(dockState, factory.create(title), context));
    window->setPlatformFrame(contentRect);
    dockState->window = window;
    window->autohide_ = std::make_unique<AutohideBehaviorController>(window, dockState, context);
    if (const auto& makeTracking = context.environment.makeMouseTracking)
        window->mouseTracking_ = makeTracking(*window);
    window->configureWindow();
    window->configureOverlapController();

    auto& center = platform::NotificationCenter::shared();
    std::weak_ptr<CustomWindow> weak = window;
    // Autohide and full-screen changes concern the dock whose state (or a copy of it) posted them.
    const auto concernsDock = [weak](const platform::Notification& n) {
        const auto w = weak.lock();
        if (!w || !n.object) return std::shared_ptr<CustomWindow>();
        if (n.object == w->dockState_.get()) return w;
        if (auto* delegate = w->context_.delegate)
            for (const auto& other : delegate->allDockWindows())
                if (n.object == &other->dockState() && other->dockState().id() == w->dockState().id())
                    return w;
        return std::shared_ptr<CustomWindow>();
    };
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
    // A drag shows in the dock state, whether the window or its content began it.
    connect(dockState.get(), &DockState::propertyWritten, window.get(), [weak](DockState::Property property) {
        const auto w = weak.lock();
        if (!w) return;
        if ((property == DockState::Property::isDraggingWindow && w->dockState_->isDraggingWindow()) ||
            (property == DockState::Property::isReordering && w->dockState_->isReordering()))
            w->watchDrag();
    });
    return window;
}

CustomWindow::~CustomWindow() {
    demoteWork_.cancel();
    observers_.clear();
    if (frameAnimation_) frameAnimation_->interrupt();
    if (auto* tracking = mouseTracking_.get()) {
        const std::string dock = "dock=" + dockState_->id().toString();
        tracking->removeGlobalMouseMonitor();
        tracking->removeBackupMouseMonitor();
        if (tracking->stopBackupMousePolling())
            PerformanceDiagnostics::logEvent("MouseTracking", "backupPolling.stop", dock);
        tracking->removeBackupMouseObservers();
        if (tracking->cancelFixedEdgeRevealTimer())
            PerformanceDiagnostics::logEvent("MouseTracking", "fixedRevealTimer.cancel", dock);
        tracking->removeTrackingView();
    }
    if (overlapController_) overlapController_->stop();
}

void CustomWindow::configureWindow() {
    const auto& state = *dockState_;
    hasShadow_ = state.layoutMode() != DockLayoutMode::notch && state.backgroundOpacity() > 0.01;
    updateWindowLevel();
    setIgnoresMouseEvents(false);
    window_->widget()->installEventFilter(this);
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

void CustomWindow::composePassThrough() {
    const bool ignores = requestedIgnoresMouseEvents_ || isOverlapSuppressed() || overlapOpacity < 0.99;
    if (ignores == ignoresMouseEvents_ && window_->inputRegion().has_value() == ignores) return;
    ignoresMouseEvents_ = ignores;
    // An empty input region lets every click through to the windows beneath.
    window_->setInputRegion(ignores ? std::optional<std::vector<Rect>>(std::vector<Rect>{}) : std::nullopt);
}

void CustomWindow::applyEffectiveAlpha() {
    const double alpha = requestedDockAlpha_ * overlapOpacity;
    window_->setOpacity(alpha);
    composePassThrough();
    if (canvasController_) {
        canvasController_->setCanvasAlpha(alpha);
        canvasController_->updateMousePassThrough();
    }
}

void CustomWindow::configureOverlapController() {
    if (dockState_->hideOnWindowHover()) {
        if (!overlapController_)
            if (const auto& make = context_.environment.makeOverlapController)
                overlapController_ = make(*this);
        return;
    }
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
    const bool notchAtTopCentre = state.layoutMode() == DockLayoutMode::notch &&
                                  state.pinnedEdge() == DockEdge::top &&
                                  state.edgeAlignment() == DockEdgeAlignment::center;
    setRole(notchAtTopCentre ? platform::DockWindowRole::notchOverlay : platform::DockWindowRole::dock);
    setOnAllWorkspaces(true);
}

void CustomWindow::postVisibilityChange(bool wasVisible) {
    const bool visible = window_->isVisible();
    if (visible == wasVisible) return;
    platform::NotificationCenter::shared().post(
        DockNotifications::dockVisibilityChanged, this,
        {{"dockId", dockState_->id().toString()}, {"isVisible", visible}});
    // The menu offers "Show Dock" or "Hide Dock" by what is shown now.
    rebuildContextMenu();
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
    canvasController_.reset();
    contentHost_.reset();
    hide();
    closed_ = true;
}

// ---- Desktop-widget mode ----

void CustomWindow::elevateDesktopWidgetInteraction() {
    if (!dockState_->actAsDesktopWidget()) return;
    demoteWork_.cancel();
    if (desktopWidgetInteractionElevated_) return;
    desktopWidgetInteractionElevated_ = true;
    updateWindowLevel();
    show();
}

void CustomWindow::scheduleDesktopWidgetDemotion(std::optional<double> afterSeconds) {
    if (!dockState_->actAsDesktopWidget()) return;
    demoteWork_.cancel();
    std::weak_ptr<CustomWindow> weak = self();
    demoteWork_ = context_.scheduler().schedule(afterSeconds.value_or(desktopWidgetDemotionDelay), [weak] {
        const auto w = weak.lock();
        if (!w || !w->dockState_->actAsDesktopWidget()) return;
        if (w->isDraggingAny()) {
            w->scheduleDesktopWidgetDemotion();
            return;
        }
        w->desktopWidgetInteractionElevated_ = false;
        w->updateWindowLevel();
    });
}

void CustomWindow::demoteDesktopWidgetIfIdle() {
    if (!dockState_->actAsDesktopWidget() || isDraggingAny()) return;
    demoteWork_.cancel();
    desktopWidgetInteractionElevated_ = false;
    updateWindowLevel();
}

// ---- Context menu ----

void CustomWindow::rebuildContextMenu() {
    std::weak_ptr<CustomWindow> weak = weak_from_this();
    // A menu on screen stays as it is; it is rebuilt once it closes.
    if (contextMenu_ && contextMenu_->isVisible()) {
        connect(
            contextMenu_.get(), &QMenu::aboutToHide, this,
            [this, weak] {
                context_.scheduler().schedule(0, [weak] {
                    if (auto w = weak.lock()) w->rebuildContextMenu();
                });
            },
            Qt::SingleShotConnection);
        return;
    }
    auto menu = std::make_unique<QMenu>();
    const auto context = DockQuickMenuContext::of(*this);
    buildDockQuickMenu(makeDockQuickMenuNodes(context, true), context.dockId, *menu,
                       [weak](const QVariant& value) {
                           if (auto w = weak.lock()) w->handleDockQuickAction(value);
                       });
    // The menu being replaced may be the one whose item is being chosen right now.
    if (auto old = std::exchange(contextMenu_, std::move(menu))) old.release()->deleteLater();
}

void CustomWindow::handleDockQuickAction(const QVariant& representedObject) {
    if (!representedObject.canConvert<DockQuickMenuInvocation>()) return;
    const auto invocation = representedObject.value<DockQuickMenuInvocation>();
    performDockQuickMenuAction(invocation.action, invocation.dockId, context_);
    std::weak_ptr<CustomWindow> weak = weak_from_this();
    context_.scheduler().schedule(0, [weak] {
        if (auto w = weak.lock()) w->rebuildContextMenu();
    });
}

void CustomWindow::rightMouseDown(const DockMouseEvent& event) {
    elevateDesktopWidgetInteraction();
    rebuildContextMenu();
    std::weak_ptr<CustomWindow> weak = self();
    const auto demoteLater = [weak] {
        if (auto w = weak.lock()) w->scheduleDesktopWidgetDemotion(kRightClickDemotionDelay);
    };
    if (!contextMenu_ || contextMenu_->isEmpty()) {
        demoteLater();
        return;
    }
    connect(contextMenu_.get(), &QMenu::aboutToHide, this, demoteLater, Qt::SingleShotConnection);
    contextMenu_->popup(platform::ScreenGeometry::current().toQPoint(event.location));
}

// ---- Observers ----

void CustomWindow::updateWindowAppearance() {
    reconcileNotchFrame();
    const auto& state = *dockState_;
    std::weak_ptr<CustomWindow> weak = self();
    if (!state.isCollapsed()) {
        hasShadow_ = state.layoutMode() != DockLayoutMode::notch && state.backgroundOpacity() > 0.01;
        setIgnoresMouseEvents(false);
        if (mouseTracking_) mouseTracking_->removeGlobalMouseMonitor();
    } else {
        hasShadow_ = false;
        setIgnoresMouseEvents(false);
        if (mouseTracking_) mouseTracking_->removeGlobalMouseMonitor();
    }
    if (mouseTracking_) mouseTracking_->refreshTrackingView();
    if (state.hoverToExpand() || state.autohideEnabled()) {
        context_.scheduler().schedule(0, [weak] {
            if (auto w = weak.lock())
                if (w->mouseTracking_) w->mouseTracking_->refreshTrackingView();
        });
    }
}

void CustomWindow::reconcileNotchFrame() {
    const auto& state = *dockState_;
    if (state.layoutMode() != DockLayoutMode::notch) return;
    auto* delegate = context_.delegate;
    auto* model = delegate ? delegate->itemsModel(state.id()) : nullptr;
    if (!model) return;
    const auto geometry = notchLayoutGeometry(state, screen(), notchContentSize(state, *model));
    const Size size = geometry.surfaceSize(state.isCollapsed());
    const Rect current = frame();
    if (std::fabs(current.size.width - size.width) <= 0.5 &&
        std::fabs(current.size.height - size.height) <= 0.5)
        return;
    const bool collapsed = state.isCollapsed();
    std::weak_ptr<CustomWindow> weak = self();
    context_.scheduler().schedule(collapsed ? 0.4 : 0.05, [weak, collapsed] {
        const auto w = weak.lock();
        if (!w || w->dockState_->layoutMode() != DockLayoutMode::notch ||
            w->dockState_->isCollapsed() != collapsed)
            return;
        w->context_.lifecycle().resizeCollapsedWindow(*w);
    });
}

void CustomWindow::screenParametersChanged() {
    redisplaySoon();
}

void CustomWindow::redisplaySoon() {
    std::weak_ptr<CustomWindow> weak = self();
    context_.scheduler().schedule(0, [weak] {
        if (auto w = weak.lock()) {
            if (w->contentHost_) w->contentHost_->setNeedsDisplay();
            w->window_->widget()->update();
        }
    });
}

}  // namespace wharfside
