#pragma once

#include <QObject>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"
#include "ui/management/DockInfo.h"

namespace wharfside {

struct DockContext;
class DockState;

// The management window's mirror of the docks: one `DockInfo` per dock of the application delegate,
// in its order, rebuilt when the docks announce a change (bursts throttled to one rebuild per
// 0.25 s, the configuration changes of a dragged dock ignored) and published only when it differs.
// Also the window's one road to the dock-level commands, each followed 0.1 s later by a rebuild.
// Main thread.
class DockManager : public QObject {
    Q_OBJECT

  public:
    struct Collaborators {
        // Reaches the application delegate (none before it exists), the settings service and the
        // screens.
        DockContext& dock;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
    };
    static constexpr double kMinSyncInterval = 0.25;
    static constexpr double kCommandResyncDelay = 0.1;

    explicit DockManager(Collaborators collaborators, QObject* parent = nullptr);
    ~DockManager() override;

    const std::vector<DockInfo>& docks() const { return docks_; }
    const std::set<Uuid>& draggingDockIds() const { return draggingDockIds_; }

    // Rebuilds the list now (from another thread: on the main thread, later).
    void updateDocksList();
    // A rebuild at once after a quiet period, else one at the end of the interval.
    void scheduleSync();

    // Queued; the new dock's window gets the name (default "Dock <count + 1>") as its title. At the
    // layout's bound the user is told so, and nothing is made (also for `duplicateDock`).
    void createDock(std::optional<std::string> name = std::nullopt);
    // Queued; nothing for a dock that has no window any more.
    void removeDock(const DockInfo& dock);
    void renameDock(const Uuid& dock, const std::string& name);
    void toggleVisibility(const DockInfo& dock);
    // Queued.
    void duplicateDock(const DockInfo& dock);
    // Reorders as a list's move gesture reports it: the moved rows' offsets and the offset before
    // which they are dropped, both counted before the move.
    void moveDock(const std::vector<int>& offsets, int destination);

    // The display name of a dock's screen as the list shows it.
    std::string screenName(const DockState& state) const;

  signals:
    void docksChanged();

  private:
    void observe(const char* name, std::function<void(const platform::Notification&)> handler);
    void afterCommand();
    // A command refused at the layout's bounds: the user is told why, nothing changes.
    void refuse(const std::string& title, const std::string& sentence);
    CustomWindow* dockWindow(const void* object) const;
    void pruneFinishedDrags();

    Collaborators c_;
    std::vector<DockInfo> docks_;
    std::set<Uuid> draggingDockIds_;
    double lastSyncTime_ = -std::numeric_limits<double>::infinity();
    platform::Scheduler::Task syncWorkItem_;
    std::vector<platform::ObserverRegistration> observers_;
    // Deferred work finds out through this whether the manager still exists.
    std::shared_ptr<DockManager*> self_ = std::make_shared<DockManager*>(this);
};

// The list after moving the elements at `offsets` before `destination` (both counted before the
// move); none when the move is invalid: no offsets, an offset outside the list, a destination
// below 0 or beyond the end.
template <class T>
std::optional<std::vector<T>> moveIfValid(const std::vector<T>& list, const std::vector<int>& offsets,
                                          int destination) {
    const int n = static_cast<int>(list.size());
    if (offsets.empty() || destination < 0 || destination > n) return std::nullopt;
    std::set<int> moving;
    for (const int offset : offsets) {
        if (offset < 0 || offset >= n) return std::nullopt;
        moving.insert(offset);
    }
    std::vector<T> moved, rest;
    for (int i = 0; i < n; ++i) (moving.contains(i) ? moved : rest).push_back(list[i]);
    const auto below = std::count_if(moving.begin(), moving.end(), [&](int i) { return i < destination; });
    const auto at =
        std::clamp<std::ptrdiff_t>(destination - below, 0, static_cast<std::ptrdiff_t>(rest.size()));
    rest.insert(rest.begin() + at, moved.begin(), moved.end());
    return rest;
}

}  // namespace wharfside
