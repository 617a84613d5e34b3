#include "dock/reservation/DockSpaceReservationService.h"

#include <algorithm>

#include "dock/context/DockAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/AppSettings.h"
#include "model/DockNotifications.h"
#include "platform/AccessibilityManager.h"
#include "platform/Applications.h"
#include "platform/Screens.h"
#include "platform/WorkspaceEvents.h"

namespace wharfside {

namespace {

const platform::Log& reservationLog() {
    static const platform::Log log("DockSpaceReservation");
    return log;
}

platform::ScreenEdge screenEdge(DockEdge edge) {
    switch (edge) {
        case DockEdge::left:
            return platform::ScreenEdge::left;
        case DockEdge::right:
            return platform::ScreenEdge::right;
        case DockEdge::top:
            return platform::ScreenEdge::top;
        case DockEdge::bottom:
            break;
    }
    return platform::ScreenEdge::bottom;
}

// The window manager's reservation of one dock's own strip: as thick as the dock reaches into its
// screen, along the whole edge of the visible frame, as the snapshot's band.
std::optional<platform::ReservedSpace> ownStrip(const DockInput& input) {
    const double t = input.stripThickness();
    if (t <= 0) return std::nullopt;
    const Rect& v = *input.screenVisibleFrame;
    Rect area;
    switch (*input.edge) {
        case DockEdge::left:
            area = Rect(v.minX(), v.minY(), t, v.height());
            break;
        case DockEdge::right:
            area = Rect(v.maxX() - t, v.minY(), t, v.height());
            break;
        case DockEdge::top:
            area = Rect(v.minX(), v.maxY() - t, v.width(), t);
            break;
        case DockEdge::bottom:
            area = Rect(v.minX(), v.minY(), v.width(), t);
            break;
    }
    return platform::ReservedSpace{screenEdge(*input.edge), area};
}

}  // namespace

DockSpaceReservationService::DockSpaceReservationService(Collaborators collaborators)
    : c_(collaborators), self_(std::make_shared<DockSpaceReservationService*>(this)) {}

DockSpaceReservationService::~DockSpaceReservationService() {
    permissionPollTimer_.cancel();
    pendingConfigurationRefresh_.cancel();
    removeObservers();
}

void DockSpaceReservationService::logReservationEvent(const std::string& event, const std::string& message) {
    reservationLog().notice(event + " " + message);
}

// MARK: the snapshot

std::optional<platform::ScreenInfo> DockSpaceReservationService::screenForReservation(
    const CustomWindow& window) const {
    // The dock's stored screen as the resolver finds it, else the window's own screen.
    if (auto screen = c_.dock.lifecycle().resolvedFixedDockScreen(window)) return screen;
    return c_.dock.screens().bestMatching(window.frame());
}

DockInput DockSpaceReservationService::dockInput(const CustomWindow& window) const {
    const DockState& state = window.dockState();
    DockInput input;
    input.edge = state.pinnedEdge();
    input.frame = window.frame();
    if (const auto screen = screenForReservation(window)) {
        input.screenID = c_.dock.screens().enhancedStableID(*screen);
        input.screenVisibleFrame = screen->visibleFrame;
    }
    input.modeIsFixed = state.mode() == DockMode::fixed;
    input.actsAsDesktopWidget = state.actAsDesktopWidget();
    input.isVisible = window.isDockVisible;
    input.isHidden = state.isEffectivelyHidden();
    input.hideOnWindowHover = state.hideOnWindowHover();
    return input;
}

std::vector<DockSpaceReservationService::KeptWindow> DockSpaceReservationService::collectKeptWindows() const {
    std::vector<KeptWindow> kept;
    if (!c_.settings().respectDockSpace()) return kept;
    const DockAppDelegate* delegate = c_.dock.delegate;
    // Nothing is reserved before the docks are first revealed.
    if (!delegate || delegate->isDeferringInitialDockVisibility()) return kept;
    const auto primaries = delegate->docks();
    for (const auto& window : delegate->allDockWindows()) {
        if (!window || window->dockState().hideOnWindowHover()) continue;
        // A dock that hides when a window covers it never reserves, and neither do its replicas.
        if (window->sourceDockId) {
            const auto source = std::find_if(primaries.begin(), primaries.end(), [&](const auto& primary) {
                return primary && primary->dockState().id() == *window->sourceDockId;
            });
            if (source != primaries.end() && (*source)->dockState().hideOnWindowHover()) continue;
        }
        kept.push_back({window, dockInput(*window)});
    }
    return kept;
}

std::vector<DockInput> DockSpaceReservationService::collectDockInputs() const {
    std::vector<DockInput> inputs;
    for (auto& kept : collectKeptWindows()) inputs.push_back(std::move(kept.input));
    return inputs;
}

double DockSpaceReservationService::currentCoordinateReferenceMaxY() const {
    const auto screens = c_.dock.screens();
    const auto connected = screens.connected();
    if (!connected.empty()) return connected.front().frame.maxY();
    if (const auto main = screens.mainScreen()) return main->frame.maxY();
    return 0;
}

std::optional<DockSpaceReservationSnapshot> DockSpaceReservationService::makeSnapshot(
    std::int64_t revision) const {
    auto snapshot = DockSpaceReservationSnapshot::build(
        revision, collectDockInputs(), c_.settings().respectDockSpaceActiveOnDrag(),
        currentCoordinateReferenceMaxY(), minimumAvailableDimension);
    if (snapshot.reservations.empty()) return std::nullopt;
    return snapshot;
}

std::optional<Rect> DockSpaceReservationService::availableFrame(const platform::ScreenInfo& screen) const {
    if (!c_.settings().respectDockSpace()) return std::nullopt;
    const auto snapshot = makeSnapshot(latestSnapshot_ ? latestSnapshot_->revision : snapshotRevision_);
    if (!snapshot) return std::nullopt;
    return snapshot->availableFrame(c_.dock.screens().enhancedStableID(screen));
}

void DockSpaceReservationService::applyWindowStrips(bool reserving) {
    const DockAppDelegate* delegate = c_.dock.delegate;
    if (!delegate) return;
    std::vector<std::pair<const CustomWindow*, std::optional<platform::ReservedSpace>>> strips;
    if (reserving)
        for (const auto& kept : collectKeptWindows())
            strips.emplace_back(kept.window.get(), ownStrip(kept.input));
    for (const auto& window : delegate->allDockWindows()) {
        if (!window) continue;
        std::optional<platform::ReservedSpace> strip;
        for (const auto& [owner, space] : strips)
            if (owner == window.get()) strip = space;
        // Rewriting an unchanged strip would make the window manager publish its work area again.
        auto& platformWindow = window->platformWindow();
        if (platformWindow.reservedSpace() != strip) platformWindow.setReservedSpace(strip);
    }
}

// MARK: refreshing

void DockSpaceReservationService::start() {
    if (!isStarted_) {
        isStarted_ = true;
        startDockObservers();
        startWorkspaceObservers();
    }
    refresh(0.05);
}

void DockSpaceReservationService::cancelPendingRefresh() {
    pendingConfigurationRefresh_.cancel();
    pendingConfigurationRefresh_ = {};
}

void DockSpaceReservationService::refresh(std::optional<double> afterSeconds) {
    if (!isStarted_) return;
    const std::int64_t r = ++snapshotRevision_;
    latestSnapshot_ = makeSnapshot(r);
    applyWindowStrips(latestSnapshot_.has_value());
    if (!latestSnapshot_) {
        stopPermissionPolling();
        raiseRequestedRevision(r);
        post(reservation::DisableMonitoring{r});
        logEpochState("disabled", r, "noEligibleReservations");
        return;
    }
    if (!c_.accessibility.isTrusted()) {
        raiseRequestedRevision(r);
        post(reservation::DisableMonitoring{r});
        startPermissionPolling();
        logEpochState("untrusted", r, "accessibilityPermissionMissing");
        return;
    }
    stopPermissionPolling();
    logEpochState("active", r, "snapshotUpdated");
    std::size_t bands = 0;
    for (const auto& reservation : latestSnapshot_->reservations) bands += reservation.reservedBands.size();
    logReservationEvent("reservation.snapshot",
                        "revision=" + std::to_string(r) +
                            " screens=" + std::to_string(latestSnapshot_->reservations.size()) +
                            " bands=" + std::to_string(bands) +
                            " activeOnDrag=" + (latestSnapshot_->activeOnDrag ? "true" : "false"));
    auto pids = runningApplicationPIDs();
    raiseRequestedRevision(r);
    post(reservation::UpdateSnapshot{*latestSnapshot_, std::move(pids), true, afterSeconds});
}

void DockSpaceReservationService::stop() {
    if (!isStarted_) return;
    isStarted_ = false;
    cancelPendingRefresh();
    snapshotRevision_ = 0;
    latestSnapshot_.reset();
    logEpochState("disabled", 0, "serviceStop");
    stopPermissionPolling();
    applyWindowStrips(false);
    if (c_.worker) c_.worker->stop();
    removeObservers();
}

void DockSpaceReservationService::logEpochState(const std::string& state, std::int64_t revision,
                                                const std::string& reason) {
    if (lastLoggedEpochState_ == state) return;
    lastLoggedEpochState_ = state;
    logReservationEvent("reservation.epoch",
                        "state=" + state + " revision=" + std::to_string(revision) + " reason=" + reason);
}

void DockSpaceReservationService::raiseRequestedRevision(std::int64_t revision) {
    if (c_.worker) c_.worker->raiseRequestedRevision(revision);
}

void DockSpaceReservationService::post(reservation::Command command) {
    if (c_.worker) c_.worker->post(std::move(command));
}

std::set<int> DockSpaceReservationService::runningApplicationPIDs() const {
    std::set<int> pids;
    if (!c_.applications) return pids;
    // Every listed application shows windows of its own: the regular ones.
    for (const auto& application : c_.applications->runningApplications())
        if (application.pid > 0 && application.pid != c_.ownPid) pids.insert(application.pid);
    return pids;
}

void DockSpaceReservationService::startPermissionPolling() {
    if (permissionPollTimer_.isPending()) return;
    // Each tick arms the next while the permission is still missing.
    permissionPollTimer_ = c_.scheduler.schedule(permissionPollInterval, [weak = std::weak_ptr(self_)] {
        if (auto self = weak.lock()) {
            (*self)->permissionPollTimer_ = {};
            (*self)->refresh(0.05);
        }
    });
}

void DockSpaceReservationService::stopPermissionPolling() {
    permissionPollTimer_.cancel();
    permissionPollTimer_ = {};
}

// MARK: observers

void DockSpaceReservationService::startDockObservers() {
    const auto weak = std::weak_ptr(self_);
    for (const char* name :
         {DockNotifications::dockConfigurationChanged, DockNotifications::dockAdded,
          DockNotifications::dockRemoved, DockNotifications::dockVisibilityChanged,
          DockNotifications::dockAutohideStateChanged, DockNotifications::dockFullscreenHideStateChanged}) {
        dockObservers_.emplace_back(c_.notifications,
                                    c_.notifications.addObserver(name, [weak](const platform::Notification&) {
                                        if (auto self = weak.lock()) (*self)->handleDockNotification(false);
                                    }));
    }
    if (c_.screens)
        connections_.push_back(QObject::connect(c_.screens, &platform::Screens::screensChanged, [weak] {
            if (auto self = weak.lock()) (*self)->handleDockNotification(true);
        }));
}

void DockSpaceReservationService::handleDockNotification(bool screenChange) {
    cancelPendingRefresh();
    if (screenChange) {
        refresh(0.2);
        return;
    }
    // A burst of dock changes becomes one refresh, after the last of them.
    pendingConfigurationRefresh_ =
        c_.scheduler.schedule(configurationRefreshCoalescing, [weak = std::weak_ptr(self_)] {
            if (auto self = weak.lock()) {
                (*self)->pendingConfigurationRefresh_ = {};
                (*self)->refresh(0.2);
            }
        });
}

void DockSpaceReservationService::startWorkspaceObservers() {
    const auto weak = std::weak_ptr(self_);
    if (c_.applications) {
        const auto launchedOrActivated = [weak](const platform::RunningApplication& application) {
            if (auto self = weak.lock()) (*self)->handleApplicationLaunchedOrActivated(application);
        };
        connections_.push_back(QObject::connect(c_.applications, &platform::Applications::applicationLaunched,
                                                launchedOrActivated));
        connections_.push_back(QObject::connect(c_.applications,
                                                &platform::Applications::applicationTerminated,
                                                [weak](const platform::RunningApplication& application) {
                                                    if (auto self = weak.lock())
                                                        (*self)->handleApplicationTerminated(application);
                                                }));
        connections_.push_back(QObject::connect(
            c_.applications, &platform::Applications::applicationActivated, launchedOrActivated));
    }
    if (c_.workspaces)
        connections_.push_back(
            QObject::connect(c_.workspaces, &platform::WorkspaceEvents::activeWorkspaceChanged, [weak] {
                if (auto self = weak.lock()) (*self)->refresh(0.15);
            }));
}

void DockSpaceReservationService::removeObservers() {
    dockObservers_.clear();
    for (auto& connection : connections_) QObject::disconnect(connection);
    connections_.clear();
}

void DockSpaceReservationService::handleApplicationLaunchedOrActivated(
    const platform::RunningApplication& application) {
    if (application.pid <= 0 || application.pid == c_.ownPid || !c_.accessibility.isTrusted()) return;
    if (!latestSnapshot_) {
        // No epoch line on this path: the state is the refresh's to report.
        latestSnapshot_ = makeSnapshot(++snapshotRevision_);
        if (!latestSnapshot_) return;
    }
    const std::int64_t revision = latestSnapshot_->revision;
    raiseRequestedRevision(revision);
    post(reservation::UpdateSnapshot{*latestSnapshot_, std::nullopt, false, std::nullopt});
    post(reservation::ScheduleTargetedSync{application.pid, revision, adjustmentDebounce});
}

void DockSpaceReservationService::handleApplicationTerminated(
    const platform::RunningApplication& application) {
    post(reservation::RemoveObserver{application.pid});
    if (latestSnapshot_)
        post(reservation::ScheduleAdjustment{latestSnapshot_->revision, {}, true, adjustmentDebounce});
}

}  // namespace wharfside
