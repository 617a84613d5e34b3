/*
 * Checks the arithmetic that lays out a pinned folder's panel and its cells, with no window
 * involved. Settings and a screen area give the panel size, that size and the dock icon's frame
 * give its origin, and the panel's width then gives the item size from which the cell frames are
 * flowed. The grid test runs most of that chain, feeding each result into the next, while the
 * others pin single steps with worked numbers. Screen coordinates have y growing upwards, so an
 * origin is a lower-left corner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "widgets/folders/FolderBrowserLayout.h"

namespace wharfside {
namespace {

using Layout = FolderBrowserSettings::Layout;

// The icon size and column count are stored as given, so out-of-range values such as icon 200 or
// 20 columns reach the layout functions, which have to limit them themselves.
FolderBrowserSettings browserSettings(Layout layout, double icon, std::int64_t columns, bool names = true) {
    FolderBrowserSettings settings;
    settings.layout = layout;
    settings.iconSize = icon;
    settings.columns = columns;
    settings.showNames = names;
    return settings;
}

// Grid widths agree with columns * (icon + 38) + 24: 4 * 86 + 24 = 368, while 3 * 62 + 24 = 210 is
// raised to 360. Lists and fans are 390 wide whatever the icon or columns.
TEST(FolderBrowserLayout, PanelSizeFollowsLayoutAndScreen) {
    struct Case {
        const char* name;
        FolderBrowserSettings settings;
        Rect usable;
        Size expected;
    };
    const Rect wide(0, 0, 1440, 900);
    // The screen takes 24 off the width and 50 off the height it allows: 1024 - 24 = 1000 and 500
    // - 50 = 450. On the 10 x 20 screen both would be negative, and 1 is the floor. Icon 200 with
    // 20 columns is cut to 96 with 8, so 8 * 134 + 24 = 1096.
    const Case cases[] = {
        {"grid 48/4", browserSettings(Layout::grid, 48, 4), wide, {368, 570}},
        {"grid 24/3 raised to 360", browserSettings(Layout::grid, 24, 3), wide, {360, 570}},
        {"grid 96/8 held to the screen",
         browserSettings(Layout::grid, 96, 8),
         Rect(0, 0, 1024, 768),
         {1000, 570}},
        {"list", browserSettings(Layout::list, 96, 8), wide, {390, 570}},
        {"fan", browserSettings(Layout::fan, 24, 3), wide, {390, 570}},
        {"short screen", browserSettings(Layout::list, 48, 4), Rect(0, 0, 1440, 500), {390, 450}},
        {"clamped settings", browserSettings(Layout::grid, 200, 20), wide, {1096, 570}},
        {"tiny screen", browserSettings(Layout::grid, 48, 4), Rect(0, 0, 10, 20), {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(pinnedFolderPanelSize(c.settings, c.usable), c.expected) << c.name;
}

// The panel width is chosen before it is known whether a scroll bar takes some of it. The cells
// must absorb that loss by narrowing, because a column dropped to the next row would break the
// count the user chose.
TEST(FolderBrowserLayout, AGridPanelKeepsItsColumnsBesideItsScrollBar) {
    const Rect wide(0, 0, 1920, 1080);
    for (const double bar : {0.0, 12.0, 15.0, 17.0})
        for (const double icon : {24.0, 48.0, 64.0, 96.0})
            for (const std::int64_t columns : {3, 4, 6, 8}) {
                SCOPED_TRACE(std::to_string(bar) + " " + std::to_string(icon) + " " +
                             std::to_string(columns));
                const auto settings = browserSettings(Layout::grid, icon, columns);
                const Size panel = pinnedFolderPanelSize(settings, wide);
                if (panel.width <= 360) continue;  // raised to the least width: room to spare
                // The cells' area with the scroll bar showing beside it.
                const double area = panel.width - bar;
                const FolderBrowserItemSize item = pinnedFolderItemSize(settings, area, bar);
                // Sixteen cells make two full rows at the largest count, 8, so the first cell of
                // the second row exists for each column count tried.
                const auto frames = folderBrowserCellFrames(16, item.size, area, false);
                EXPECT_EQ(frames[std::size_t(columns - 1)].origin.y, frames[0].origin.y) << "one row";
                EXPECT_GT(frames[std::size_t(columns)].origin.y, frames[0].origin.y);
                // The tolerance covers rounding when the area is divided among the columns; 12 is
                // the margin at the right edge.
                EXPECT_LE(frames[std::size_t(columns - 1)].origin.x + item.size.width, area - 12 + 1e-6)
                    << "inside the area";
            }
}

// A horizontal dock puts the panel 10 above or below the icon, centred on it; a vertical dock puts
// it 10 to one side. The result is then kept 6 inside the usable area.
TEST(FolderBrowserLayout, PanelSitsBesideTheIconInsideTheScreen) {
    struct Case {
        const char* name;
        Rect anchor;
        bool vertical;
        Point expected;
    };
    // A 1440 x 900 screen whose usable part starts above a 70 high bottom strip; the panel 368 x 570.
    const Rect usable(0, 0, 1440, 900);
    const Size panel{368, 570};
    // For the bottom dock, x is 700 + 24 - 184 = 540 and y is 10 + 48 + 10 = 68. At the right
    // dock, the right side would start at 1382 + 48 + 10 = 1440, the screen's edge, so the panel
    // goes left. In the bottom-left corner, centring gives 24 - 184 = -160, which becomes 6.
    const Case cases[] = {
        {"bottom dock: 10 above, centred", Rect(700, 10, 48, 48), false, {724 - 184, 68}},
        {"top dock: 10 below", Rect(700, 842, 48, 48), false, {724 - 184, 842 - 570 - 10}},
        {"left dock: 10 to the right, centred", Rect(10, 400, 48, 48), true, {68, 424 - 285}},
        {"right dock: to the left", Rect(1382, 400, 48, 48), true, {1382 - 368 - 10, 424 - 285}},
        {"bottom-left corner: 6 inside", Rect(0, 0, 48, 48), false, {6, 58}},
        {"top-right corner: 6 inside", Rect(1392, 852, 48, 48), false, {1440 - 368 - 6, 852 - 570 - 10}},
        {"vertical dock at the bottom corner", Rect(0, 0, 48, 48), true, {58, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinnedFolderPanelOrigin(c.anchor, usable, panel, c.vertical), c.expected) << c.name;
    // Larger than the screen: 6 from its left and bottom edges.
    EXPECT_EQ(pinnedFolderPanelOrigin(Rect(100, 100, 48, 48), Rect(0, 0, 300, 200), {400, 300}, false),
              (Point{6, 6}));
}

// Cells share the width less 24 of margins and 10 between neighbours: (400 - 24 - 30) / 4 = 86.5.
// Height is the icon plus 48 in a grid with names, and the icon plus 16 in a grid without them, a
// list or a fan.
TEST(FolderBrowserLayout, ItemSizeOfEachLayout) {
    struct Case {
        const char* name;
        FolderBrowserSettings settings;
        double width;
        FolderBrowserItemSize expected;
    };
    const Case cases[] = {
        {"grid with names", browserSettings(Layout::grid, 48, 4), 400, {{86.5, 96}, false}},
        {"grid without names: 32 shorter",
         browserSettings(Layout::grid, 48, 4, false),
         400,
         {{86.5, 64}, false}},
        {"list rows span the width", browserSettings(Layout::list, 48, 4, false), 400, {{376, 64}, false}},
        {"fan rows fan", browserSettings(Layout::fan, 32, 4), 400, {{376, 48}, true}},
        // 2 columns asked for: 3 when 3 fit.
        {"columns at least 3", browserSettings(Layout::grid, 48, 2), 400, {{(376 - 20) / 3.0, 96}, false}},
        // 10 asked for, 8 at most; the width fits only 6 of them.
        {"the width limits the columns",
         browserSettings(Layout::grid, 24, 10),
         400,
         {{(376 - 50) / 6.0, 72}, false}},
        {"too narrow for one icon: one column", browserSettings(Layout::grid, 48, 4), 30, {{6, 96}, false}},
        {"nothing left: 1 wide", browserSettings(Layout::grid, 48, 4), 10, {{1, 96}, false}},
        {"icon 200 draws 96", browserSettings(Layout::list, 200, 4), 400, {{376, 112}, false}},
        {"icon 10 draws 24", browserSettings(Layout::list, 10, 4), 400, {{376, 40}, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(pinnedFolderItemSize(c.settings, c.width), c.expected) << c.name;
}

// Positions 0 and 11 of each group of twelve are unshifted, so rows 11 and 12 both stand at the
// margin. The checked value agrees with a half sine 24 high: 24 * sin(5 * pi / 11) = 23.76.
TEST(FolderBrowserLayout, FanBulgesOverEveryTwelveRows) {
    for (const std::int64_t unshifted : {0, 11, 12, 23})
        EXPECT_NEAR(fanOffset(unshifted), 0, 1e-9) << unshifted;
    EXPECT_NEAR(fanOffset(5), 23.76, 0.01);
    EXPECT_NEAR(fanOffset(17), fanOffset(5), 1e-9);
    for (std::int64_t i = 1; i < 11; ++i) {
        EXPECT_GT(fanOffset(i), 0) << i;
        EXPECT_LE(fanOffset(i), kFolderBrowserFanDepth) << i;
    }

    // Fan cells give up 24 of their 376 width to make room for the shift. At row 5 the right edge
    // is 12 + 23.76 + 352 = 387.76, still within 400 - 12 = 388. The row step is 48 + 10 = 58.
    const auto frames = folderBrowserCellFrames(24, {376, 48}, 400, true);
    ASSERT_EQ(frames.size(), 24u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_DOUBLE_EQ(frames[i].size.width, 352) << i;
        EXPECT_DOUBLE_EQ(frames[i].origin.x, 12 + fanOffset(static_cast<std::int64_t>(i))) << i;
        EXPECT_DOUBLE_EQ(frames[i].origin.y, 12 + 58.0 * static_cast<double>(i)) << i;
    }
}

// The column count has to agree with the flow, or moving by a row would land on the wrong cell.
// Four cells fill the width exactly, 4 * 86.5 + 30 = 376, so the fourth must not be lost to
// rounding. An area too narrow for a cell still counts one column.
TEST(FolderBrowserLayout, CellsFlowIntoRowsAndArrowColumnsMatch) {
    const auto frames = folderBrowserCellFrames(6, {86.5, 96}, 400, false);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0], Rect(12, 12, 86.5, 96));
    EXPECT_EQ(frames[3], Rect(12 + 3 * 96.5, 12, 86.5, 96));
    EXPECT_EQ(frames[4], Rect(12, 118, 86.5, 96));
    EXPECT_EQ(folderBrowserColumns(400, 86.5), 4);
    EXPECT_EQ(folderBrowserColumns(400, 376), 1);
    EXPECT_EQ(folderBrowserColumns(10, 86.5), 1);
}

// Only the density changes between the two calls, so the difference of 8 in height comes from it
// alone.
TEST(FolderBrowserLayout, AppStackTilesFollowTheStackDensity) {
    DockFolderConfiguration stack;
    stack.gridSize = 4;
    stack.gridDensity = DockFolderGridDensity::compact;
    const auto compact = appStackItemSize(stack, 2000, 800);
    EXPECT_DOUBLE_EQ(compact.size.height, 85);
    EXPECT_FALSE(compact.fan);
    stack.gridDensity = DockFolderGridDensity::comfortable;
    EXPECT_DOUBLE_EQ(appStackItemSize(stack, 2000, 800).size.height, 93);
}

}  // namespace
}  // namespace wharfside
