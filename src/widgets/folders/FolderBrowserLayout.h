#pragma once

#include <cstdint>
#include <vector>

#include "model/FolderBrowserSettings.h"
#include "platform/Geometry.h"
#include "widgets/stacks/DockFolderConfiguration.h"

namespace wharfside {

// The sizes and places of the folder browser and its panel, in points. Pure; any thread.

// The insets and gaps of the browser's cell grid.
inline constexpr double kFolderBrowserInset = 12;
inline constexpr double kFolderBrowserSpacing = 10;
// How far a fanned row moves to the right at most, and how much narrower every fanned row is.
inline constexpr double kFolderBrowserFanDepth = 24;

// The size of every cell, and whether the rows fan out.
struct FolderBrowserItemSize {
    Size size;
    bool fan = false;
    friend bool operator==(const FolderBrowserItemSize&, const FolderBrowserItemSize&) = default;
};

// A folder's cells under its settings in a content this wide: a grid of at most the settings'
// columns that fit, or one row per entry (list and fan).
FolderBrowserItemSize pinnedFolderItemSize(const FolderBrowserSettings& settings, double contentWidth,
                                           double scrollBarRoom = 0);
// An app stack's tiles, sized from its grid settings for this content.
FolderBrowserItemSize appStackItemSize(const DockFolderConfiguration& configuration, double contentWidth,
                                       double height);
// How far the fan moves the row with this index to the right: a half sine over every twelve rows.
double fanOffset(std::int64_t index);
// The cells of `count` entries flowed into rows from the top-left inset of a content this wide
// (y down, as the view draws); a fanned row moves right and is narrower by the fan's depth.
std::vector<Rect> folderBrowserCellFrames(std::size_t count, Size item, double contentWidth, bool fan);
// How many cells one row holds, for the arrow keys' vertical step.
std::int64_t folderBrowserColumns(double contentWidth, double itemWidth);

// The pinned panel: its size for the settings on a screen's usable area, and where it sits beside
// the icon `anchor` (desktop coordinates, y up) so that it stays 6 inside the area.
Size pinnedFolderPanelSize(const FolderBrowserSettings& settings, const Rect& usable);
Point pinnedFolderPanelOrigin(const Rect& anchor, const Rect& usable, Size panel, bool vertical);

}  // namespace wharfside
