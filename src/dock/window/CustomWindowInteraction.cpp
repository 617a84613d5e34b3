#include "dock/window/CustomWindow.h"

#include <fmt/format.h>

#include <QApplication>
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
#include "dock/screens/DockScreens.h"
#include "dock/settings/DockQuickMenu.h"
#include "dock/views/MenuEntries.h"
#include "dock/window/DockLifecycleService.h"
#include "platform/ScreenGeometry.h"

// The dock window's right-click menu, the desktop-widget dock's lift while it is used, and the
// window's look after collapse and notch changes.
namespace wharfside {

namespace {

constexpr double kRightClickDemotionDelay = 2.5;

}  // namespace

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
        // Still in use: dragged, or a menu of it still shows.
        if (w->isDraggingAny()) {
            w->scheduleDesktopWidgetDemotion();
            return;
        }
        if (w->demoteAfterMenu()) return;
        w->desktopWidgetInteractionElevated_ = false;
        w->updateWindowLevel();
    });
}

void CustomWindow::desktopWidgetPressed() {
    if (!dockState_->actAsDesktopWidget()) return;
    // The window manager raises the window a press lands on, and what the press opens (an element's
    // menu, a panel) shows over other windows: the dock is lifted while it is used, and goes back
    // behind as after the bar's own menu. The menu is looked for once the press has been handled.
    elevateDesktopWidgetInteraction();
    std::weak_ptr<CustomWindow> weak = self();
    context_.scheduler().schedule(0, [weak] {
        if (auto w = weak.lock(); w && !w->demoteAfterMenu())
            w->scheduleDesktopWidgetDemotion(kRightClickDemotionDelay);
    });
}

bool CustomWindow::demoteAfterMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return false;
    demoteWork_.cancel();
    std::weak_ptr<CustomWindow> weak = self();
    connect(
        menu, &QMenu::aboutToHide, this,
        [weak] {
            if (auto w = weak.lock()) w->scheduleDesktopWidgetDemotion(kRightClickDemotionDelay);
        },
        Qt::SingleShotConnection);
    return true;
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
    markAsDockMenu(*menu, context.dockId);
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
    contextMenu_->popup(platform::ScreenGeometry::current().pixelAt(event.location));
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
    const auto within = [](Size a, Size b, double tolerance) {
        return std::fabs(a.width - b.width) <= tolerance && std::fabs(a.height - b.height) <= tolerance;
    };
    if (within(current.size, size, 0.5)) return;
    // The window system keeps whole pixels: asked for this size and given it within a pixel, the
    // window is as close as it gets, and asking again would only resize it over and over.
    if (requestedSize_ && within(*requestedSize_, size, 0.5) && within(current.size, *requestedSize_, 1))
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
