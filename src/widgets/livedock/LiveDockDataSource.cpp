/*
 * Keeps one list of dock tiles current for the widgets that share it, for as long as at least one
 * of them is shown. Application launches, exits and activations, dock setting changes and a poll
 * feed two debounce timers, which lead to requestRefresh. A refresh snapshots applications and
 * settings first, builds the list through the background runner, then hands it back to the main
 * thread, where applyRefreshResult fills in icons and announces a changed list. A revision number
 * drops results that a newer request has overtaken. Calls of widgetAppeared and widgetDisappeared
 * must pair up, because their count starts and stops the monitoring. The tiles last set for a
 * widget are kept by its ID, apart from the shared list, and are what assistants read.
 */
#include "widgets/livedock/LiveDockDataSource.h"

#include <unistd.h>

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QThreadPool>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "bridge/JSONValue.h"
#include "dock/items/ApplicationResolution.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Applications.h"
#include "platform/DesktopDock.h"
#include "platform/FileIcons.h"
#include "platform/FileState.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NumberText.h"
#include "platform/SystemDockPreferences.h"
#include "widgets/core/SharedSourceSlot.h"

namespace wharfside {

namespace {

void dataSourceTrace(const std::string& line) {
    platform::writeConsoleLine("[LiveDockDataSource] " + line);
}

std::string modeDetails(LiveDockMode mode) {
    return "mode=" + std::string(toRaw(mode));
}

// What assistants read of the program's data source: each widget's visible items.
class LiveDockRuntimeObject final : public WidgetRuntimeObject {
  public:
    explicit LiveDockRuntimeObject(LiveDockDataSource& source) : source_(source) {}

    // Gives nothing for a widget that has no stored list, which differs from an empty array for a
    // widget whose list is empty. "pid" is the process noted in the stored tile, while
    // "running_pid" is matched against the applications running at the time of the call, so the
    // two can differ after a restart.
    std::optional<bridge::JSONValue::Array> entries(const Uuid& widget) const override {
        using bridge::JSONValue;
        const auto items = source_.visibleItemsWithRunningPids(widget);
        if (!items) return std::nullopt;
        JSONValue::Array array;
        for (const auto& [item, running] : *items) {
            const auto pid = [](const std::optional<std::int32_t>& value) {
                // An unknown process is written as null, so the key is present in every entry.
                return value ? JSONValue::number(*value) : JSONValue::null();
            };
            array.push_back(JSONValue::object({{"stable_id", JSONValue::string(item.stableID)},
                                               {"path", JSONValue::string(item.path)},
                                               {"pid", pid(item.processIdentifier)},
                                               {"running_pid", pid(running)}}));
        }
        return array;
    }

  private:
    // A plain reference: the source has to outlive this object's use.
    LiveDockDataSource& source_;
};

// The slot is a function-local static, made on first use, so the constructor, the destructor and
// the static accessors all reach the same one whatever the order of initialisation.
SharedSourceSlot<LiveDockDataSource>& liveDockSlot() {
    static SharedSourceSlot<LiveDockDataSource> slot(
        WidgetRuntimeRole::liveDockDataSource,
        [](LiveDockDataSource& source) { return std::make_shared<LiveDockRuntimeObject>(source); });
    return slot;
}

}  // namespace

// Drops the processes that now have a tile and returns the shortest wait among the rest, or
// nothing when none is left to wait for. With advance set, each remaining process moves on one
// attempt first. A process launched at attempt 0 waits retryDelays[0]; settle-driven refreshes
// that still lack it take it to 1 and 2, and the next one makes it 3, which removes it.
std::optional<double> LaunchSettleTracker::nextDelay(const std::set<std::int32_t>& rendered, bool advance) {
    std::optional<double> delay;
    for (auto it = attemptsByProcessIdentifier.begin(); it != attemptsByProcessIdentifier.end();) {
        if (rendered.contains(it->first)) {
            it = attemptsByProcessIdentifier.erase(it);
            continue;
        }
        if (advance) ++it->second;
        // This check has to come before the lookup below: 2 is the last index used in retryDelays.
        if (it->second > 2) {
            it = attemptsByProcessIdentifier.erase(it);
            continue;
        }
        const double retry = retryDelays[static_cast<std::size_t>(it->second)];
        if (!delay || retry < *delay) delay = retry;
        ++it;
    }
    return delay;
}

// Returns the start time in seconds since boot, not a calendar date, so it serves to compare
// processes of one boot. A process that has ended leaves the text empty, no ")" is found, and the
// result is nothing.
std::optional<double> processStartSeconds(std::int32_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses: the fields start after its last ")".
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // Fields from the third (state) on; the start time is the 22nd.
    for (int index = 3; index <= 22; ++index)
        if (!(fields >> field)) return std::nullopt;
    // The loop has read 20 fields, from 3 to 22, and the last one read is still in the variable.
    // At 100 ticks per second a value of 12345 gives 123.45 seconds.
    const auto ticks = readNumber(field);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || perSecond <= 0) return std::nullopt;
    return *ticks / static_cast<double>(perSecond);
}

// Turns the platform's running applications into the records the list builders match tiles
// against. The launchDate function replaces the reading of /proc when it is given.
std::vector<LiveDockRunningApplication> liveDockRunningApplications(
    const platform::Applications& applications,
    const std::function<std::optional<double>(std::int32_t)>& launchDate) {
    std::vector<LiveDockRunningApplication> result;
    for (const auto& running : applications.runningApplications()) {
        // An application with several processes is represented by its lead process alone; without
        // this it would yield several records.
        if (running.pid != platform::leadProcess(running)) continue;
        LiveDockRunningApplication application;
        application.processIdentifier = running.pid;
        application.bundleIdentifier = ApplicationResolution::bundleIdentifier(running);
        const auto installed =
            running.desktopId ? applications.installedApplication(*running.desktopId) : std::nullopt;
        // An application counts as regular here when its desktop ID leads to an installed entry;
        // the others keep the record's defaults for path and regularity.
        if (installed) {
            application.bundlePath = installed->file.string();
            application.isRegular = true;
        }
        // The installed entry's name wins over the one the running application reports. When both
        // are empty, the name is left unset.
        if (installed && !installed->name.empty())
            application.localizedName = installed->name;
        else if (!running.name.empty())
            application.localizedName = running.name;
        application.launchDate = launchDate ? launchDate(running.pid) : processStartSeconds(running.pid);
        result.push_back(std::move(application));
    }
    return result;
}

// Fills in the collaborators that were left out before anything can use them: a dock order, a
// background runner and a way back to the main thread. Subscriptions come after that, and the
// source registers itself with the shared slot last.
LiveDockDataSource::LiveDockDataSource(Collaborators collaborators)
    : c_(std::move(collaborators)),
      scheduler_(c_.scheduler ? *c_.scheduler : platform::Scheduler::main()),
      iconCache_(std::make_shared<WidgetIconCache>()) {
    if (!c_.dockOrder) c_.dockOrder = std::make_shared<NoLiveDockOrder>();
    if (!c_.runInBackground) {
        worker_ = std::make_unique<QThreadPool>();
        // One thread is enough, because requestRefresh starts no second fetch while one is in
        // flight.
        worker_->setMaxThreadCount(1);
        // The lambda holds a plain pointer to the pool, which stays valid because worker_ lives as
        // long as this source and the destructor waits for its work.
        c_.runInBackground = [pool = worker_.get()](std::function<void()> work) {
            pool->start(std::move(work));
        };
    }
    if (!c_.runOnMain)
        c_.runOnMain = [](std::function<void()> work) { platform::MainQueue::async(std::move(work)); };
    observeApplications();
    if (c_.distributedNotifications)
        prefsObserver_ = c_.distributedNotifications->addObserver(
            kPreferencesChangedNotification,
            [this](const std::optional<std::string>&) { dockPrefsChanged(); });
    liveDockSlot().made(this);
}

LiveDockDataSource::~LiveDockDataSource() {
    // This lowers the count by one at most, so with several widgets still counted it stops
    // nothing. The tasks and the file watch are therefore ended explicitly below.
    widgetDisappeared(std::nullopt);
    if (c_.distributedNotifications && prefsObserver_)
        c_.distributedNotifications->removeObserver(prefsObserver_);
    runningChangeTask_.cancel();
    dockContentChangeTask_.cancel();
    pollingTask_.cancel();
    launchSettleTask_.cancel();
    watcher_.reset();
    // A fetch still running finishes here; its result finds this source gone.
    if (worker_) worker_->waitForDone();
    liveDockSlot().ended(this);
}

LiveDockDataSource& LiveDockDataSource::shared() {
    // The fallback is made only when the program installed none, and never released.
    return liveDockSlot().shared([] { return new LiveDockDataSource(Collaborators{}); });
}

void LiveDockDataSource::setShared(LiveDockDataSource* source) {
    liveDockSlot().install(source);
}

LiveDockDataSource* LiveDockDataSource::current() {
    return liveDockSlot().current();
}

// Launches and exits are tracked by lead process, the same key that the tiles' process identifiers
// are compared with in updateLaunchSettle. Without an applications service nothing is connected,
// and refreshes come from the other signals.
void LiveDockDataSource::observeApplications() {
    if (!c_.applications) return;
    using platform::Applications;
    using platform::RunningApplication;
    connect(c_.applications, &Applications::applicationLaunched, &applicationConnections_,
            [this](const RunningApplication& application) {
                // Starts the settle count at 0, so that if the next list still lacks this
                // application, updateLaunchSettle schedules another try.
                launchSettleTracker_.attemptsByProcessIdentifier[platform::leadProcess(application)] = 0;
                signalRunningApplicationChange();
            });
    connect(c_.applications, &Applications::applicationTerminated, &applicationConnections_,
            [this](const RunningApplication& application) {
                // A process that has ended will get no tile, so it must not cause further retries.
                launchSettleTracker_.attemptsByProcessIdentifier.erase(platform::leadProcess(application));
                signalRunningApplicationChange();
            });
    connect(c_.applications, &Applications::applicationActivated, &applicationConnections_,
            [this](const RunningApplication& application) {
                // Activating what the list already shows changes nothing in it.
                if (renderedProcessIdentifiers_.contains(platform::leadProcess(application))) return;
                // An application without an installed entry does not cause a refresh by being
                // activated; its launch and exit still do.
                if (!application.desktopId || !c_.applications->installedApplication(*application.desktopId))
                    return;
                signalRunningApplicationChange();
            });
}

void LiveDockDataSource::dockPrefsChanged() {
    dataSourceTrace("Dock preferences changed notification received");
    signalDockContentChange();
}

// Each signal replaces the pending timer, so a burst of launches and exits ends in one refresh,
// kRunningApplicationDebounce after the last signal. The dock content signal has its own timer,
// and neither delays the other.
void LiveDockDataSource::signalRunningApplicationChange() {
    runningChangeTask_.cancel();
    runningChangeTask_ = scheduler_.schedule(kRunningApplicationDebounce, [this] { requestRefresh(); });
}

void LiveDockDataSource::signalDockContentChange() {
    dockContentChangeTask_.cancel();
    dockContentChangeTask_ = scheduler_.schedule(kDockContentDebounce, [this] { requestRefresh(); });
}

// Counts the widget in and starts monitoring for the first one. The mode belongs to the shared
// source, not to the widget: the latest appearance decides it for all, and a different mode causes
// a refresh at once. A call without an ID is counted in the total alone.
void LiveDockDataSource::widgetAppeared(const std::optional<Uuid>& widgetID, LiveDockMode mode) {
    ++lifecycleTracker_.activeWidgetCount;
    if (widgetID) ++lifecycleTracker_.activeInstancesByWidgetID[*widgetID];
    dataSourceTrace("Widget appeared, active count: " + std::to_string(lifecycleTracker_.activeWidgetCount));
    const LiveDockMode previous = currentMode_;
    currentMode_ = mode;
    if (!isMonitoring_) {
        isMonitoring_ = true;
        // The order matters. Starting the watch looks up the desktop's dock, which makeSources
        // later reads from desktopDock_ without looking itself, and it sets
        // preferenceWatchFailed_, which the polling setup reads. The flag above must already be
        // true, or requestRefresh would return without doing anything.
        startPlistMonitoring();
        configurePollingFallback(mode);
        requestRefresh();
        dataSourceTrace("Started monitoring in " + std::string(toRaw(mode)) + " mode");
    } else if (mode != previous) {
        configurePollingFallback(mode);
        requestRefresh();
    }
}

// Undoes one widgetAppeared. The total stops at 0, so an extra call cannot make it negative. One
// widget ID may be shown more than once: with 2 instances the first call leaves 1 and keeps the
// stored tiles, and the second removes both the entry and the tiles.
void LiveDockDataSource::widgetDisappeared(const std::optional<Uuid>& widgetID) {
    lifecycleTracker_.activeWidgetCount = std::max(0, lifecycleTracker_.activeWidgetCount - 1);
    if (widgetID) {
        auto& instances = lifecycleTracker_.activeInstancesByWidgetID;
        const int remaining = (instances.contains(*widgetID) ? instances[*widgetID] : 0) - 1;
        if (remaining <= 0) {
            instances.erase(*widgetID);
            visibleItemsByWidgetID_.erase(*widgetID);
        } else {
            instances[*widgetID] = remaining;
        }
    }
    dataSourceTrace("Widget disappeared, active count: " +
                    std::to_string(lifecycleTracker_.activeWidgetCount));
    // Stopping happens once, when the last widget goes. Debounce timers may still be pending then;
    // they end in requestRefresh, which returns at once while monitoring is off.
    if (lifecycleTracker_.activeWidgetCount > 0 || !isMonitoring_) return;
    isMonitoring_ = false;
    stopPlistMonitoring();
    stopPollingFallback();
    launchSettleTask_.cancel();
    // Retry counts and rendered processes describe the monitoring that just ended; the next one
    // starts without them. The list in items_ is kept.
    launchSettleTracker_ = {};
    isSettleDrivenRefresh_ = false;
    renderedProcessIdentifiers_.clear();
    dataSourceTrace("Stopped monitoring (no active widgets)");
}

// While nothing is monitored the mode is merely stored, and a later widgetAppeared replaces it
// with its own.
void LiveDockDataSource::setCurrentMode(LiveDockMode mode) {
    if (mode == currentMode_) return;
    currentMode_ = mode;
    if (!isMonitoring_) return;
    configurePollingFallback(mode);
    requestRefresh();
}

const std::shared_ptr<platform::DesktopDock>& LiveDockDataSource::desktopDock() {
    // The exchange marks the search as done before it runs, so it happens once per source, even
    // when it finds no dock.
    if (!std::exchange(desktopDockSought_, true) && c_.findDesktopDock) {
        desktopDock_ = c_.findDesktopDock();
        if (desktopDock_) dataSourceTrace("Full Dock mirrors " + desktopDock_->description());
    }
    return desktopDock_;
}

std::string LiveDockDataSource::mirroredDockDescription() {
    if (const auto& dock = desktopDock()) return dock->description();
    // The file's name is the other platform's: the page names its place.
    return c_.preferenceFile.empty() ? std::string() : "the dock list in Wharfside's settings folder";
}

void LiveDockDataSource::startPlistMonitoring() {
    // A dock of the desktop takes the place of the preference file: its watch is started and the
    // file is not watched at all.
    if (const auto& dock = desktopDock()) {
        desktopDockWatch_ = dock->watch([this] {
            dataSourceTrace("The desktop's dock changed, refreshing...");
            signalDockContentChange();
        });
        return;
    }
    const std::string path = c_.preferenceFile.string();
    const QString file = QString::fromStdString(path);
    auto watcher = std::make_unique<QFileSystemWatcher>();
    // Settings files are written to a new file that replaces the old one, which a watch of the
    // file alone loses after the first write: the folder is watched as well, and the file again.
    const bool folderWatched =
        !path.empty() && watcher->addPath(QString::fromStdString(c_.preferenceFile.parent_path().string()));
    const bool fileWatched = !path.empty() && QFileInfo::exists(file) && watcher->addPath(file);
    // One working watch is enough. With neither, as with an empty path, configurePollingFallback
    // polls in Running Apps mode too.
    preferenceWatchFailed_ = !folderWatched && !fileWatched;
    if (preferenceWatchFailed_) {
        dataSourceTrace("Failed to open plist for monitoring: " + path);
        return;
    }
    // The starting state to compare with; without it, the first change of some other file in the
    // folder would pass for a change of this one.
    preferenceState_ = platform::FileState::of(c_.preferenceFile);
    // Each watch is an object of its own: stopping one never touches a watch started after it.
    connect(watcher.get(), &QFileSystemWatcher::fileChanged, this,
            [this] { preferenceFileMayHaveChanged(true); });
    connect(watcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this] { preferenceFileMayHaveChanged(false); });
    watcher_ = std::move(watcher);
    dataSourceTrace("Plist file monitoring started");
}

void LiveDockDataSource::preferenceFileMayHaveChanged(bool fileItself) {
    const QString file = QString::fromStdString(c_.preferenceFile.string());
    // A replaced file has dropped out of the watch and is added again here. If the signal comes
    // while the file is absent, nothing is added, and the folder's signal for the new file brings
    // another chance.
    if (watcher_ && QFileInfo::exists(file) && !watcher_->files().contains(file)) watcher_->addPath(file);
    // Other files of the folder change as well: only this one's change counts. A write in place
    // within one tick of the file system's clock keeps every stamp but the file's own watch sees it;
    // a replacement is a new file, within the same tick too.
    auto state = platform::FileState::of(c_.preferenceFile);
    // A signal from the file's own watch counts even when the state looks the same; a signal from
    // the folder counts only when the state differs.
    if (!fileItself && state == preferenceState_) return;
    preferenceState_ = std::move(state);
    dataSourceTrace("Plist file changed, refreshing...");
    signalDockContentChange();
}

void LiveDockDataSource::stopPlistMonitoring() {
    watcher_.reset();
    desktopDockWatch_.reset();
    dataSourceTrace("Plist file monitoring stopped");
}

// Replaces any running poll, so it can be called again on each mode change without leaving two
// chains going. Modes other than Running Apps are polled even when the watch works.
void LiveDockDataSource::configurePollingFallback(LiveDockMode mode) {
    pollingTask_.cancel();
    // Running applications are announced; what the preferences add to them is polled only without
    // a watch of their file.
    if (mode == LiveDockMode::runningApps && !preferenceWatchFailed_) {
        pollingTask_ = {};
        dataSourceTrace("Polling fallback disabled for Running Apps mode");
        return;
    }
    schedulePoll();
    dataSourceTrace("Polling fallback started (10.0s interval)");
}

void LiveDockDataSource::schedulePoll() {
    pollingTask_ = scheduler_.schedule(kPollingInterval, [this] {
        // The next poll is booked first, so the chain goes on until pollingTask_ is cancelled. The
        // refresh itself passes through the dock content debounce and merges with a change
        // signalled at about the same time.
        schedulePoll();
        signalDockContentChange();
    });
}

void LiveDockDataSource::stopPollingFallback() {
    pollingTask_.cancel();
    pollingTask_ = {};
    dataSourceTrace("Polling fallback stopped");
}

// Starts a fetch, or notes that the running one is out of date. Raising the revision is what does
// the latter: if a fetch runs as revision 5 and three more requests arrive, the revision is 8, the
// result for 5 is dropped, and a single new fetch runs as revision 9.
void LiveDockDataSource::requestRefresh() {
    if (!isMonitoring_) return;
    ++refreshRevision_;
    const LiveDockMode mode = currentMode_;
    const double start = PerformanceDiagnostics::isEnabled() ? scheduler_.uptime() : 0;
    PerformanceDiagnostics::logLiveDockRefresh("refresh.request", toRaw(mode));
    if (isRefreshInFlight_) {
        needsRefreshAfterCurrent_ = true;
        PerformanceDiagnostics::logLiveDockRefresh("refresh.coalesced", toRaw(mode));
        return;
    }
    isRefreshInFlight_ = true;
    isLoading_ = true;
    emit loadingChanged(true);
    performFetch(mode, refreshRevision_, start);
}

// Takes the snapshot a fetch works on. It reads desktopDock_ directly, so the dock must have been
// looked up before, which startPlistMonitoring does. The desktop's dock, when there is one,
// replaces the given preferences.
LiveDockSources LiveDockDataSource::makeSources() const {
    LiveDockSources sources;
    sources.preferences =
        desktopDock_ ? std::shared_ptr<platform::SystemDockPreferences>(desktopDock_) : c_.preferences;
    sources.running = runningApplications();
    sources.fileManager = c_.fileManager;
    // The setting is read once here, so all tiles of one fetch agree on whether badges are shown.
    const bool badges = c_.badgesEnabled ? c_.badgesEnabled() : false;
    sources.badgeCount =
        [badges, cached = c_.cachedBadge](const std::optional<std::string>& bundleID) -> std::int64_t {
        if (!badges || !bundleID || !cached) return 0;
        const auto badge = cached(*bundleID);
        // A badge that has no numeric count is treated as 0, like no badge at all.
        return badge ? badge->numericCount().value_or(0) : 0;
    };
    // The function shares ownership of the cache, so the lookup stays valid even if the source
    // goes while a fetch is running.
    sources.cachedIcon = [cache = iconCache_](const std::string& path) { return cache->find(path); };
    return sources;
}

std::vector<LiveDockRunningApplication> LiveDockDataSource::runningApplications() const {
    if (!c_.applications) return {};
    return liveDockRunningApplications(*c_.applications, c_.launchDate);
}

void LiveDockDataSource::performFetch(LiveDockMode mode, std::uint64_t revision, double startTime) {
    // The applications and settings are read here, on the main thread; the fetch reads only the
    // dock's preferences and its own copy of the rest.
    auto sources = std::make_shared<LiveDockSources>(makeSources());
    // The pointer to this source is captured but not used in the background part. It is used back
    // on the main thread, after the weak pointer has shown that the source still exists; a result
    // that arrives later is dropped.
    c_.runInBackground([sources, mode, revision, startTime, order = c_.dockOrder, toMain = c_.runOnMain,
                        alive = std::weak_ptr<int>(alive_), this] {
        const auto began = std::chrono::steady_clock::now();
        // Must come before the lists are built, since those read the preferences.
        if (sources->preferences) sources->preferences->synchronize();
        std::vector<LiveDockItem> items;
        if (mode == LiveDockMode::runningApps) {
            // Running Apps mode does not ask for a dock order. In the other case an order given by
            // the collaborator is preferred, and the preferences are used when it returns nothing.
            items = LiveDockLists::runningApplicationItems(*sources);
        } else if (const auto ordered = order->orderedApplications(sources->running)) {
            items = LiveDockLists::fullDockItems(*sources, *ordered);
        } else {
            items = LiveDockLists::fullDockItemsFromPreferences(*sources);
        }
        if (PerformanceDiagnostics::isEnabled()) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            PerformanceDiagnostics::recordDuration("refresh.fetch", "LiveDock", 10, seconds,
                                                   [mode] { return modeDetails(mode); });
        }
        toMain([items = std::move(items), mode, revision, startTime, alive, this]() mutable {
            if (!alive.lock()) return;
            applyRefreshResult(std::move(items), revision, mode, startTime);
        });
    });
}

// Takes in a finished fetch on the main thread: an overtaken result is thrown away and fetched
// anew, a current one gets its icons and replaces the list if it differs.
void LiveDockDataSource::applyRefreshResult(std::vector<LiveDockItem> items, std::uint64_t revision,
                                            LiveDockMode mode, double startTime) {
    // Has to be cleared before the revision check: requestRefresh would otherwise take the
    // finished fetch for a running one and start nothing.
    isRefreshInFlight_ = false;
    needsRefreshAfterCurrent_ = false;
    if (revision != refreshRevision_) {
        requestRefresh();
        return;
    }
    fillIcons(items);
    const bool changed = items != items_;
    if (changed) {
        items_ = std::move(items);
        dataSourceTrace("Items updated: " + std::to_string(items_.size()) + " items");
        emit itemsChanged();
    }
    // Runs even when the list is unchanged, because an unchanged list is just the case in which a
    // launched application is still missing and needs another try.
    updateLaunchSettle(items_);
    if (PerformanceDiagnostics::isEnabled()) {
        const double seconds = scheduler_.uptime() - startTime;
        const std::size_t count = items_.size();
        PerformanceDiagnostics::recordDuration(
            "refresh.cycle", "LiveDock", 10, seconds, [mode, count, changed] {
                return modeDetails(mode) + " items=" + std::to_string(count) +
                       " changed=" + (changed ? "true" : "false") + " rerun=false";
            });
    }
    isLoading_ = false;
    emit loadingChanged(false);
}

// Gives each tile without an icon either an empty picture or whatever the cache returns for its
// path, so the list can be shown without waiting for slow files. Icons already set during the
// fetch are left alone.
void LiveDockDataSource::fillIcons(std::vector<LiveDockItem>& items) {
    for (LiveDockItem& item : items) {
        if (item.icon) continue;
        // A spacer's empty picture is not put in the cache, unlike the empty one stored under a
        // tile's path when there is no loader.
        if (item.type == LiveDockItemType::spacer) {
            item.icon = std::make_shared<const QImage>();
            continue;
        }
        if (!c_.loadIcon) {
            item.icon = std::make_shared<const QImage>();
            iconCache_->store(item.path, item.icon);
            continue;
        }
        // A picture read on a file reader comes later; a stand-in is shown meanwhile.
        static const auto standIn = std::make_shared<const QImage>(platform::genericFileIcon(false));
        item.icon = iconCache_->findOrLoad(
            item.path,
            [this, &item](std::function<void(QImage)> arrived) {
                c_.loadIcon(item.path, item.type, this, std::move(arrived));
            },
            [this](const std::string& path, const std::shared_ptr<const QImage>& icon) {
                iconArrived(path, icon);
            },
            standIn);
    }
}

// Puts a late picture into the tiles on show. Several tiles may have the same path; all are
// updated before the one signal, and none is sent when no tile has that path or all have this
// picture already.
void LiveDockDataSource::iconArrived(const std::string& path, const std::shared_ptr<const QImage>& icon) {
    bool changed = false;
    for (LiveDockItem& item : items_)
        if (item.path == path && item.icon != icon) {
            item.icon = icon;
            changed = true;
        }
    if (changed) emit itemsChanged();
}

// Compares the processes now shown with those recently launched and sets the timer for the next
// try, if one is needed. The set it rebuilds also lets the activation handler ignore applications
// that already have a tile.
void LiveDockDataSource::updateLaunchSettle(const std::vector<LiveDockItem>& items) {
    renderedProcessIdentifiers_.clear();
    for (const LiveDockItem& item : items)
        if (item.processIdentifier) renderedProcessIdentifiers_.insert(*item.processIdentifier);
    // The flag is read and cleared together, so an attempt is used up by a retry's own refresh and
    // not by one that an unrelated change caused. The latter restarts the wait at the same
    // attempt.
    const bool advance = isSettleDrivenRefresh_;
    isSettleDrivenRefresh_ = false;
    launchSettleTask_.cancel();
    launchSettleTask_ = {};
    if (const auto delay = launchSettleTracker_.nextDelay(renderedProcessIdentifiers_, advance))
        launchSettleTask_ = scheduler_.schedule(*delay, [this] { launchSettleRetryFired(); });
}

void LiveDockDataSource::launchSettleRetryFired() {
    if (!isMonitoring_) return;
    launchSettleTask_ = {};
    // Set before the request, so that the next result applied counts as one attempt. If that fetch
    // is overtaken, the flag stays set for its replacement.
    isSettleDrivenRefresh_ = true;
    requestRefresh();
}

// Replaces the widget's whole stored list. It is removed again when the last counted instance of
// the widget disappears.
void LiveDockDataSource::setVisibleItems(const Uuid& widgetID, std::vector<LiveDockItem> items) {
    visibleItemsByWidgetID_[widgetID] = std::move(items);
}

// An unknown widget and one with an empty list both give an empty result here; hasVisibleItems
// tells them apart.
std::vector<LiveDockItem> LiveDockDataSource::visibleItems(const Uuid& widgetID) const {
    const auto found = visibleItemsByWidgetID_.find(widgetID);
    return found != visibleItemsByWidgetID_.end() ? found->second : std::vector<LiveDockItem>{};
}

bool LiveDockDataSource::hasVisibleItems(const Uuid& widgetID) const {
    return visibleItemsByWidgetID_.contains(widgetID);
}

// Pairs each stored tile with the process that matches it now. Applications are read anew on each
// call, so a tile stored before its application started can still get a process, and one whose
// application has quit gets none.
std::optional<std::vector<std::pair<LiveDockItem, std::optional<std::int32_t>>>>
LiveDockDataSource::visibleItemsWithRunningPids(const Uuid& widgetID) const {
    const auto found = visibleItemsByWidgetID_.find(widgetID);
    if (found == visibleItemsByWidgetID_.end()) return std::nullopt;
    std::vector<LiveDockRunningApplicationMatchCandidate> candidates;
    for (const auto& application : runningApplications())
        candidates.push_back(
            {application.bundlePath, application.bundleIdentifier, application.processIdentifier});
    std::vector<std::pair<LiveDockItem, std::optional<std::int32_t>>> result;
    for (const LiveDockItem& item : found->second) {
        const auto index = runningApplicationMatchIndex(item, candidates);
        // The match is an index into the candidates built above, so that list must not be
        // reordered or shortened between the two loops.
        result.emplace_back(item, index ? std::optional(candidates[*index].processIdentifier) : std::nullopt);
    }
    return result;
}

}  // namespace wharfside
