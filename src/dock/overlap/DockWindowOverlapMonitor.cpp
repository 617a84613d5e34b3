/*
 * Polls the windows on screen and passes the frames that count to the registered controllers. The
 * first registration starts the timer and the signal connections, and the last departure stops
 * them. A scan works on copies of the process set and screen height, goes out through runScan,
 * returns through deliver and ends in deliverScan(), which compares the generation it began with
 * against the present one. scanInFlight_ and rescanRequested_ keep scans from piling up.
 */
#include "dock/overlap/DockWindowOverlapMonitor.h"

#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "dock/overlap/DockWindowOverlapController.h"
#include "platform/Applications.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/WorkspaceEvents.h"

namespace wharfside {

DockWindowOverlapMonitor::DockWindowOverlapMonitor(Collaborators collaborators)
    : c_(std::move(collaborators)), self_(std::make_shared<DockWindowOverlapMonitor*>(this)) {
    if (!c_.runScan) {
        pool_ = std::make_unique<QThreadPool>();
        pool_->setMaxThreadCount(1);
        c_.runScan = [pool = pool_.get()](std::function<void()> scan) { pool->start(std::move(scan)); };
    }
    if (!c_.deliver)
        c_.deliver = [](std::function<void()> work) { platform::MainQueue::async(std::move(work)); };
}

DockWindowOverlapMonitor::~DockWindowOverlapMonitor() {
    // A scan under way finds the monitor gone when it comes back.
    self_.reset();
    stop();
    // The worker reads the window list through a pointer, so the destructor waits until it is done
    // with it.
    if (pool_) pool_->waitForDone();
}

void DockWindowOverlapMonitor::registerController(DockWindowOverlapController& controller) {
    // The controller must be in the list before start(), as requestScan() does nothing without
    // clients.
    if (std::find(clients_.begin(), clients_.end(), &controller) == clients_.end())
        clients_.push_back(&controller);
    if (!timer_.isPending()) start();
    requestScan();
}

void DockWindowOverlapMonitor::unregisterController(DockWindowOverlapController& controller) {
    std::erase(clients_, &controller);
    if (clients_.empty()) stop();
}

void DockWindowOverlapMonitor::start() {
    invalidate(true);
    const auto weak = std::weak_ptr(self_);
    const auto onProcesses = [weak] {
        if (auto self = weak.lock()) (*self)->invalidate(true);
    };
    if (c_.applications) {
        for (auto signal :
             {&platform::Applications::applicationLaunched, &platform::Applications::applicationTerminated,
              &platform::Applications::applicationActivated})
            connections_.push_back(QObject::connect(c_.applications, signal, onProcesses));
    }
    if (c_.workspaces)
        connections_.push_back(
            QObject::connect(c_.workspaces, &platform::WorkspaceEvents::activeWorkspaceChanged, onProcesses));
    if (c_.screens)
        connections_.push_back(QObject::connect(c_.screens, &platform::Screens::screensChanged, [weak] {
            // The process set stays; only where the windows are may have changed.
            if (auto self = weak.lock()) (*self)->invalidate(false);
        }));
    armTimer();
}

void DockWindowOverlapMonitor::armTimer() {
    timer_ = c_.scheduler.schedule(pollInterval, [weak = std::weak_ptr(self_)] {
        // Rearming comes before the scan: if the result is delivered inline and the last
        // controller leaves, stop() then cancels the new timer.
        if (auto self = weak.lock()) {
            (*self)->armTimer();
            (*self)->requestScan();
        }
    });
}

void DockWindowOverlapMonitor::stop() {
    // A scan still running is dropped when it comes back.
    ++generation_;
    timer_.cancel();
    timer_ = {};
    for (auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
    eligiblePIDs_.clear();
    // scanInFlight_ is left as it is, because a scan may still be running; deliverScan() clears it
    // even for a stale result.
    rescanRequested_ = false;
}

void DockWindowOverlapMonitor::invalidate(bool refreshProcesses) {
    ++generation_;
    // The set is refreshed before the request, because the scan takes its own copy of it.
    if (refreshProcesses) refreshEligiblePIDs();
    requestScan();
}

void DockWindowOverlapMonitor::refreshEligiblePIDs() {
    eligiblePIDs_.clear();
    if (!c_.applications) return;
    // The listed applications are those with windows of their own; panels, docks and the desktop
    // drop out of the scan by their window type.
    for (const auto& application : c_.applications->runningApplications())
        if (application.pid > 0) eligiblePIDs_.insert(application.pid);
}

void DockWindowOverlapMonitor::requestScan() {
    if (clients_.empty()) return;
    if (scanInFlight_) {
        rescanRequested_ = true;
        return;
    }
    if (!c_.screens) return;
    const auto screens = c_.screens->screens();
    if (screens.empty()) return;
    const double primaryMaxY = screens.front().frame.maxY();
    // Set before runScan is called, since a runner that delivers inline clears it within that
    // call.
    scanInFlight_ = true;
    const int generation = generation_;
    c_.runScan([list = &c_.windowList, ownPid = c_.ownPid, eligible = eligiblePIDs_, primaryMaxY, generation,
                deliver = c_.deliver, weak = std::weak_ptr(self_)] {
        auto windows = countedWindows(list->onScreenWindows(), ownPid, eligible, primaryMaxY);
        deliver([weak, generation, windows = std::move(windows)]() mutable {
            if (auto self = weak.lock()) (*self)->deliverScan(generation, std::move(windows));
        });
    });
}

void DockWindowOverlapMonitor::deliverScan(int generation, std::vector<Rect> windows) {
    scanInFlight_ = false;
    // A scan begun at generation 3 is dropped if a launch has raised the count to 4; that launch
    // also set rescanRequested_, so a new scan follows below.
    if (generation == generation_) {
        // A controller may unregister while another is being served, so the loop walks a copy and
        // looks each one up in the live list before calling it.
        const auto clients = clients_;
        for (auto* controller : clients)
            if (std::find(clients_.begin(), clients_.end(), controller) != clients_.end())
                controller->deliverWindows(windows);
    }
    if (rescanRequested_) {
        rescanRequested_ = false;
        requestScan();
    }
}

std::vector<Rect> DockWindowOverlapMonitor::countedWindows(
    const std::optional<std::vector<platform::ListedWindow>>& windows, int ownPid,
    const std::set<int>& eligiblePIDs, double primaryMaxY) {
    std::vector<Rect> counted;
    // A missing list gives the same result as an empty one: nothing covers a dock.
    if (!windows) return counted;
    for (const auto& window : *windows) {
        if (!window.pid || *window.pid == ownPid || !eligiblePIDs.contains(*window.pid)) continue;
        if (window.layer != 0) continue;
        // A window listed without an alpha counts as opaque.
        const double alpha = window.alpha.value_or(1.0);
        if (!std::isfinite(alpha) || alpha <= 0.01) continue;
        if (!window.topLeftFrame) continue;
        const Rect& b = *window.topLeftFrame;
        if (!std::isfinite(b.origin.x) || !std::isfinite(b.origin.y) || !std::isfinite(b.size.width) ||
            !std::isfinite(b.size.height))
            continue;
        if (b.width() <= 1.0 || b.height() <= 1.0) continue;
        // Turns y down into y up against the top of the primary screen: with 1080, a window from
        // 100 to 400 down gets its bottom at 1080 - 400 = 680.
        counted.emplace_back(b.minX(), primaryMaxY - b.maxY(), b.width(), b.height());
    }
    return counted;
}

}  // namespace wharfside
