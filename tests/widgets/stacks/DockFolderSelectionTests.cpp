/*
 * Checks two pieces of folder stack logic that need no window: how clicks change the selection,
 * and how the grid is sized for the space it gets. Both tests are tables. A selection case replays
 * its clicks on a fresh object and compares the selected paths, the anchor and the focus at the
 * end; a grid case is a single call compared field by field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/stacks/DockFolderSelection.h"

namespace wharfside {
namespace {

using Set = std::set<std::string>;

TEST(DockFolderSelection, ClicksWithAndWithoutModifiers) {
    // A range follows the order of this list, not the order of the clicks.
    const std::vector<std::string> listed = {"a", "b", "c", "d", "e"};
    struct Click {
        std::string path;
        bool additive;
        bool extending;
    };
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        Set paths;
        std::optional<std::string> anchor;
        std::optional<std::string> focus;
    };
    // In the toggle case, b and then Ctrl+d give {b, d}; Ctrl+b removes b again, yet anchor and
    // focus move to b although it is no longer selected. Shift clicks leave the anchor alone: from
    // b, e selects b to e, and c then shrinks that to b and c.
    const std::vector<Case> cases = {
        {"a plain click selects one", {{"b", false, false}, {"d", false, false}}, {"d"}, "d", "d"},
        {"Ctrl adds and toggles",
         {{"b", false, false}, {"d", true, false}, {"b", true, false}},
         {"d"},
         "b",
         "b"},
        {"Shift takes the range from the anchor, either way",
         {{"d", false, false}, {"b", false, true}},
         {"b", "c", "d"},
         "d",
         "b"},
        {"a second Shift click replaces the range",
         {{"b", false, false}, {"e", false, true}, {"c", false, true}},
         {"b", "c"},
         "b",
         "c"},
        {"Ctrl+Shift adds the range to what is selected",
         {{"a", false, false}, {"d", true, false}, {"e", true, true}},
         {"a", "d", "e"},
         "d",
         "e"},
        {"Shift without an anchor is a plain click", {{"c", false, true}}, {"c"}, "c", "c"},
        {"Shift from an anchor no longer listed is a plain click",
         {{"gone", false, false}, {"c", false, true}},
         {"c"},
         "c",
         "c"},
    };
    for (const auto& c : cases) {
        DockFolderSelection selection;
        for (const auto& click : c.clicks)
            selection.select(click.path, listed, click.additive, click.extending);
        EXPECT_EQ(selection.paths, c.paths) << c.what;
        EXPECT_EQ(selection.anchor, c.anchor) << c.what;
        EXPECT_EQ(selection.focus, c.focus) << c.what;
    }
}

TEST(DockFolderGridMetrics, FitsTheGridToTheSpace) {
    using D = DockFolderGridDensity;
    struct Case {
        std::int64_t gridSize;
        D density;
        double maxWidth, maxHeight;
        DockFolderGridMetrics expected;
    };
    // Grid size is held between 3 and 8. Four tiles of 92 with gaps of 10 and 24 for the edges
    // give 4 * 92 + 3 * 10 + 24 = 422. At a width of 300, three columns share 300 - 24 - 20 = 256,
    // hence 85.33 each. The height still counts four rows there: 4 * 93 + 3 * 10 + 150 = 552.
    const std::vector<Case> cases = {
        {4, D::comfortable, 2000, 2000, {4, 92, 93, 422, 552}},
        {12, D::comfortable, 5000, 5000, {8, 92, 93, 830, 964}},
        {1, D::comfortable, 5000, 5000, {3, 92, 93, 320, 449}},
        {4, D::compact, 2000, 2000, {4, 78, 85, 366, 520}},
        {4, D::comfortable, 100, 300, {1, 76, 93, 100, 300}},
        {4, D::comfortable, -5, -5, {1, 1, 93, 1, 1}},
        {4, D::comfortable, 300, 2000, {3, 85.333333333333329, 93, 300, 552}},
    };
    for (const auto& c : cases) {
        const auto m = appStackGridMetrics(c.gridSize, c.density, c.maxWidth, c.maxHeight);
        EXPECT_EQ(m.columns, c.expected.columns) << c.gridSize << " " << c.maxWidth;
        EXPECT_DOUBLE_EQ(m.tileWidth, c.expected.tileWidth) << c.gridSize << " " << c.maxWidth;
        EXPECT_EQ(m.tileHeight, c.expected.tileHeight);
        EXPECT_EQ(m.width, c.expected.width) << c.gridSize << " " << c.maxWidth;
        EXPECT_EQ(m.height, c.expected.height) << c.gridSize << " " << c.maxHeight;
    }
}

}  // namespace
}  // namespace wharfside
