/*
 * Follows a dock through a move from request to screen. A call to perform changes the dock's state
 * at once, but the window's frame is applied in a later scheduler turn, so tests look at the
 * state, call settle and then look at the frame. A turn between horizontal and vertical also marks
 * the dock as updating, and that mark refuses further moves until the frame is applied. The
 * fixture counts announcements and records refreshed windows to show which follow-up steps ran.
 */
#include <gtest/gtest.h>

#include "DockWorld.h"
#include "dock/layout/DockPositionUpdater.h"
#include "dock/window/CustomWindow.h"
#include "model/DockState.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::TestDock;

// An updater on its own, with its follow-up steps counted.
class PositionUpdater : public ::testing::Test {
  protected:
    // Must stay above the updater, whose initializer takes the world's context.
    DockWorld world;
    int announced = 0;
    std::vector<CustomWindow*> refreshed;
    // The callbacks capture the fixture, so the counters can be reset between table rows without
    // building a new updater.
    DockPositionUpdater updater{
        world.context, {[this] { ++announced; }, [this](CustomWindow& w) { refreshed.push_back(&w); }}};

    // Pins the dock to an edge that suits the orientation, so a table row starts from a consistent
    // state. The frame is the same wide one in both cases; a vertical dock does not get a tall
    // window here.
    TestDock& fixedDock(DockOrientation orientation, CollapseMode collapse) {
        return world.addDock(
            {appItem("a"), appItem("b")},
            [&](DockState& s) {
                s.setMode(DockMode::fixed);
                s.setPinnedEdge(orientation == DockOrientation::horizontal ? DockEdge::bottom
                                                                           : DockEdge::left);
                s.setOrientation(orientation);
                s.setCollapseMode(collapse);
            },
            Rect(600, 25, 200, 57));
    }
    // Advancing by zero runs what is already due without letting time pass, which is enough for
    // the deferred frame.
    void settle() { world.scheduler.advance(0); }
};

// After a turn a folding dock takes the forward direction of its new orientation whatever it had
// before: rightToLeft and leftToRight both become topToBottom. A dock that does not fold stays
// that way, and without a turn the direction is kept.
TEST_F(PositionUpdater, TurnsTheDockToTheEdgeItMovesToTable) {
    struct Case {
        const char* what;
        DockOrientation from;
        CollapseMode collapse;
        DockMode mode;
        std::optional<DockEdge> edge;
        DockOrientation orientation;
        CollapseMode expectedCollapse;
    };
    constexpr auto H = DockOrientation::horizontal;
    constexpr auto V = DockOrientation::vertical;
    const std::vector<Case> cases = {
        {"to the left edge", H, CollapseMode::leftToRight, DockMode::fixed, DockEdge::left, V,
         CollapseMode::topToBottom},
        {"to the right edge, folding the other way", H, CollapseMode::rightToLeft, DockMode::fixed,
         DockEdge::right, V, CollapseMode::topToBottom},
        {"a dock that does not fold", H, CollapseMode::none, DockMode::fixed, DockEdge::left, V,
         CollapseMode::none},
        {"back to the bottom", V, CollapseMode::bottomToTop, DockMode::fixed, DockEdge::bottom, H,
         CollapseMode::leftToRight},
        {"along the same orientation", H, CollapseMode::rightToLeft, DockMode::fixed, DockEdge::top, H,
         CollapseMode::rightToLeft},
        {"floating never turns", H, CollapseMode::leftToRight, DockMode::floating, DockEdge::left, H,
         CollapseMode::leftToRight},
        {"fixed without an edge keeps the edge it is pinned to", V, CollapseMode::topToBottom,
         DockMode::fixed, std::nullopt, V, CollapseMode::topToBottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one updater and one world, so the counters are cleared here and each row
        // adds a dock of its own.
        announced = 0;
        refreshed.clear();
        auto& dock = fixedDock(c.from, c.collapse);
        const auto pinnedBefore = dock.state->pinnedEdge();
        // Seeded so that the check below can tell a cleared position from one that was never set.
        // A turn drops it, a move along the same orientation keeps it.
        dock.state->buttonScreenPosition = Point{10, 10};
        bool applied = false;
        ASSERT_TRUE(
            updater.perform(*dock.window, c.mode, c.edge, std::nullopt, [&](bool a) { applied = a; }));
        const bool turned = c.orientation != c.from;
        EXPECT_EQ(dock.state->mode(), c.mode);
        // A floating request with an edge still stores that edge, although the dock does not turn.
        // Only a fixed request without an edge falls back to the edge pinned before.
        EXPECT_EQ(dock.state->pinnedEdge(), c.edge || c.mode == DockMode::floating ? c.edge : pinnedBefore);
        EXPECT_EQ(dock.state->orientation(), c.orientation);
        EXPECT_EQ(dock.state->collapseMode(), c.expectedCollapse);
        EXPECT_EQ(dock.state->buttonScreenPosition.has_value(), !turned);
        EXPECT_EQ(refreshed.size(), turned ? 1u : 0u);
        // A turn keeps other updates out until its frame is on screen.
        EXPECT_EQ(dock.state->isUpdatingPosition(), turned);
        // Has to come before settle, while the first frame is still waiting. After a turn this
        // second call is refused; otherwise it is accepted and queues another update.
        EXPECT_EQ(updater.perform(*dock.window, c.mode, c.edge), !turned);
        settle();
        EXPECT_TRUE(applied);
        EXPECT_FALSE(dock.state->isUpdatingPosition());
        // The exact count depends on whether the second call above was accepted, so only a lower
        // bound is checked.
        EXPECT_GE(announced, 1);
    }
}

// A floating dock that was never pinned, made fixed without an edge, goes to the edge of its screen
// (1440 x 900) it is nearest to, turned to that edge's orientation and placed on it.
TEST_F(PositionUpdater, AFixedDockWithoutAnEdgeGoesToTheNearestEdge) {
    struct Case {
        const char* what;
        Rect frame;
        DockEdge edge;
    };
    // The low dock is 60 above the bottom and 600 from the left. The one on the right ends at
    // 1400, so 40 remain there. In the middle row the dock covers 421.5 to 478.5, leaving 421.5 on
    // both sides, and the tie goes to the bottom.
    const Case cases[] = {
        {"low on the screen", Rect(600, 60, 200, 57), DockEdge::bottom},
        {"near the left side", Rect(30, 400, 200, 57), DockEdge::left},
        {"near the right side", Rect(1200, 400, 200, 57), DockEdge::right},
        {"near the top", Rect(600, 800, 200, 57), DockEdge::top},
        {"in the middle, as far from the bottom as from the top", Rect(620, 421.5, 200, 57),
         DockEdge::bottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& dock = world.addDock({appItem("a"), appItem("b")}, {}, c.frame);
        // A dock with a pinned edge would keep it and never reach the search for the nearest one.
        ASSERT_FALSE(dock.state->pinnedEdge());
        ASSERT_TRUE(updater.perform(*dock.window, DockMode::fixed, std::nullopt));
        settle();
        EXPECT_EQ(dock.state->mode(), DockMode::fixed);
        EXPECT_EQ(dock.state->pinnedEdge(), c.edge);
        const Rect frame = dock.window->frame();
        // Only the side that touches the edge is compared, because the size of a turned dock is an
        // estimate and the other coordinates depend on it.
        switch (c.edge) {
            case DockEdge::bottom:
                EXPECT_EQ(frame.minY(), 25);  // the visible frame's bottom
                break;
            case DockEdge::left:
                EXPECT_EQ(frame.minX(), 0);
                EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
                break;
            case DockEdge::right:
                EXPECT_EQ(frame.maxX(), 1440);
                EXPECT_EQ(dock.state->orientation(), DockOrientation::vertical);
                break;
            case DockEdge::top:
                EXPECT_EQ(frame.maxY(), 900);
                break;
        }
    }
}

TEST_F(PositionUpdater, AppliesTheFrameOnALaterTurnAndRemembersWhereItSits) {
    auto& dock = fixedDock(DockOrientation::horizontal, CollapseMode::none);
    std::vector<bool> completions;
    updater.perform(*dock.window, DockMode::fixed, DockEdge::top, std::nullopt,
                    [&](bool applied) { completions.push_back(applied); });
    // The state has changed by now, but the window must not have moved and nothing may be
    // announced before the scheduler runs.
    EXPECT_EQ(dock.window->frame().origin, (Point{600, 25}));
    EXPECT_EQ(announced, 0);
    settle();
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(dock.window->frame().maxY(), 900);
    // The stored place and size must match the window's final frame, not the one it had when the
    // move was requested.
    EXPECT_EQ(dock.state->positionOnScreen, dock.window->frame().origin);
    EXPECT_EQ(dock.state->lastKnownDimensions, dock.window->frame().size);
    EXPECT_EQ(announced, 1);

    // Nothing calculated (no screen): only the update ends, unannounced.
    dock.state->setIsUpdatingPosition(true);
    updater.applyCalculated(std::nullopt, *dock.window,
                            [&](bool applied) { completions.push_back(applied); });
    settle();
    EXPECT_EQ(completions, (std::vector<bool>{true, false}));
    EXPECT_FALSE(dock.state->isUpdatingPosition());
    EXPECT_EQ(announced, 1);
}

TEST_F(PositionUpdater, LeavesUnknownAndDraggedDocksAlone) {
    auto& dock = fixedDock(DockOrientation::horizontal, CollapseMode::none);
    // No dock has this fresh id, so the call must end quietly without touching the dock that does
    // exist.
    updater.update(Uuid::generate(), DockMode::fixed, DockEdge::left);
    // Set only now, so the second call finds the right dock and is turned away by the drag alone.
    dock.state->setIsDraggingWindow(true);
    updater.update(dock.state->id(), DockMode::fixed, DockEdge::left);
    // Without this a wrongly queued move would still be waiting and the checks below would pass by
    // mistake.
    settle();
    EXPECT_EQ(dock.state->pinnedEdge(), DockEdge::bottom);
    EXPECT_EQ(dock.window->frame(), Rect(600, 25, 200, 57));
    EXPECT_EQ(announced, 0);
}

}  // namespace
}  // namespace wharfside
