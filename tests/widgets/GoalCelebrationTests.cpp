/*
 * Drives the confetti first as a plain simulation and then as a widget, with time and chance both
 * supplied by the test. The simulation gets a trigger number, an area, a host rectangle and the
 * present time; update decides whether a burst starts, and advanceTo moves the particles and drops
 * finished bursts. The view tests change a captured clock variable and then let the event loop
 * turn until the view has shown or hidden itself.
 */
#include <gtest/gtest.h>

#include <QWindow>
#include <cmath>
#include <memory>
#include <vector>

#include "../support/Spin.h"
#include "widgets/core/GoalCelebrationView.h"

namespace wharfside {
namespace {

// The middle of every range, always.
EffectRandom middleRandom() {
    return EffectRandom([] { return 0.5; });
}

// Numbers spread evenly over [0, 1), the same each run.
EffectRandom spreadRandom() {
    auto next = std::make_shared<double>(0);
    // The state sits behind a shared pointer, so copies of this function go on with one sequence
    // instead of each starting over. From 0 it gives about 0.618, 0.236, 0.854.
    return EffectRandom([next] { return *next = std::fmod(*next + 0.6180339887, 1.0); });
}

const QSizeF kArea(600, 500);
// Counted from the top, the host spans 300 to 348 of an area 500 high; counted from the bottom, as
// the emitters do, that is 152 to 200.
const QRectF kHost(200, 300, 201.6, 48);

TEST(GoalCelebration, EachNewPositiveTriggerFiresOnce) {
    struct Step {
        int trigger;
        bool sized;
        bool fires;
    };
    // 0 never; 0 → 1 once; 1 again nothing; negative never; a later value again.
    const std::vector<Step> steps{{0, true, false},  {1, true, true}, {1, true, false},
                                  {-2, true, false}, {2, true, true}, {2, true, false}};
    GoalCelebration celebration(middleRandom());
    double now = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(celebration.update(step.trigger, kArea, step.sized ? kHost : QRectF(), now), step.fires)
            << step.trigger;
        // The six steps together take 0.06 s, far less than a burst lasts, so both bursts are
        // still listed after the loop.
        now += 0.01;
    }
    EXPECT_EQ(celebration.lastTrigger(), 2);
    EXPECT_EQ(celebration.bursts().size(), 2u);
}

TEST(GoalCelebration, AHostWithoutSizeTakesTheValueAndNeverFiresItLater) {
    GoalCelebration celebration(middleRandom());
    for (const QRectF& empty : {QRectF(), QRectF(10, 10, 0, 48), QRectF(10, 10, 201.6, 0)}) {
        // One above the last value is a new trigger in each round, so the refusal comes from the
        // empty rectangle and not from a repeated value.
        const int trigger = celebration.lastTrigger() + 1;
        EXPECT_FALSE(celebration.update(trigger, kArea, empty, 0));
        EXPECT_EQ(celebration.lastTrigger(), trigger);
        EXPECT_FALSE(celebration.update(trigger, kArea, kHost, 0));
    }
    EXPECT_FALSE(celebration.isActive());
    // A view made anew while the counter already stands at 3 fires at once.
    GoalCelebration fresh(middleRandom());
    EXPECT_TRUE(fresh.update(3, kArea, kHost, 0));
}

TEST(GoalCelebration, SpeedFollowsTheHostHeightWithinItsClamps) {
    for (const auto& [height, speed] :
         std::vector<std::pair<double, double>>{{20, 170}, {50, 210}, {100, 300}})
        EXPECT_DOUBLE_EQ(GoalCelebration::baseSpeed(height), speed) << height;

    const auto cells = GoalCelebration::cells(210, 0.5 * M_PI);
    ASSERT_EQ(cells.size(), 13u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells 0 to 7 are the flat pieces and 8 to 12 the sparks, which repeat the colours of
        // cells 0 to 4. At speed 210 a spark gets 1.12 * 210 = 235.2, with a range of 0.45 * 235.2
        // = 105.84.
        const bool spark = i >= 8;
        EXPECT_EQ(cells[i].birthRate, spark ? 14 : 18) << i;
        EXPECT_DOUBLE_EQ(cells[i].velocity, spark ? 1.12 * 210 : 210) << i;
        EXPECT_DOUBLE_EQ(cells[i].velocityRange, spark ? 0.45 * 1.12 * 210 : 0.38 * 210) << i;
        EXPECT_EQ(cells[i].contents.size(), spark ? QSize(10, 10) : QSize(10, 5)) << i;
        if (spark) {
            EXPECT_EQ(cells[i].color, cells[i - 8].color) << i;
        }
    }
    EXPECT_EQ(cells[7].color, Color::white());
}

TEST(GoalCelebration, ThrowsFromBelowTheHostAndLeavesItsRectangle) {
    GoalCelebration celebration(spreadRandom());
    ASSERT_TRUE(celebration.update(1, kArea, kHost, 0));
    // A reference into the burst, so it shows the particles that the later advanceTo calls make.
    // The loop ends at 0.5 s, well before the burst is dropped.
    const auto& emitters = celebration.bursts().front()->emitters;
    // 500 - 348 = 152, so the three emitters sit at 149, which is 3 below the host's lower edge.
    const double bottomUp = kArea.height() - kHost.bottom();
    const double fractions[] = {0.18, 0.5, 0.82};
    const double angles[] = {0.38 * M_PI, 0.5 * M_PI, 0.62 * M_PI};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(emitters[i].position.x(), kHost.left() + fractions[i] * kHost.width());
        EXPECT_DOUBLE_EQ(emitters[i].position.y(), bottomUp - 3);
        EXPECT_DOUBLE_EQ(emitters[i].cells().front().emissionLongitude, angles[i]);
        EXPECT_EQ(emitters[i].bounds, kArea);
    }
    for (double now = 0.01; now <= 0.5; now += 0.01) celebration.advanceTo(now);
    double highest = 0;
    for (const auto& emitter : emitters)
        for (const Particle& p : emitter.particles()) highest = std::max(highest, p.position.y());
    const double hostTopUp = kArea.height() - kHost.top();
    // y grows upwards here: the host's top is at 200, so a particle must rise above 220.
    EXPECT_GT(highest, hostTopUp + 20);
    // What a window without a compositing manager keeps of itself reaches above the host too.
    EXPECT_LT(celebration.coverage().boundingRect().top(), kHost.top());
}

TEST(GoalCelebration, BirthsStopAtTheirTimeAndEachBurstEndsOnItsOwn) {
    GoalCelebration celebration(middleRandom());
    ASSERT_TRUE(celebration.update(1, kArea, kHost, 0));
    std::size_t before = 0;
    for (double now = 0.02; now < 0.27; now += 0.02) {
        celebration.advanceTo(now);
        before = celebration.particleCount();
    }
    // The last step of the loop is at about 0.26 s, when births still go on; the next advance, to
    // 0.28 s, must find them stopped.
    EXPECT_GT(before, 30u);
    EXPECT_FALSE(celebration.bursts().front()->birthsStopped);
    celebration.advanceTo(0.28);
    EXPECT_TRUE(celebration.bursts().front()->birthsStopped);
    for (const auto& emitter : celebration.bursts().front()->emitters)
        for (const auto& cell : emitter.cells()) EXPECT_EQ(cell.birthRate, 0);
    std::size_t last = celebration.particleCount();
    for (double now = 0.3; now < 1.0; now += 0.05) {
        celebration.advanceTo(now);
        EXPECT_LE(celebration.particleCount(), last) << now;
        last = celebration.particleCount();
    }

    // A second goal during the first burst runs beside it.
    celebration.advanceTo(1.0);
    ASSERT_TRUE(celebration.update(2, kArea, kHost, 1.0));
    EXPECT_EQ(celebration.bursts().size(), 2u);
    // A burst lasts 2.1 s from its own start: the first, from 0, is still there at 2.099 and gone
    // at 2.1, while the second, from 1.0, is gone by 3.1.
    celebration.advanceTo(2.099);
    EXPECT_EQ(celebration.bursts().size(), 2u);
    celebration.advanceTo(2.1);
    ASSERT_EQ(celebration.bursts().size(), 1u);
    EXPECT_DOUBLE_EQ(celebration.bursts().front()->start, 1.0);
    celebration.advanceTo(3.1);
    EXPECT_FALSE(celebration.isActive());
    EXPECT_EQ(celebration.particleCount(), 0u);
}

TEST(GoalCelebrationView, LiesOverItsHostWithoutTakingThePointerAndGoesAwayAfterTheBurst) {
    // The view reads this variable through the lambda, so adding to it moves the burst's time
    // without waiting for it.
    double now = 100;
    QWidget host;
    host.setGeometry(300, 400, 202, 48);
    host.show();
    GoalCelebrationView view(
        &host, [&] { return now; }, middleRandom());
    view.setTrigger(0);
    EXPECT_FALSE(view.celebration().isActive());
    view.setTrigger(1);
    ASSERT_TRUE(view.celebration().isActive());
    EXPECT_TRUE(view.isWindow());
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Larger than the host on every side but the one the pieces fall past least.
    const QRect hostOnScreen(host.mapToGlobal(QPoint(0, 0)), host.size());
    EXPECT_TRUE(view.geometry().contains(hostOnScreen));
    EXPECT_GT(hostOnScreen.top() - view.geometry().top(), 150);
    EXPECT_EQ(view.hostRect().size(), host.size());

    now += 0.3;
    ASSERT_TRUE(testing::spinUntil([&] { return view.isVisible(); }));
    // 2.3 s after the trigger is past the burst's 2.1 s, but the event loop must still turn before
    // the view hides.
    now += 2;
    ASSERT_TRUE(testing::spinUntil([&] { return !view.isVisible() && !view.celebration().isActive(); }));

    // A hidden host takes the trigger but throws nothing.
    host.hide();
    view.setTrigger(2);
    EXPECT_FALSE(view.celebration().isActive());
    EXPECT_EQ(view.celebration().lastTrigger(), 2);
}

TEST(GoalCelebrationView, WithoutACompositingManagerTheConfettiFliesInsideItsHostAndNotInAWindow) {
    double now = 100;
    QWidget host;
    host.setGeometry(300, 400, 202, 48);
    host.show();
    bool composited = false;
    GoalCelebrationView view(
        &host, [&] { return now; }, middleRandom());
    // Set before the first trigger, because the answer decides whether the burst gets a window or
    // a place inside the host. The lambda reads the variable when asked, so the later change
    // counts.
    view.setCompositedQuery([&] { return composited; });
    view.setTrigger(1);
    ASSERT_TRUE(view.celebration().isActive());
    EXPECT_TRUE(view.isContained());
    EXPECT_FALSE(view.isWindow()) << "no window of its own to show black around its pieces";
    EXPECT_EQ(view.parentWidget(), &host);
    // A child's geometry is in its parent's coordinates, so it begins at (0, 0) and not at the
    // host's (300, 400).
    EXPECT_EQ(view.geometry(), host.rect());
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    now += 0.3;
    ASSERT_TRUE(testing::spinUntil([&] { return view.isVisible(); }));
    now += 2;
    ASSERT_TRUE(testing::spinUntil([&] { return !view.isVisible() && !view.celebration().isActive(); }));

    // Asked again at the next burst: a compositing manager came.
    composited = true;
    view.setTrigger(2);
    ASSERT_TRUE(view.celebration().isActive());
    EXPECT_FALSE(view.isContained());
    EXPECT_TRUE(view.isWindow());
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowTransparentForInput));
}

}  // namespace
}  // namespace wharfside
