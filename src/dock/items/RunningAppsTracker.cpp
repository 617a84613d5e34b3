#include "dock/items/RunningAppsTracker.h"

#include <QCoreApplication>
#include <QThreadPool>

#include "dock/context/DockAppDelegate.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace {

void onThreadPool(std::function<void()> work) {
    QThreadPool::globalInstance()->start(std::move(work));
}

}  // namespace

RunningAppsTracker::RunningAppsTracker(platform::Applications& applications, platform::Scheduler& scheduler,
                                       DockSource docks, Worker worker, QObject* parent)
    : QObject(parent),
      applications_(applications),
      scheduler_(scheduler),
      docks_(std::move(docks)),
      worker_(worker ? std::move(worker) : Worker(&onThreadPool)) {}

RunningAppsTracker::~RunningAppsTracker() {
    stopTracking();
}

std::vector<RunningAppsTracker::TrackedDock> RunningAppsTracker::delegateDocks(const DockContext& context) {
    std::vector<TrackedDock> docks;
    DockAppDelegate* delegate = context.delegate;
    if (!delegate) return docks;
    for (const auto& window : delegate->docks()) {
        const DockState& state = window->dockState();
        docks.push_back({delegate->itemsModel(state.id()),
                         window->isDragging || state.isDraggingWindow() || state.isReordering()});
    }
    return docks;
}

void RunningAppsTracker::startTracking(double interval) {
    log_.debug("Starting running apps tracking with interval: " + std::to_string(interval) + "s");
    timer_.cancel();
    timer_ = scheduler_.schedule(interval, [this, interval] { tick(interval); });
}

void RunningAppsTracker::stopTracking() {
    if (timer_.isPending()) log_.debug("Stopping running apps tracking");
    timer_.cancel();
}

void RunningAppsTracker::tick(double interval) {
    timer_ = scheduler_.schedule(interval, [this, interval] { tick(interval); });
    refresh();
}

void RunningAppsTracker::applicationDidLaunch(const platform::RunningApplication& application) {
    log_.debug("Application launched: pid=" + std::to_string(application.pid));
    refresh();
}

void RunningAppsTracker::applicationDidTerminate(const platform::RunningApplication& application) {
    log_.debug("Application terminated: pid=" + std::to_string(application.pid));
    refresh();
}

void RunningAppsTracker::refresh() {
    if (isUpdating_) return;
    const auto docks = docks_();
    for (const auto& dock : docks)
        if (dock.isBusy) return;
    // The list is the desktop layer's in-memory view; only resolving paths touches the disk.
    RunningList running;
    for (const auto& application : applications_.runningApplications())
        running.emplace_back(ApplicationResolution::bundleIdentifier(application),
                             ApplicationResolution::bundlePath(application, applications_));
    if (lastRunning_ && running == *lastRunning_) {
        if (flagsOf(docks) != lastFlags_) {
            isUpdating_ = true;
            apply(lastSnapshot_);
        }
        return;
    }
    isUpdating_ = true;
    worker_([this, running = std::move(running), alive = std::weak_ptr(alive_)]() mutable {
        Snapshot snapshot = collect(running);
        // Back on the main thread; at once when the worker ran there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, running = std::move(running), snapshot = std::move(snapshot), alive]() mutable {
                if (alive.expired()) return;
                lastRunning_ = std::move(running);
                lastSnapshot_ = std::move(snapshot);
                apply(lastSnapshot_);
            },
            Qt::AutoConnection);
    });
}

RunningAppsTracker::DockFlags RunningAppsTracker::flagsOf(const std::vector<TrackedDock>& docks) {
    DockFlags flags;
    for (const auto& dock : docks) {
        if (!dock.model) continue;
        auto& items = flags.emplace_back(dock.model, std::vector<ItemFlag>{}).second;
        for (const auto& element : dock.model->elements())
            if (const DockItem* item = element.item())
                items.push_back({item->id, item->path, item->bundleID, item->isRunning});
    }
    return flags;
}

RunningAppsTracker::Snapshot RunningAppsTracker::collect(
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>&
        identifiersAndPaths) {
    Snapshot snapshot;
    for (const auto& [identifier, path] : identifiersAndPaths) {
        if (identifier) snapshot.bundleIdentifiers.insert(*identifier);
        if (path) snapshot.bundlePaths.insert(ApplicationResolution::resolvingSymlinks(*path));
    }
    return snapshot;
}

void RunningAppsTracker::apply(const Snapshot& snapshot) {
    for (const auto& dock : docks_()) {
        if (!dock.model) continue;
        if (auto updated = updatedElements(dock.model->elements(), snapshot))
            dock.model->setElements(std::move(*updated));
    }
    lastFlags_ = flagsOf(docks_());
    isUpdating_ = false;
}

std::optional<std::vector<DockElement>> RunningAppsTracker::updatedElements(
    const std::vector<DockElement>& elements, const Snapshot& snapshot) {
    if (elements.empty()) return std::nullopt;
    std::vector<DockElement> result = elements;
    bool changed = false;
    for (auto& element : result) {
        DockItem* item = element.item();
        if (!item) continue;
        bool runs = item->bundleID && !snapshot.bundleIdentifiers.empty() &&
                    snapshot.bundleIdentifiers.contains(*item->bundleID);
        if (!runs && !snapshot.bundlePaths.empty())
            runs = snapshot.bundlePaths.contains(ApplicationResolution::resolvingSymlinks(item->path));
        if (runs != item->isRunning) {
            item->isRunning = runs;
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    return result;
}

}  // namespace wharfside
