/*
 * Checks the snow, fireworks and aurora drawn behind a dock's items, first alone and then inside a
 * dock layout. An effect is switched on with apply, given its size with layout and moved on with
 * advance; it builds its layers once it is enabled and has a usable size, and rebuilds them when
 * these inputs really change. Time and randomness are mostly supplied by the tests, so positions
 * can be compared as numbers. Effects count y upwards while images count it downwards, which is
 * why several checks flip it. The layout tests cover when the frame timer runs, how often, and how
 * little is redrawn.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>

#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockStackLayout.h"
#include "dock/magnification/BandedPainting.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/DockBackgroundEffects.h"
#include "model/DockState.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside {
namespace {

// A random source that answers from a list, then repeats its last answer.
std::shared_ptr<EffectRandom> answering(std::deque<double> answers) {
    // Shared, because std::function copies its callable: copies with a queue of their own would
    // each start the answers again. The list must hold at least one value, as front is read
    // without a check.
    auto queue = std::make_shared<std::deque<double>>(std::move(answers));
    return std::make_shared<EffectRandom>([queue] {
        const double next = queue->front();
        if (queue->size() > 1) queue->pop_front();
        return next;
    });
}

std::shared_ptr<EffectRandom> constant(double value) {
    return answering({value});
}

int litPixels(const QImage& image, const QRect& area) {
    int lit = 0;
    // The bottom and right of a QRect belong to it, hence the inclusive loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++lit;
    return lit;
}

QImage render(const DockBackgroundEffect& effect, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Cleared first, it holds just what the effect paints, so
    // a lit pixel must come from the effect.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    effect.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

TEST(SnowEmitterView, CellsFollowTheOrientation) {
    struct Case {
        const char* name;
        bool vertical;
        QSizeF bounds;
        double birthRate, emissionRange, xAcceleration, emitterWidth;
        float lifetime;
    };
    // The vertical lifetimes agree with the longer side divided by 40, but at least 12 s: 600
    // gives 15, 400 would give 10 and is raised to 12, and 1000 gives 25 although it is the width.
    // The vertical emitter is twice as wide as the bar, 140 for 70.
    const std::vector<Case> cases{
        {"horizontal", false, {800, 60}, 8, M_PI / 8, 5, 800, 8.0f},
        {"vertical, 600 tall", true, {70, 600}, 12, M_PI / 4, 8, 140, 15.0f},
        {"vertical, 400 tall: at least 12 s", true, {70, 400}, 12, M_PI / 4, 8, 140, 12.0f},
        {"vertical, the longer side counts", true, {1000, 60}, 12, M_PI / 4, 8, 2000, 25.0f},
    };
    for (const auto& c : cases) {
        SnowEmitterView snow(constant(0.5));
        snow.apply(true, 10, c.vertical);
        snow.layout(c.bounds);
        ASSERT_TRUE(snow.emitterLayer()) << c.name;
        const ParticleEmitter& emitter = *snow.emitterLayer();
        EXPECT_EQ(emitter.shape, EmitterShape::line) << c.name;
        // The height is the top edge, since y grows upwards here; that is also why the falling
        // direction and acceleration below are negative.
        EXPECT_EQ(emitter.position, QPointF(c.bounds.width() / 2, c.bounds.height())) << c.name;
        EXPECT_DOUBLE_EQ(emitter.size.width(), c.emitterWidth) << c.name;
        EXPECT_EQ(SnowEmitterView::baseLifetime(c.bounds, c.vertical), c.lifetime) << c.name;
        const auto cells = emitter.cells();
        ASSERT_EQ(cells.size(), 3u) << c.name;
        // Three depths of snow. The first cell has the largest, fastest and most opaque flakes
        // with the shortest life, and the third the smallest, slowest and faintest. With a base of
        // 8 s they live 8, 9.6 and 12 s.
        const std::array<double, 3> lifetimes{1.0, 1.2, 1.5}, velocities{60, 40, 25}, scales{0.3, 0.2, 0.1},
            alphas{1.0, 0.66, 0.33};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(cells[i].birthRate, c.birthRate) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].emissionRange, c.emissionRange) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].xAcceleration, c.xAcceleration) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].yAcceleration, -5) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].emissionLongitude, -M_PI / 2) << c.name;
            // Compared with a tolerance because the base lifetime is a float while the cell's is
            // checked as a double.
            EXPECT_NEAR(cells[i].lifetime, c.lifetime * lifetimes[i], 1e-6) << c.name;
            EXPECT_NEAR(cells[i].lifetimeRange, cells[i].lifetime * 0.25, 1e-9) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].velocity, velocities[i]) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].velocityRange, velocities[i] / 4) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].scale, scales[i]) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].scaleRange, scales[i] / 3) << c.name;
            EXPECT_DOUBLE_EQ(cells[i].color.alpha, alphas[i]) << c.name;
            EXPECT_EQ(cells[i].contents.deviceIndependentSize(), QSizeF(16, 16)) << c.name;
        }
    }
}

TEST(SnowEmitterView, StartsWithAUsableSizeRebuildsOnlyForRealChanges) {
    SnowEmitterView snow(constant(0.5));
    snow.apply(true, 8, false);
    EXPECT_FALSE(snow.isRunning()) << "no size yet: nothing to show";
    // A width of zero counts as no size yet, just like no layout at all.
    snow.layout({0, 60});
    EXPECT_FALSE(snow.isRunning());
    snow.layout({400, 60});
    ASSERT_TRUE(snow.isRunning());
    EXPECT_EQ(snow.buildCount(), 1);

    // One second of snowfall, so that there are flakes which a needless rebuild would lose; their
    // number is compared after the small resize.
    snow.advance(1.0);
    const auto flakes = snow.emitterLayer()->particles().size();
    EXPECT_GT(flakes, 0u);
    // One point moves the emitter and keeps the snowfall.
    snow.layout({401, 60});
    EXPECT_EQ(snow.buildCount(), 1);
    // The emitter follows the new width at once: half of 401.
    EXPECT_EQ(snow.emitterLayer()->position, QPointF(200.5, 60));
    EXPECT_EQ(snow.emitterLayer()->particles().size(), flakes);
    // Unchanged inputs rebuild nothing.
    snow.apply(true, 8, false);
    EXPECT_EQ(snow.buildCount(), 1);
    // More than a point starts over.
    snow.layout({403, 60});
    EXPECT_EQ(snow.buildCount(), 2);
    EXPECT_TRUE(snow.emitterLayer()->particles().empty());
    // Turning vertical while it snows rebuilds with the vertical cells.
    snow.apply(true, 8, true);
    EXPECT_EQ(snow.buildCount(), 3);
    EXPECT_DOUBLE_EQ(snow.emitterLayer()->cells()[0].birthRate, 12);
    snow.apply(false, 8, true);
    EXPECT_FALSE(snow.isRunning());
}

TEST(SnowEmitterView, FlakesFallFromTheTopAndStayInsideTheRoundedBar) {
    SnowEmitterView snow(constant(0.5));
    snow.apply(true, 20, false);
    snow.layout({200, 60});
    // Thirty frames of a thirtieth make one second, enough for flakes to be in the air.
    for (int i = 0; i < 30; ++i) snow.advance(1.0 / 30);
    const auto& flakes = snow.emitterLayer()->particles();
    ASSERT_FALSE(flakes.empty());
    for (const auto& flake : flakes) {
        EXPECT_LT(flake.velocity.y(), 0) << "falling";
        // 60 is the top edge, where the flakes start.
        EXPECT_LE(flake.position.y(), 60);
    }
    // Half a second later they have moved.
    const QImage before = render(snow, {200, 60});
    for (int i = 0; i < 15; ++i) snow.advance(1.0 / 30);
    const QImage after = render(snow, {200, 60});
    EXPECT_NE(before, after);
    EXPECT_GT(litPixels(after, QRect(0, 0, 200, 60)), 0);
    // Nothing is drawn in the rounded corners.
    EXPECT_EQ(litPixels(after, QRect(0, 0, 3, 3)), 0);
    EXPECT_EQ(litPixels(after, QRect(197, 0, 3, 3)), 0);
}

// Every pixel a frame changes lies in the parts the effect says it moved, so that a dock drawing
// only those parts again shows the same picture; the aurora, which moves all over, names none.
TEST(DockBackgroundEffect, AFrameChangesThePictureOnlyWithinThePartsItSaysItMoved) {
    // The default random source is used here: the rule must hold for whatever is drawn, not for
    // one chosen sequence.
    SnowEmitterView snow(std::make_shared<EffectRandom>());
    FireworksEmitterView fireworks(std::make_shared<EffectRandom>(), platform::Scheduler::main());
    for (DockBackgroundEffect* effect : std::initializer_list<DockBackgroundEffect*>{&snow, &fireworks}) {
        effect->apply(true, 12, false);
        effect->layout({480, 60});
        // Lets particles appear first, so the frames compared below have something to move.
        for (int i = 0; i < 40; ++i) effect->advance(1.0 / 24);
        int changed = 0;
        for (int frame = 0; frame < 24; ++frame) {
            const QImage before = render(*effect, {480, 60});
            effect->advance(1.0 / 24);
            const QImage after = render(*effect, {480, 60});
            // Taken after the advance, so the parts describe the step between the two pictures.
            // They must cover the places left as well as those reached.
            const auto parts = effect->movedParts();
            ASSERT_TRUE(parts.has_value());
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 480; ++x) {
                    if (before.pixel(x, y) == after.pixel(x, y)) continue;
                    ++changed;
                    // The parts are fractions of the bar, so they are scaled by 480 and 60. The
                    // middle of the pixel is tested, with one pixel of margin around the part.
                    const bool covered = std::any_of(parts->begin(), parts->end(), [&](const QRectF& part) {
                        return QRectF(part.x() * 480, part.y() * 60, part.width() * 480, part.height() * 60)
                            .adjusted(-1, -1, 1, 1)
                            .contains(QPointF(x + 0.5, y + 0.5));
                    });
                    ASSERT_TRUE(covered) << "pixel (" << x << ", " << y << ") of frame " << frame;
                }
        }
        // Without this an effect that draws nothing would pass, as there would be no changed pixel
        // to check.
        EXPECT_GT(changed, 0) << "the effect moves";
    }
    AuroraEffectView aurora;
    aurora.apply(true, 12, false);
    aurora.layout({480, 60});
    aurora.advance(0.1);
    // No value means that the parts are not known and the whole picture has to be drawn again. An
    // empty list would say the opposite, that nothing moved.
    EXPECT_EQ(aurora.movedParts(), std::nullopt);
}

TEST(FireworksEmitterView, BurstsAreRingsOfTwelveJetsInsideTheDock) {
    struct Case {
        const char* name;
        QSizeF bounds;
        bool vertical;
        double randomValue;
        QPointF launch;
        double velocity;
    };
    // Draws of 0 and 1 give the ends of the launch area. Along a horizontal bar it spans 10 to 90
    // percent, 80 to 720 of 800, and across it 25 to 75 percent, 15 to 45 of 60. Along a vertical
    // bar it spans 15 to 85 percent, 105 to 595 of 700. The velocity is 4.5 percent of the longer
    // side: 36 for 800, 31.5 for 700.
    const std::vector<Case> cases{
        {"horizontal, lowest draw", {800, 60}, false, 0.0, {80, 15}, 36},
        {"horizontal, highest draw", {800, 60}, false, 1.0, {720, 45}, 36},
        {"vertical, lowest draw", {70, 700}, true, 0.0, {17.5, 105}, 31.5},
        {"vertical, highest draw", {70, 700}, true, 1.0, {52.5, 595}, 31.5},
    };
    platform::sim::ManualScheduler scheduler;
    for (const auto& c : cases) {
        FireworksEmitterView fireworks(constant(c.randomValue), scheduler);
        fireworks.apply(true, 8, c.vertical);
        fireworks.layout(c.bounds);
        ASSERT_EQ(fireworks.emitterLayers().size(), 2u) << c.name;
        for (const auto& burst : fireworks.emitterLayers()) {
            EXPECT_EQ(burst->shape, EmitterShape::point) << c.name;
            EXPECT_NEAR(burst->position.x(), c.launch.x(), 1e-9) << c.name;
            EXPECT_NEAR(burst->position.y(), c.launch.y(), 1e-9) << c.name;
            const auto jets = burst->cells();
            ASSERT_EQ(jets.size(), 12u) << c.name;
            // Twelve jets 30 degrees apart close the circle: the last points to 330, and a
            // thirteenth would fall on the first.
            for (std::size_t k = 0; k < 12; ++k) {
                EXPECT_NEAR(jets[k].emissionLongitude * 180 / M_PI, 30.0 * double(k), 1e-9) << c.name;
                EXPECT_NEAR(jets[k].velocity, c.velocity, 1e-9) << c.name;
                EXPECT_NEAR(jets[k].velocityRange, c.velocity * 0.2, 1e-9) << c.name;
                EXPECT_DOUBLE_EQ(jets[k].birthRate, 1.5);
                EXPECT_DOUBLE_EQ(jets[k].emissionRange, M_PI / 6);
                EXPECT_DOUBLE_EQ(jets[k].alphaSpeed, -0.15);
                EXPECT_EQ(jets[k].contents.deviceIndependentSize(), QSizeF(40, 40));
            }
        }
    }
}

TEST(FireworksEmitterView, BurstsPickTheirColoursOnTheirOwn) {
    platform::sim::ManualScheduler scheduler;
    // Launch point draws, then a colour draw, per burst: red for the first, orange for the second.
    FireworksEmitterView fireworks(answering({0.5, 0.5, 0.0, 0.5, 0.5, 0.99}), scheduler);
    fireworks.apply(true, 8, false);
    fireworks.layout({800, 60});
    const auto colour = [&](std::size_t burst) {
        // The first jet stands for its burst here; the other eleven are not looked at.
        const Color c = fireworks.emitterLayers()[burst]->cells()[0].color;
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
    };
    EXPECT_EQ(colour(0), FireworksEmitterView::fireworkColors[0]);
    // A draw of 0.99 gives index 7.
    EXPECT_EQ(colour(1), FireworksEmitterView::fireworkColors[7]);
}

TEST(FireworksEmitterView, RelaunchesEveryThreeAndAHalfSecondsAcrossUnchangedUpdates) {
    platform::sim::ManualScheduler scheduler;
    // Lives outside the source, which refers to it, and is declared before the effect so that it
    // outlives it. Steps of 0.37 modulo 1 give 0.47, 0.84, 0.21 and so on, so successive draws
    // differ and a relaunch cannot land where it was by accident.
    double next = 0.1;
    FireworksEmitterView fireworks(std::make_shared<EffectRandom>([&] {
                                       next = std::fmod(next + 0.37, 1.0);
                                       return next;
                                   }),
                                   scheduler);
    fireworks.apply(true, 8, false);
    EXPECT_TRUE(fireworks.isLaunchTimerRunning()) << "the countdown runs from enabling, before any size";
    fireworks.layout({800, 60});
    // Reads the layers anew at each call and returns a copy of the position, so an earlier result
    // can be compared after the burst has moved.
    const auto where = [&] { return fireworks.emitterLayers()[0]->position; };

    QPointF at = where();
    scheduler.advance(2.0);
    // The dock updates (a badge, a hover) with the same inputs: the countdown keeps running.
    fireworks.apply(true, 8, false);
    // 2.0 and 1.4 make 3.4 s, just short of the relaunch. Had the repeated apply restarted the
    // countdown, the launch would come at 5.5 s and the check after the next 0.1 s would fail.
    scheduler.advance(1.4);
    EXPECT_EQ(where(), at);
    scheduler.advance(0.1);
    EXPECT_NE(where(), at) << "moved at 3.5 s";
    at = where();
    scheduler.advance(3.5);
    EXPECT_NE(where(), at) << "and again 3.5 s later";
    EXPECT_EQ(fireworks.buildCount(), 1) << "relaunching keeps the bursts";

    // An orientation change rebuilds and restarts the countdown.
    scheduler.advance(2.0);
    // Two seconds into the countdown. If it went on instead of starting again, the relaunch would
    // come 1.5 s from here and be caught by the check at 3.4 s.
    fireworks.apply(true, 8, true);
    EXPECT_EQ(fireworks.buildCount(), 2);
    at = where();
    scheduler.advance(3.4);
    EXPECT_EQ(where(), at);
    scheduler.advance(0.1);
    EXPECT_NE(where(), at);

    fireworks.apply(false, 8, true);
    EXPECT_TRUE(fireworks.emitterLayers().empty());
    EXPECT_FALSE(fireworks.isLaunchTimerRunning());
    // The timer is taken back, not just ignored: a callback left waiting would come due for an
    // effect that is switched off.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(FireworksEmitterView, WaitsForASizeAndRebuildsOnlyForRealChanges) {
    platform::sim::ManualScheduler scheduler;
    FireworksEmitterView fireworks(constant(0.5), scheduler);
    fireworks.apply(true, 8, false);
    scheduler.advance(3.5);  // a tick with no size changes nothing
    EXPECT_TRUE(fireworks.emitterLayers().empty());
    fireworks.layout({400, 60});
    EXPECT_EQ(fireworks.buildCount(), 1);
    fireworks.layout({401, 60});
    EXPECT_EQ(fireworks.buildCount(), 1);
    // The small resize still reaches the existing bursts, although nothing was built again.
    EXPECT_EQ(fireworks.emitterLayers()[0]->bounds, QSizeF(401, 60));
    fireworks.layout({420, 60});
    EXPECT_EQ(fireworks.buildCount(), 2);
}

TEST(AuroraEffectView, BuildsTheStarsAndBandsOfItsTables) {
    AuroraEffectView aurora;
    aurora.apply(true, 12, false);
    EXPECT_FALSE(aurora.isRunning());
    aurora.layout({400, 60});
    ASSERT_EQ(aurora.starLayers().size(), 7u);
    ASSERT_EQ(aurora.bandLayers().size(), 3u);
    // The frame is the star's centre less its radius: x is 148 - 1.2 = 146.8 and y is 21.6 - 1.2 =
    // 20.4, with twice the radius as its width.
    const auto& star = aurora.starLayers()[2];  // (0.37, 0.36), radius 1.2, alpha 0.42, delay 2.4
    EXPECT_NEAR(star.frame.x(), 0.37 * 400 - 1.2, 1e-9);
    EXPECT_NEAR(star.frame.y(), 0.36 * 60 - 1.2, 1e-9);
    EXPECT_NEAR(star.frame.width(), 2.4, 1e-9);
    EXPECT_DOUBLE_EQ(star.beginTime, 2.4);
    EXPECT_DOUBLE_EQ(star.opacity(0), 1.0) << "its own opacity before the twinkle begins";
    // The twinkle starts at 35 percent of the star's alpha, 0.147, and has reached the full 0.42
    // six seconds later. Before it begins the opacity is 1, so there is a jump at 2.4 s.
    EXPECT_NEAR(star.opacity(2.4), 0.42 * 0.35, 1e-9);
    EXPECT_NEAR(star.opacity(8.4), 0.42, 1e-9);

    struct BandCase {
        QSizeF size;
        QPointF from;
        double degrees, beginTime;
    };
    // Horizontal: width max(1.1 w, 160), height max(1.55 h, 75).
    const std::array<BandCase, 3> horizontal{{
        {{440, 93}, {200 - 120, 30 - 10.8}, -12, 0},
        {{440, 93}, {200 + 144, 30 + 7.2}, 18, 4},
        {{440, 93}, {200 - 64, 30 - 8.4}, 5, 8},
    }};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& band = aurora.bandLayers()[i];
        EXPECT_NEAR(band.size.width(), horizontal[i].size.width(), 1e-9) << i;
        EXPECT_NEAR(band.size.height(), horizontal[i].size.height(), 1e-9) << i;
        EXPECT_NEAR(band.from.x(), horizontal[i].from.x(), 1e-9) << i;
        EXPECT_NEAR(band.from.y(), horizontal[i].from.y(), 1e-9) << i;
        EXPECT_NEAR(band.angle * 180 / M_PI, horizontal[i].degrees, 1e-9) << i;
        EXPECT_DOUBLE_EQ(band.beginTime, horizontal[i].beginTime) << i;
        // It sways to the mirrored place and tilts through the opposite angle.
        EXPECT_NEAR(band.to.x(), 400 - band.from.x(), 1e-9) << i;
        // The duration is one way, so this is the far end of the sway, where the tilt has the
        // opposite sign.
        EXPECT_NEAR(band.rotation(band.beginTime + band.duration), -band.angle, 1e-9) << i;
    }
    // Vertical: width max(3 w, 120), height max(0.32 h, 180), the second column of angles.
    aurora.apply(true, 12, true);
    // Again the proportional sizes win: 3 x 70 = 210 over 120, and 0.32 x 700 = 224 over 180.
    aurora.layout({70, 700});
    EXPECT_NEAR(aurora.bandLayers()[0].size.width(), 210, 1e-9);
    EXPECT_NEAR(aurora.bandLayers()[0].size.height(), 224, 1e-9);
    EXPECT_NEAR(aurora.bandLayers()[1].angle * 180 / M_PI, -24, 1e-9);
    // Half the height plus 0.3 of it, 560: the offset is a share of the bar's height here, not a
    // fixed distance.
    EXPECT_NEAR(aurora.bandLayers()[2].from.y(), 350 + 0.3 * 700, 1e-9);
}

// The bands are drawn into a small picture and copied up: what shows is what the turned, gradient
// pills of the bands look like drawn whole on the bar.
TEST(AuroraEffectView, ItsBandsLookAsIfDrawnWholeAtTheirPlacesAndTilts) {
    const QSize size(480, 60);
    AuroraEffectView aurora;
    aurora.apply(true, 12, false);
    aurora.layout(QSizeF(size));
    for (const double time : {0.0, 13.0, 31.0}) {
        // advance takes a step, not a point in time, so the difference to the effect's own clock
        // is passed. The first round advances by 0.
        aurora.advance(time - aurora.time());
        const QImage shown = render(aurora, size);

        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath bar;
        // The same radius as given to apply above. With another one the two pictures would differ
        // at the corners.
        bar.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
        p.setClipPath(bar);
        for (const auto& star : aurora.starLayers()) {
            const QSizeF glow = star.picture.deviceIndependentSize();
            // Turned over, since star frames count y upwards and the painter counts it downwards.
            const QPointF centre(star.frame.center().x(), size.height() - star.frame.center().y());
            p.setOpacity(star.opacity(aurora.time()));
            // The picture is centred on the star and drawn at its own size, which includes the
            // glow, rather than fitted into the star's frame.
            p.drawImage(QRectF(centre - QPointF(glow.width() / 2, glow.height() / 2), glow), star.picture);
        }
        p.setOpacity(0.78);
        p.setPen(Qt::NoPen);
        for (const auto& band : aurora.bandLayers()) {
            const QPointF at = band.position(aurora.time());
            p.save();
            p.translate(at.x(), size.height() - at.y());
            // The band's angle is in radians and counts in a system with y upwards; the painter
            // wants degrees and turns clockwise for positive ones. Hence the conversion and the
            // changed sign.
            p.rotate(-band.rotation(aurora.time()) * 180 / M_PI);
            const QRectF pill(QPointF(-band.size.width() / 2, -band.size.height() / 2), band.size);
            QLinearGradient gradient(pill.left(), 0, pill.right(), 0);
            QColor clear = band.colors[1];
            // The end colour is the middle colour with no alpha, so the pill fades out in its own
            // hue.
            clear.setAlphaF(0);
            gradient.setColorAt(0.0, band.colors[0]);
            gradient.setColorAt(0.48, band.colors[1]);
            gradient.setColorAt(1.0, clear);
            p.setBrush(gradient);
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            p.restore();
        }
        // Ends painting before the pixels of the image are read.
        p.end();

        int lit = 0, apart = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = whole.pixel(x, y);
                if (qAlpha(b) > 8) ++lit;
                // The largest difference in one channel decides, so a strong error in one colour
                // is not averaged away by the others. Up to 12 of 255 is put down to scaling the
                // small picture.
                const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                           std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (most > 12) ++apart;
            }
        // Of 28800 pixels more than 14400 must be lit and fewer than 576 may differ. The first
        // bound keeps two nearly empty pictures from passing as alike.
        EXPECT_GT(lit, size.width() * size.height() / 2) << "at " << time << " s the bands light the bar";
        EXPECT_LT(apart, size.width() * size.height() / 50)
            << "pixels unlike the bands drawn whole at " << time;
    }
}

TEST(AuroraEffectView, DisablingRemovesEverythingAndEnablingRestartsFromNow) {
    AuroraEffectView aurora;
    aurora.apply(true, 12, false);
    aurora.layout({400, 60});
    aurora.layout({401, 60});
    EXPECT_EQ(aurora.buildCount(), 1) << "a point of resizing rebuilds nothing";
    aurora.apply(true, 12, false);
    EXPECT_EQ(aurora.buildCount(), 1);
    // Moves the effect's clock to 10 s. It is not reset by disabling, so after enabling again the
    // second band, which begins 4 s in, begins at 14.
    aurora.advance(10);
    aurora.apply(false, 12, false);
    EXPECT_TRUE(aurora.starLayers().empty());
    EXPECT_TRUE(aurora.bandLayers().empty());
    EXPECT_EQ(litPixels(render(aurora, {400, 60}), QRect(0, 0, 400, 60)), 0);
    aurora.apply(true, 12, false);
    ASSERT_EQ(aurora.bandLayers().size(), 3u);
    EXPECT_DOUBLE_EQ(aurora.bandLayers()[1].beginTime, 14.0);
    aurora.layout({420, 60});
    // Three builds: the first, the one on enabling again and the one for the larger width.
    // Disabling does not reset the count.
    EXPECT_EQ(aurora.buildCount(), 3);
}

TEST(AuroraEffectView, SwingsThereAndBackEasedInAndOut) {
    struct Case {
        double time, expected;
    };
    // Begins at 4, 10 s one way.
    const std::vector<Case> cases{{0, 0}, {4, 0}, {9, 0.5}, {14, 1}, {19, 0.5}, {24, 0}, {29, 0.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(AuroraEffectView::swing(c.time, 4, 10), c.expected, 1e-6) << c.time;
    // Eased: slow near the ends.
    EXPECT_LT(AuroraEffectView::swing(5, 4, 10), 0.1);
}

// A dock layout on screen with stand-in time and randomness.
struct EffectLayoutFixture {
    // The clock callback refers to this object, so a fixture must not be copied or moved while its
    // layout lives. The constant source takes chance out of the pictures.
    explicit EffectLayoutFixture(int contentWidth = 290)
        : state(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock"),
          items(std::vector<DockItem>{}) {
        content = new QWidget;
        content->setFixedSize(contentWidth, 40);
        layout = std::make_unique<HorizontalDockLayout>(state, items, false, Qt::AlignCenter, content);
        layout->setClock([this] { return now; });
        layout->setEffectSources(constant(0.5), scheduler);
        show();
    }
    // Shows the bar and waits until its window is exposed: a window not yet on screen draws nothing.
    void show() {
        // Exposure arrives through the event loop, so events are processed until then, for 5 s at
        // most. After that the test goes on, and its own checks fail if the window did not appear.
        layout->show();
        QElapsedTimer waited;
        waited.start();
        while (!(layout->windowHandle() && layout->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    DockState state;
    DockItemsModel items;
    QWidget* content;
    platform::sim::ManualScheduler scheduler;
    // Declared after the state, the items and the scheduler it was given, so it is destroyed
    // before them.
    std::unique_ptr<HorizontalDockLayout> layout;
    // The layout's time in seconds. Tests move it by hand before advanceEffects, which otherwise
    // would see no time pass.
    double now = 10;
};

TEST(DockStackLayout, ItsBarIsDrawnOverWhatLiesUnderIt) {
    // The bar's picture (plate, edges, shadows fading out) is copied as it is only onto pixels
    // cleared for it; drawn anywhere else, what is there shows through its clear and translucent parts.
    EffectLayoutFixture f;
    f.state.setSnowEffectEnabled(true);
    f.now += 2;
    f.layout->advanceEffects();
    QImage shown(f.layout->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::red);
    // Draws the child widgets without the window background, which would otherwise be allowed to
    // cover the red.
    f.layout->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    int seeThrough = 0, plate = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            EXPECT_EQ(c.alpha(), 255) << "at " << x << ", " << y;
            // Stops at the first bad pixel, or a failure would be reported for thousands of them.
            if (c.alpha() != 255) return;
            // Red under a soft shadow at most, or the plate over it.
            (c.green() < 40 && c.red() > 150 ? seeThrough : plate) += 1;
        }
    EXPECT_GT(plate, shown.width() * shown.height() / 4) << "the bar is drawn";
    EXPECT_GT(seeThrough, 0) << "around it, what was there";
}

TEST(DockStackLayout, TheFrameTimerRunsOnlyWhileAnEffectIsOnAndTheDockShowsItsBar) {
    EffectLayoutFixture f;
    EXPECT_FALSE(f.layout->isEffectTimerRunning()) << "no effect";
    f.state.setSnowEffectEnabled(true);
    EXPECT_TRUE(f.layout->snowEffect().isRunning());
    EXPECT_TRUE(f.layout->isEffectTimerRunning());

    for (int frame = 0; frame < 10; ++frame) {
        // Ten steps of 0.1 s, taken by hand, so the test does not wait for the real timer to fire.
        f.now += 0.1;
        f.layout->advanceEffects();
    }
    EXPECT_FALSE(f.layout->snowEffect().emitterLayer()->particles().empty()) << "a frame moves the snow";

    f.state.setCollapseMode(CollapseMode::leftToRight);
    // Snow stays enabled throughout, so what stops and restarts the timer from here on is whether
    // the bar is on show.
    f.state.setIsCollapsed(true);
    EXPECT_FALSE(f.layout->isEffectTimerRunning()) << "a collapsed dock runs no timer";
    f.state.setIsCollapsed(false);
    EXPECT_TRUE(f.layout->isEffectTimerRunning());

    f.layout->hide();
    EXPECT_FALSE(f.layout->isEffectTimerRunning()) << "nor a hidden one";
    f.show();
    EXPECT_TRUE(f.layout->isEffectTimerRunning());

    // Off every screen, or faded out of sight, the bar draws nothing.
    const QPoint home = f.layout->pos();
    // The move is followed by a round of event processing, since the timer reacts to events that
    // the move causes.
    f.layout->move(-5000, -5000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.layout->isEffectTimerRunning()) << "off screen";
    f.layout->move(home);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.layout->isEffectTimerRunning());

    f.state.setSnowEffectEnabled(false);
    EXPECT_FALSE(f.layout->isEffectTimerRunning());
    // Switched off, the effect also leaves the list of those shown, so there is nothing left to
    // paint.
    EXPECT_TRUE(f.layout->shownEffects().empty());
}

TEST(DockStackLayout, EffectFramesRedrawTheFlakesOverAChromeDrawnOnce) {
    EffectLayoutFixture f;
    f.state.setSnowEffectEnabled(true);
    // Three steps of a 24th of a second and then a real paint through grab: the chrome's count can
    // rise only if something is painted.
    const auto frame = [&] {
        for (int i = 0; i < 3; ++i) {
            f.now += 1.0 / 24;
            f.layout->advanceEffects();
        }
        return f.layout->grab().toImage();
    };
    // Painted once before counting, so the first drawing of the chrome is not mistaken for a
    // repeated one.
    frame();
    const int renders = f.layout->chromeRenders();
    EXPECT_GE(renders, 1);
    const QImage first = frame();
    const QImage second = frame();
    EXPECT_NE(first, second) << "the snow moves from frame to frame";
    EXPECT_EQ(f.layout->chromeRenders(), renders) << "over the same chrome";
    // A new look is drawn anew, once.
    f.state.setBackgroundOpacity(0.4);
    frame();
    frame();
    // Two pictures after the change but one more drawing: the second picture reuses the new
    // chrome.
    EXPECT_EQ(f.layout->chromeRenders(), renders + 1);
}

// Snow and sparks on a bar six times longer repaint far less than six times what they repaint on a
// short one: the same flakes fall and the same bursts fly, and a frame draws again only the strips
// they moved in.
TEST(DockBackgroundEffect, AFrameRepaintsWhereItsParticlesMovedWhateverTheBarsLength) {
    // The average number of pixels repainted by a frame, measured over 40 frames after 4 s of
    // warming up.
    const auto areaPerFrame = [](DockBackgroundEffect& effect, double width) {
        effect.apply(true, 12, false);
        effect.layout({width, 60});
        // The flakes fill the bar first.
        for (int i = 0; i < 80; ++i) effect.advance(1.0 / 20);
        const QRectF frame(0, 0, width, 60);
        double area = 0;
        for (int i = 0; i < 40; ++i) {
            effect.advance(1.0 / 20);
            const auto parts = effect.movedParts();
            EXPECT_TRUE(parts.has_value());
            // The parts are turned into whole-pixel rectangles as a dock would use them. Their
            // number is limited as well, so a scatter of tiny strips cannot win by area alone.
            const QRegion pieces = framePieces(*parts, frame, frame.toAlignedRect(), true);
            EXPECT_LE(pieces.rectCount(), kMostFramePieces);
            for (const QRect& r : pieces) area += double(r.width()) * r.height();
        }
        return area / 40;
    };
    platform::sim::ManualScheduler scheduler;
    for (const bool sparks : {false, true}) {
        SCOPED_TRACE(sparks ? "fireworks" : "snow");
        // A fixed sequence, so the areas come out the same when the test is repeated. The state is
        // static and thus shared by the four effects, which draw from it in turn. Unsigned
        // arithmetic wraps as intended, and the upper 24 bits divided by 2 to the 24th give a
        // value from 0 up to but not including 1.
        const auto random = std::make_shared<EffectRandom>([] {
            static std::uint32_t state = 12345;
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / double(1 << 24);
        });
        std::unique_ptr<DockBackgroundEffect> shorter, longer;
        if (sparks) {
            shorter = std::make_unique<FireworksEmitterView>(random, scheduler);
            longer = std::make_unique<FireworksEmitterView>(random, scheduler);
        } else {
            shorter = std::make_unique<SnowEmitterView>(random);
            longer = std::make_unique<SnowEmitterView>(random);
        }
        const double shortArea = areaPerFrame(*shorter, 300);
        const double longArea = areaPerFrame(*longer, 1800);
        EXPECT_GT(shortArea, 0);
        // Six times the length may cost less than three times the area. The second limit is
        // absolute: 32400 of the 108000 pixels of the long bar.
        EXPECT_LT(longArea, 3 * shortArea);
        EXPECT_LT(longArea, 0.3 * 1800 * 60) << "a frame repaints " << longArea;
    }
}

TEST(DockStackLayout, FramesComeAsOftenAsTheFastestEffectMoves) {
    struct Case {
        const char* name;
        bool snow, aurora, fireworks;
        double interval;
    };
    // The test's bar is short: its sparks fly slowly.
    const std::vector<Case> cases{
        {"none", false, false, false, 0},
        {"snow", true, false, false, 1.0 / 20},
        {"the aurora's slow sway", false, true, false, 1.0 / 8},
        {"sparks of a short dock", false, false, true, 1.0 / 12},
        {"snow with the aurora", true, true, false, 1.0 / 20},
    };
    for (const auto& c : cases) {
        EffectLayoutFixture f;
        f.state.setSnowEffectEnabled(c.snow);
        f.state.setAuroraEffectEnabled(c.aurora);
        f.state.setFireworksEffectEnabled(c.fireworks);
        QCoreApplication::processEvents();
        EXPECT_NEAR(f.layout->effectFrameInterval(), c.interval, 1e-9) << c.name;
        EXPECT_EQ(f.layout->isEffectTimerRunning(), c.interval > 0) << c.name;
    }
}

TEST(FireworksEmitterView, SparksOfALongerDockFlyFasterAndAskForMoreFrames) {
    struct Case {
        QSizeF bounds;
        bool vertical;
        double interval;
    };
    // Sparks fly at up to 4.5 % x 1.2 of the longer side a second: a frame for each point of that.
    const std::vector<Case> cases{
        {{150, 60}, false, 1.0 / 12},
        {{250, 60}, false, 1.0 / (0.054 * 250)},
        {{900, 60}, false, 1.0 / 16},
        {{70, 700}, true, 1.0 / 16},
    };
    platform::sim::ManualScheduler scheduler;
    for (const auto& c : cases) {
        FireworksEmitterView fireworks(constant(0.5), scheduler);
        fireworks.apply(true, 8, c.vertical);
        fireworks.layout(c.bounds);
        EXPECT_NEAR(fireworks.frameInterval(), c.interval, 1e-9)
            << c.bounds.width() << "x" << c.bounds.height();
    }
}

TEST(DockStackLayout, EffectsTakeTheBarsSizeOrientationAndCorners) {
    EffectLayoutFixture f;
    f.state.setAuroraEffectEnabled(true);
    f.state.setFireworksEffectEnabled(true);
    // The bar's size is what the effects must get, not the widget's, which also has room around
    // the bar for the shadows.
    const QSizeF bar = f.layout->displayedBarSize();
    EXPECT_EQ(f.layout->auroraEffect().bounds(), bar);
    EXPECT_EQ(f.layout->fireworksEffect().bounds(), bar);
    // The effect must use the very radius of the chrome, or it would spill over the plate's
    // corners or leave gaps in them.
    EXPECT_DOUBLE_EQ(f.layout->auroraEffect().cornerRadius(), f.layout->chrome().cornerRadius);
    EXPECT_FALSE(f.layout->fireworksEffect().isVertical());
    EXPECT_EQ(f.layout->fireworksEffect().emitterLayers().size(), 2u);
    EXPECT_EQ(f.layout->shownEffects().size(), 2u);
}

}  // namespace
}  // namespace wharfside
