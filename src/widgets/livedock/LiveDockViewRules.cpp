#include "widgets/livedock/LiveDockViewRules.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "dock/items/ApplicationResolution.h"
#include "dock/views/IconMetrics.h"
#include "model/DockItem.h"
#include "model/NotificationSettings.h"
#include "platform/Log.h"

namespace wharfside::LiveDockViewRules {

std::optional<BadgeValue> badge(const LiveDockItem& item, bool showBadge,
                                const NotificationSettings& settings) {
    if (!showBadge || item.type != LiveDockItemType::application) return std::nullopt;
    // The dock's own rule, on the fields it reads.
    DockItem shown(item.name, item.path, DockItemType::application, item.bundleID);
    shown.notificationCount = item.notificationCount;
    return IconMetrics::badge(shown, settings);
}

DockEdge pinnedEdge(std::optional<DockEdge> edge, DockOrientation orientation) {
    if (edge) return *edge;
    return orientation == DockOrientation::vertical ? DockEdge::left : DockEdge::bottom;
}

bool showsRunningIndicator(const LiveDockConfiguration& configuration, const LiveDockItem& item) {
    return configuration.mode == LiveDockMode::fullDock && configuration.showRunningIndicators &&
           item.isRunning;
}

Size spacerSize(double widthMultiplier, double iconSize, DockOrientation orientation) {
    const double along = iconSize * widthMultiplier;
    return orientation == DockOrientation::horizontal ? Size{along, iconSize} : Size{iconSize, along};
}

std::vector<std::string> resizeSignature(const std::vector<LiveDockItem>& items) {
    std::vector<std::string> signature;
    signature.reserve(items.size());
    for (const LiveDockItem& item : items) {
        const double width = item.type == LiveDockItemType::spacer ? item.spacerWidthMultiplier : 1.0;
        signature.push_back(fmt::format("{}|{}|{}|{}|{}", item.stableID, item.isRunning ? 1 : 0,
                                        item.isPinned ? 1 : 0, item.notificationCount, width));
    }
    return signature;
}

LiveDockConfiguration hiding(LiveDockConfiguration configuration, const LiveDockItem& item) {
    auto& hidden = configuration.hiddenItems;
    const bool known = std::any_of(hidden.begin(), hidden.end(), [&](const LiveDockHiddenItem& entry) {
        return entry.stableID == item.stableID;
    });
    if (!known) hidden.push_back({item.stableID, item.name, item.type});
    return configuration;
}

LiveDockConfiguration showing(LiveDockConfiguration configuration, const std::string& stableID) {
    std::erase_if(configuration.hiddenItems,
                  [&](const LiveDockHiddenItem& entry) { return entry.stableID == stableID; });
    return configuration;
}

std::string spacingLabel(double spacing) {
    // Beyond a whole number's range the label stops at its ends; no number reads 0.
    long long whole = 0;
    if (std::isfinite(spacing)) {
        const double truncated = std::trunc(spacing);
        constexpr double top = static_cast<double>(std::numeric_limits<long long>::max());
        whole = truncated >= top    ? std::numeric_limits<long long>::max()
                : truncated <= -top ? std::numeric_limits<long long>::min()
                                    : static_cast<long long>(truncated);
    }
    return fmt::format("{}px", whole);
}

std::optional<platform::RunningApplication> runningApplication(const LiveDockItem& item,
                                                               const platform::Applications& applications) {
    if (item.type != LiveDockItemType::application) return std::nullopt;
    const auto running = applications.runningApplications();
    // An application is all its processes; it is known by its first.
    const auto leadOf = [&](int pid) -> std::optional<platform::RunningApplication> {
        for (const auto& application : running) {
            const auto processes = platform::applicationProcesses(application);
            if (std::find(processes.begin(), processes.end(), pid) == processes.end()) continue;
            for (const auto& lead : running)
                if (lead.pid == platform::leadProcess(application)) return lead;
            return application;
        }
        return std::nullopt;
    };
    const auto entryFile =
        [&](const platform::RunningApplication& application) -> std::optional<std::string> {
        if (!application.desktopId) return std::nullopt;
        const auto installed = applications.installedApplication(*application.desktopId);
        if (!installed) return std::nullopt;
        return installed->file.string();
    };
    // A process id can outlive its application: it counts only while it still runs the item's entry.
    LiveDockItem lookedUp = item;
    if (item.processIdentifier)
        if (const auto application = leadOf(*item.processIdentifier)) {
            const auto file = entryFile(*application);
            if (file && liveDockNormalizedPath(*file) == liveDockNormalizedPath(item.path))
                return application;
            // The process runs another entry now: it must not stand for this item below either.
            if (file) lookedUp.processIdentifier.reset();
        }
    std::vector<const platform::RunningApplication*> leads;
    std::vector<LiveDockRunningApplicationMatchCandidate> candidates;
    for (const auto& application : running) {
        if (application.pid != platform::leadProcess(application)) continue;
        leads.push_back(&application);
        candidates.push_back(
            {entryFile(application), ApplicationResolution::bundleIdentifier(application), application.pid});
    }
    const auto index = runningApplicationMatchIndex(lookedUp, candidates);
    if (!index) return std::nullopt;
    return *leads[*index];
}

bool launchEntry(const LiveDockItem& item, platform::Applications& applications) {
    const auto entry = ApplicationResolution::resolveApplicationPath(item.path, item.bundleID, applications);
    if (!entry) return false;
    try {
        applications.launchFile(*entry);
    } catch (const platform::LaunchError& error) {
        platform::Log{"LiveDockItemView"}.info("Failed to open " + *entry + ": " + error.what());
    }
    return true;
}

}  // namespace wharfside::LiveDockViewRules
