#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "widgets/stacks/DockFolderConfiguration.h"

namespace wharfside {

// The selected entries of the browser's grid, by path. Main thread.
struct DockFolderSelection {
    std::set<std::string> paths;
    std::optional<std::string> anchor;  // where a range starts: the last click that made no range
    std::optional<std::string> focus;   // the entry clicked last

    // A click on `path` among the listed paths: with `extending` (Shift) the range from the anchor,
    // with `additive` (Ctrl) added to or toggled in what is selected, else the entry alone.
    void select(const std::string& path, const std::vector<std::string>& listed, bool additive,
                bool extending);

    friend bool operator==(const DockFolderSelection&, const DockFolderSelection&) = default;
};

// How the app stack's grid fits a space, in pixels.
struct DockFolderGridMetrics {
    std::int64_t columns = 1;
    double tileWidth = 1;
    double tileHeight = 1;
    double width = 1;  // of the grid area: the panel's content
    double height = 1;

    friend bool operator==(const DockFolderGridMetrics&, const DockFolderGridMetrics&) = default;
};

// The columns and tiles of a grid of `gridSize` (3...8) columns and rows in at most this space.
DockFolderGridMetrics appStackGridMetrics(std::int64_t gridSize, DockFolderGridDensity density,
                                          double maxWidth, double maxHeight);

}  // namespace wharfside
