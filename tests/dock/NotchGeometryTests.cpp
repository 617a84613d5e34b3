// The sizes of a notch dock: its thickness, flares and corners, the expanded and folded surface with
// and without a camera housing, and the screen area it is placed in.
#include <gtest/gtest.h>

#include <cmath>

#include "DockWorld.h"
#include "dock/layout/NotchGeometry.h"
#include "dock/layout/NotchLayout.h"
#include "platform/JsonCoding.h"
#include "platform/JsonText.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;

// A screen of 1440 x 900 with a 25-point panel along its top.
platform::ScreenInfo screenWithTopPanel() {
    return testing::screenWithVisibleFrame(1, "Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), true);
}

// A built-in display whose top 32 points hold a camera housing 200 wide, between the free areas
// beside it.
platform::ScreenInfo screenWithHousing() {
    auto screen =
        testing::screenWithVisibleFrame(1, "Built-in", Rect(0, 0, 1512, 982), Rect(0, 0, 1512, 950), true);
    screen.auxiliaryTopLeftArea = Rect(0, 950, 656, 32);
    screen.auxiliaryTopRightArea = Rect(856, 950, 656, 32);
    screen.topSafeAreaInset = 32;
    return screen;
}

std::function<void(DockState&)> notchSized(DockEdge edge, DockEdgeAlignment alignment, double iconSize = 45) {
    return [=](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(edge);
        s.setEdgeAlignment(alignment);
        s.setIconSize(iconSize);
    };
}

TEST(NotchGeometry, AnIconOf45GivesTheSurfaceItsThicknessFlaresCornersAndPill) {
    DockWorld world({screenWithTopPanel()});
    auto& dock =
        world.addDock({appItem("a"), appItem("b")}, notchSized(DockEdge::top, DockEdgeAlignment::leading));
    const auto screen = world.screens.screens().front();
    const double length = notchContentSize(*dock.state, *dock.model);
    EXPECT_DOUBLE_EQ(length, 45 + 45 + dock.state->iconSpacing());
    const auto g = notchLayoutGeometry(*dock.state, screen, length);
    EXPECT_EQ(g.edge, DockEdge::top);
    EXPECT_EQ(g.alignment, DockEdgeAlignment::leading);
    EXPECT_DOUBLE_EQ(g.thickness, 57);
    EXPECT_NEAR(g.cornerRadius, 23.94, 1e-9);
    EXPECT_NEAR(g.flare, 31.35, 1e-9);
    EXPECT_NEAR(g.contentInset, 31.35, 1e-9);
    EXPECT_EQ(g.topInset, 0) << "only the top centre hangs below the top panel";
    EXPECT_FALSE(g.joining);
    const Size pill = g.surfaceSize(true);
    EXPECT_NEAR(pill.width, 64.41, 1e-9);
    EXPECT_EQ(pill.height, 8) << "0.14 x 57 = 7.98 is below the minimum";
    const Size open = g.surfaceSize(false);
    EXPECT_NEAR(open.width, length + 2 * 31.35 + 10, 1e-9);
    EXPECT_EQ(open.height, 57);

    // Standing on the left edge the pill and the bar turn.
    dock.state->setPinnedEdge(DockEdge::left);
    const auto left = notchLayoutGeometry(*dock.state, screen, length);
    EXPECT_NEAR(left.surfaceSize(true).height, 64.41, 1e-9);
    EXPECT_EQ(left.surfaceSize(true).width, 8);
    EXPECT_EQ(left.surfaceSize(false).width, 57);

    // Centred at the top of a screen without a housing it hangs below the 25-point top panel.
    dock.state->setPinnedEdge(DockEdge::top);
    dock.state->setEdgeAlignment(DockEdgeAlignment::center);
    const auto centre = notchLayoutGeometry(*dock.state, screen, length);
    EXPECT_EQ(centre.topInset, 25);
    EXPECT_EQ(centre.surfaceSize(false).height, 57 + 25);
    EXPECT_NEAR(centre.surfaceSize(true).width, 64.41, 1e-9);
    EXPECT_EQ(notchLayoutGeometry(*dock.state, std::nullopt, length).topInset, 0) << "no screen, no panel";
}

TEST(NotchGeometry, AnEmptyDockIsAsLongAsItsButtonAndOddIconSizesKeepTheMinimumPill) {
    DockWorld world;
    auto& empty = world.addDock({}, notchSized(DockEdge::top, DockEdgeAlignment::center));
    EXPECT_EQ(notchContentSize(*empty.state, *empty.model), 150);

    // A thickness below zero or no number at all keeps the smallest pill; a large one scales it.
    for (const double thickness : {-18.0, std::nan("")}) {
        NotchLayoutGeometry g;
        g.thickness = thickness;
        EXPECT_EQ(g.surfaceSize(true), (Size{56, 8})) << thickness;
        EXPECT_GE(g.surfaceSize(false).width, 56) << thickness;
    }
    auto& large = world.addDock({appItem("a")}, notchSized(DockEdge::bottom, DockEdgeAlignment::center, 100));
    const auto g = notchLayoutGeometry(*large.state, std::nullopt, 100);
    EXPECT_NEAR(g.surfaceSize(true).width, 1.13 * 112, 1e-9);
    EXPECT_NEAR(g.surfaceSize(true).height, 0.14 * 112, 1e-9);
    EXPECT_NEAR(g.flare, 0.55 * 112, 1e-9);
    EXPECT_NEAR(g.cornerRadius, 0.42 * 112, 1e-9);
}

TEST(NotchGeometry, AtTheTopCentreOfAScreenWithAHousingTheSurfaceJoinsIt) {
    DockWorld world({screenWithHousing()});
    const auto screen = world.screens.screens().front();
    ASSERT_EQ(hardwareNotchMetrics(screen), (HardwareNotchMetrics{200, 32}));

    auto& dock = world.addDock({appItem("a")}, notchSized(DockEdge::top, DockEdgeAlignment::center));
    const auto g = notchLayoutGeometry(*dock.state, screen, notchContentSize(*dock.state, *dock.model));
    ASSERT_EQ(g.joining, (HardwareNotchMetrics{200, 32}));
    EXPECT_NEAR(g.flare, 0.15 * 57, 1e-9);
    EXPECT_EQ(g.topInset, 32);
    // Short content is centred under the housing: the expanded surface spans the housing and two
    // corner radii at least.
    EXPECT_NEAR(g.contentInset, 8.55 + (2 * 23.94 + 200 - (45 + 2 * 8.55 + 10)) / 2, 1e-9);
    EXPECT_EQ(g.surfaceSize(true), (Size{200, 32})) << "folded it is exactly the housing";
    EXPECT_GE(g.surfaceSize(false).width, 247.88);
    EXPECT_EQ(g.surfaceSize(false).height, 57 + 32);

    // Long content needs no centring inset.
    const auto wide = notchLayoutGeometry(*dock.state, screen, 400);
    EXPECT_NEAR(wide.contentInset, wide.flare, 1e-9);
    EXPECT_NEAR(wide.surfaceSize(false).width, 400 + 2 * 8.55 + 10, 1e-9);

    // Anywhere else on the same screen it folds into the pill.
    dock.state->setEdgeAlignment(DockEdgeAlignment::leading);
    const auto aside = notchLayoutGeometry(*dock.state, screen, 45);
    EXPECT_FALSE(aside.joining);
    EXPECT_EQ(aside.topInset, 0);
    EXPECT_NEAR(aside.surfaceSize(true).width, 64.41, 1e-9);
}

TEST(NotchGeometry, OnlyAScreenThatReportsBothFreeAreasAndAnInsetHasAHousing) {
    struct Row {
        const char* name;
        std::function<void(platform::ScreenInfo&)> change;
    };
    const std::vector<Row> rows = {
        {"no left area", [](auto& s) { s.auxiliaryTopLeftArea.reset(); }},
        {"no right area", [](auto& s) { s.auxiliaryTopRightArea.reset(); }},
        {"no inset", [](auto& s) { s.topSafeAreaInset = 0; }},
        {"an inset that is no number", [](auto& s) { s.topSafeAreaInset = std::nan(""); }},
        {"free areas as wide as the screen",
         [](auto& s) { s.auxiliaryTopRightArea = Rect(656, 950, 856, 32); }},
    };
    for (const auto& row : rows) {
        auto screen = screenWithHousing();
        row.change(screen);
        EXPECT_FALSE(hardwareNotchMetrics(screen)) << row.name;
    }
    EXPECT_FALSE(hardwareNotchMetrics(
        testing::screenWithVisibleFrame(2, "Plain", Rect(0, 0, 800, 600), Rect(0, 0, 800, 575), false)));
}

TEST(NotchGeometry, HousingMetricsAreCodedAsWidthAndHeight) {
    EXPECT_EQ(decodeJsonText<HardwareNotchMetrics>(R"({"height":32,"width":200})"),
              (HardwareNotchMetrics{200, 32}));
    EXPECT_EQ(writeJson(Coder<HardwareNotchMetrics>::encode({185.5, 32})), R"({"height":32,"width":185.5})");
    EXPECT_THROW(decodeJsonText<HardwareNotchMetrics>(R"({"width":200})"), DecodeError);
    EXPECT_THROW(decodeJsonText<HardwareNotchMetrics>(R"({"height":32})"), DecodeError);
}

TEST(NotchGeometry, APlacementAreaKeepsCornerDocksAwayFromThePerpendicularEdge) {
    DockWorld world({screenWithTopPanel()});
    const auto screen = world.screens.screens().front();
    const Rect visible = screen.visibleFrame;
    const double inset = 0.15 * 57;  // 8.55, above the 8-point minimum
    struct Row {
        DockEdge edge;
        DockEdgeAlignment alignment;
        Rect area;
    };
    const std::vector<Row> rows = {
        {DockEdge::left, DockEdgeAlignment::leading, Rect(0, 0, 1440, 875 - inset)},
        {DockEdge::left, DockEdgeAlignment::center, visible},
        {DockEdge::right, DockEdgeAlignment::trailing, Rect(0, inset, 1440, 875 - inset)},
        {DockEdge::bottom, DockEdgeAlignment::leading, Rect(inset, 0, 1440 - inset, 875)},
        {DockEdge::top, DockEdgeAlignment::trailing, Rect(0, 0, 1440 - inset, 875)},
        // The top centre reaches to the top of the screen, over the panel.
        {DockEdge::top, DockEdgeAlignment::center, Rect(0, 0, 1440, 900)},
    };
    for (const auto& row : rows) {
        auto& dock = world.addDock({appItem("a")}, notchSized(row.edge, row.alignment));
        const Rect area = notchAdjustedFrame(*dock.state, screen);
        EXPECT_NEAR(area.minX(), row.area.minX(), 1e-9) << toRaw(row.edge) << " " << toRaw(row.alignment);
        EXPECT_NEAR(area.minY(), row.area.minY(), 1e-9) << toRaw(row.edge) << " " << toRaw(row.alignment);
        EXPECT_NEAR(area.width(), row.area.width(), 1e-9) << toRaw(row.edge) << " " << toRaw(row.alignment);
        EXPECT_NEAR(area.height(), row.area.height(), 1e-9) << toRaw(row.edge) << " " << toRaw(row.alignment);
    }
    // A small icon keeps the 8-point gap; a dock in the dock layout takes the visible or whole frame.
    auto& small = world.addDock({appItem("a")}, notchSized(DockEdge::left, DockEdgeAlignment::leading, 20));
    EXPECT_NEAR(notchAdjustedFrame(*small.state, screen).height(), 875 - 8, 1e-9);
    auto& plain = world.addDock({appItem("a")}, [](DockState& s) { s.setMode(DockMode::floating); });
    EXPECT_EQ(notchAdjustedFrame(*plain.state, screen), screen.frame);
    plain.state->setMode(DockMode::fixed);
    EXPECT_EQ(notchAdjustedFrame(*plain.state, screen), visible);
}

}  // namespace
}  // namespace wharfside
