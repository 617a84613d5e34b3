// Docks out of the way of full-screen applications. Whenever the full-screen detection publishes a
// change, every dock window, primary and replica, is looked at again: a dock set to hide on full
// screen hides at once when the live check confirms it, else 0.45 s later if the state still holds;
// it comes back when its screen leaves full screen, but not within 3 s of a change of displays,
// while the screens settle.
#include <fmt/format.h>

#include "app/AppDelegate.h"
#include "dock/window/CustomWindow.h"
#include "model/PerformanceDiagnostics.h"
#include "platform/Log.h"

namespace wharfside {

namespace {

const platform::Log fullscreenCheckLog{"Fullscreen Check"};

std::string dockDetails(const Uuid& dock) {
    return "dock=" + dock.toString();
}

std::string dockAndScreenDetails(const Uuid& dock, const platform::ScreenInfo& screen) {
    return dockDetails(dock) + " screen=" + screen.name;
}

}  // namespace

void AppDelegate::recordFullscreenEvent(const std::string& event, const std::string& details) {
    if (auto* diagnostics = c_.services.diagnostics)
        diagnostics->logEvent("Fullscreen", event, details);
    else
        PerformanceDiagnostics::logEvent(event, "Fullscreen", [&details] { return details; });
}

std::optional<platform::ScreenInfo> AppDelegate::screenForFullscreenCheck(const CustomWindow& window) const {
    const Rect frame = window.frame();
    const Point centre{frame.midX(), frame.midY()};
    const auto all = screens();
    for (const auto& screen : all.connected())
        if (containsPoint(screen.frame, centre)) return screen;
    return all.containing(frame);
}

bool AppDelegate::hasPendingFullscreenHide(const Uuid& dock) const {
    const auto found = pendingFullscreenHideWorkItems_.find(dock);
    return found != pendingFullscreenHideWorkItems_.end() && found->second.isPending();
}

void AppDelegate::cancelDeferredFullscreenHide(const Uuid& dock) {
    const auto found = pendingFullscreenHideWorkItems_.find(dock);
    if (found == pendingFullscreenHideWorkItems_.end()) return;
    found->second.cancel();
    pendingFullscreenHideWorkItems_.erase(found);
    recordFullscreenEvent("fullscreen.deferredHideCancelled", dockDetails(dock));
}

void AppDelegate::reevaluateFullscreenVisibility() {
    bool inGracePeriod = false;
    if (lastScreenConfigurationChangeTime_) {
        const double elapsed = c_.clock.now().secondsSinceReferenceDate -
                               lastScreenConfigurationChangeTime_->secondsSinceReferenceDate;
        inGracePeriod = elapsed < kScreenChangeGracePeriod;
        if (inGracePeriod)
            fullscreenCheckLog.info(fmt::format(
                "Within grace period ({:.1f}s < 3.0s) - will not show docks from fullscreen", elapsed));
    }
    const auto* detection = c_.dock.environment.fullscreen;
    // Primaries first: a replica's model carries its primary's id, so the dock and its replicas
    // share one deferred hide.
    for (const auto& window : allDockWindows()) {
        const auto screen = screenForFullscreenCheck(*window);
        if (!screen) continue;
        auto& state = window->dockState();
        const Uuid id = state.id();
        if (!detection || !detection->isFullscreen(*screen)) {
            cancelDeferredFullscreenHide(id);
            if (state.isHiddenForFullscreen()) showAfterFullscreen(*window, inGracePeriod);
            continue;
        }
        const bool live = detection->detectBySpaceType(*screen);
        const bool candidate = state.hideOnFullscreen() || state.actAsDesktopWidget();
        if (candidate && !state.isHiddenForFullscreen()) {
            if (live) {
                cancelDeferredFullscreenHide(id);
                state.applyFullscreenHide();
            } else {
                scheduleDeferredFullscreenHide(*window, *screen);
            }
            continue;
        }
        if (state.isHiddenForFullscreen() && !live &&
            detection->detectionMethod(*screen) == DetectionMethod::spaceType) {
            recordFullscreenEvent("fullscreen.staleSpaceTypeShow", dockAndScreenDetails(id, *screen));
            showAfterFullscreen(*window, inGracePeriod);
        }
    }
}

void AppDelegate::scheduleDeferredFullscreenHide(CustomWindow& window, const platform::ScreenInfo& screen) {
    const Uuid id = window.dockState().id();
    // The first deferral stands.
    if (pendingFullscreenHideWorkItems_.contains(id)) return;
    recordFullscreenEvent("fullscreen.hideDeferred", dockAndScreenDetails(id, screen));
    pendingFullscreenHideWorkItems_[id] = c_.scheduler.schedule(
        kFullscreenHideConfirmationDelay,
        [weakSelf = std::weak_ptr(self_), weakWindow = std::weak_ptr(window.shared_from_this()), id] {
            const auto self = weakSelf.lock();
            if (!self) return;
            AppDelegate& delegate = **self;
            delegate.pendingFullscreenHideWorkItems_.erase(id);
            const auto w = weakWindow.lock();
            if (!w || w->isClosed() || w->dockState().isHiddenForFullscreen()) return;
            const auto now = delegate.screenForFullscreenCheck(*w);
            const auto* detection = delegate.c_.dock.environment.fullscreen;
            if (!now || !detection) return;
            const bool live = detection->detectBySpaceType(*now);
            // A published state found by the live method stands only while the live check agrees.
            const bool confirmed =
                detection->isFullscreen(*now)
                    ? !(detection->detectionMethod(*now) == DetectionMethod::spaceType && !live)
                    : live;
            if (!confirmed) return;
            delegate.recordFullscreenEvent("fullscreen.deferredHideExecuted", dockDetails(id));
            w->dockState().applyFullscreenHide();
        });
}

void AppDelegate::showAfterFullscreen(CustomWindow& window, bool inGracePeriod) {
    auto& state = window.dockState();
    if (!window.isDockVisible) {
        fullscreenCheckLog.info("Dock '" + state.customName() + "' staying hidden (isDockVisible=false)");
        return;
    }
    if (inGracePeriod) {
        fullscreenCheckLog.info("Dock '" + state.customName() + "' staying hidden during grace period");
        return;
    }
    state.clearFullscreenHide();
}

}  // namespace wharfside
