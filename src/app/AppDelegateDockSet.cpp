// The set and order of the delegate's docks: removing one, reordering them, and replacing them all by
// an imported configuration.
#include <algorithm>
#include <set>

#include "app/AppDelegate.h"
#include "app/AppDelegateLog.h"
#include "app/ConfigurationLoadAlerts.h"
#include "app/MainThreadWork.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockNotifications.h"
#include "platform/JsonCoding.h"
#include "platform/MainQueue.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside {

// MARK: removing

void AppDelegate::removeDock(CustomWindow& window) {
    const auto isWindow = [&window](const std::shared_ptr<CustomWindow>& w) { return w.get() == &window; };
    const auto found = std::find_if(docks_.begin(), docks_.end(), isWindow);
    if (found == docks_.end()) return;
    // The window may be removing itself from its own menu: it goes on a later turn, not under it.
    const std::shared_ptr<CustomWindow> keep = *found;
    c_.scheduler.after(0, [keep] {});
    const Uuid id = window.dockState().id();
    // The docks beside it on its edge come back toward their own places.
    // Held as a flag and a plain value: g++ cannot follow an optional across the erasures below.
    const auto pinned = window.dockState().pinnedEdge();
    const bool settles = window.dockState().mode() == DockMode::fixed && pinned.has_value();
    const DockEdge edge = pinned.value_or(DockEdge::bottom);
    const auto screen = window.screen();
    tearDownReplicas(id);
    if (const auto model = dockData_.find(id); model != dockData_.end())
        releaseWidgetRuntimes(*model->second);
    window.hide();
    docks_.erase(std::find_if(docks_.begin(), docks_.end(), isWindow));
    dockData_.erase(id);
    fadeIns_.erase(id);
    if (const auto left = heldBack_.elements.find(id); left != heldBack_.elements.end()) {
        // Never seen, they leave the file only with a copy of it kept beside it.
        appDelegateLog().notice("The deleted dock '" + window.dockState().customName() + "' takes along " +
                                std::to_string(left->second.size()) +
                                " items and widgets of it that were not opened");
        heldBack_.elements.erase(left);
        saves_->keepCopyOfReplacedPrimary = true;
        if (heldBack_.empty()) loadAlerts_->withdrawLayoutTooLargeAlert();
    }
    if (settles && screen) c_.dock.lifecycle().settleEdge(nullptr, edge, *screen);
    if (!isUpdatingRunningStatus_) updateRunningStatus();
    scheduleSaveDocks(true);
    c_.notifications.post(DockNotifications::dockRemoved, nullptr, {{"dockId", id.toString()}});
}

void AppDelegate::releaseWidgetRuntimes(const DockItemsModel& dock) {
    for (const auto& widget : dock.widgets()) releaseWidgetRuntime(widget);
}

void AppDelegate::releaseWidgetRuntime(const AnyDockWidget& widget) {
    // A removed revenue widget would otherwise go on fetching with the key at every change of it.
    if (widget.metadata().identifier == StripeWidget::metadata().identifier)
        StripeWidget::releaseDataSource(widget.id());
    auto* runtimes = c_.services.widgetRuntimes;
    if (!runtimes) return;
    const std::string& identifier = widget.metadata().identifier;
    const Uuid& id = widget.id();
    if (identifier == "com.wharfside.widget.timer")
        runtimes->releaseTimerRunState(id);
    else if (identifier == "com.wharfside.widget.cpu" || identifier == "com.wharfside.widget.memory" ||
             identifier == "com.wharfside.widget.gpu" || identifier == "com.wharfside.widget.battery")
        runtimes->releaseUsageSampler(id);
    else if (identifier == "com.wharfside.widget.metronome")
        runtimes->releaseMetronomeEngine(id);
    else if (identifier == "com.wharfside.widget.clicker")
        runtimes->releaseClickerStore(id);
    else if (identifier == "com.wharfside.widget.bluetooth")
        runtimes->unsubscribeBluetoothBattery(id);
}

// MARK: ordering

void AppDelegate::reorderDocks(std::vector<Uuid> order) {
    onMainThread(self_, [order = std::move(order)](AppDelegate& self) { self.applyDockOrder(order); });
}

void AppDelegate::applyDockOrder(const std::vector<Uuid>& order) {
    if (order.size() != docks_.size()) return;
    // A list that names one dock twice leaves another out: that dock would drop out of the next save.
    if (std::set<Uuid>(order.begin(), order.end()).size() != order.size()) return;
    std::map<Uuid, std::shared_ptr<CustomWindow>> windows;
    for (const auto& window : docks_) windows.emplace(window->dockState().id(), window);
    // Two windows of one dock cannot be told apart by id; no order can name both.
    if (windows.size() != docks_.size()) return;
    std::vector<std::shared_ptr<CustomWindow>> ordered;
    for (const auto& id : order)
        if (const auto found = windows.find(id); found != windows.end()) ordered.push_back(found->second);
    if (ordered.size() != docks_.size() || ordered == docks_) return;
    docks_ = std::move(ordered);
    flushPendingSave();
    auto ids = nlohmann::json::array();
    for (const auto& id : order) ids.push_back(id.toString());
    c_.notifications.post(DockNotifications::dockConfigurationChanged, nullptr, {{"dockOrder", ids}});
}

// MARK: replacing every dock

void AppDelegate::applyImportedConfiguration(DockDataV5 data) {
    onMainThread(self_,
                 [data = std::move(data)](AppDelegate& self) mutable { self.rebuildDocks(std::move(data)); });
}

void AppDelegate::rebuildDocks(DockDataV5 data) {
    auto& s = c_.services;
    // A pending save would write the docks being replaced; the new ones are saved below.
    saves_->cancelPendingSave();
    for (const auto& window : docks_) {
        window->hide();
        window->close();
    }
    tearDownAllReplicas();
    for (const auto& [id, model] : dockData_) releaseWidgetRuntimes(*model);
    docks_.clear();
    dockData_.clear();
    fadeIns_.clear();
    if (!isUpdatingRunningStatus_) updateRunningStatus();
    v4ElementsCache_.clear();
    pending_ = {};
    // A configuration the user chose ends recovery mode: saves go to the primary file again, and what
    // a too large layout left out is no longer waited for. One past the bounds itself opens as a
    // stored one does; the restore or import that wrote it kept the file it replaced.
    saves_->persistenceDisabledDueToRecovery = false;
    saves_->keepCopyOfReplacedPrimary = false;
    heldBack_ = {};
    if (!holdBackWhatIsPastTheBounds(data)) loadAlerts_->withdrawLayoutTooLargeAlert();
    if (s.shelves) s.shelves->migrateLegacyShelves(data);
    applyLoadedDockData(std::move(data));
    registerHotkeysForAllDocks();
    saveDocks();
    c_.notifications.post(DockNotifications::dockConfigurationChanged);
}

}  // namespace wharfside
