// Notch docks: the outline of their surface, the per-element fold, the content's colour scheme, and
// the staged moves between placements.
#include <gtest/gtest.h>

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "DockWorld.h"
#include "dock/layout/NotchLayout.h"
#include "dock/layout/NotchPositionTransitionCoordinator.h"
#include "dock/layout/NotchShape.h"
#include "dock/window/CustomWindow.h"
#include "model/DockNotifications.h"
#include "model/DockState.h"
#include "platform/Log.h"

namespace wharfside {
namespace {

using testing::appItem;
using testing::DockWorld;
using testing::TestDock;
using Step = NotchShape::Step;
using K = Step::Kind;
constexpr double kPi = std::numbers::pi;

// In canonical coordinates x runs across the dock and y along it, with the attached side at x = w.
// The outline starts at (57, 0) and the first flare curves in to (25.65, 31.35). The first corner
// ends on the free side at (0, 55.29), the straight part runs to (0, 144.71), and the second half
// mirrors this back to (57, 200).
TEST(NotchShape, TheCanonicalOutlineHasItsFlaresCornersAndLines) {
    // 57 across, 200 along, flare 31.35, corners 23.94.
    const NotchShape shape{DockEdge::top, 31.35, 23.94, std::nullopt};
    const double w = 57, h = 200, f = 31.35, c = 23.94;
    const std::vector<Step> expected = {
        {K::move, {w, 0}},         {K::arc, {w - f, 0}, f, 0, kPi / 2, false},
        {K::line, {c, f}},         {K::arc, {c, f + c}, c, 3 * kPi / 2, kPi, true},
        {K::line, {0, h - f - c}}, {K::arc, {c, h - f - c}, c, kPi, kPi / 2, true},
        {K::line, {w - f, h - f}}, {K::arc, {w - f, h}, f, 3 * kPi / 2, 2 * kPi, false},
    };
    EXPECT_EQ(shape.canonicalSteps(w, h), expected);

    // Shorter than twice the flare: the flare is half the length and the free side has no corners.
    const auto short_ = shape.canonicalSteps(57, 40);
    // 40 / 2 = 20 is the flare that still fits, which uses up the whole length. The corner arcs
    // stay in the list with radius 0, so the count remains 8 and the indexes keep their meaning: 1
    // is the first flare, 3 and 5 are the corners.
    ASSERT_EQ(short_.size(), 8u);
    EXPECT_EQ(short_[1].radius, 20);
    EXPECT_EQ(short_[3].radius, 0);
    EXPECT_EQ(short_[5].radius, 0);
    // Joining a housing 32 high: corners at most 16; no flare at all leaves the flare arcs out.
    const NotchShape joined{DockEdge::top, 8.55, 23.94, HardwareNotchMetrics{200, 32}};
    // The limit is half the housing's height, 32 / 2 = 16, which is less than the 23.94 asked for.
    EXPECT_EQ(joined.canonicalSteps(89, 300)[3].radius, 16);
    const NotchShape flat{DockEdge::top, 0, 10, std::nullopt};
    EXPECT_EQ(flat.canonicalSteps(57, 100).size(), 6u);
}

// Checks the finished path by what lies inside it. For the top edge the rectangle spans 10 to 310
// across the screen, and the flare of 20 narrows the body to start at 30. The point (11, 64) is
// therefore outside, while (160, 6), just under the attached side, is inside.
TEST(NotchShape, EachEdgeAttachesTheOutlineToItsSide) {
    const NotchShape base{DockEdge::top, 20, 15, std::nullopt};
    struct Row {
        DockEdge edge;
        QRectF rect;
        QPointF attached, free;  // a point inside near the attached side, one beyond the rounded corner
    };
    const std::vector<Row> rows = {
        {DockEdge::top, QRectF(10, 5, 300, 60), QPointF(160, 6), QPointF(11, 64)},
        {DockEdge::bottom, QRectF(10, 5, 300, 60), QPointF(160, 64), QPointF(11, 6)},
        {DockEdge::left, QRectF(10, 5, 60, 300), QPointF(11, 155), QPointF(69, 6)},
        {DockEdge::right, QRectF(10, 5, 60, 300), QPointF(69, 155), QPointF(11, 6)},
    };
    for (const auto& row : rows) {
        NotchShape shape = base;
        shape.edge = row.edge;
        const QPainterPath path = shape.path(row.rect);
        EXPECT_TRUE(path.contains(row.attached)) << int(row.edge);
        EXPECT_FALSE(path.contains(row.free)) << int(row.edge);
        EXPECT_TRUE(path.contains(row.rect.center())) << int(row.edge);
        // The outline must fill its rectangle on each edge. The tolerance leaves room for arcs
        // being drawn as curves and for rounding.
        EXPECT_NEAR(path.boundingRect().width(), row.rect.width(), 0.01) << int(row.edge);
        EXPECT_NEAR(path.boundingRect().height(), row.rect.height(), 0.01) << int(row.edge);
        EXPECT_NEAR(path.boundingRect().left(), row.rect.left(), 0.01) << int(row.edge);
    }
}

// The outline on each edge is the canonical one mapped by the edge's transform: every end of a move,
// line or arc, and the middle of every arc, lies on the drawn path where the mapping puts it.
TEST(NotchShape, EachEdgeMapsTheCanonicalMovesArcsAndLines) {
    const QRectF alongTop(10, 5, 300, 60), alongSide(10, 5, 60, 300);
    struct Row {
        DockEdge edge;
        QRectF rect;
        std::function<QPointF(Point, double)> map;  // canonical point, width across -> in the rectangle
    };
    // The canonical attached side x = w must land on the named edge. With w = 60 the starting
    // point (60, 0) maps to (60, 0) for right, (0, 0) for left, (0, 0) for top and (0, 60) for
    // bottom.
    const std::vector<Row> rows = {
        {DockEdge::right, alongSide, [](Point p, double) { return QPointF(p.x, p.y); }},
        {DockEdge::left, alongSide, [](Point p, double w) { return QPointF(w - p.x, p.y); }},
        {DockEdge::top, alongTop, [](Point p, double w) { return QPointF(p.y, w - p.x); }},
        {DockEdge::bottom, alongTop, [](Point p, double) { return QPointF(p.y, p.x); }},
    };
    for (const auto& row : rows) {
        const NotchShape shape{row.edge, 20, 15, std::nullopt};
        const bool horizontal = row.edge == DockEdge::top || row.edge == DockEdge::bottom;
        // Width across and length along swap with the edge's direction, so both rectangles give w
        // = 60 and h = 300, and the four edges are compared with the same canonical steps.
        const double w = horizontal ? row.rect.height() : row.rect.width();
        const double h = horizontal ? row.rect.width() : row.rect.height();
        const QPainterPath path = shape.path(row.rect);
        // The row's mapping is relative to the rectangle, so its corner (10, 5) is added to reach
        // the coordinates of the path.
        const auto mapped = [&](Point p) { return row.map(p, w) + row.rect.topLeft(); };
        // Points on the curve: the ends of moves, lines and each cubic piece.
        std::vector<QPointF> vertices;
        for (int i = 0; i < path.elementCount(); ++i) {
            const auto e = path.elementAt(i);
            if (e.isMoveTo() || e.isLineTo()) vertices.emplace_back(e.x, e.y);
            // QPainterPath stores a cubic as three elements: the first control point, marked as
            // the curve, then the second control point and the end point. Just the third lies on
            // the curve, hence i + 2.
            if (e.isCurveTo() && i + 2 < path.elementCount())
                vertices.emplace_back(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
        }
        const auto isVertex = [&](QPointF q) {
            return std::any_of(vertices.begin(), vertices.end(),
                               [&](QPointF v) { return QLineF(v, q).length() < 1e-6; });
        };
        const auto onPath = [&](QPointF q) {
            // The middle of an arc need not be an end point of any path element, so it is searched
            // for among points sampled along the whole path.
            double nearest = 1e9;
            for (int i = 0; i <= 8000; ++i)
                nearest = std::min(nearest, QLineF(path.pointAtPercent(i / 8000.0), q).length());
            return nearest < 0.1;  // the samples lie 0.09 apart
        };
        for (const auto& step : shape.canonicalSteps(w, h)) {
            // For a move or a line, point is where the step ends. For an arc it is the centre, so
            // points on the arc have to be worked out from the radius and the angles.
            if (step.kind != K::arc) {
                EXPECT_TRUE(isVertex(mapped(step.point))) << toRaw(row.edge);
                continue;
            }
            const auto at = [&](double angle) {
                return Point{step.point.x + step.radius * std::cos(angle),
                             step.point.y + step.radius * std::sin(angle)};
            };
            // The start of an arc needs no check of its own because it is the end of the step
            // before. The first flare, for example, starts at angle 0 around (w - f, 0), which is
            // the opening move's (w, 0).
            EXPECT_TRUE(isVertex(mapped(at(step.endAngle)))) << toRaw(row.edge);
            // The average of the two angles is the middle for either direction of travel: a corner
            // running from 3π/2 down to π has its middle at 5π/4.
            EXPECT_TRUE(onPath(mapped(at((step.startAngle + step.endAngle) / 2)))) << toRaw(row.edge);
        }
    }
}

TEST(NotchShape, FoldDelaysAndTheContentColourScheme) {
    // The delay grows by 0.045 s per element and stops growing at index 4 (4 × 0.045 = 0.18), so a
    // long dock does not take longer to fold. Negative indexes count as 0.
    const std::vector<std::pair<int, double>> delays = {{-3, 0},    {0, 0},    {1, 0.045},
                                                        {3, 0.135}, {4, 0.18}, {10, 0.18}};
    for (const auto& [index, delay] : delays)
        EXPECT_NEAR(NotchFoldEffect::delay(index), delay, 1e-12) << index;
    // Index 10 is past the limit, so the delay is 0.18. While closed, the element is invisible and
    // shifted by the full offset; opening it removes both effects.
    NotchFoldEffect effect{Point{0, -12}, false, 10, false};
    EXPECT_EQ(effect.opacity(), 0);
    EXPECT_EQ(effect.offset(), (Point{0, -12}));
    EXPECT_NEAR(*effect.delay(), 0.18, 1e-12);
    effect.isOpen = true;
    EXPECT_EQ(effect.opacity(), 1);
    EXPECT_EQ(effect.offset(), Point{});
    // Reduced motion gives an empty delay, which is different from a delay of 0, so callers must
    // test it before reading it.
    effect.reduceMotion = true;
    EXPECT_FALSE(effect.delay());
    // Without an offset the fold is off: the element stays fully visible even though isOpen is
    // false, and there is no delay.
    const NotchFoldEffect off{std::nullopt, false, 2, false};
    EXPECT_FALSE(off.delay());
    EXPECT_EQ(off.opacity(), 1);

    using S = NotchColorScheme;
    EXPECT_EQ(NotchSurfaceStyle::contentColorScheme(1, 1, 1), S::light);
    EXPECT_EQ(NotchSurfaceStyle::contentColorScheme(0, 0, 0), S::dark);
    // After the corrections this is pure green (0, 1, 0), which must still come out light.
    EXPECT_EQ(NotchSurfaceStyle::contentColorScheme(std::nan(""), 2, -1), S::light);  // NaN as 0, 2 as 1
    EXPECT_EQ(NotchSurfaceStyle::contentColorScheme(0.2, 0.2, 0.2), S::dark);
    EXPECT_EQ(NotchSurfaceStyle::contentColorScheme(0.8, 0.8, 0.8), S::light);
}

// The kind is settled by the first condition that applies: already at the target, then not
// visible, reduced motion or hidden. What is left is animated, and there the idle mode and the
// folded state decide about folding.
TEST(NotchTransitionPlan, ChoosesByTargetVisibilityMotionIdleModeAndFold) {
    using P = NotchPositionTransitionPlan;
    using M = NotchIdleMode;
    struct Row {
        bool atTarget, visible, reduce;
        M mode;
        bool collapsed;
        P plan;
    };
    // The plan's two flags are fold and unfold. An open "show" dock folds and unfolds again, a
    // pill folds and stays folded, and a dock that is already collapsed needs neither.
    const std::vector<Row> rows = {
        {true, true, false, M::show, false, {P::Kind::none, false, false}},
        {false, false, false, M::show, false, {P::Kind::instant, false, false}},
        {false, true, true, M::show, false, {P::Kind::instant, false, false}},
        {false, true, false, M::hidden, false, {P::Kind::instant, false, false}},
        {false, true, false, M::show, false, {P::Kind::animated, true, true}},
        {false, true, false, M::pill, false, {P::Kind::animated, true, false}},
        {false, true, false, M::show, true, {P::Kind::animated, false, false}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(P::choose(r.atTarget, r.visible, r.reduce, r.mode, r.collapsed), r.plan)
            << r.atTarget << r.visible << r.reduce << int(r.mode) << r.collapsed;
}

// The coordinator on the dock world's manual time, with the positioning step recorded and answered
// by the test (or never).
class NotchTransitionTest : public ::testing::Test {
  protected:
    // One request to position a dock. Calling completion tells the coordinator that the move has
    // ended; leaving it uncalled plays a move that never ends.
    struct Apply {
        NotchPlacement target;
        bool keepCollapsed;
        std::function<void()> completion;
    };

    TestDock& notchDock(NotchIdleMode mode) {
        auto& dock = world.addDock({appItem("a")}, [](DockState& s) {
            s.setLayoutMode(DockLayoutMode::notch);
            s.setMode(DockMode::fixed);
            s.setPinnedEdge(DockEdge::top);
            s.setEdgeAlignment(DockEdgeAlignment::center);
        });
        setNotchIdleMode(*dock.state, mode);
        // Written after the idle mode so that the dock starts open in each mode; choosing pill
        // does not change the collapsed state by itself.
        dock.state->setIsCollapsed(false);
        // The window has to be visible, or the coordinator would choose the instant plan.
        dock.window->showRespectingDesktopWidget();
        return dock;
    }
    // Answers the oldest pending positioning step: the dock moves there.
    void answer(TestDock& dock) {
        ASSERT_FALSE(applies.empty());
        // The request is taken out of the list before its completion runs. The completion can make
        // the coordinator ask for another move at once, which appends to the same vector and would
        // invalidate a reference into it.
        auto apply = std::move(applies.front());
        applies.erase(applies.begin());
        // The state is moved before the completion is called, so the coordinator finds the dock at
        // the placement it asked for when it decides what comes next.
        dock.state->setPinnedEdge(apply.target.edge);
        dock.state->setEdgeAlignment(apply.target.alignment);
        apply.completion();
    }
    void advance(double seconds) { world.scheduler.advance(seconds); }
    // An open "show" dock on its way to the target: folded, waited for, faded out, its move asked for.
    TestDock& movingHidden(NotchPlacement target) {
        auto& dock = notchDock(NotchIdleMode::show);
        coordinator.begin(*dock.window, target);
        // Runs what begin left to be done at once. The next two steps then pass the 0.45 s wait
        // and the 0.12 s fade, each with some time to spare.
        advance(0);
        advance(0.5);
        advance(0.2);
        EXPECT_EQ(applies.size(), 1u);
        return dock;
    }

    // Declared before the coordinator, which runs on this world's scheduler and whose callbacks
    // use applies and reduceMotion. Reverse destruction ends the coordinator first.
    DockWorld world;
    std::vector<Apply> applies;
    // Read through a callback when the coordinator needs it, so a test can change it after the
    // fixture has been built.
    bool reduceMotion = false;
    platform::LogCapture log;
    NotchPositionTransitionCoordinator coordinator{
        {world.scheduler.manual, platform::NotificationCenter::shared(),
         [this](CustomWindow&, NotchPlacement target, bool keep, std::function<void()> done) {
             applies.push_back({target, keep, std::move(done)});
         },
         [this] { return reduceMotion; }}};
    const NotchPlacement right{DockEdge::right, DockEdgeAlignment::center};
    const NotchPlacement left{DockEdge::left, DockEdgeAlignment::leading};
};

TEST_F(NotchTransitionTest, TheSamePlacementChangesNothing) {
    auto& dock = notchDock(NotchIdleMode::show);
    // The target is read from the dock itself, so it matches whatever placement notchDock set. The
    // plan is still logged, but no move is requested.
    coordinator.begin(*dock.window, NotchPlacement::of(*dock.state));
    advance(0);
    EXPECT_TRUE(log.contains(
        "layout.position.plan dock=" + dock.state->id().toString() + " kind=none fold=false unfold=false",
        "notch"));
    EXPECT_TRUE(applies.empty());
    EXPECT_FALSE(coordinator.isTransitioning(dock.state->id()));
}

TEST_F(NotchTransitionTest, UnseenReducedOrHiddenDocksMoveAtOnce) {
    // 0 is a window that is not visible, 1 is reduced motion, and 2 is the hidden idle mode. Each
    // one alone must lead to the instant plan.
    for (const int variant : {0, 1, 2}) {
        auto& dock = notchDock(variant == 2 ? NotchIdleMode::hidden : NotchIdleMode::show);
        reduceMotion = variant == 1;
        if (variant == 0) dock.window->hide();
        coordinator.begin(*dock.window, right);
        advance(0);
        ASSERT_EQ(applies.size(), 1u) << variant;
        EXPECT_FALSE(applies[0].keepCollapsed);
        // The instant plan neither folds the dock nor marks it as being repositioned; the request
        // is there without any time having passed.
        EXPECT_FALSE(dock.state->isRepositioningNotch);
        // A new target chosen meanwhile is applied right after.
        coordinator.begin(*dock.window, left);
        // The first answer puts the dock on the right, but the wanted target is now left, so a
        // second request follows. The transition ends with the second answer.
        answer(dock);
        ASSERT_EQ(applies.size(), 1u);
        EXPECT_EQ(applies[0].target, left);
        answer(dock);
        EXPECT_FALSE(coordinator.isTransitioning(dock.state->id()));
        EXPECT_EQ(dock.window->alphaValue(), 1);
    }
}

TEST_F(NotchTransitionTest, AnExpandedShowDockFoldsFadesMovesFadesInAndUnfolds) {
    auto& dock = notchDock(NotchIdleMode::show);
    // Created after the dock is set up, so that the count covers just what the transition posts.
    testing::NotificationRecorder collapses({DockNotifications::dockCollapsedStateChanged});
    coordinator.begin(*dock.window, right);
    advance(0);
    EXPECT_TRUE(log.mentions("kind=animated fold=true unfold=true", "notch"));
    EXPECT_TRUE(dock.state->isCollapsed());
    EXPECT_TRUE(dock.state->isRepositioningNotch);
    EXPECT_EQ(collapses.count(DockNotifications::dockCollapsedStateChanged), 1u);
    // 0.44 + 0.01 reaches the 0.45 s wait exactly. The alpha must still be 1 just before that, and
    // the fade gets its own 0.2 s after it.
    advance(0.44);
    EXPECT_EQ(dock.window->alphaValue(), 1) << "it waits 0.45 s before fading";
    advance(0.01);
    advance(0.2);
    EXPECT_EQ(dock.window->alphaValue(), 0);
    ASSERT_EQ(applies.size(), 1u);
    // True because the transition folded the dock itself and will unfold it later, so positioning
    // must not open it on the way. In the test where the dock starts out folded the flag is false.
    EXPECT_TRUE(applies[0].keepCollapsed);
    answer(dock);
    advance(0.2);
    EXPECT_EQ(dock.window->alphaValue(), 1);
    EXPECT_FALSE(dock.state->isCollapsed()) << "unfolded at the end";
    EXPECT_FALSE(dock.state->isRepositioningNotch);
    EXPECT_FALSE(coordinator.isTransitioning(dock.state->id()));
    EXPECT_EQ(NotchPlacement::of(*dock.state), right);
    // A pill dock is folded for the move and stays folded.
    auto& pill = notchDock(NotchIdleMode::pill);
    // The pill was also set up open, so this plan includes a fold. What differs from the "show"
    // dock is the end: nothing unfolds it.
    coordinator.begin(*pill.window, left);
    advance(0.5);
    advance(0.2);
    answer(pill);
    advance(0.2);
    EXPECT_TRUE(pill.state->isCollapsed());
    EXPECT_EQ(pill.window->alphaValue(), 1);
}

TEST_F(NotchTransitionTest, ANewTargetDuringTheMoveEndsThereInOneTransition) {
    auto& dock = movingHidden(right);
    coordinator.begin(*dock.window, left);  // while moving hidden
    answer(dock);
    // The window must not appear on the right in between: the second request comes straight from
    // the answer, with the alpha still 0.
    ASSERT_EQ(applies.size(), 1u) << "moves again while still hidden";
    EXPECT_EQ(applies[0].target, left);
    EXPECT_EQ(dock.window->alphaValue(), 0);
    answer(dock);
    // And while fading in: it fades out again and goes on.
    advance(0.05);
    // Just 0.05 s into the fade, the window is neither hidden nor fully shown. It has to be hidden
    // again before the next move is requested.
    coordinator.begin(*dock.window, right);
    advance(0.2);
    advance(0.2);
    ASSERT_EQ(applies.size(), 1u);
    EXPECT_EQ(applies[0].target, right);
    answer(dock);
    advance(0.2);
    EXPECT_EQ(NotchPlacement::of(*dock.state), right);
    EXPECT_EQ(dock.window->alphaValue(), 1);
    EXPECT_FALSE(coordinator.isTransitioning(dock.state->id()));
    const auto lines = log.messages("notch");
    // Choosing a new target on the way extends the running transition and does not plan another
    // one, so three calls to begin leave a single plan line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& m) { return m.starts_with("layout.position.plan"); }),
              1);
}

TEST_F(NotchTransitionTest, AMoveThatNeverEndsIsCompletedByTheWatchdog) {
    auto& dock = movingHidden(right);  // never answered
    EXPECT_EQ(dock.window->alphaValue(), 0);
    // The move was asked for 0.57 s in (0.45 s of folding, 0.12 s of fading); its watchdog is 2 s.
    advance(1.8);
    // movingHidden has used 0.7 s, so this is 2.5 s in, just short of the watchdog at 0.57 + 2 =
    // 2.57 s. The next 0.2 s goes past it.
    EXPECT_TRUE(coordinator.isTransitioning(dock.state->id()));
    advance(0.2);
    // The text stops at "step=", so the test does not depend on which step name follows.
    EXPECT_TRUE(
        log.mentions("layout.position.watchdog dock=" + dock.state->id().toString() + " step=", "notch"));
    EXPECT_EQ(dock.window->alphaValue(), 1);
    EXPECT_FALSE(dock.state->isRepositioningNotch);
    EXPECT_FALSE(coordinator.isTransitioning(dock.state->id()));
    // A late answer changes nothing any more.
    answer(dock);
    advance(1);
    EXPECT_EQ(dock.window->alphaValue(), 1);
}

TEST_F(NotchTransitionTest, AFoldedDockFadesAtOnceAndStaysFolded) {
    auto& dock = notchDock(NotchIdleMode::show);
    // Folded before the transition begins, unlike in the other tests. The coordinator must
    // remember that this fold is not its own and leave it in place at the end.
    dock.state->setIsCollapsed(true);
    testing::NotificationRecorder collapses({DockNotifications::dockCollapsedStateChanged});
    coordinator.begin(*dock.window, right);
    advance(0);
    EXPECT_TRUE(log.mentions("kind=animated fold=false unfold=false", "notch"));
    EXPECT_EQ(collapses.count(DockNotifications::dockCollapsedStateChanged), 0u);
    // 0.15 s is enough for the 0.12 s fade but not for the 0.45 s wait, so a wait by mistake would
    // leave the window visible here.
    advance(0.15);
    EXPECT_EQ(dock.window->alphaValue(), 0) << "no wait without a fold";
    ASSERT_EQ(applies.size(), 1u);
    EXPECT_FALSE(applies[0].keepCollapsed);
    // Sent back where it started while hidden: it goes back before it shows again.
    coordinator.begin(*dock.window, NotchPlacement{DockEdge::top, DockEdgeAlignment::center});
    // Until this answer the state still reads top centre, the same as the new target. That must
    // not count as having arrived, because the move to the right is already under way and has to
    // be undone by a second one.
    answer(dock);
    ASSERT_EQ(applies.size(), 1u);
    EXPECT_EQ(applies[0].target, (NotchPlacement{DockEdge::top, DockEdgeAlignment::center}));
    EXPECT_EQ(dock.window->alphaValue(), 0);
    answer(dock);
    advance(0.2);
    EXPECT_EQ(dock.window->alphaValue(), 1);
    EXPECT_TRUE(dock.state->isCollapsed());
    // Neither moving away nor coming back may fold or unfold the dock, so no notification was
    // posted during the whole trip.
    EXPECT_EQ(collapses.count(DockNotifications::dockCollapsedStateChanged), 0u);
    EXPECT_FALSE(coordinator.isTransitioning(dock.state->id()));
}

TEST_F(NotchTransitionTest, AClosedWindowEndsItsTransition) {
    auto& dock = notchDock(NotchIdleMode::show);
    coordinator.begin(*dock.window, right);
    advance(0);
    // Taken before the window goes, so the transition can still be looked up by the dock's id
    // afterwards.
    const Uuid id = dock.state->id();
    dock.window->close();
    dock.window.reset();
    // Clears the delegate's list as well as the test's own pointer, so neither refers to the
    // window when the pending steps come due.
    world.delegate.primaryWindows.clear();
    // These two steps would take an open dock as far as its move request. Here none may be made.
    advance(0.5);
    advance(0.2);
    EXPECT_FALSE(coordinator.isTransitioning(id));
    EXPECT_TRUE(applies.empty());
}

TEST_F(NotchTransitionTest, ADockOpenedAgainInANewWindowStartsAFreshTransition) {
    auto& dock = movingHidden(right);
    // The window goes mid-move; the same dock comes back in another window before any check ran.
    const auto state = dock.state;
    dock.window->close();
    dock.window.reset();
    world.delegate.primaryWindows.clear();
    auto again = CustomWindow::create(Rect(0, 0, 200, 100), state, world.factory, world.context);
    again->showRespectingDesktopWidget();
    // A transition for this id is still recorded from the old window. The coordinator has to
    // notice that the window is a different one and start over, not just change the old target.
    coordinator.begin(*again, left);
    advance(0);
    EXPECT_TRUE(state->isRepositioningNotch);
    advance(0.5);
    advance(0.2);
    ASSERT_EQ(applies.size(), 2u) << "the old move is still unanswered; the new window asks for its own";
    EXPECT_EQ(applies[1].target, left);
    // answer takes the oldest request, which belongs to the window that is gone. Removing it makes
    // the next answer go to the new window's request.
    applies.erase(applies.begin());
    // Works although dock.window is empty, because answer uses just the state, which both windows
    // share.
    answer(dock);
    advance(0.2);
    EXPECT_EQ(NotchPlacement::of(*state), left);
    EXPECT_EQ(again->alphaValue(), 1);
    EXPECT_FALSE(state->isRepositioningNotch);
    EXPECT_FALSE(coordinator.isTransitioning(state->id()));
    // This window was created by the test and not through addDock, so the test closes it itself.
    again->close();
}

}  // namespace
}  // namespace wharfside
