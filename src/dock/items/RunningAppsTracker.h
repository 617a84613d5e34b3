#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/DockElement.h"
#include "platform/Applications.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"

namespace wharfside {

struct DockContext;
class DockItemsModel;

// Keeps every dock item's running flag in step with the applications that run: it refreshes at once
// when told that an application started or ended, and polls on a repeating timer where the desktop
// does not announce every change (else only to catch up on a refresh it had to pass over). Nothing
// changes while a dock is dragged or reordered. Main thread; the symbolic links of the running
// applications' paths and of the items' paths are resolved on a worker, whose result comes back
// through the main loop: an item on a hung disk never stops the docks.
class RunningAppsTracker : public QObject {
    Q_OBJECT

  public:
    // One dock as the tracker sees it: its model, and whether it is being dragged or reordered.
    struct TrackedDock {
        DockItemsModel* model = nullptr;
        bool isBusy = false;
    };
    using DockSource = std::function<std::vector<TrackedDock>()>;
    // Runs work off the main thread.
    using Worker = std::function<void(std::function<void()>)>;

    // What runs: desktop IDs without ".desktop", and the entry files or programs with symbolic
    // links resolved; and the items' paths as they resolved then.
    struct Snapshot {
        std::unordered_set<std::string> bundleIdentifiers;
        std::unordered_set<std::string> bundlePaths;
        std::unordered_map<std::string, std::string> resolvedItemPaths;
    };

    // The docks come from the source (usually `delegateDocks` of the dock context).
    RunningAppsTracker(platform::Applications& applications, platform::Scheduler& scheduler, DockSource docks,
                       Worker worker = {}, QObject* parent = nullptr);
    // The docks of the context's application delegate: each window's model, busy while the window or
    // its items are dragged.
    static std::vector<TrackedDock> delegateDocks(const DockContext& context);
    ~RunningAppsTracker() override;

    void startTracking(double interval);
    void stopTracking();
    bool isTracking() const { return interval_.has_value(); }
    bool isUpdating() const { return isUpdating_; }
    void refresh();
    void applicationDidLaunch(const platform::RunningApplication& application);
    void applicationDidTerminate(const platform::RunningApplication& application);

    // The dock's elements with their running flags brought up to date; none when nothing changed. An
    // item's path the snapshot did not resolve is taken as written: nothing here touches the disk.
    static std::optional<std::vector<DockElement>> updatedElements(const std::vector<DockElement>& elements,
                                                                   const Snapshot& snapshot);
    // Builds the snapshot from the running applications and their paths and the items' paths;
    // resolves symbolic links, so it blocks on the disk.
    static Snapshot collect(
        const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>&
            identifiersAndPaths,
        const std::vector<std::string>& itemPaths = {});

  private:
    using RunningList = std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>;
    // What decides an item's flag, as a pass left it.
    struct ItemFlag {
        Uuid id;
        std::string path;
        std::optional<std::string> bundleID;
        bool isRunning = false;
        bool operator==(const ItemFlag&) const = default;
    };
    using DockFlags = std::vector<std::pair<const DockItemsModel*, std::vector<ItemFlag>>>;
    static DockFlags flagsOf(const std::vector<TrackedDock>& docks);
    static std::vector<std::string> itemPathsOf(const DockFlags& flags);

    void tick();
    // The next poll, unless one is pending or tracking stopped.
    void pollLater();
    void apply(const Snapshot& snapshot);

    platform::Applications& applications_;
    platform::Scheduler& scheduler_;
    DockSource docks_;
    Worker worker_;
    platform::Log log_{"com.wharfSide", "RunningAppsTracker"};
    bool isUpdating_ = false;
    // The last pass's running list, the snapshot made of it and the docks' items as it left them: a
    // pass that finds the same list reuses the snapshot, and one that also finds the same items has
    // nothing to do, so the poll of an idle desktop is a comparison.
    std::optional<RunningList> lastRunning_;
    Snapshot lastSnapshot_;
    DockFlags lastFlags_;
    std::optional<double> interval_;
    platform::Scheduler::Task timer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace wharfside
