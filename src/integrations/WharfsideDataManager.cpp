/*
 * Publishes the state of the docks to the companion and carries out the commands it sends back.
 * Dock notifications lead to scheduleRefresh(), which debounces them into one updateSharedDocks();
 * that builds the records, stores them and posts the notification. A command goes from
 * handleCommand() through executeCommand() to applyVisibility() on a later turn, which schedules a
 * new publication. Work put off to a later turn holds a weak reference to `alive_` and does
 * nothing once the manager is gone.
 */
#include "WharfsideDataManager.h"

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/DockItemsModel.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/DecodeError.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

namespace wharfside {

namespace {

WharfsideInfo::DockPosition positionOf(DockEdge edge) {
    switch (edge) {
        case DockEdge::left:
            return WharfsideInfo::DockPosition::left;
        case DockEdge::right:
            return WharfsideInfo::DockPosition::right;
        case DockEdge::top:
            return WharfsideInfo::DockPosition::top;
        // Bottom shares the return after the switch, which also answers for a value that matches
        // no case.
        case DockEdge::bottom:
            break;
    }
    return WharfsideInfo::DockPosition::bottom;
}

// An element is published as an item or as a widget; one that is neither gets its id alone and
// keeps the record's defaults. Only widgets carry an icon symbol, only items a bundle identifier
// and path.
WharfsideInfo::PublishedItem publishedItem(const DockElement& element) {
    WharfsideInfo::PublishedItem published;
    published.id = element.id().toString();
    if (const DockItem* item = element.item()) {
        // Every item type other than a folder is published as an application.
        published.kind = item->type == DockItemType::folder
                             ? WharfsideInfo::PublishedItem::ItemKind::folder
                             : WharfsideInfo::PublishedItem::ItemKind::application;
        published.name = companionItemName(*item);
        published.bundleID = item->bundleID;
        published.path = item->path;
    } else if (const AnyDockWidget* widget = element.widget()) {
        published.kind = WharfsideInfo::PublishedItem::ItemKind::widget;
        published.name = widget->metadata().displayName;
        published.iconSymbolName = widget->metadata().iconName;
    }
    return published;
}

}  // namespace

// Registers for commands and dock changes but publishes nothing itself: the first snapshot comes
// with the first dock notification or a direct call.
WharfsideDataManager::WharfsideDataManager(Collaborators collaborators) : c_(std::move(collaborators)) {
    startListeningForCommands();
    setupDockObservers();
    console("[Wharfside] WharfsideDataManager initialized");
}

WharfsideDataManager::~WharfsideDataManager() {
    *alive_ = false;
    // The command handler holds a plain `this` without the `alive_` check, so it has to be
    // unregistered before the members go. A token of 0 means none was registered.
    if (commandObserver_) c_.distributed.removeObserver(commandObserver_);
    pendingRefreshWorkItem_.cancel();
    dockObservers_.clear();
}

void WharfsideDataManager::console(const std::string& line) const {
    if (c_.console)
        c_.console(line);
    else
        platform::writeConsoleLine(line);
}

void WharfsideDataManager::startListeningForCommands() {
    commandObserver_ = c_.distributed.addObserver(
        kCommand, [this](const std::optional<std::string>& object) { handleCommand(object); });
    console("[Wharfside] 📡 Listening for commands from Tidewalk");
}

void WharfsideDataManager::setupDockObservers() {
    for (const char* name :
         {DockNotifications::dockAdded, DockNotifications::dockRemoved,
          DockNotifications::dockConfigurationChanged, DockNotifications::dockVisibilityChanged}) {
        // The flag is both locked and read: the lock fails once the manager's members are
        // destroyed, and the value is already false while its destructor runs.
        std::weak_ptr<bool> alive = alive_;
        dockObservers_.emplace_back(
            c_.notifications,
            c_.notifications.addObserver(name, [this, alive](const platform::Notification&) {
                if (const auto living = alive.lock(); living && *living) scheduleRefresh();
            }));
    }
}

void WharfsideDataManager::scheduleRefresh() {
    // Each call puts the publication off again. With calls at 0, 0.1 and 0.2 seconds, the first
    // two tasks are cancelled and the docks are published once, at about 0.35.
    pendingRefreshWorkItem_.cancel();
    std::weak_ptr<bool> alive = alive_;
    pendingRefreshWorkItem_ = c_.scheduler.schedule(refreshDebounceInterval, [this, alive] {
        if (const auto living = alive.lock(); living && *living) updateSharedDocks();
    });
}

void WharfsideDataManager::updateSharedDocks() {
    if (!platform::MainQueue::isMainThread()) {
        std::weak_ptr<bool> alive = alive_;
        platform::MainQueue::async([this, alive] {
            if (const auto living = alive.lock(); living && *living) updateSharedDocks();
        });
        // The calling thread returns before anything is published; the docks and windows are read
        // on the main thread only.
        return;
    }
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) {
        console("[Wharfside] ⚠️ Cannot access AppDelegate");
        return;
    }
    std::vector<WharfsideInfo> docks;
    for (const auto& window : delegate->docks()) {
        if (!window) continue;
        const DockState& state = window->dockState();
        WharfsideInfo info;
        info.id = state.id().toString();
        info.name = state.customName();
        info.isVisible = window->isDockVisible;
        // A dock without a pinned edge keeps the record's default position.
        if (const auto edge = state.pinnedEdge()) info.position = positionOf(*edge);
        if (const DockItemsModel* model = delegate->itemsModel(state.id()))
            for (const auto& element : model->elements()) info.items.push_back(publishedItem(element));
        docks.push_back(std::move(info));
    }
    // Kept before encoding, so sharedDocks() shows the new state even when encoding fails and
    // nothing is stored or announced.
    sharedDocks_ = docks;
    std::string encoded;
    try {
        encoded = encodeWharfsideInfos(docks);
    } catch (const std::exception& error) {
        console(std::string("[Wharfside] ❌ Failed to encode docks: ") + error.what());
        return;
    }
    // The data and its time are stored and flushed before the notification is posted, so that a
    // companion woken by it finds the new snapshot rather than the last one.
    if (c_.sharedDefaults) {
        c_.sharedDefaults->setData(kDocksKey, std::string_view(encoded));
        c_.sharedDefaults->set(kLastUpdateKey, c_.clock.now().unixSeconds());
        c_.sharedDefaults->flush();
    }
    c_.distributed.post(kDocksUpdated);
    console("[Wharfside] ✅ Shared " + std::to_string(docks.size()) + " docks with the companion app");
}

void WharfsideDataManager::handleCommand(const std::optional<std::string>& object) {
    if (!object) {
        console("[Wharfside] ❌ Invalid command format");
        return;
    }
    WharfsideCommand command;
    try {
        command = decodeWharfsideCommand(*object);
    } catch (const DecodeError& error) {
        console(std::string("[Wharfside] ❌ Failed to decode command: ") + error.what());
        return;
    }
    console("[Wharfside] 📨 Received " + std::string(toRaw(command.action)) + " command for dock " +
            command.dockId);
    executeCommand(command.dockId, command.action);
}

// `dockId` is compared as text with the form Uuid::toString() gives, the same form the snapshot
// publishes as the dock's id. An unknown id is logged and changes nothing.
void WharfsideDataManager::executeCommand(const std::string& dockId, WharfsideCommand::DockAction action) {
    DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) {
        console("[Wharfside] ⚠️ Cannot access AppDelegate for command execution");
        return;
    }
    std::shared_ptr<CustomWindow> target;
    for (const auto& window : delegate->docks())
        if (window && window->dockState().id().toString() == dockId) {
            target = window;
            break;
        }
    if (!target) {
        console("[Wharfside] ⚠️ Dock " + dockId + " not found");
        return;
    }
    // A toggle decides from the visibility now; the change itself runs on a later turn.
    const bool visible = action == WharfsideCommand::DockAction::show ||
                         (action == WharfsideCommand::DockAction::toggle && !target->isDockVisible);
    // The task takes copies of the id and name instead of the window, so it does not depend on the
    // window still being there when it runs.
    std::weak_ptr<bool> alive = alive_;
    c_.scheduler.after(
        0, [this, alive, visible, id = target->dockState().id(), name = target->dockState().customName()] {
            if (const auto living = alive.lock(); living && *living) applyVisibility(visible, id, name);
        });
}

void WharfsideDataManager::applyVisibility(bool visible, const Uuid& id, const std::string& name) {
    c_.dock.settings().setVisibility(visible, id);
    console(std::string(visible ? "[Wharfside] ✅ Show request applied for dock '"
                                : "[Wharfside] ✅ Hide request applied for dock '") +
            name + "'");
    // Asks for a publication directly, so the companion gets an answer even when the setting was
    // already as requested. If a dock notification comes as well, the debounce makes them one.
    scheduleRefresh();
}

}  // namespace wharfside
