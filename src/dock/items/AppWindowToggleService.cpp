#include "dock/items/AppWindowToggleService.h"

#include <QString>
#include <algorithm>

namespace wharfside {

bool AppWindowToggleService::isRunning(int pid) const {
    const auto running = applications_.runningApplications();
    return std::any_of(running.begin(), running.end(), [pid](const auto& a) { return a.pid == pid; });
}

DockItemActivationResult AppWindowToggleService::handleDockItemActivation(
    const std::optional<platform::RunningApplication>& application,
    const DockItemActivationRequest& request) {
    using Kind = DockItemActivationResult::Kind;
    if (!application || !isRunning(application->pid)) {
        const bool launched = request.launchOrReopen && request.launchOrReopen();
        return {launched ? Kind::launchedOrReopened : Kind::failed, std::nullopt};
    }
    if (applications_.activate(application->pid)) return {Kind::requestedAppActivation, std::nullopt};
    // Running without a window: ask it to open one again.
    const bool reopened = request.launchOrReopen && request.launchOrReopen();
    return {reopened ? Kind::launchedOrReopened : Kind::failed, std::nullopt};
}

std::vector<PreviewWindowDescriptor> AppWindowToggleService::cachedPreviewWindows(
    const platform::RunningApplication&) {
    return {};
}

bool AppWindowToggleService::focusPreviewWindow(const PreviewWindowDescriptor&,
                                                const platform::RunningApplication& application) {
    return applications_.activate(application.pid);
}

bool AppWindowToggleService::unhideIfHidden(const platform::RunningApplication& application) {
    return applications_.activate(application.pid);
}

std::string windowEntryLabel(const PreviewWindowDescriptor& window) {
    const std::string title = QString::fromStdString(window.title).trimmed().toStdString();
    if (title.empty()) return window.state.isMinimized ? "Minimized Window" : "Window";
    return window.state.isMinimized ? title + " (Minimized)" : title;
}

}  // namespace wharfside
