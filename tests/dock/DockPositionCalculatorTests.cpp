/*
 * Checks the placement arithmetic for docks from the bottom up: first the free functions that put
 * a size on an edge, pull a frame onto bounds and reject unusable frames, then the calculator that
 * answers a whole request. Coordinates run upward, so a rectangle's origin is its lower left
 * corner and the top end has the larger y. The fixtures hold a simulated world, built anew for
 * each test, whose main screen has the visible frame Rect(0, 25, 1440, 875). Several tests also
 * compare log texts, so rewording a message breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DockWorld.h"
#include "dock/layout/DockPositionCalculator.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::DockWorld;
using testing::screenWithVisibleFrame;

// NaN compares false with every number, so a plain test such as spacing < 0 lets it through; it
// needs a check of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FixedDockOrigin, Table) {
    struct Case {
        const char* what;
        DockEdge edge;
        DockEdgeAlignment alignment;
        Size size;
        DockEdgePadding padding;
        double spacing;
        Rect bounds;
        Point expected;
    };
    // The right side is at 1440 and the top at 25 + 875 = 900; the lowest 25 points are not
    // available to docks.
    const Rect visible(0, 25, 1440, 875);
    // Padding is written top, right, bottom, left. On the right edge trailing row, x is 1440 - 60
    // - 7 - 5 = 1368, because padding and spacing both push the dock away from its edge, and y is
    // 25 + 20 = 45, because spacing does not act along the edge. Leading means the top end on a
    // vertical edge and the left end on a horizontal one, hence 900 - 400 - 10 = 490 in the second
    // row.
    const std::vector<Case> cases = {
        {"right edge centred",
         DockEdge::right,
         DockEdgeAlignment::center,
         {60, 400},
         {},
         0,
         visible,
         {1380, 262.5}},
        {"right edge leading is the top end",
         DockEdge::right,
         DockEdgeAlignment::leading,
         {60, 400},
         {10, 0, 0, 0},
         0,
         visible,
         {1380, 490}},
        {"right edge trailing is the bottom end",
         DockEdge::right,
         DockEdgeAlignment::trailing,
         {60, 400},
         {0, 7, 20, 0},
         5,
         visible,
         {1368, 45}},
        {"left edge with padding and spacing",
         DockEdge::left,
         DockEdgeAlignment::center,
         {60, 400},
         {0, 0, 0, 10},
         5,
         visible,
         {15, 262.5}},
        {"spacing that is no number counts as nothing",
         DockEdge::left,
         DockEdgeAlignment::trailing,
         {60, 400},
         {},
         kNaN,
         visible,
         {0, 25}},
        {"negative spacing counts as nothing",
         DockEdge::top,
         DockEdgeAlignment::leading,
         {400, 60},
         {},
         -8,
         visible,
         {0, 840}},
        {"bottom centred on the padded room",
         DockEdge::bottom,
         DockEdgeAlignment::center,
         {400, 60},
         {0, 300, 0, 100},
         0,
         Rect(50, 0, 1000, 800),
         {250, 0}},
        {"padding wider than the bounds centres on the left padding",
         DockEdge::bottom,
         DockEdgeAlignment::center,
         {400, 60},
         {0, 700, 0, 600},
         0,
         Rect(0, 0, 1000, 800),
         {400, 0}},
        {"top trailing keeps the right padding",
         DockEdge::top,
         DockEdgeAlignment::trailing,
         {400, 60},
         {5, 30, 0, 0},
         5,
         Rect(0, 0, 1000, 800),
         {570, 730}},
        {"bottom leading keeps the left padding, spacing lifts it",
         DockEdge::bottom,
         DockEdgeAlignment::leading,
         {400, 60},
         {0, 0, 3, 12},
         5,
         Rect(100, 40, 1000, 800),
         {112, 48}},
    };
    // Centring uses the room between the paddings: bounds from 50 to 1050 with 100 left and 300
    // right leave 150 to 750, so a width of 400 starts at 250. When the paddings exceed the
    // bounds, the room counts as zero and not as negative: 600 + (0 - 400) / 2 = 400.
    for (const auto& c : cases)
        EXPECT_EQ(fixedDockOrigin(c.edge, c.alignment, c.size, c.padding, c.spacing, c.bounds), c.expected)
            << c.what;
}

// Each axis gets at most one correction, and the left or bottom side is looked at first. A frame
// 1200 wide at x = -10 is moved to 0 and left there, although it still sticks out on the right.
// The same frame at x = 10 has no fault on the left, so its right side is pulled in to 1000, which
// gives 1000 - 1200 = -200.
TEST(ConstrainFrame, PullsOntoTheBoundsWithLeftAndBottomWinning) {
    const Rect bounds(0, 0, 1000, 800);
    struct Case {
        const char* what;
        Rect frame;
        Point expected;
    };
    const std::vector<Case> cases = {
        {"inside stays", Rect(100, 100, 200, 50), {100, 100}},
        {"off the left", Rect(-20, 100, 200, 50), {0, 100}},
        {"off the right", Rect(850, 100, 200, 50), {800, 100}},
        {"off the top", Rect(100, 780, 200, 50), {100, 750}},
        {"off the bottom", Rect(100, -5, 200, 50), {100, 0}},
        {"wider than the bounds starting inside ends at the right side", Rect(10, 0, 1200, 50), {-200, 0}},
        {"wider than the bounds starting left of them ends at the left side", Rect(-10, 0, 1200, 50), {0, 0}},
        {"taller than the bounds starting below them ends at the bottom", Rect(0, -10, 50, 900), {0, 0}},
    };
    for (const auto& c : cases) {
        const Rect result = constrainFrame(c.frame, bounds);
        EXPECT_EQ(result.origin, c.expected) << c.what;
        // Constraining only moves a frame; one that is too large keeps its size and goes on
        // overlapping the bounds.
        EXPECT_EQ(result.size, c.frame.size) << c.what;
    }
}

// One bad component is enough to reject a frame, and zero counts as bad for a width or height. A
// negative origin is fine, since a screen to the left of the main one has negative coordinates.
TEST(IsUsableFrame, NeedsAFiniteOriginAndAPositiveFiniteSize) {
    EXPECT_TRUE(isUsableFrame(Rect(-5, 3, 1, 1)));
    EXPECT_FALSE(isUsableFrame(Rect(0, 0, 0, 10)));
    EXPECT_FALSE(isUsableFrame(Rect(0, 0, 10, -1)));
    EXPECT_FALSE(isUsableFrame(Rect(kNaN, 0, 10, 10)));
    EXPECT_FALSE(isUsableFrame(Rect(0, kInf, 10, 10)));
    EXPECT_FALSE(isUsableFrame(Rect(0, 0, kInf, 10)));
}

// The world is a member of the fixture, so screens and docks that one test adds or removes are
// gone before the next test starts.
class PositionCalculation : public ::testing::Test {
  protected:
    DockWorld world;

    // With the default id the request belongs to no dock in the world, so the result rests on the
    // frame and the screens alone. Tests that depend on a dock's settings pass that dock's id.
    DockPositionRequest floating(const Uuid& id = Uuid::generate()) {
        DockPositionRequest request;
        request.dockId = id;
        return request;
    }
};

TEST_F(PositionCalculation, FloatingDockInsideTheVisibleFrameKeepsItsPlace) {
    const auto result =
        DockPositionCalculator::calculatePosition(world.context, floating(), Rect(300, 200, 400, 60));
    // An assertion that ends the test is needed here, because the lines below dereference the
    // optional.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->origin, (Point{300, 200}));
    EXPECT_EQ(result->orientation, DockOrientation::horizontal);
    EXPECT_FALSE(result->constrainedToBounds);
    EXPECT_EQ(result->targetScreen.runtimeId, "1");
}

TEST_F(PositionCalculation, FloatingDockOffTheRightComesBackFlushAndSaysSo) {
    // The capture has to exist before the calculation runs, or the lines it is asked about later
    // would be missed.
    platform::LogCapture log;
    const auto result =
        DockPositionCalculator::calculatePosition(world.context, floating(), Rect(1090, 200, 400, 60));
    ASSERT_TRUE(result);
    // The frame would end at 1090 + 400 = 1490, which is 50 past the right side, so x becomes 1440
    // - 400 = 1040 while y keeps its value.
    EXPECT_EQ(result->origin, (Point{1040, 200}));
    EXPECT_TRUE(result->constrainedToBounds);
    EXPECT_TRUE(
        log.contains("Floating mode positioning: keeping current position", "DockPositionCalculator"));
    EXPECT_TRUE(
        log.contains("Position constrained: original=(1090.0, 200.0) -> "
                     "constrained=(1040.0, 200.0)",
                     "DockPositionCalculator"));
}

TEST_F(PositionCalculation, FixedRequestIsPlacedOnItsEdgeOfTheTargetScreen) {
    // The side screen starts at x = 1440, so a result that forgot the screen's own origin would
    // show up in the expected numbers.
    const auto second =
        screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), false);
    world.screens.add(second);
    platform::LogCapture log;
    auto request = floating();
    request.mode = DockMode::fixed;
    request.edge = DockEdge::right;
    request.targetScreen = second;
    // Only the size of this frame matters for a fixed request; its origin lies on the main screen,
    // yet the dock lands on the requested one.
    const auto result =
        DockPositionCalculator::calculatePosition(world.context, request, Rect(0, 0, 60, 400));
    ASSERT_TRUE(result);
    // The side screen's visible frame ends at 1440 + 1920 = 3360, so x is 3360 - 60 = 3300, and y
    // is (1050 - 400) / 2 = 325.
    EXPECT_EQ(result->origin, (Point{3300, 325}));
    EXPECT_EQ(result->size, (Size{60, 400}));
    EXPECT_EQ(result->orientation, DockOrientation::vertical);
    EXPECT_FALSE(result->constrainedToBounds);
    EXPECT_EQ(result->targetScreen.runtimeId, "2");
    EXPECT_TRUE(
        log.contains("Fixed mode positioning: edge=right, orientation=vertical, "
                     "size=(60.0, 400.0), origin=(3300.0, 325.0)",
                     "DockPositionCalculator"));
}

TEST_F(PositionCalculation, FixedRequestWithoutAnEdgeIsTreatedAsFloating) {
    platform::LogCapture log;
    // The mode is fixed but the edge stays empty. With no edge to place the dock on, the
    // calculator falls back to keeping the current frame and logs the floating message.
    auto request = floating();
    request.mode = DockMode::fixed;
    const auto result =
        DockPositionCalculator::calculatePosition(world.context, request, Rect(10, 30, 100, 50));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->origin, (Point{10, 30}));
    EXPECT_EQ(result->orientation, DockOrientation::horizontal);
    EXPECT_TRUE(
        log.contains("Floating mode positioning: keeping current position", "DockPositionCalculator"));
}

TEST_F(PositionCalculation, WithoutAnyScreenThereIsNoResult) {
    // With an empty screen list there are no bounds to work with, so callers must be ready for an
    // empty optional.
    world.screens.setScreens({});
    EXPECT_FALSE(DockPositionCalculator::calculatePosition(world.context, floating(), Rect(10, 30, 100, 50)));
}

TEST_F(PositionCalculation, FrameInTheLocalCoordinatesOfASecondScreenIsShiftedOntoIt) {
    const auto second =
        screenWithVisibleFrame(2, "Side", Rect(1920, 0, 1920, 1080), Rect(1920, 40, 1920, 1040), false);
    // Local x 100 on the second screen is global 2020; local y 10 lies below its visible frame.
    EXPECT_EQ(DockPositionCalculator::normalizedFrame(world.context, Rect(100, 10, 300, 60), second, nullptr),
              Rect(2020, 40, 300, 60));
    // A frame already on the screen, and one that is on neither, stay as they are.
    EXPECT_EQ(
        DockPositionCalculator::normalizedFrame(world.context, Rect(2000, 500, 300, 60), second, nullptr),
        Rect(2000, 500, 300, 60));
    // Read as local coordinates, x = 5000 would become 6920, far beyond the screen's right side at
    // 3840. Neither reading fits, so the frame is handed back untouched and not pulled onto the
    // screen.
    EXPECT_EQ(
        DockPositionCalculator::normalizedFrame(world.context, Rect(5000, 5000, 300, 60), second, nullptr),
        Rect(5000, 5000, 300, 60));
}

TEST_F(PositionCalculation, NotchAndFullWidthDocksArePlacedInsideTheirOwnBounds) {
    // On the left edge the leading end is the top, so the area loses height there while its origin
    // stays at y = 25.
    auto& notch = world.addDock({}, [](DockState& s) {
        s.setLayoutMode(DockLayoutMode::notch);
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::left);
        s.setEdgeAlignment(DockEdgeAlignment::leading);
    });
    const auto screen = world.screens.screens().front();
    // The request itself stays floating. The reduced area follows from the notch dock's own state,
    // found through the id, whereas the full-width case below also needs a fixed request.
    auto request = floating(notch.state->id());
    // A notch dock's area loses 0.15 x (45 + 12) = 8.55 points at its leading end.
    EXPECT_EQ(DockPositionCalculator::positioningBounds(world.context, request, screen),
              Rect(0, 25, 1440, 875 - 0.15 * 57));

    auto& wide = world.addDock({}, [](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::bottom);
        s.setFullWidthEnabled(true);
    });
    // The frame is set by hand because nothing in this test positions windows. It covers y from 25
    // to 82, and this strip is what the next full-width dock has to leave free.
    wide.window->setBaseFrame(Rect(0, 25, 1440, 57));
    auto& second = world.addDock({}, [](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::bottom);
        s.setFullWidthEnabled(true);
    });
    request = floating(second.state->id());
    request.mode = DockMode::fixed;
    // The first full-width dock takes 57 points at the bottom: the origin rises to 25 + 57 = 82
    // and the height falls to 875 - 57 = 818.
    EXPECT_EQ(DockPositionCalculator::positioningBounds(world.context, request, screen),
              Rect(0, 82, 1440, 818));
    // A floating request of the same dock uses the plain visible frame.
    request.mode = DockMode::floating;
    EXPECT_EQ(DockPositionCalculator::positioningBounds(world.context, request, screen),
              Rect(0, 25, 1440, 875));
}

// The order in which docks are added decides who gives way: a dock leaves room for the full-width
// docks before it and ignores those after it. Adding these docks in another order would change
// nearly all the expected frames.
TEST_F(PositionCalculation, FullWidthDocksShareTheirScreenInDockOrder) {
    world.screens.add(
        screenWithVisibleFrame(2, "Side", Rect(1440, 0, 1000, 800), Rect(1440, 0, 1000, 800), false));
    using testing::fixedFullWidth;
    auto& bottom = world.addDock({}, fixedFullWidth(DockEdge::bottom, DockOrientation::horizontal));
    bottom.window->setBaseFrame(Rect(0, 25, 1440, 57));
    auto& top = world.addDock({}, fixedFullWidth(DockEdge::top, DockOrientation::horizontal));
    top.window->setBaseFrame(Rect(0, 843, 1440, 57));
    auto& left = world.addDock({}, fixedFullWidth(DockEdge::left, DockOrientation::vertical));
    // Its height of 700 is less than the 761 available, which has no effect: a dock on the left
    // edge takes away its width and nothing else.
    left.window->setBaseFrame(Rect(0, 82, 57, 700));
    auto& elsewhere = world.addDock({}, fixedFullWidth(DockEdge::bottom, DockOrientation::horizontal));
    elsewhere.window->setBaseFrame(Rect(1440, 0, 1000, 57));
    // Full width is switched on but the dock is not fixed, so its strip across the middle of the
    // screen must not shorten anyone's room.
    auto& floatingWide = world.addDock({}, [](DockState& s) { s.setFullWidthEnabled(true); });
    floatingWide.window->setBaseFrame(Rect(100, 300, 1000, 57));
    auto& last = world.addDock({}, fixedFullWidth(DockEdge::bottom, DockOrientation::horizontal));

    const auto main = world.screens.screens()[0];
    const auto side = world.screens.screens()[1];
    EXPECT_EQ(DockFullWidthResolver::availableFrame(bottom.window.get(), main), Rect(0, 25, 1440, 875));
    // The bottom dock lifts the next one; the top dock only shortens what is left.
    EXPECT_EQ(DockFullWidthResolver::availableFrame(top.window.get(), main), Rect(0, 82, 1440, 818));
    // Both horizontal docks are deducted by now: 875 - 57 - 57 = 761. The bottom one also raised
    // the origin, the top one did not.
    EXPECT_EQ(DockFullWidthResolver::availableFrame(left.window.get(), main), Rect(0, 82, 1440, 761));
    // The left dock moves later ones right; docks on another screen or floating ones count for nothing.
    EXPECT_EQ(DockFullWidthResolver::availableFrame(last.window.get(), main), Rect(57, 82, 1383, 761));
    EXPECT_EQ(DockFullWidthResolver::availableFrame(elsewhere.window.get(), side), Rect(1440, 0, 1000, 800));
    // Without a window there is no place in the dock order, so nothing is deducted.
    EXPECT_EQ(DockFullWidthResolver::availableFrame(nullptr, main), Rect(0, 25, 1440, 875));
    // A window that is not in the list gets the whole visible frame.
    EXPECT_EQ(DockFullWidthResolver::availableFrame(
                  last.window.get(), main, std::vector<std::shared_ptr<CustomWindow>>{bottom.window}),
              Rect(0, 25, 1440, 875));
}

// The request is built from the dock's state alone, which makes the stored settings the only
// input.
TEST(DockPositionRequest, FixedRequestFromTheDockFoldsItsEdgeSpacingIntoThePadding) {
    DockWorld world;
    auto& dock = world.addDock({}, [](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(DockEdge::top);
        s.setEdgeAlignment(DockEdgeAlignment::trailing);
        s.setSpaceFromEdges(true);
        s.setFixedEdgePadding({-3, 4, 0, 1});
    });
    auto request = DockPositionRequest::fixed(*dock.state, std::nullopt);
    EXPECT_EQ(request.mode, DockMode::fixed);
    EXPECT_EQ(request.edge, DockEdge::top);
    EXPECT_EQ(request.edgeSpacing, 0);
    // Only the top value changes, from -3 to 5, since top is the pinned edge. The separate spacing
    // has to be 0 afterwards, because placement adds padding and spacing together and the gap
    // would otherwise count twice.
    EXPECT_EQ(request.edgePadding, (DockEdgePadding{5, 4, 0, 1}));
    EXPECT_EQ(request.alignment, DockEdgeAlignment::trailing);
    EXPECT_FALSE(request.previousOrientation);
    // Full width overrides the stored trailing alignment in the request.
    dock.state->setFullWidthEnabled(true);
    EXPECT_EQ(DockPositionRequest::fixed(*dock.state, std::nullopt).alignment, DockEdgeAlignment::center);
}

}  // namespace
}  // namespace wharfside

namespace wharfside {
namespace {

// Works with a real dock and window, since judging a turn needs the dock's present orientation and
// its items. The dock starts horizontal at the bottom edge, 120 x 57, with two items.
class AcrossOrientation : public ::testing::Test {
  protected:
    DockWorld world;
    // This initializer calls into the world, so the world must stay declared above it.
    testing::TestDock& dock = world.addDock(
        {testing::appItem("a"), testing::appItem("b")},
        [](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
            s.setCollapseMode(CollapseMode::none);
        },
        Rect(600, 25, 120, 57));

    // Changes only the request. The dock's own state still says fixed at the bottom, which is what
    // makes a request for the left edge a turn.
    DockPositionRequest request(DockMode mode, std::optional<DockEdge> edge) {
        auto r = DockPositionRequest::fixed(*dock.state, std::nullopt);
        r.mode = mode;
        r.edge = edge;
        return r;
    }
};

TEST_F(AcrossOrientation, ATurnIsPlacedWithTheEstimatedSizeAndMarksTheDock) {
    platform::LogCapture log;
    // The window still has its horizontal frame here, so its size is no use for the new place and
    // the calculator has to estimate one.
    const auto result = DockPositionCalculator::positionAcrossOrientationChange(
        request(DockMode::fixed, DockEdge::left), *dock.window);
    ASSERT_TRUE(result);
    // The mark is still set when the call returns; whoever applies the result has to clear it.
    EXPECT_TRUE(dock.state->isUpdatingPosition());
    // The estimate comes from the items and is not the old size with its sides swapped, which
    // would be 57 x 120. With icons of 45 the numbers fit 45 + 12 = 57 across and 2 x 45 + 12 =
    // 102 along.
    EXPECT_EQ(result->size, (Size{57, 102}));
    EXPECT_EQ(result->origin, (Point{0, 25 + (875 - 102) / 2.0}));
    EXPECT_TRUE(
        log.contains("Orientation change detected: horizontal -> vertical", "DockPositionCalculator"));
    EXPECT_TRUE(log.contains("Estimated dimensions for vertical: (57.0, 102.0)", "DockPositionCalculator"));
    EXPECT_TRUE(log.contains("Current dimensions: (120.0, 57.0)", "DockPositionCalculator"));
    EXPECT_TRUE(log.contains("Dock collapsed state: false", "DockPositionCalculator"));
    EXPECT_TRUE(log.contains("Element count: 2, Icon size: 45.0", "DockPositionCalculator"));
}

TEST_F(AcrossOrientation, NoTurnWhenTheEdgeKeepsTheOrientation) {
    platform::LogCapture log;
    // The previous orientation given wins over the dock's own.
    auto r = request(DockMode::fixed, DockEdge::right);
    // The dock itself is horizontal, so without this value the right edge would count as a turn.
    // With it, vertical meets vertical and the current size is kept.
    r.previousOrientation = DockOrientation::vertical;
    auto result = DockPositionCalculator::positionAcrossOrientationChange(r, *dock.window);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size, (Size{120, 57}));
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    EXPECT_TRUE(
        log.contains("No orientation change needed, calculating immediately", "DockPositionCalculator"));
    // A floating request never estimates.
    result = DockPositionCalculator::positionAcrossOrientationChange(
        request(DockMode::floating, DockEdge::left), *dock.window);
    // The left edge in the request is ignored in floating mode, so there is neither an estimate
    // nor a mark on the dock.
    EXPECT_EQ(result->size, (Size{120, 57}));
    EXPECT_FALSE(dock.state->isUpdatingPosition());
}

TEST_F(AcrossOrientation, WithoutAnItemsModelTheCurrentSizeIsUsed) {
    // Removing the models takes away the source of the item count while dock and window stay as
    // they were.
    world.delegate.models.clear();
    platform::LogCapture log;
    const auto result = DockPositionCalculator::positionAcrossOrientationChange(
        request(DockMode::fixed, DockEdge::left), *dock.window);
    ASSERT_TRUE(result);
    // A failed estimate does not cancel the move: the old size stands in, and the dock is still
    // marked as turning.
    EXPECT_EQ(result->size, (Size{120, 57}));
    EXPECT_TRUE(dock.state->isUpdatingPosition());
    EXPECT_TRUE(
        log.contains("ERROR: Could not get items model for dimension estimation", "DockPositionCalculator"));
}

}  // namespace
}  // namespace wharfside
