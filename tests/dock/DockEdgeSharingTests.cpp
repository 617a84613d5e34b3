// Fixed docks on one edge never cover each other: the place beside the docks already there, the
// alignment or the free stretch a newly pinned dock takes, the docks that move along beside one that
// grows or float off the edge, and the dock that stays floating where no place is left.
#include <gtest/gtest.h>

#include "DockViewTestSupport.h"
#include "DockWorld.h"
#include "dock/layout/DockEdgeSharing.h"
#include "dock/layout/DockPositionUpdater.h"
#include "dock/window/CustomWindow.h"
#include "dock/window/DockLifecycleService.h"
#include "model/DockState.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::TestDock;

bool covers(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

TEST(EdgeSharing, APlaceTakenGivesThePlaceBesideNearestToIt) {
    const Rect bounds(0, 25, 1440, 875);
    const DockEdgePadding none{};
    // A 200-point dock aligned in the middle of the bottom edge: x 620.
    const Rect middle(620, 25, 200, 57);
    struct Case {
        const char* what;
        DockEdge edge;
        Rect aligned;
        std::vector<Rect> taken;
        std::optional<Point> origin;
    };
    const Case cases[] = {
        {"a free place is kept", DockEdge::bottom, middle, {Rect(0, 25, 300, 57)}, Point{620, 25}},
        {"the same place: after the other, nearer than before it",
         DockEdge::bottom,
         middle,
         {Rect(620, 25, 200, 57)},
         Point{828, 25}},
        {"a wider dock there: the nearer side",
         DockEdge::bottom,
         middle,
         {Rect(560, 25, 400, 57)},
         Point{352, 25}},
        {"two side by side: beyond both",
         DockEdge::bottom,
         middle,
         {Rect(620, 25, 200, 57), Rect(828, 25, 200, 57)},
         Point{412, 25}},
        {"a dock on another edge is no obstacle",
         DockEdge::bottom,
         middle,
         {Rect(620, 500, 200, 57)},
         Point{620, 25}},
        {"the edge is full", DockEdge::bottom, middle, {Rect(0, 25, 1440, 57)}, std::nullopt},
        {"along a side edge",
         DockEdge::left,
         Rect(0, 362.5, 57, 200),
         {Rect(0, 362.5, 57, 200)},
         Point{0, 570.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DockEdgeSharing::clearOf(c.edge, c.aligned, c.taken, bounds, none), c.origin);
    }
}

// A dock of the world fixed to the bottom edge, not placed yet.
TestDock& fixedOnBottom(DockWorld& world, double width, DockEdgeAlignment alignment) {
    return world.addDock(
        {appItem("a")},
        [&](DockState& s) {
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::bottom);
            s.setEdgeAlignment(alignment);
        },
        Rect(0, 25, width, 57));
}

// Docks in the world's one 1440 x 900 screen, the visible part 25 points up from the bottom.
class EdgeSharingOnScreen : public ::testing::Test {
  protected:
    EdgeSharingOnScreen() { world.context.services.alerts = &alerts; }

    TestDock& fixedBottom(double width, DockEdgeAlignment alignment = DockEdgeAlignment::center) {
        return fixedOnBottom(world, width, alignment);
    }
    TestDock& floating(double width) { return world.addDock({appItem("b")}, {}, Rect(300, 400, width, 57)); }
    void settleBottom() {
        world.context.lifecycle().settleEdge(nullptr, DockEdge::bottom,
                                             *world.context.screens().mainScreen());
    }

    DockWorld world;
    testing::ScriptedAlerts alerts;
    int announced = 0;
    DockPositionUpdater updater{world.context, {[this] { ++announced; }, [](CustomWindow&) {}}};
};

TEST_F(EdgeSharingOnScreen, TwoDocksStoredOnOnePlaceAreLaidOutSideBySideTheLaterBeside) {
    auto& first = fixedBottom(200);
    auto& second = fixedBottom(200);
    settleBottom();
    EXPECT_EQ(first.window->frame().origin, (Point{620, 25})) << "the earlier keeps its own place";
    EXPECT_EQ(second.window->frame().origin, (Point{828, 25}));

    // The earlier grows over the later one's place: the later moves along.
    first.window->setFrame(Rect(Point{470, 25}, Size{500, 57}), false, false);
    world.context.lifecycle().settleEdge(first.window.get(), DockEdge::bottom, *first.window->screen());
    EXPECT_EQ(second.window->frame().origin, (Point{978, 25}));
    EXPECT_FALSE(covers(first.window->frame(), second.window->frame()));
}

TEST_F(EdgeSharingOnScreen, PinnedWhereADockIsFixedADockTakesAFreeAlignment) {
    auto& there = fixedBottom(200);
    settleBottom();
    const Rect before = there.window->frame();
    auto& pinned = floating(200);
    bool applied = false;
    ASSERT_TRUE(updater.perform(*pinned.window, DockMode::fixed, DockEdge::bottom, std::nullopt,
                                [&](bool a) { applied = a; }));
    world.scheduler.advance(0);
    EXPECT_TRUE(applied);
    EXPECT_EQ(pinned.state->mode(), DockMode::fixed);
    EXPECT_EQ(pinned.state->edgeAlignment(), DockEdgeAlignment::leading);
    EXPECT_EQ(pinned.window->frame().origin, (Point{0, 25}));
    EXPECT_EQ(there.window->frame(), before) << "the dock already there stays";
    EXPECT_FALSE(covers(there.window->frame(), pinned.window->frame()));
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(EdgeSharingOnScreen, WithNoPlaceLeftOnTheEdgeADockStaysFloatingAndTheUserIsTold) {
    fixedBottom(500, DockEdgeAlignment::leading);
    fixedBottom(400, DockEdgeAlignment::trailing);
    settleBottom();
    auto& pinned = floating(600);
    const Rect before = pinned.window->frame();
    bool applied = true;
    ASSERT_TRUE(updater.perform(*pinned.window, DockMode::fixed, DockEdge::bottom, std::nullopt,
                                [&](bool a) { applied = a; }));
    world.scheduler.advance(0);
    EXPECT_FALSE(applied);
    EXPECT_EQ(pinned.state->mode(), DockMode::floating);
    EXPECT_FALSE(pinned.state->pinnedEdge());
    EXPECT_EQ(pinned.window->frame(), before);
    EXPECT_EQ(pinned.state->positionOnScreen, before.origin);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].informativeText,
              "The bottom edge has no room for \"Dock\" beside the docks fixed there, so it stays floating "
              "where it is.");
    EXPECT_EQ(announced, 1) << "stored as it stays";
}

// A fixed dock that leaves the edge makes room for the one that floated off it for lack of room; a
// place the user chose for the floating one ends its wait.
TEST_F(EdgeSharingOnScreen, ADockLeavingTheEdgeMakesRoomForOneThatFloatedOffUnlessItWasPutElsewhere) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "floating chosen by the user" : "waiting");
        DockWorld local;
        testing::ScriptedAlerts told;
        local.context.services.alerts = &told;
        DockPositionUpdater moves{local.context, {[] {}, [](CustomWindow&) {}}};
        auto& leaving = fixedOnBottom(local, 500, DockEdgeAlignment::leading);
        fixedOnBottom(local, 400, DockEdgeAlignment::trailing);
        auto& floated = fixedOnBottom(local, 600, DockEdgeAlignment::center);
        local.context.lifecycle().settleEdge(nullptr, DockEdge::bottom,
                                             *local.context.screens().mainScreen());
        ASSERT_EQ(floated.state->mode(), DockMode::floating);
        EXPECT_EQ(floated.state->edgeWithoutRoom, DockEdge::bottom);
        if (chosen) {
            ASSERT_TRUE(moves.perform(*floated.window, DockMode::floating, std::nullopt, std::nullopt));
            local.scheduler.advance(0);
            EXPECT_EQ(floated.state->edgeWithoutRoom, std::nullopt);
        }
        const Rect before = floated.window->frame();
        ASSERT_TRUE(moves.perform(*leaving.window, DockMode::fixed, DockEdge::top, std::nullopt));
        local.scheduler.advance(0);
        EXPECT_EQ(leaving.state->pinnedEdge(), DockEdge::top);
        if (chosen) {
            EXPECT_EQ(floated.state->mode(), DockMode::floating);
            EXPECT_EQ(floated.window->frame(), before);
            continue;
        }
        EXPECT_EQ(floated.state->mode(), DockMode::fixed);
        EXPECT_EQ(floated.state->pinnedEdge(), DockEdge::bottom);
        EXPECT_EQ(floated.state->edgeWithoutRoom, std::nullopt);
        EXPECT_EQ(floated.window->frame().minY(), 25);
    }
}

// No two dock windows of the world cover each other.
void expectNoneCovers(const std::vector<const TestDock*>& docks) {
    for (std::size_t i = 0; i < docks.size(); ++i)
        for (std::size_t j = i + 1; j < docks.size(); ++j)
            EXPECT_FALSE(covers(docks[i]->window->frame(), docks[j]->window->frame()))
                << i << " and " << j << ": " << describe(docks[i]->window->frame().origin) << " "
                << describe(docks[j]->window->frame().origin);
}

// A dock between two others on the bottom edge grows or shrinks: they move along beside it, and one
// that fits nowhere floats off the edge, clear of the others, stored so and told once.
TEST_F(EdgeSharingOnScreen, ADockThatGrowsBetweenTwoOthersTakesThemAlongOrFloatsThoseWithoutRoom) {
    struct Case {
        const char* what;
        DockEdgeAlignment alignment;
        double width;
        // Where the docks before and after it go; none for one that floats.
        std::optional<double> before, after;
    };
    const Case cases[] = {
        {"room on both sides: nobody moves", DockEdgeAlignment::center, 1000, 0, 1240},
        {"over both: neither fits anywhere", DockEdgeAlignment::center, 1100, std::nullopt, std::nullopt},
        {"from the start: the one beside moves along", DockEdgeAlignment::leading, 600, 608, 1240},
        {"over the one beside and the far one: the one beside keeps room", DockEdgeAlignment::leading, 1100,
         1108, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DockWorld local;
        testing::ScriptedAlerts told;
        local.context.services.alerts = &told;
        const auto fixed = [&](double width, DockEdgeAlignment alignment) -> TestDock& {
            return fixedOnBottom(local, width, alignment);
        };
        const auto settle = [&](const CustomWindow* after) {
            local.context.lifecycle().settleEdge(after, DockEdge::bottom,
                                                 *local.context.screens().mainScreen());
        };
        // The growing dock comes first; with it at the start, the second goes beside it.
        auto& grows = fixed(200, c.alignment);
        auto& before = fixed(200, DockEdgeAlignment::leading);
        auto& after = fixed(200, DockEdgeAlignment::trailing);
        settle(nullptr);
        ASSERT_FALSE(covers(grows.window->frame(), before.window->frame()));

        const Point grown =
            fixedDockOrigin(DockEdge::bottom, c.alignment, Size{c.width, 57}, {}, 0, Rect(0, 25, 1440, 875));
        grows.window->setFrame(Rect(grown, Size{c.width, 57}), false, false);
        settle(grows.window.get());
        EXPECT_EQ(grows.window->frame().origin, grown);
        int floated = 0;
        for (const auto& [dock, x] : {std::pair{&before, c.before}, std::pair{&after, c.after}}) {
            if (x) {
                EXPECT_EQ(dock->state->mode(), DockMode::fixed);
                EXPECT_EQ(dock->window->frame().origin, (Point{*x, 25}));
                continue;
            }
            ++floated;
            EXPECT_EQ(dock->state->mode(), DockMode::floating);
            EXPECT_EQ(dock->state->positionOnScreen, dock->window->frame().origin);
        }
        expectNoneCovers({&grows, &before, &after});
        EXPECT_EQ(told.shown.size(), static_cast<std::size_t>(floated));
        for (const auto& alert : told.shown) EXPECT_EQ(alert.message, "No Room on That Edge");

        // Laid out again, as at the next start: all stays, and nobody is told again.
        std::vector<Rect> frames;
        for (const auto* dock : {&grows, &before, &after}) frames.push_back(dock->window->frame());
        settle(nullptr);
        for (std::size_t i = 0; const auto* dock : {&grows, &before, &after})
            EXPECT_EQ(dock->window->frame(), frames[i++]);
        EXPECT_EQ(told.shown.size(), static_cast<std::size_t>(floated));

        // Back to its size, it leaves room again: the docks that floated off for lack of it are fixed
        // to the edge again, beside the others, and stored so.
        const Point first =
            fixedDockOrigin(DockEdge::bottom, c.alignment, Size{200, 57}, {}, 0, Rect(0, 25, 1440, 875));
        grows.window->setFrame(Rect(first, Size{200, 57}), false, false);
        settle(grows.window.get());
        for (const auto* dock : {&before, &after}) {
            EXPECT_EQ(dock->state->mode(), DockMode::fixed);
            EXPECT_EQ(dock->state->pinnedEdge(), DockEdge::bottom);
            EXPECT_EQ(dock->window->frame().minY(), 25);
        }
        expectNoneCovers({&grows, &before, &after});

        // Back to its size, it gives the one beside its place back.
        if (c.alignment != DockEdgeAlignment::leading || !c.before) continue;
        grows.window->setFrame(Rect(Point{0, 25}, Size{200, 57}), false, false);
        settle(grows.window.get());
        EXPECT_EQ(before.window->frame().origin, (Point{208, 25}));
    }
}

// A dock pinned to an edge whose alignments are all taken goes into a free stretch wide enough, also
// when docks after it in the dock order lie beyond that stretch, and keeps it when laid out again.
TEST_F(EdgeSharingOnScreen, APinGoesIntoAFreeStretchWhateverTheDockOrder) {
    auto& middle = fixedBottom(220);
    auto& pinned = floating(300);
    auto& start = fixedBottom(200, DockEdgeAlignment::leading);
    auto& end = fixedBottom(200, DockEdgeAlignment::trailing);
    settleBottom();
    std::vector<Rect> before;
    for (const auto* dock : {&middle, &start, &end}) before.push_back(dock->window->frame());

    bool applied = false;
    ASSERT_TRUE(updater.perform(*pinned.window, DockMode::fixed, DockEdge::bottom, std::nullopt,
                                [&](bool a) { applied = a; }));
    world.scheduler.advance(0);
    EXPECT_TRUE(applied);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(pinned.state->mode(), DockMode::fixed);
    // Beside the middle one, after it: 610 + 220 + 8.
    EXPECT_EQ(pinned.window->frame().origin, (Point{838, 25}));
    expectNoneCovers({&middle, &pinned, &start, &end});

    settleBottom();
    EXPECT_EQ(pinned.window->frame().origin, (Point{838, 25}));
    for (std::size_t i = 0; const auto* dock : {&middle, &start, &end})
        EXPECT_EQ(dock->window->frame(), before[i++]);
}

}  // namespace
}  // namespace wharfside
