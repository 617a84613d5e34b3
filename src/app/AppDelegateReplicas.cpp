// Docks on every screen. A dock shown on all screens exists once (its window in `docks_`, its model
// and its items); every other connected screen gets a replica window with its own copy of the
// dock's settings, showing the same items and placed as the dock is placed on its own screen.
// Bursts of dock and screen notifications cost one reconcile, 0.05 s after the last.
#include <QTimer>
#include <set>
#include <utility>

#include "app/AppDelegate.h"
#include "displays/IdentityText.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/motion/AutohideBehaviorController.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockNotifications.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"

namespace wharfside {

namespace {

// The user's shown or hidden, handed to a window of the dock. Handed on unchanged it is no show of the
// user's: it would end an auto-hide, and the dock would stay shown with the pointer away.
// A copy follows the pointer on its own screen and hides after the dock's delay as the dock does,
// from the moment it is made or auto-hide is switched on; a copy hidden, waiting to hide, or with the
// pointer at it is left as it is.
void startAutohideOfCopy(CustomWindow& copy) {
    const auto& state = copy.dockState();
    const QTimer* timer = state.autohideTimer();
    if (!state.autohideEnabled() || state.isAutoHidden() || state.isMouseNearDock ||
        (timer && timer->isActive()))
        return;
    copy.startAutohide();
}

void followShownOrHidden(CustomWindow& window, bool shown) {
    window.isDockVisible = shown;
    auto& behavior = window.autohideBehaviorController();
    if (behavior.isDockVisible() != shown) behavior.setIsDockVisible(shown);
}

// Spacing added on the pinned edge of a fixed dock that keeps its distance from the screen's edges.
constexpr double kSpaceFromEdges = 5.0;

using platform::runtimeIdOf;

void orderOutAndClose(CustomWindow& window) {
    window.hide();
    window.close();
}

}  // namespace

std::vector<std::shared_ptr<CustomWindow>> AppDelegate::allDockWindows() const {
    auto windows = docks_;
    for (const auto& [dock, replicas] : allScreenReplicaDocks_)
        for (const auto& [key, replica] : replicas) windows.push_back(replica);
    return windows;
}

// MARK: triggers

void AppDelegate::observeDockAndScreenChanges() {
    auto& n = c_.notifications;
    const auto weak = std::weak_ptr(self_);
    const auto schedule = [weak](const platform::Notification& n) {
        // Observers run on the posting thread; the reconcile belongs to the main one.
        if (platform::MainQueue::isMainThread()) {
            if (auto self = weak.lock(); self && !(*self)->isReplicaReconcilesOwn(n))
                (*self)->scheduleAllScreenReplicaReconcile();
            return;
        }
        platform::MainQueue::async([weak] {
            if (auto self = weak.lock()) (*self)->scheduleAllScreenReplicaReconcile();
        });
    };
    replicaTriggers_.clear();
    for (const char* name :
         {DockNotifications::dockConfigurationChanged, DockNotifications::dockItemsChanged,
          DockNotifications::dockAdded, DockNotifications::dockRemoved,
          DockNotifications::dockVisibilityChanged, DockNotifications::screenRegistryChanged})
        replicaTriggers_.emplace_back(n, n.addObserver(name, schedule));
    disconnect(screensTrigger_);
    if (auto* screens = c_.platform.screens.get())
        screensTrigger_ = connect(screens, &platform::Screens::screensChanged, this,
                                  [this] { scheduleAllScreenReplicaReconcile(); });
}

void AppDelegate::scheduleAllScreenReplicaReconcile() {
    allScreenReplicaReconcileWorkItem_.cancel();
    allScreenReplicaReconcileWorkItem_ =
        c_.scheduler.schedule(kReplicaReconcileDelay, [weak = std::weak_ptr(self_)] {
            if (auto self = weak.lock()) (*self)->performReplicaReconcile(std::nullopt);
        });
}

void AppDelegate::reconcileAllScreenReplicas(std::optional<Uuid> dock) {
    if (platform::MainQueue::isMainThread()) {
        performReplicaReconcile(dock);
        return;
    }
    platform::MainQueue::async([weak = std::weak_ptr(self_), dock] {
        if (auto self = weak.lock()) (*self)->performReplicaReconcile(dock);
    });
}

bool AppDelegate::isReplicaReconcilesOwn(const platform::Notification& n) const {
    // A reconcile acting on what its own work posts would start the next one, and that the one after:
    // what it posts while it runs, and what replicas post (they show and hide as the reconcile says).
    if (reconcilingReplicas_) return true;
    if (n.name != DockNotifications::dockVisibilityChanged || !n.object) return false;
    for (const auto& [dock, replicas] : allScreenReplicaDocks_)
        for (const auto& [key, replica] : replicas)
            if (replica.get() == n.object) return true;
    return false;
}

// MARK: the reconcile

void AppDelegate::performReplicaReconcile(std::optional<Uuid> dock) {
    const bool nested = std::exchange(reconcilingReplicas_, true);
    performReplicaReconcileOnce(dock);
    reconcilingReplicas_ = nested;
}

void AppDelegate::performReplicaReconcileOnce(std::optional<Uuid> dock) {
    std::set<Uuid> ids;
    for (const auto& window : docks_) ids.insert(window->dockState().id());
    // Replicas never outlive their dock.
    std::vector<Uuid> orphans;
    for (const auto& [id, replicas] : allScreenReplicaDocks_)
        if (!ids.contains(id)) orphans.push_back(id);
    for (const auto& id : orphans) tearDownReplicas(id);
    // A copy: placing and showing windows may run code that changes the list.
    const auto windows = docks_;
    if (!dock) {
        for (const auto& window : windows) reconcileReplicas(*window);
        return;
    }
    if (!ids.contains(*dock)) {
        tearDownReplicas(*dock);
        return;
    }
    for (const auto& window : windows)
        if (window->dockState().id() == *dock) reconcileReplicas(*window);
}

void AppDelegate::reconcileReplicas(CustomWindow& primary) {
    auto& state = primary.dockState();
    const Uuid id = state.id();
    const auto items = dockData_.find(id);
    const auto connected = c_.screens.connectedScreens();
    if (!state.showOnAllScreens() || items == dockData_.end() || connected.empty()) {
        tearDownReplicas(id);
        return;
    }
    std::optional<platform::ScreenInfo> home = screens().current(primary);
    if (!home) home = screens().mainScreen();
    if (!home) home = connected.front();
    const std::string homeKey = replicaScreenKey(*home);

    auto replicas = allScreenReplicaDocks_[id];
    std::set<std::string> wanted;
    state.screenId = runtimeIdOf(*home);
    placeDockWindow(primary, state, *home);
    syncReplicaVisibility(primary, primary);

    for (const auto& screen : connected) {
        const std::string key = replicaScreenKey(screen);
        if (key == homeKey) continue;
        wanted.insert(key);
        auto& replica = replicas[key];
        if (!replica || replica->isClosed()) replica = makeReplicaWindow(primary, items->second, screen);
        replica->dockState().syncReplica(state, screen);
        followShownOrHidden(*replica, primary.isDockVisible);
        replica->updateWindowLevel();
        if (auto* layout = c_.services.layout)
            layout->applyLayout(*replica, false);
        else
            c_.dock.lifecycle().applyLayout(*replica, false);
        placeDockWindow(*replica, state, screen);
        syncReplicaVisibility(*replica, primary);
        startAutohideOfCopy(*replica);
    }
    // Screens that went away, or that the dock itself moved to.
    for (auto it = replicas.begin(); it != replicas.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        const auto gone = it->second;
        it = replicas.erase(it);
        if (gone) orderOutAndClose(*gone);
    }
    allScreenReplicaDocks_[id] = std::move(replicas);
}

std::shared_ptr<CustomWindow> AppDelegate::makeReplicaWindow(
    CustomWindow& primary, const std::shared_ptr<DockItemsModel>& itemsModel,
    const platform::ScreenInfo& screen) {
    std::shared_ptr<DockState> state = primary.dockState().makeScreenReplica(screen);
    const Rect frame = primary.frame();
    auto replica = CustomWindow::create(Rect(0, 0, frame.width(), frame.height()), std::move(state),
                                        *c_.platform.dockWindows, c_.dock);
    replica->isAllScreensReplica = true;
    replica->sourceDockId = primary.dockState().id();
    replica->isDockVisible = primary.isDockVisible;
    replica->autohideBehaviorController().setIsDockVisible(primary.isDockVisible);
    attachCanvas(replica, itemsModel);
    return replica;
}

void AppDelegate::tearDownReplicas(const Uuid& dock) {
    const auto found = allScreenReplicaDocks_.find(dock);
    if (found == allScreenReplicaDocks_.end()) return;
    const auto replicas = std::move(found->second);
    allScreenReplicaDocks_.erase(found);
    for (const auto& [key, window] : replicas)
        if (window) orderOutAndClose(*window);
}

void AppDelegate::tearDownAllReplicas() {
    std::vector<Uuid> ids;
    for (const auto& [id, replicas] : allScreenReplicaDocks_) ids.push_back(id);
    for (const auto& id : ids) tearDownReplicas(id);
}

void AppDelegate::syncReplicaVisibility(CustomWindow& window, CustomWindow& primary) {
    followShownOrHidden(window, primary.isDockVisible);
    if (isDeferringInitialDockVisibility_ || !window.isDockVisible ||
        window.dockState().isEffectivelyHidden()) {
        window.hide();
        return;
    }
    window.autohideBehaviorController().updateVisibilityForHidingStates();
}

void AppDelegate::placeDockWindow(CustomWindow& window, const DockState& source,
                                  const platform::ScreenInfo& screen) {
    auto& state = window.dockState();
    if (window.isAllScreensReplica) {
        state.screenId = runtimeIdOf(screen);
        state.recordPreferredScreen(screen);
    }
    const Rect& area = screen.frame;
    if (source.mode() == DockMode::fixed && source.pinnedEdge()) {
        DockPositionRequest request;
        request.dockId = source.id();
        request.mode = DockMode::fixed;
        request.edge = source.pinnedEdge();
        request.targetScreen = screen;
        request.edgePadding = source.fixedEdgePadding().addingEdgeSpacing(
            source.pinnedEdge(), source.spaceFromEdges() ? kSpaceFromEdges : 0);
        request.alignment = source.fullWidthEnabled() ? DockEdgeAlignment::center : source.edgeAlignment();
        const auto result = DockPositionCalculator::calculatePosition(c_.dock, request, window.frame());
        if (!result) return;
        const bool wasUpdating = state.isUpdatingPosition();
        state.setIsUpdatingPosition(true);
        window.setFrame(Rect(result->origin, result->size), true);
        state.setIsUpdatingPosition(wasUpdating);
        state.positionOnScreen = Point{result->origin.x - area.minX(), result->origin.y - area.minY()};
        return;
    }
    const Rect frame = window.frame();
    Point offset{(area.width() - frame.width()) / 2, (area.height() - frame.height()) / 2};
    if (source.positionPercentage)
        offset = {source.positionPercentage->x * area.width(), source.positionPercentage->y * area.height()};
    else if (source.positionOnScreen)
        offset = *source.positionOnScreen;
    const std::optional<Point> fraction = source.positionPercentage;
    window.applyDockOrigin(Point{area.minX() + offset.x, area.minY() + offset.y}, screen);
    const Point placed = window.frame().origin;
    state.positionOnScreen = Point{placed.x - area.minX(), placed.y - area.minY()};
    state.positionPercentage =
        fraction ? *fraction
                 : Point{offset.x / std::max(area.width(), 1.0), offset.y / std::max(area.height(), 1.0)};
}

std::string AppDelegate::replicaScreenKey(const platform::ScreenInfo& screen) const {
    if (auto key = trimmedIdentityText(c_.screens.instanceKey(screen))) return *key;
    if (auto runtime = trimmedIdentityText(std::string_view(screen.runtimeId))) return *runtime;
    return c_.screens.enhancedStableID(screen);
}

// MARK: resigning active

void AppDelegate::resetDesktopWidgetElevation() {
    // Lowers a raised desktop widget unless it is being dragged.
    for (const auto& window : allDockWindows()) window->demoteDesktopWidgetIfIdle();
}

}  // namespace wharfside
