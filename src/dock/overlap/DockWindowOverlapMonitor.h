#pragma once

#include <QMetaObject>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Scheduler.h"
#include "platform/WindowList.h"

class QThreadPool;

namespace wharfside {

namespace platform {
class Applications;
class Screens;
class WorkspaceEvents;
}  // namespace platform

class DockWindowOverlapController;

// Reads the windows on screen every 0.2 s while at least one dock hides under windows, off the
// main thread, and hands every watching controller the frames of the windows that count: normal
// windows (layer 0) of other running applications, visible and larger than a point. Launches,
// exits, activations and workspace changes refresh the applications that count; they and screen
// changes make a scan under way stale, so its result is dropped and a new one runs. One scan at a
// time; requests meanwhile become one follow-up scan. Main thread, but for the scan itself.
class DockWindowOverlapMonitor {
  public:
    struct Collaborators {
        const platform::WindowList& windowList;
        platform::Scheduler& scheduler;
        // Each absent source is not observed.
        platform::Applications* applications = nullptr;
        platform::WorkspaceEvents* workspaces = nullptr;
        platform::Screens* screens = nullptr;
        // This process, whose windows never count.
        int ownPid = 0;
        // Runs the scan away from the main thread; a worker thread of the monitor's own when empty.
        std::function<void(std::function<void()>)> runScan;
        // Brings the result back to the main thread; the main queue when empty.
        std::function<void(std::function<void()>)> deliver;
    };
    static constexpr double pollInterval = 0.2;

    explicit DockWindowOverlapMonitor(Collaborators collaborators);
    ~DockWindowOverlapMonitor();
    DockWindowOverlapMonitor(const DockWindowOverlapMonitor&) = delete;
    DockWindowOverlapMonitor& operator=(const DockWindowOverlapMonitor&) = delete;

    void registerController(DockWindowOverlapController& controller);
    void unregisterController(DockWindowOverlapController& controller);
    void requestScan();

    // The frames (global, y up) of the listed windows that count.
    static std::vector<Rect> countedWindows(const std::optional<std::vector<platform::ListedWindow>>& windows,
                                            int ownPid, const std::set<int>& eligiblePIDs,
                                            double primaryMaxY);

    bool isRunning() const { return timer_.isPending() || !connections_.empty(); }
    bool isScanInFlight() const { return scanInFlight_; }
    int generation() const { return generation_; }
    const std::set<int>& eligiblePIDs() const { return eligiblePIDs_; }

  private:
    void start();
    void stop();
    void armTimer();
    void refreshEligiblePIDs();
    void invalidate(bool refreshProcesses);
    void deliverScan(int generation, std::vector<Rect> windows);

    Collaborators c_;
    std::vector<DockWindowOverlapController*> clients_;
    platform::Scheduler::Task timer_;
    std::vector<QMetaObject::Connection> connections_;
    bool scanInFlight_ = false;
    bool rescanRequested_ = false;
    int generation_ = 0;
    std::set<int> eligiblePIDs_;
    std::unique_ptr<QThreadPool> pool_;
    std::shared_ptr<DockWindowOverlapMonitor*> self_;
};

}  // namespace wharfside
