#include "dock/items/RunningAppsTracker.h"

#include <QCoreApplication>
#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "dock/items/ApplicationResolution.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "platform/DiskQuestions.h"
#include "platform/MainQueue.h"
#include "platform/NumberText.h"
#include "platform/Scheduler.h"

namespace wharfside {

namespace {

// Resolving the items' links may wait on a disk that stopped answering: never on a pool the quit
// waits for. The work itself reads the kernel's lists; each path it resolves is a question of its
// own volume.
void onThreadPool(std::function<void()> work) {
    platform::runPathWork("/proc", std::move(work));
}

// How long one collection waits for the paths it resolves, all together.
constexpr std::chrono::milliseconds kResolveDeadline{1000};

// `path` with its links resolved on a question thread of its volume, or as it is when its disk does
// not answer by `until`: a hung share then holds one question, however often the tracker asks.
std::string resolvedBy(const std::string& path, std::chrono::steady_clock::time_point until) {
    auto answer = platform::askKeyed<std::string>(
        "resolve:" + path, path, [path] { return ApplicationResolution::resolvingSymlinks(path); });
    return answer.waitUntil(until, kResolveDeadline).value_or(path);
}

}  // namespace

RunningAppsTracker::RunningAppsTracker(platform::Applications& applications, platform::Scheduler& scheduler,
                                       DockSource docks, Worker worker, QObject* parent)
    : QObject(parent),
      applications_(applications),
      scheduler_(scheduler),
      docks_(std::move(docks)),
      worker_(worker ? std::move(worker) : Worker(&onThreadPool)) {
    connect(&applications_, &platform::Applications::runningApplicationsChanged, this,
            &RunningAppsTracker::refresh);
}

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
    log_.debug("Starting running apps tracking with interval: " + numberText(interval, 6) + "s");
    interval_ = interval;
    timer_.cancel();
    pollLater();
}

void RunningAppsTracker::stopTracking() {
    if (interval_) log_.debug("Stopping running apps tracking");
    interval_.reset();
    timer_.cancel();
}

void RunningAppsTracker::pollLater() {
    if (!interval_ || timer_.isPending()) return;
    timer_ = scheduler_.schedule(*interval_, [this] { tick(); });
}

void RunningAppsTracker::tick() {
    // Where every start and end is announced, the poll only catches up on what a refresh had to
    // pass over (and on the list as it was at start), so an idle desktop wakes nothing.
    if (!applications_.announcesChanges()) pollLater();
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
    // Passed over now, looked at again by the poll.
    if (isUpdating_) return pollLater();
    const auto docks = docks_();
    for (const auto& dock : docks)
        if (dock.isBusy) return pollLater();
    // The list is the desktop layer's in-memory view; only resolving paths touches the disk.
    RunningList running;
    for (const auto& application : applications_.runningApplications())
        running.emplace_back(ApplicationResolution::bundleIdentifier(application),
                             ApplicationResolution::bundlePath(application, applications_));
    const DockFlags flags = flagsOf(docks);
    std::vector<std::string> itemPaths = itemPathsOf(flags);
    if (lastRunning_ && running == *lastRunning_) {
        if (flags == lastFlags_) return;
        // An item's path matters only against a running application's path; one not resolved yet
        // is resolved on the worker with the rest.
        const bool resolved =
            lastSnapshot_.bundlePaths.empty() || std::ranges::all_of(itemPaths, [&](const std::string& path) {
                return lastSnapshot_.resolvedItemPaths.contains(path);
            });
        if (resolved) {
            isUpdating_ = true;
            apply(lastSnapshot_);
            return;
        }
    }
    isUpdating_ = true;
    worker_([this, running = std::move(running), itemPaths = std::move(itemPaths),
             alive = std::weak_ptr(alive_)]() mutable {
        Snapshot snapshot = collect(running, itemPaths);
        auto deliver = [this, running = std::move(running), snapshot = std::move(snapshot), alive]() mutable {
            if (alive.expired()) return;
            lastRunning_ = std::move(running);
            lastSnapshot_ = std::move(snapshot);
            apply(lastSnapshot_);
        };
        // Back on the main thread; at once when the worker ran there.
        if (platform::MainQueue::isMainThread())
            deliver();
        else
            platform::answerOnMainThread(std::move(deliver));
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

std::vector<std::string> RunningAppsTracker::itemPathsOf(const DockFlags& flags) {
    std::vector<std::string> paths;
    for (const auto& [model, items] : flags)
        for (const ItemFlag& item : items) paths.push_back(item.path);
    return paths;
}

RunningAppsTracker::Snapshot RunningAppsTracker::collect(
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>& identifiersAndPaths,
    const std::vector<std::string>& itemPaths) {
    Snapshot snapshot;
    const auto until = std::chrono::steady_clock::now() + kResolveDeadline;
    for (const auto& [identifier, path] : identifiersAndPaths) {
        if (identifier) snapshot.bundleIdentifiers.insert(*identifier);
        if (path) snapshot.bundlePaths.insert(resolvedBy(*path, until));
    }
    // Nothing runs by its path: the items' paths need not be looked at.
    if (snapshot.bundlePaths.empty()) return snapshot;
    for (const std::string& path : itemPaths)
        if (!snapshot.resolvedItemPaths.contains(path))
            snapshot.resolvedItemPaths.emplace(path, resolvedBy(path, until));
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
        if (!runs && !snapshot.bundlePaths.empty()) {
            const auto resolved = snapshot.resolvedItemPaths.find(item->path);
            runs = snapshot.bundlePaths.contains(
                resolved != snapshot.resolvedItemPaths.end() ? resolved->second : item->path);
        }
        if (runs != item->isRunning) {
            item->isRunning = runs;
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    return result;
}

}  // namespace wharfside
