/*
 * Maintains the lists of applications shown per display, taking snapshots in the background and
 * committing them on the main thread. Window, workspace and application signals, or timers where
 * no window-change source exists, lead to requestRefresh, some through a debounce. It packs the
 * current state into a request, and commitRefresh drops results that a newer refresh has
 * superseded. Applications minimized through a widget are retained per display, travel with each
 * request and are pruned against its results. Docks, retained entries and results must therefore
 * use the same context key for a display. Nothing refreshes until a widget has reported that it
 * appeared.
 */
#include "widgets/spaces/SpaceAwarenessDataSource.h"

#include <QImage>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "bridge/JSONValue.h"
#include "dock/items/ApplicationResolution.h"
#include "model/DisplayScreenResolving.h"
#include "model/DockState.h"
#include "model/ScreenResolving.h"
#include "platform/AccessibilityManager.h"
#include "platform/Applications.h"
#include "platform/CanonicalText.h"
#include "platform/FileIcons.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/PathQuestions.h"
#include "platform/PlatformInfo.h"
#include "platform/WindowListChanges.h"
#include "platform/WorkspaceEvents.h"
#include "widgets/core/SharedSourceSlot.h"

namespace wharfside {

namespace {

// What assistants read of the program's data source: each widget's visible items with the running
// application standing for each.
class SpaceAwarenessRuntimeObject final : public WidgetRuntimeObject {
  public:
    explicit SpaceAwarenessRuntimeObject(SpaceAwarenessDataSource& source) : source_(source) {}

    // Tells two cases apart: no value when the widget has registered no list, and an empty array
    // when its list is empty.
    std::optional<bridge::JSONValue::Array> entries(const Uuid& widget) const override {
        using bridge::JSONValue;
        if (!source_.hasVisibleItems(widget)) return std::nullopt;
        // Read once, so that the items of one answer are matched against the same set of
        // processes.
        const auto running = source_.runningApplications();
        // Turns an optional number into JSON, with null for a missing value.
        const auto number = [](const auto& value) {
            return value ? JSONValue::number(static_cast<double>(*value)) : JSONValue::null();
        };
        JSONValue::Array array;
        for (const auto& item : source_.visibleItems(widget)) {
            const auto app = SpaceAwarenessApplications::runningApplication(item, running);
            // `pid` below is what the item recorded, while `running_pid` is matched at the moment
            // of asking, so the two may differ or one may be null.
            const JSONValue runningPID =
                app ? JSONValue::number(static_cast<double>(app->processIdentifier)) : JSONValue::null();
            array.push_back(
                JSONValue::object({{"stable_id", JSONValue::string(item.stableID)},
                                   {"path", JSONValue::string(item.path)},
                                   {"pid", number(item.processIdentifier)},
                                   {"running_pid", runningPID},
                                   {"preferredWindowNumber", number(item.preferredWindowNumber)}}));
        }
        return array;
    }

  private:
    // A reference, so the source has to outlive this object.
    SpaceAwarenessDataSource& source_;
};

// The slot is a function-local static: it is built at first use and does not depend on the
// initialization order of other globals.
SharedSourceSlot<SpaceAwarenessDataSource>& spaceSourceSlot() {
    static SharedSourceSlot<SpaceAwarenessDataSource> slot(
        WidgetRuntimeRole::spaceAwarenessDataSource, [](SpaceAwarenessDataSource& source) {
            return std::make_shared<SpaceAwarenessRuntimeObject>(source);
        });
    return slot;
}

// Missing and blank text both become the empty string, so callers need a single test for "not
// set".
std::string trimmedOrEmpty(const std::optional<std::string>& text) {
    return text ? trimmedText(*text) : std::string();
}

}  // namespace

// Finds the screen that fits the frame best, then its key by position: a match equal to screens[1]
// gives screenContextKeys[1]. Both lists must keep the same order. It uses the request's own data,
// not the source's members, so it can run on the worker thread.
std::string SpaceAwarenessSnapshotRequest::contextKey(const Rect& frame) const {
    const auto screen = screenBestMatchingFrame(frame, screens);
    if (!screen) return fallbackContextKey;
    // Stops at the shorter list, so a screen without a key of its own gets the fallback.
    for (std::size_t i = 0; i < screens.size() && i < screenContextKeys.size(); ++i)
        if (screens[i] == *screen) return screenContextKeys[i];
    return fallbackContextKey;
}

// Fills in the missing collaborators first, because the later steps rely on them. The source
// reports itself to the slot last, once its permission state is read and its signals are
// connected.
SpaceAwarenessDataSource::SpaceAwarenessDataSource(Collaborators collaborators)
    : c_(std::move(collaborators)), scheduler_(c_.scheduler ? *c_.scheduler : platform::Scheduler::main()) {
    if (!c_.runInBackground) {
        worker_ = std::make_unique<QThreadPool>();
        // One thread makes the snapshots run one after another, in the order they were requested.
        worker_->setMaxThreadCount(1);
        // The pool is captured as a plain pointer; worker_ owns it and must exist as long as this
        // function can be called.
        c_.runInBackground = [pool = worker_.get()](std::function<void()> work) {
            pool->start(std::move(work));
        };
    }
    if (!c_.runOnMain)
        c_.runOnMain = [](std::function<void()> work) { platform::MainQueue::async(std::move(work)); };
    hasAccessibilityPermission_ = checkTrust();
    observe();
    spaceSourceSlot().made(this);
}

// The call to widgetDidDisappear takes away one widget only. If more were still counted,
// monitoring would go on, so the tasks are cancelled here as well.
SpaceAwarenessDataSource::~SpaceAwarenessDataSource() {
    widgetDidDisappear();
    updateTask_.cancel();
    spaceChangeTask_.cancel();
    pollingTask_.cancel();
    permissionTask_.cancel();
    retainedCheckTask_.cancel();
    // A snapshot still running finishes here; its result finds this source gone.
    if (worker_) worker_->waitForDone();
    spaceSourceSlot().ended(this);
}

SpaceAwarenessDataSource& SpaceAwarenessDataSource::shared() {
    // The fallback is made only when the program installed none, and never released.
    return spaceSourceSlot().shared([] { return new SpaceAwarenessDataSource(Collaborators{}); });
}

void SpaceAwarenessDataSource::setShared(SpaceAwarenessDataSource* source) {
    spaceSourceSlot().install(source);
}

// Passes no factory, unlike shared(), and may give null, so callers have to test the result.
SpaceAwarenessDataSource* SpaceAwarenessDataSource::current() {
    return spaceSourceSlot().current();
}

void SpaceAwarenessDataSource::trace(const std::string& line) const {
    if (c_.trace) {
        c_.trace(line);
        return;
    }
    platform::writeConsoleLine(line);
}

// Each collaborator is optional, and a missing one just means its signals are not followed. The
// connections use connections_ as their context object, so they end when it is destroyed.
void SpaceAwarenessDataSource::observe() {
    if (c_.windowChanges) {
        connect(c_.windowChanges, &platform::WindowListChanges::listChanged, &connections_,
                [this] { windowsChanged(); });
        // A move matters only where it can take a window to another screen.
        connect(c_.windowChanges, &platform::WindowListChanges::windowMoved, &connections_, [this] {
            if (c_.screens && c_.screens->connectedScreens().size() > 1) windowsChanged();
        });
    }
    if (c_.workspaces)
        connect(c_.workspaces, &platform::WorkspaceEvents::activeWorkspaceChanged, &connections_,
                [this] { spaceDidChange(); });
    if (!c_.applications) return;
    using platform::Applications;
    using platform::RunningApplication;
    connect(
        c_.applications, &Applications::applicationLaunched, &connections_,
        [this](const RunningApplication&) { sendUpdate(SpaceAwarenessRefreshTrigger::applicationEvent); });
    connect(c_.applications, &Applications::applicationTerminated, &connections_,
            [this](const RunningApplication& ended) {
                // Removed before the update is scheduled, so the next request no longer carries
                // the ended application.
                removeRetainedApps(ended);
                sendUpdate(SpaceAwarenessRefreshTrigger::applicationEvent);
            });
    connect(
        c_.applications, &Applications::applicationActivated, &connections_,
        [this](const RunningApplication&) { sendUpdate(SpaceAwarenessRefreshTrigger::applicationEvent); });
}

void SpaceAwarenessDataSource::windowsChanged() {
    // Nothing to follow while no widget shows; the first to appear refreshes anyway.
    if (isMonitoring_) sendUpdate(SpaceAwarenessRefreshTrigger::applicationEvent);
}

// Restarts the delay at each call, so a burst of events ends in one refresh after the last of
// them. The latest trigger wins: an applicationEvent followed by manual within the delay gives one
// refresh marked manual.
void SpaceAwarenessDataSource::sendUpdate(SpaceAwarenessRefreshTrigger trigger) {
    pendingUpdate_ = trigger;
    updateTask_.cancel();
    updateTask_ = scheduler_.schedule(kUpdateDebounce, [this] {
        // The trigger is copied and cleared before the refresh, because the refresh emits signals
        // whose handlers may call sendUpdate and store a new one.
        const auto trigger = *pendingUpdate_;
        pendingUpdate_.reset();
        requestRefresh(trigger);
    });
}

// Forgets the retained applications at once, since they belonged to the space just left, then
// looks twice: soon after the last change of a burst, and again after a longer-lived delay that
// later changes do not restart.
void SpaceAwarenessDataSource::spaceDidChange() {
    const bool separate = c_.screensHaveSeparateSpaces && c_.screensHaveSeparateSpaces();
    trace(std::string("[spaceAwareness.spaceDidChange] screensHaveSeparateSpaces=") +
          (separate ? "true" : "false"));
    if (!retained_.empty()) {
        retained_.clear();
        trace("[SpaceAwarenessDataSource] Cleared retained minimized apps after space change");
    }
    spaceChangeTask_.cancel();
    spaceChangeTask_ = scheduler_.schedule(
        kSpaceChangeDebounce, [this] { requestRefresh(SpaceAwarenessRefreshTrigger::spaceChangeFast); });
    // Every change has its own confirmation; they are not thinned.
    scheduler_.after(kSpaceChangeConfirmationDelay, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock()) requestRefresh(SpaceAwarenessRefreshTrigger::spaceChangeConfirmation);
    });
}

// Calls must be paired with widgetDidDisappear. Going from 0 to 1 starts monitoring; going from 1
// to 2 only raises the count.
void SpaceAwarenessDataSource::widgetDidAppear() {
    ++activeWidgetCount_;
    trace("[SpaceAwarenessDataSource] Widget appeared, active count: " + std::to_string(activeWidgetCount_));
    if (isMonitoring_) return;
    // Must be set before the initial request below, which would otherwise return without doing
    // anything.
    isMonitoring_ = true;
    // The window manager says when its lists change; only without it are they polled.
    if (!c_.windowChanges) {
        startPollingFallback();
        startPermissionTimer();
    }
    requestRefresh(SpaceAwarenessRefreshTrigger::initial);
    trace("[SpaceAwarenessDataSource] Started monitoring");
}

// The last widget to go stops the monitoring. The count stays at zero or above, so the
// destructor's extra call does no harm. The last items are kept, and a space-change task that is
// still pending ends at the isMonitoring_ test in requestRefresh.
void SpaceAwarenessDataSource::widgetDidDisappear() {
    activeWidgetCount_ = std::max(0, activeWidgetCount_ - 1);
    trace("[SpaceAwarenessDataSource] Widget disappeared, active count: " +
          std::to_string(activeWidgetCount_));
    if (activeWidgetCount_ > 0 || !isMonitoring_) return;
    isMonitoring_ = false;
    if (!c_.windowChanges) stopPollingFallback();
    permissionTask_.cancel();
    retainedCheckTask_.cancel();
    updateTask_.cancel();
    trace("[SpaceAwarenessDataSource] Stopped monitoring (no active widgets)");
}

void SpaceAwarenessDataSource::startPollingFallback() {
    // Ends an earlier chain first, so that two never poll side by side.
    pollingTask_.cancel();
    schedulePoll();
    trace("[SpaceAwarenessDataSource] Polling fallback started (3s interval)");
}

void SpaceAwarenessDataSource::stopPollingFallback() {
    pollingTask_.cancel();
    trace("[SpaceAwarenessDataSource] Polling fallback stopped");
}

// Each run books the next one and stores it in pollingTask_, so cancelling that task ends the
// whole chain. The update still passes through the debounce and can merge with other events.
void SpaceAwarenessDataSource::schedulePoll() {
    pollingTask_ = scheduler_.schedule(kPollingInterval, [this] {
        schedulePoll();
        sendUpdate(SpaceAwarenessRefreshTrigger::polling);
    });
}

void SpaceAwarenessDataSource::startPermissionTimer() {
    permissionTask_.cancel();
    schedulePermissionCheck();
}

// Repeats like schedulePoll, but acts only on a change. A change that a refresh has already
// published is in hasAccessibilityPermission_ and causes no second update here.
void SpaceAwarenessDataSource::schedulePermissionCheck() {
    permissionTask_ = scheduler_.schedule(kPermissionInterval, [this] {
        schedulePermissionCheck();
        const bool trusted = checkTrust();
        if (trusted == hasAccessibilityPermission_) return;
        publishAccessibility(trusted);
        sendUpdate(SpaceAwarenessRefreshTrigger::permissionChange);
    });
}

// Without an accessibility service the answer is false, so the source behaves as if permission
// were missing.
bool SpaceAwarenessDataSource::checkTrust() const {
    return c_.accessibility && c_.accessibility->isTrusted();
}

// Emits even when the value is the same, and requestRefresh calls it every time it gets past its
// first test, so receivers must cope with repeats.
void SpaceAwarenessDataSource::publishAccessibility(bool granted) {
    hasAccessibilityPermission_ = granted;
    emit accessibilityPermissionChanged(granted);
}

std::vector<SpaceAwarenessRunningApplication> SpaceAwarenessDataSource::runningApplications() const {
    if (!c_.applications) return {};
    return spaceAwarenessRunningApplications(*c_.applications);
}

// Collects the state for one snapshot before the work leaves this thread. The retained
// applications are copied, so a later change to them reaches only the next request.
SpaceAwarenessSnapshotRequest SpaceAwarenessDataSource::makeRequest(SpaceAwarenessRefreshTrigger trigger,
                                                                    bool trusted) const {
    SpaceAwarenessSnapshotRequest request;
    request.trigger = trigger;
    request.hasAccessibility = trusted;
    request.screensHaveSeparateSpaces = c_.screensHaveSeparateSpaces && c_.screensHaveSeparateSpaces();
    request.retainedMinimizedAppsByContext = retained_;
    request.runningApplications = runningApplications();
    request.itemSources = {iconCache_, c_.cachedBadge, c_.badgesEnabled && c_.badgesEnabled()};
    if (c_.screens) request.screens = c_.screens->connectedScreens();
    // One key is added per screen in the same order, which the lookup by position in the request's
    // contextKey depends on.
    for (const auto& screen : request.screens) request.screenContextKeys.push_back(contextKey(screen));
    request.fallbackContextKey = fallbackContextKey;
    return request;
}

// Does nothing while no widget is shown. Otherwise it takes a token, publishes the permission,
// builds the request and sends it to the background. Without permission the retained applications
// are cleared before the request is built, so it carries none.
void SpaceAwarenessDataSource::requestRefresh(SpaceAwarenessRefreshTrigger trigger) {
    if (!isMonitoring_) return;
    const SpaceAwarenessRefreshToken token = coordinator_.begin(trigger);
    const bool trusted = checkTrust();
    publishAccessibility(trusted);
    // Without Accessibility no minimized application is kept.
    if (!trusted) retained_.clear();
    // Chooses the snapshot method by platform version: 25 takes the legacy one, 26 the fast one.
    const bool useLegacyEnumeration = platform::PlatformInfo::majorVersion() < 26;
    // Overlapping refreshes share one loading period, so the signal goes out for the first of them
    // only.
    if (!isLoading_) {
        isLoading_ = true;
        emit loadingChanged(true);
    }
    trace(spaceAwarenessRefreshStartLine(token, trusted, useLegacyEnumeration));
    auto request = std::make_shared<SpaceAwarenessSnapshotRequest>(makeRequest(trigger, trusted));
    // What the work needs is captured by value. `this` is only passed along and is not used before
    // the check on the main thread.
    c_.runInBackground([request, token, trusted, useLegacyEnumeration, snapshot = c_.snapshot,
                        toMain = c_.runOnMain, alive = std::weak_ptr<int>(alive_), this] {
        if (alive.expired()) return;
        SpaceFetchResults results;
        // Without a snapshot provider the results stay empty, and committing them leaves the
        // widgets with no items.
        if (snapshot)
            results =
                useLegacyEnumeration ? snapshot->legacySnapshot(*request) : snapshot->fastSnapshot(*request);
        toMain([alive, token, trusted, results = std::move(results), this]() mutable {
            if (alive.lock()) commitRefresh(token, trusted, std::move(results));
        });
    });
}

void SpaceAwarenessDataSource::fillIcons(std::map<std::string, std::vector<SpaceAwarenessItem>>& byContext) {
    for (auto& [key, items] : byContext)
        for (auto& item : items) {
            if (item.icon) continue;
            // With no loader set, only the cache is asked and nothing is read.
            if (!c_.loadIcon) {
                item.icon = iconCache_->find(item.path);
                continue;
            }
            // A picture read on a file reader comes later; a stand-in is shown meanwhile.
            static const auto standIn = std::make_shared<const QImage>(platform::genericFileIcon(false));
            item.icon = iconCache_->findOrLoad(
                item.path,
                [this, &item](std::function<void(QImage)> arrived) {
                    c_.loadIcon(item.path, this, std::move(arrived));
                },
                [this](const std::string& path, const std::shared_ptr<const QImage>& icon) {
                    iconArrived(path, icon);
                },
                standIn);
        }
}

// Compares the shared pointers, not the pixels. An application listed for two displays gets its
// picture in both lists, but the signal is sent once.
void SpaceAwarenessDataSource::iconArrived(const std::string& path,
                                           const std::shared_ptr<const QImage>& icon) {
    bool changed = false;
    for (auto& [key, items] : itemsByContext_)
        for (auto& item : items)
            if (item.path == path && item.icon != icon) {
                item.icon = icon;
                changed = true;
            }
    if (changed) emit itemsChanged();
}

// Applies one finished snapshot: ends the loading state, prunes the retained applications, adds
// pictures, and replaces the lists only if something differs.
void SpaceAwarenessDataSource::commitRefresh(const SpaceAwarenessRefreshToken& token, bool hasAccessibility,
                                             SpaceFetchResults results) {
    // A superseded result is dropped whole. Loading stays on, because the newer refresh is still
    // to come and will end it.
    if (const auto superseding = coordinator_.supersedingGeneration(token)) {
        trace(spaceAwarenessRefreshStaleLine(token, *superseding));
        return;
    }
    if (isLoading_) {
        isLoading_ = false;
        emit loadingChanged(false);
    }
    // The permission is the one read when the refresh began. The entries are pruned first, since
    // the follow-up check is timed from the first-seen times set there.
    if (hasAccessibility) {
        reconcileRetainedApps(results);
        scheduleRetainedCheck();
    }
    std::map<std::string, std::vector<SpaceAwarenessItem>> byContext;
    std::vector<std::string> keys;
    for (auto& [key, result] : results) {
        keys.push_back(key);
        byContext[key] = std::move(result.items);
    }
    fillIcons(byContext);
    auto merged = SpaceAwarenessApplications::mergedItems(byContext);
    // Both the lists per display and the merged list are compared, so an unchanged snapshot causes
    // no redraw signal.
    const bool updated = !SpaceAwarenessApplications::itemsByContextMatch(byContext, itemsByContext_) ||
                         !SpaceAwarenessApplications::itemListsMatch(merged, items_);
    if (updated) {
        // Both lists are stored before the signal, so its receivers read the new state.
        itemsByContext_ = std::move(byContext);
        items_ = std::move(merged);
        emit itemsChanged();
    }
    // After an update `merged` has been moved from, so the count is then taken from items_.
    trace(spaceAwarenessRefreshCompleteLine(token, results.size(), updated ? items_.size() : merged.size(),
                                            keys, updated));
}

// Finds the retained application that has been on screen longest and books one refresh for when
// its delay ends. That refresh prunes it and books the next check if others remain.
void SpaceAwarenessDataSource::scheduleRetainedCheck() {
    // The polling would have looked again within 3 s; without it, one look when the delay is over.
    if (!c_.windowChanges || !isMonitoring_) return;
    std::optional<double> earliest;
    for (const auto& [key, snapshots] : retained_)
        for (const auto& [id, snapshot] : snapshots)
            if (snapshot.firstSeenOnScreenAt && (!earliest || *snapshot.firstSeenOnScreenAt < *earliest))
                earliest = snapshot.firstSeenOnScreenAt;
    retainedCheckTask_.cancel();
    if (!earliest) return;
    // If the earliest was seen at 100.0 and the uptime is 100.4, the wait is the delay minus 0.4.
    // A time already past gives 0, not a negative wait.
    const double wait = std::max(0.0, *earliest + retainedVisibleRemovalDelay - scheduler_.uptime());
    retainedCheckTask_ =
        scheduler_.schedule(wait, [this] { requestRefresh(SpaceAwarenessRefreshTrigger::polling); });
}

// Decides for each retained application whether it still counts as minimized. One that stays on
// screen for the whole delay is dropped, as is one that no longer runs; the rest are kept with a
// current process id. The result is built aside and replaces retained_ at the end.
void SpaceAwarenessDataSource::reconcileRetainedApps(const SpaceFetchResults& results) {
    if (retained_.empty()) return;
    const double now = scheduler_.uptime();
    RetainedAppsByContext kept;
    for (auto& [key, snapshots] : retained_) {
        const auto found = results.find(key);
        // A display the snapshot does not report loses its retained entries.
        if (found == results.end()) continue;
        const SpaceFetchResult& result = found->second;
        std::map<std::string, RetainedAppSnapshot> remaining;
        for (auto [stableID, snapshot] : snapshots) {
            if (result.onScreenStableIDs.contains(stableID)) {
                // The first sighting only starts the clock, so a window still on screen for a
                // moment while it minimizes does not remove the entry.
                if (!snapshot.firstSeenOnScreenAt)
                    snapshot.firstSeenOnScreenAt = now;
                else if (now - *snapshot.firstSeenOnScreenAt >= retainedVisibleRemovalDelay)
                    continue;
                remaining.emplace(stableID, std::move(snapshot));
                continue;
            }
            std::optional<std::int32_t> pid;
            // Prefers the recorded process if it still runs, then looks by stable id, bundle id
            // and resolved path. The first hit wins, so an application that was restarted can be
            // kept under its new process id.
            if (snapshot.processIdentifier && result.runningProcessIDs.contains(*snapshot.processIdentifier))
                pid = snapshot.processIdentifier;
            const auto lookUp = [&](const std::map<std::string, std::int32_t>& map, const std::string& key) {
                if (pid) return;
                if (const auto it = map.find(key); it != map.end()) pid = it->second;
            };
            lookUp(result.processIDByStableID, stableID);
            if (snapshot.bundleID) lookUp(result.processIDByBundleID, *snapshot.bundleID);
            lookUp(result.processIDByResolvedPath, snapshot.resolvedPath);
            // None found: the application no longer runs.
            if (!pid) continue;
            snapshot.processIdentifier = pid;
            // Being off screen stops the clock: a later sighting has to last the full delay again.
            snapshot.firstSeenOnScreenAt.reset();
            remaining.emplace(stableID, std::move(snapshot));
        }
        if (!remaining.empty()) kept.emplace(key, std::move(remaining));
    }
    retained_ = std::move(kept);
}

// Never waits for the disk. A known answer is returned at once; otherwise the question is sent off
// and the caller gets the path as written, tidied without following links.
std::string SpaceAwarenessDataSource::resolvedPath(const std::string& path) {
    if (const auto known = resolvedPaths_.find(path); known != resolvedPaths_.end()) return known->second;
    // The insert succeeds only if the path is not being asked about already, so repeated calls
    // send one question.
    if (resolvingPaths_.insert(path).second) {
        platform::PathQuestions& questions = c_.paths ? *c_.paths : platform::PathQuestions::disk();
        platform::askAboutPath<std::string>(
            questions, this, {path}, [path] { return ApplicationResolution::resolvingSymlinks(path); },
            [this, path](std::string resolved) { pathResolved(path, resolved); },
            // A path that does not answer stays as it is written until it is asked again.
            [this, path] { resolvingPaths_.erase(path); });
    }
    // Works on the text alone: "/opt/app/../tool" becomes "/opt/tool", whether or not either
    // exists.
    return std::filesystem::path(path).lexically_normal().string();
}

// The function returned refers to this source and must not be called after it is gone.
PathResolver SpaceAwarenessDataSource::pathResolver() {
    return [this](const std::string& path) { return resolvedPath(path); };
}

// Stores the answer and corrects the retained entries that were made with the provisional path,
// since pruning compares resolved paths.
void SpaceAwarenessDataSource::pathResolved(const std::string& path, const std::string& resolved) {
    resolvingPaths_.erase(path);
    // Bounded: the paths of the desktop's applications and the docks' items.
    constexpr std::size_t kKeptPaths = 1024;
    // A full cache is emptied rather than trimmed; the paths dropped are simply asked about again
    // when next needed.
    if (resolvedPaths_.size() >= kKeptPaths) resolvedPaths_.clear();
    resolvedPaths_[path] = resolved;
    bool changed = false;
    for (auto& [context, snapshots] : retained_)
        for (auto& [stableID, snapshot] : snapshots)
            if (snapshot.path == path && snapshot.resolvedPath != resolved) {
                snapshot.resolvedPath = resolved;
                changed = true;
            }
    // Refreshes only if the provisional answer was wrong. For "/opt/app/../tool" resolving to
    // "/opt/tool" nothing is sent, but a link leading to "/srv/tool" causes an update.
    if (changed || resolved != std::filesystem::path(path).lexically_normal().string())
        sendUpdate(SpaceAwarenessRefreshTrigger::manual);
}

// Remembers an application just minimized from a widget, under the display's context key, so that
// following requests carry it.
void SpaceAwarenessDataSource::retainMinimizedApp(const SpaceAwarenessItem& item,
                                                  const std::string& contextKey) {
    const auto running = SpaceAwarenessApplications::runningApplication(item, runningApplications());
    RetainedAppSnapshot snapshot;
    snapshot.stableID = item.stableID;
    snapshot.name = item.name;
    snapshot.path = item.path;
    snapshot.resolvedPath = resolvedPath(item.path);
    snapshot.bundleID = item.bundleID;
    // With no match the process id stays empty, and the next pruning tries the stable id, bundle
    // id and path instead.
    if (running) snapshot.processIdentifier = running->processIdentifier;
    // Retaining the same item again replaces its entry, which also clears its first-seen time.
    retained_[contextKey][item.stableID] = std::move(snapshot);
    sendUpdate(SpaceAwarenessRefreshTrigger::manual);
}

// Drops an ended application from the lists of all displays. One match is enough: a process id,
// the bundle id or the resolved path of the installed file.
void SpaceAwarenessDataSource::removeRetainedApps(const platform::RunningApplication& ended) {
    const auto processes = platform::applicationProcesses(ended);
    const auto bundleID = ApplicationResolution::bundleIdentifier(ended);
    std::optional<std::string> endedPath;
    // Goes through resolvedPath like the retained entries, so that both sides of the comparison
    // are in the same form.
    if (c_.applications && ended.desktopId)
        if (const auto installed = c_.applications->installedApplication(*ended.desktopId))
            endedPath = resolvedPath(installed->file.string());
    for (auto context = retained_.begin(); context != retained_.end();) {
        std::erase_if(context->second, [&](const auto& entry) {
            const RetainedAppSnapshot& s = entry.second;
            return (s.processIdentifier &&
                    std::find(processes.begin(), processes.end(), *s.processIdentifier) != processes.end()) ||
                   (bundleID && s.bundleID && *bundleID == *s.bundleID) ||
                   (endedPath && *endedPath == s.resolvedPath);
        });
        // Erasing returns the next position, so the loop can remove emptied displays while walking
        // the map.
        context = context->second.empty() ? retained_.erase(context) : std::next(context);
    }
}

// Prefers the screen's stable id and falls back to its runtime id, then to the shared fallback
// key. Blank ids count as missing.
std::string SpaceAwarenessDataSource::contextKey(const platform::ScreenInfo& screen) const {
    if (c_.screens)
        if (std::string id = trimmedText(c_.screens->enhancedStableID(screen)); !id.empty()) return id;
    if (std::string runtime = trimmedText(screen.runtimeId); !runtime.empty()) return runtime;
    return fallbackContextKey;
}

std::string SpaceAwarenessDataSource::contextKey(const Rect& windowFrame) const {
    if (!c_.screens) return fallbackContextKey;
    const auto screen = c_.screens->screenBestMatching(windowFrame);
    return screen ? contextKey(*screen) : std::string(fallbackContextKey);
}

// Tries the surest source first: the screen the dock's window is on, then the ids stored with the
// dock, then a match by fingerprint and hints. The stored ids are returned as they are, without
// checking that such a screen is connected.
std::string SpaceAwarenessDataSource::contextKey(const DockState& dock) const {
    if (const auto window = dock.window.lock())
        if (const auto screen = window->screen()) return contextKey(*screen);
    if (std::string id = trimmedOrEmpty(dock.preferredScreenID); !id.empty()) return id;
    if (std::string id = trimmedOrEmpty(dock.screenId); !id.empty()) return id;
    if (c_.screens) {
        const auto screens = c_.screens->connectedScreens();
        LegacyScreenHints hints;
        hints.preferredInstanceKey = dock.preferredScreenInstanceKey;
        hints.preferredID = dock.preferredScreenID;
        hints.preferredName = dock.preferredScreenName;
        hints.runtimeID = dock.screenId;
        const auto answer = c_.screens->resolveScreen(trimmedOrEmpty(dock.preferredScreenFingerprint),
                                                      c_.screens->makeDisplayIdentitySnapshots(screens),
                                                      hints, ScreenResolutionContext::general);
        // Only a definite answer that holds a screen is used; other outcomes end in the fallback
        // key.
        if (const auto* resolved = std::get_if<ScreenResolved>(&answer); resolved && resolved->screen)
            return contextKey(*resolved->screen);
    }
    return fallbackContextKey;
}

// Replaces the widget's whole list. An empty list still counts as registered, so hasVisibleItems
// stays true until removeVisibleItems is called.
void SpaceAwarenessDataSource::setVisibleItems(const Uuid& widgetID, std::vector<SpaceAwarenessItem> items) {
    visibleItemsByWidgetID_[widgetID] = std::move(items);
}

void SpaceAwarenessDataSource::removeVisibleItems(const Uuid& widgetID) {
    visibleItemsByWidgetID_.erase(widgetID);
}

bool SpaceAwarenessDataSource::hasVisibleItems(const Uuid& widgetID) const {
    return visibleItemsByWidgetID_.contains(widgetID);
}

// Returns a copy, empty for an unknown widget; use hasVisibleItems to tell that from a widget that
// shows nothing.
std::vector<SpaceAwarenessItem> SpaceAwarenessDataSource::visibleItems(const Uuid& widgetID) const {
    const auto found = visibleItemsByWidgetID_.find(widgetID);
    return found != visibleItemsByWidgetID_.end() ? found->second : std::vector<SpaceAwarenessItem>{};
}

}  // namespace wharfside
