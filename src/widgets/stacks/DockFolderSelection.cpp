/*
 * Two separate jobs for the folder grid: `select` turns a click into a new set of paths, anchor
 * and focus, and `appStackGridMetrics` turns the space on offer into columns and tile sizes.
 * `select` changes just the struct it is called on, and the metrics depend on their arguments
 * alone.
 */
#include "widgets/stacks/DockFolderSelection.h"

#include <algorithm>
#include <cmath>

namespace wharfside {

void DockFolderSelection::select(const std::string& path, const std::vector<std::string>& listed,
                                 bool additive, bool extending) {
    if (extending && anchor && !listed.empty()) {
        const auto from = std::find(listed.begin(), listed.end(), *anchor);
        const auto to = std::find(listed.begin(), listed.end(), path);
        // An anchor or path that is no longer listed makes no range; the click then counts as a
        // plain or additive one.
        if (from != listed.end() && to != listed.end()) {
            // With a, b, c, d listed, anchor c and a click on a, low is a and high is c; `high +
            // 1` takes c in too.
            const auto [low, high] = std::minmax(from, to);
            if (!additive) paths.clear();
            paths.insert(low, high + 1);
            focus = path;
            return;
        }
    }
    if (!additive) {
        paths = {path};
    } else if (!paths.erase(path)) {
        paths.insert(path);
    }
    anchor = path;
    focus = path;
}

DockFolderGridMetrics appStackGridMetrics(std::int64_t gridSize, DockFolderGridDensity density,
                                          double maxWidth, double maxHeight) {
    const auto n = std::clamp(gridSize, DockFolderConfiguration::kMinimumGridSize,
                              DockFolderConfiguration::kMaximumGridSize);
    const bool compact = density == DockFolderGridDensity::compact;
    const double pitch = compact ? 88 : 102;
    const double fitWidth = compact ? 78 : 92;
    DockFolderGridMetrics metrics;
    metrics.tileHeight = compact ? 85 : 93;
    metrics.width = std::max(1.0, std::min(maxWidth, pitch * double(n) + 14));
    const double fit = std::floor((metrics.width - 14) / fitWidth);
    // The cap matters: compact with n = 8 is 718 wide, and floor(704 / 78) would give 9 columns.
    metrics.columns = fit < 1 ? 1 : std::min<std::int64_t>(std::int64_t(fit), n);
    metrics.tileWidth =
        std::max(1.0, (metrics.width - 24 - double(metrics.columns - 1) * 10) / double(metrics.columns));
    metrics.height = std::max(1.0, std::min(maxHeight, (metrics.tileHeight + 10) * double(n) + 140));
    return metrics;
}

}  // namespace wharfside
