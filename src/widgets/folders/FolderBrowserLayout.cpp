/*
 * Works out cell sizes, cell positions and the panel's frame for the folder browser by arithmetic
 * on the values passed in, keeping no state. The item size comes first, and laying out the cells
 * then derives the row length from it again, so both sides must use the same inset and spacing.
 * Divisors and sizes are held to at least 1 where a narrow area could bring them to zero or below.
 */
#include "widgets/folders/FolderBrowserLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/stacks/DockFolderSelection.h"

namespace wharfside {

FolderBrowserItemSize pinnedFolderItemSize(const FolderBrowserSettings& settings, double contentWidth,
                                           double scrollBarRoom) {
    const double icon = settings.clampedIconSize();
    const double available = std::max(contentWidth - 2 * kFolderBrowserInset, 1.0);
    using Layout = FolderBrowserSettings::Layout;
    // List and fan give each entry the full width, so one cell fills a row.
    if (settings.layout != Layout::grid) return {{available, icon + 16}, settings.layout == Layout::fan};
    // The columns that fit the panel; a scroll bar's room narrows them rather than taking one away.
    const auto fit = static_cast<std::int64_t>(
        std::floor((available + std::max(scrollBarRoom, 0.0) + kFolderBrowserSpacing) / (icon + 38)));
    // The settings' columns are an upper limit. With icon 64, content 400 wide and no scroll bar,
    // 376 is available and floor(386 / 102) = 3 columns fit; four wanted columns become three,
    // each (376 - 20) / 3, about 118.7 wide.
    const std::int64_t columns = fit < 1 ? 1 : std::min(settings.clampedColumns(), fit);
    const double width = std::max(
        (available - kFolderBrowserSpacing * static_cast<double>(columns - 1)) / static_cast<double>(columns),
        1.0);
    return {{width, icon + (settings.showNames ? 48 : 16)}, false};
}

FolderBrowserItemSize appStackItemSize(const DockFolderConfiguration& configuration, double contentWidth,
                                       double height) {
    const auto metrics = appStackGridMetrics(configuration.clampedGridSize(), configuration.gridDensity,
                                             contentWidth, std::max(height, 1.0));
    return {{metrics.tileWidth, metrics.tileHeight}, false};
}

// Rows 0 and 11 stay in place and rows 5 and 6 move furthest, by about 23.8; row 12 starts the
// curve again.
double fanOffset(std::int64_t index) {
    const auto k = static_cast<double>(index % 12);
    return std::sin(k / 11 * std::numbers::pi) * kFolderBrowserFanDepth;
}

std::vector<Rect> folderBrowserCellFrames(std::size_t count, Size item, double contentWidth, bool fan) {
    std::vector<Rect> frames;
    frames.reserve(count);
    const double available = std::max(contentWidth - 2 * kFolderBrowserInset, 1.0);
    // Cells made to fill the row exactly fit it, also where the division falls a hair short.
    const auto perRow = static_cast<std::size_t>(std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::floor(
               (available + kFolderBrowserSpacing) / (item.width + kFolderBrowserSpacing) + 1e-9))));
    for (std::size_t i = 0; i < count; ++i) {
        // Whole-number division gives the row and the remainder the column: with 3 per row, entry
        // 7 is in row 2, column 1, both counted from 0.
        const double row = static_cast<double>(i / perRow);
        const double column = static_cast<double>(i % perRow);
        Rect frame(kFolderBrowserInset + column * (item.width + kFolderBrowserSpacing),
                   kFolderBrowserInset + row * (item.height + kFolderBrowserSpacing), item.width,
                   item.height);
        // The width lost equals the largest shift, so a shifted row does not pass the right edge
        // of an unfanned one. The shift goes by entry, which is also the row, as fan cells take
        // the full width.
        if (fan) {
            frame.origin.x += fanOffset(static_cast<std::int64_t>(i));
            frame.size.width = std::max(frame.size.width - kFolderBrowserFanDepth, 1.0);
        }
        frames.push_back(frame);
    }
    return frames;
}

std::int64_t folderBrowserColumns(double contentWidth, double itemWidth) {
    // 14 is the two insets of 12 less one gap of 10, since no gap follows the last cell: content
    // 390 and cells of 110 give floor(376 / 120) = 3.
    const auto columns = static_cast<std::int64_t>(std::floor((contentWidth - 14) / (itemWidth + 10)));
    return std::max<std::int64_t>(columns, 1);
}

Size pinnedFolderPanelSize(const FolderBrowserSettings& settings, const Rect& usable) {
    double width =
        settings.layout == FolderBrowserSettings::Layout::grid
            ? (settings.clampedIconSize() + 38) * static_cast<double>(settings.clampedColumns()) + 24
            : 390;
    // The screen's limit is applied last and so wins over the minimum of 360. Icon 64 in 4 columns
    // wants 102 * 4 + 24 = 432, which a usable width of 400 cuts to 376.
    width = std::min(std::max(width, 360.0), std::max(usable.width() - 24, 1.0));
    const double height = std::min(std::max(usable.height() - 50, 1.0), 570.0);
    return {width, height};
}

Point pinnedFolderPanelOrigin(const Rect& anchor, const Rect& usable, Size panel, bool vertical) {
    double x = 0;
    double y = 0;
    if (vertical) {
        const double right = usable.maxX() - anchor.maxX();
        const double left = anchor.minX() - usable.minX();
        // The side with less room is taken as the dock's, and the panel opens towards the other,
        // 10 from the icon. An icon from x 0 to 60 at the left of a wide screen puts the panel at
        // x 70.
        x = left <= right ? anchor.maxX() + 10 : anchor.minX() - panel.width - 10;
        y = anchor.midY() - panel.height / 2;
    } else {
        const double above = usable.maxY() - anchor.maxY();
        const double below = anchor.minY() - usable.minY();
        y = below <= above ? anchor.maxY() + 10 : anchor.minY() - panel.height - 10;
        x = anchor.midX() - panel.width / 2;
    }
    constexpr double margin = 6;
    // The inner max keeps the upper limit from falling below the lower one: a panel too large for
    // the area starts at the margin from its minimum edge and runs over the far one.
    x = std::min(std::max(x, usable.minX() + margin),
                 std::max(usable.minX() + margin, usable.maxX() - panel.width - margin));
    y = std::min(std::max(y, usable.minY() + margin),
                 std::max(usable.minY() + margin, usable.maxY() - panel.height - margin));
    return {x, y};
}

}  // namespace wharfside
