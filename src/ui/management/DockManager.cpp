/*
 * Keeps docks_ as a value copy of the delegate's dock windows and emits docksChanged when a
 * rebuilt copy differs. Notifications arrive through observe(), which moves them to the main
 * thread; most then go through scheduleSync() to updateDocksList(), while a drag's end and the
 * opening of the management UI rebuild directly. Commands act on the delegate or the settings
 * service, and apart from moveDock() the list catches up by a delayed rebuild. draggingDockIds_
 * links the drag notifications to the configuration changes to be ignored. Deferred work holds a
 * weak pointer to self_ and does nothing once the manager is gone.
 */
#include "ui/management/DockManager.h"

#include <QWidget>

#include "displays/ScreenIdentityKeys.h"
#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockPositionCalculator.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/views/DockAlerts.h"
#include "dock/window/CustomWindow.h"
#include "model/DockLayoutBounds.h"
#include "model/DockNotifications.h"
#include "platform/DockWindow.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Notification.h"

namespace wharfside {

namespace {

const platform::Log managerLog{"DockManager"};

// Floating mode wins over a stored edge, so a floating dock with a pinned edge still reads
// "Floating". The return after the switch covers an edge value outside the four cases.
std::string positionText(DockMode mode, std::optional<DockEdge> edge) {
    if (mode == DockMode::floating) return "Floating";
    if (!edge) return "Fixed";
    switch (*edge) {
        case DockEdge::left:
            return "Left Edge";
        case DockEdge::right:
            return "Right Edge";
        case DockEdge::top:
            return "Top Edge";
        case DockEdge::bottom:
            return "Bottom Edge";
    }
    return "Fixed";
}

}  // namespace

DockManager::DockManager(Collaborators collaborators, QObject* parent) : QObject(parent), c_(collaborators) {
    observe(DockNotifications::dockDragStarted, [this](const platform::Notification& note) {
        if (auto* window = dockWindow(note.object)) {
            const Uuid id = window->dockState().id();
            draggingDockIds_.insert(id);
            managerLog.info("Dock drag started: " + id.toString());
        }
    });
    // The id leaves the set before the rebuild. The rebuild is direct, not throttled, because
    // configuration changes ignored during the drag have not reached the list yet.
    observe(DockNotifications::dockDragEnded, [this](const platform::Notification& note) {
        if (auto* window = dockWindow(note.object)) {
            const Uuid id = window->dockState().id();
            draggingDockIds_.erase(id);
            managerLog.info("Dock drag ended: " + id.toString());
            updateDocksList();
        }
    });
    // The returned handler captures a raw `this`; that holds because observe() runs a handler only
    // while self_ still exists.
    const auto syncAfter = [this](std::string line) {
        return [this, line](const platform::Notification&) {
            managerLog.info(line);
            scheduleSync();
        };
    };
    observe(DockNotifications::dockItemsChanged, syncAfter("Received dockItemsChanged notification"));
    observe(DockNotifications::dockAdded, syncAfter("Received dockAdded notification"));
    observe(DockNotifications::dockRemoved, [this, sync = syncAfter("Received dockRemoved notification")](
                                                const platform::Notification& note) {
        // A dock removed while its drag end was lost must not stay in the set.
        const auto& info = note.userInfo();
        // The payload is checked step by step: without a string "dockId" that parses, only the
        // erase is skipped and the sync below still runs.
        if (info.is_object() && info.contains("dockId") && info.at("dockId").is_string())
            if (const auto id = Uuid::parse(info.at("dockId").get<std::string>()))
                draggingDockIds_.erase(*id);
        sync(note);
    });
    // Either sign of a drag is enough to ignore the change: the id recorded at the drag's start or
    // the window's own flag. A notification whose object is not a known dock window falls through
    // and schedules a sync.
    observe(DockNotifications::dockConfigurationChanged, [this](const platform::Notification& note) {
        if (auto* window = dockWindow(note.object)) {
            const auto& state = window->dockState();
            if (draggingDockIds_.contains(state.id()) || state.isDraggingWindow()) {
                managerLog.info("Ignoring notification from dragging dock");
                return;
            }
        }
        managerLog.info("Received dockConfigurationChanged notification");
        scheduleSync();
    });
    observe(DockNotifications::dockVisibilityChanged,
            syncAfter("Received dockVisibilityChanged notification"));
    observe(DockNotifications::managementUIOpened, [this](const platform::Notification&) {
        managerLog.info("Management UI opened, performing initial sync");
        updateDocksList();
    });
}

// Cancels a pending throttled rebuild. self_ is declared last in the class and so destroyed first,
// which makes the weak pointers of other deferred work expire before the remaining members go.
DockManager::~DockManager() {
    syncWorkItem_.cancel();
}

// On the main thread the handler runs inside the post itself; from another thread it is queued
// with its own copy of the notification. The queued call checks self_ when it runs, since the
// manager may be destroyed between the post and that moment.
void DockManager::observe(const char* name, std::function<void(const platform::Notification&)> handler) {
    // Observers run on the posting thread; the manager works on the main thread only.
    auto onMain = [self = std::weak_ptr(self_),
                   handler = std::move(handler)](const platform::Notification& note) {
        if (platform::MainQueue::isMainThread()) {
            if (self.lock()) handler(note);
            return;
        }
        platform::MainQueue::async([self, handler, note] {
            if (self.lock()) handler(note);
        });
    };
    observers_.emplace_back(c_.notifications, c_.notifications.addObserver(name, std::move(onMain)));
}

// The notification's object is only compared as an address and never dereferenced, so an object of
// another type can be passed in. Gives null for a null object, without a delegate or when no
// window matches.
CustomWindow* DockManager::dockWindow(const void* object) const {
    if (!object || !c_.dock.delegate) return nullptr;
    for (const auto& window : c_.dock.delegate->allDockWindows())
        if (static_cast<const void*>(window.get()) == object) return window.get();
    return nullptr;
}

// Keeps the ids that are both recorded here and still dragging by their window's own flag: with
// {A, B} recorded and only A's window dragging, {A} remains. Ids without a window drop out too.
// The delegate must exist, which updateDocksList() checks before the call.
void DockManager::pruneFinishedDrags() {
    std::set<Uuid> stillDragging;
    for (const auto& window : c_.dock.delegate->allDockWindows())
        if (draggingDockIds_.contains(window->dockState().id()) && window->dockState().isDraggingWindow())
            stillDragging.insert(window->dockState().id());
    draggingDockIds_ = std::move(stillDragging);
}

void DockManager::updateDocksList() {
    if (!platform::MainQueue::isMainThread()) {
        platform::MainQueue::async([self = std::weak_ptr(self_)] {
            if (auto alive = self.lock()) (*alive)->updateDocksList();
        });
        return;
    }
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) {
        managerLog.info("❌ Cannot access AppDelegate");
        return;
    }
    // A drag whose end was never announced would keep the dock's changes out for the whole run.
    pruneFinishedDrags();
    // The new list is built aside so that it can be compared with docks_ as a whole before
    // anything is replaced.
    std::vector<DockInfo> list;
    for (const auto& window : delegate->docks()) {
        const DockState& state = window->dockState();
        DockInfo info;
        info.id = state.id();
        info.name = state.customName().empty() ? "Unnamed Dock" : state.customName();
        info.screenId = state.screenId;
        info.screenName = screenName(state);
        // Without a model both model counts are 0. Otherwise the elements that are not items count
        // as widgets: 7 elements with 5 items and 1 unread widget give itemCount 5 and widgetCount
        // 7 - 5 + 1 = 3.
        const DockItemsModel* model = delegate->itemsModel(state.id());
        info.itemCount = model ? static_cast<int>(model->items().size()) : 0;
        // Widgets of types this version cannot read are the dock's widgets too, kept as stored.
        info.widgetCount = (model ? static_cast<int>(model->elements().size()) - info.itemCount : 0) +
                           static_cast<int>(delegate->unreadWidgets(state.id()).size());
        info.isVisible = window->isEffectivelyVisible();
        info.position = positionText(state.mode(), state.pinnedEdge());
        info.color = state.color();
        info.orientation = state.orientation();
        info.mode = state.mode();
        info.pinnedEdge = state.pinnedEdge();
        info.iconSize = state.iconSize();
        info.isCollapsed = state.isCollapsed();
        info.collapseMode = state.collapseMode();
        info.autohideEnabled = state.autohideEnabled();
        info.autohideDelay = state.autohideDelay();
        info.hideOnFullscreen = state.hideOnFullscreen();
        info.hoverToExpand = state.hoverToExpand();
        info.hotkeyEnabled = state.hotkeyEnabled();
        // A weak reference: an entry in the list does not keep its window alive, so users must
        // lock it first.
        info.window = window;
        list.push_back(std::move(info));
    }
    if (list == docks_) return;
    managerLog.info("🔄 Updating docks list with " + std::to_string(list.size()) + " docks");
    // Stored before the signal, so a slot that calls docks() reads the new list.
    docks_ = std::move(list);
    emit docksChanged();
}

// A preferred screen comes first, even while disconnected: then its stored name is shown, or else
// the first 10 characters of its identifier. Only without a preference does screenId decide, where
// none means the main display and an id matching no connected screen gives "Unknown Display".
std::string DockManager::screenName(const DockState& state) const {
    const DockScreens screens = c_.dock.screens();
    if (state.preferredScreenID) {
        if (const auto screen = screens.withIdentifier(*state.preferredScreenID))
            return friendlyName(*screen);
        if (state.preferredScreenName) return *state.preferredScreenName + " (Disconnected)";
        return "Screen " + state.preferredScreenID->substr(0, 10) + "... (Disconnected)";
    }
    if (!state.screenId) return "Main Display";
    for (const auto& screen : screens.connected())
        if (screen.runtimeId == *state.screenId) return friendlyName(screen);
    return "Unknown Display";
}

// Each call replaces the pending rebuild but aims at the same moment, so a steady burst cannot
// postpone it. After a sync at 10.00, calls at 10.10 and 10.20 wait 0.15 and 0.05, both ending at
// 10.25. lastSyncTime_ starts at minus infinity, so the first call rebuilds at once.
void DockManager::scheduleSync() {
    const double now = c_.scheduler.uptime();
    const double elapsed = now - lastSyncTime_;
    syncWorkItem_.cancel();
    if (elapsed >= kMinSyncInterval) {
        lastSyncTime_ = now;
        updateDocksList();
        return;
    }
    syncWorkItem_ = c_.scheduler.schedule(kMinSyncInterval - elapsed, [self = std::weak_ptr(self_)] {
        if (auto alive = self.lock()) {
            (*alive)->lastSyncTime_ = (*alive)->c_.scheduler.uptime();
            (*alive)->updateDocksList();
        }
    });
}

void DockManager::refuse(const std::string& title, const std::string& sentence) {
    managerLog.info("❌ " + title + ": " + sentence);
    if (DockAlertPresenter* alerts = c_.dock.services.alerts)
        alerts->present({title, sentence, {"OK"}, DockAlert::Style::informational}, [](int) {});
}

// These rebuilds bypass the throttle and leave lastSyncTime_ alone. The task is not kept, so
// several quick commands each get their own rebuild.
void DockManager::afterCommand() {
    c_.scheduler.after(kCommandResyncDelay, [self = std::weak_ptr(self_)] {
        if (auto alive = self.lock()) (*alive)->updateDocksList();
    });
}

void DockManager::createDock(std::optional<std::string> name) {
    c_.scheduler.after(0, [self = std::weak_ptr(self_), name] {
        auto alive = self.lock();
        if (!alive) return;
        DockManager& manager = **alive;
        DockAppDelegate* delegate = manager.c_.dock.delegate;
        if (!delegate) return;
        // Room is checked when the queued step runs, not when the command was given, so docks
        // added in between count.
        if (delegate->roomForDocks() == 0) {
            manager.refuse("Dock Not Created", dockBoundSentence());
            return;
        }
        // Counted before the new dock exists: with 2 docks the default title is "Dock 3".
        const std::string title = name ? *name : "Dock " + std::to_string(delegate->docks().size() + 1);
        delegate->createNewDock();
        // The delegate and its docks are looked up again after the delay, as either may have
        // changed. The last dock in docks() is taken as the new one. Only the window title is set;
        // the list's name comes from the state's customName().
        manager.c_.scheduler.after(kCommandResyncDelay, [self, title] {
            auto alive = self.lock();
            if (!alive) return;
            DockManager& manager = **alive;
            DockAppDelegate* delegate = manager.c_.dock.delegate;
            if (!delegate || delegate->docks().empty()) return;
            if (QWidget* widget = delegate->docks().back()->platformWindow().widget())
                widget->setWindowTitle(QString::fromStdString(platform::windowTitle(title)));
            manager.updateDocksList();
        });
    });
}

void DockManager::removeDock(const DockInfo& dock) {
    c_.scheduler.after(0, [self = std::weak_ptr(self_), id = dock.id] {
        auto alive = self.lock();
        if (!alive) return;
        DockAppDelegate* delegate = (*alive)->c_.dock.delegate;
        if (!delegate) return;
        // Looked up by id at this point, because the DockInfo given may be older than the docks.
        // No window means no removal and no rebuild.
        if (const auto window = dockWindowWithId((*alive)->c_.dock, id)) {
            delegate->removeDock(*window);
            (*alive)->afterCommand();
        }
    });
}

void DockManager::renameDock(const Uuid& dock, const std::string& name) {
    c_.dock.settings().renameDock(dock, name);
    afterCommand();
}

// Prefers the live window's visibility to the copy in `dock`, which may be out of date: if the
// entry says visible but the window has since been hidden, the toggle shows it. The copy serves
// only when the window is gone.
void DockManager::toggleVisibility(const DockInfo& dock) {
    const auto window = dock.window.lock();
    const bool visible = window ? window->isEffectivelyVisible() : dock.isVisible;
    c_.dock.settings().setVisibility(!visible, dock.id);
    afterCommand();
}

void DockManager::duplicateDock(const DockInfo& dock) {
    c_.scheduler.after(0, [self = std::weak_ptr(self_), id = dock.id] {
        auto alive = self.lock();
        if (!alive) return;
        DockAppDelegate* delegate = (*alive)->c_.dock.delegate;
        if (!delegate) return;
        if (delegate->roomForDocks() == 0) {
            (*alive)->refuse("Dock Not Duplicated", dockBoundSentence());
            return;
        }
        delegate->duplicateDock(id);
        (*alive)->afterCommand();
    });
}

void DockManager::moveDock(const std::vector<int>& offsets, int destination) {
    std::vector<Uuid> before;
    for (const auto& dock : docks_) before.push_back(dock.id);
    // A drop that changes nothing ends here. For A B C D, moving offset 0 before 1 gives the same
    // order, while moving it before 3 gives B C A D.
    const auto after = moveIfValid(before, offsets, destination);
    if (!after || *after == before) return;
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) return;
    // The delegate is told first, then docks_ is put in the same order and announced at once,
    // without a delayed rebuild. An id no longer in docks_ after this call is left out.
    delegate->reorderDocks(*after);
    std::vector<DockInfo> reordered;
    for (const auto& id : *after) {
        const auto found =
            std::find_if(docks_.begin(), docks_.end(), [&](const DockInfo& d) { return d.id == id; });
        if (found != docks_.end()) reordered.push_back(*found);
    }
    docks_ = std::move(reordered);
    emit docksChanged();
}

}  // namespace wharfside
