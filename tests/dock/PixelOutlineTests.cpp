/*
 * Checks how fractional rectangles become whole device pixels, first through free functions and
 * then on a whole stage. The first three tests call roundedRectPixels and wholePixelStep directly
 * on numbers chosen by hand. The later ones build an OutlineFixture, which puts a bar on a stage
 * at 1.5 device pixels a point and syncs it, then compare the drawn frame in points with the
 * outline in pixels. A test that changes the dock's state after that has to sync again before it
 * reads the outline.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "MagnificationTestSupport.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/magnification/PixelOutline.h"

namespace wharfside {
namespace {

TEST(PixelOutline, APixelBelongsToARectangleWhenItsMiddleLiesInside) {
    struct Case {
        QRectF rect;
        QRect pixels;
    };
    // For the second case, x runs from 0.4 to 10.6: the middles 0.5 and 10.5 lie inside, so
    // columns 0 to 10 are in, 11 in all. The third runs from 0.6 to 10.4 and loses both of them,
    // which leaves 9. The last spans 3.2 to 3.4 and holds no middle, so its region is empty.
    const Case cases[] = {
        {QRectF(0, 0, 10, 4), QRect(0, 0, 10, 4)},
        // Edges between pixels: half a pixel or more in is in.
        {QRectF(0.4, 1.5, 10.2, 2.2), QRect(0, 1, 11, 3)},
        {QRectF(0.6, 1.6, 9.8, 1.8), QRect(1, 2, 9, 1)},
        {QRectF(3.2, 3.2, 0.2, 0.2), QRect()},
    };
    for (const auto& c : cases) EXPECT_EQ(roundedRectPixels(c.rect, 0), QRegion(c.pixels)) << c.rect.x();
}

TEST(PixelOutline, RoundedCornersLeaveTheSamePixelsOutAtEachCorner) {
    const QRectF bar(2, 3, 60, 21);
    const QRegion pixels = roundedRectPixels(bar, 9);
    EXPECT_EQ(pixels.boundingRect(), QRect(2, 3, 60, 21));
    for (const QPoint corner : {QPoint(2, 3), QPoint(61, 3), QPoint(2, 23), QPoint(61, 23)})
        EXPECT_FALSE(pixels.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(pixels.contains(QPoint(2, 13))) << "the middle of a side";
    // Symmetric: each pixel's mirror across both axes is in as well.
    int area = 0;
    for (int y = 3; y < 24; ++y)
        for (int x = 2; x < 62; ++x)
            if (pixels.contains(QPoint(x, y))) {
                ++area;
                // Columns run from 2 to 61 and rows from 3 to 23, so mirrored pairs add up to 63
                // and 26.
                EXPECT_TRUE(pixels.contains(QPoint(63 - x, y)) && pixels.contains(QPoint(x, 26 - y)))
                    << x << "," << y;
            }
    // Four corners of radius 9 cut (4 - π) · 81, about 69.5, from the 1260 pixels of the full
    // rectangle; 6 pixels either way allow for the stepped edge.
    EXPECT_NEAR(area, 60 * 21 - (4 - M_PI) * 81, 6);
}

TEST(PixelOutline, TheStepBetweenPlacesOnTheSamePixelsFollowsTheScale) {
    // The step is a count of points that makes whole pixels: 2 points are 3 pixels at 1.5, and 4
    // points are 5 at 1.25. A ratio of 1.1 would need 10 points for 11 pixels, and the step
    // expected there is 1.
    for (const auto& [ratio, step] : {std::pair{1.0, 1}, {2.0, 1}, {1.5, 2}, {1.25, 4}, {1.75, 4}, {1.1, 1}})
        EXPECT_EQ(wholePixelStep(ratio), step) << ratio;
}

// A stage whose content sits at an odd place in points, at 1.5 device pixels a point, with a bar
// of fractional length: the bar's sides lie on whole pixels of the window, and its outline is those
// pixels, its corners rounded.
struct OutlineFixture {
    OutlineFixture() {
        dock.window->snapshotValue.backingScaleFactor = 1.5;
        stage.resize(300, 150);
        content = new QWidget(&stage);
        // At 1.5 the content's corner (21, 31) falls on pixel (31.5, 46.5), between pixels on both
        // axes, so an unaligned bar would fail the tests.
        content->setGeometry(21, 31, 201, 57);
        surface = new MagnificationSurface([](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::gray); },
                                           {200.4, 57}, content);
        surface->setGeometry(0, 0, 201, 57);
        stage.setContent(content);
        stage.setModel(dock.model.get());
        stage.setSurfacesClipped(true);
        stage.syncNow();
    }
    // A surface without a drawn frame gives an empty rectangle, which the tests catch before they
    // measure.
    QRectF drawn() const { return stage.drawnFrame(surface).value_or(QRectF()); }

    testing::MagnificationFixture dock;
    MagnificationStage stage;
    QWidget* content;
    MagnificationSurface* surface;
};

bool onWholePixels(double points) {
    return std::abs(points * 1.5 - std::round(points * 1.5)) < 1e-6;
}

TEST(DockOutline, TheBarsSidesLieOnWholePixelsOfTheWindowAndItsOutlineIsThosePixels) {
    OutlineFixture f;
    const QRectF bar = f.drawn();
    ASSERT_FALSE(bar.isEmpty());
    for (const double edge : {bar.left(), bar.top(), bar.right(), bar.bottom()})
        EXPECT_TRUE(onWholePixels(edge)) << edge << " of " << bar.x() << "," << bar.y() << " " << bar.width();
    // 200.4 points are 300.6 pixels, so aligning the sides may change the width, but by no more
    // than one pixel, 1 / 1.5 points.
    EXPECT_NEAR(bar.width(), 200.4, 1 / 1.5);
    const QRect pixels = QRectF(bar.topLeft() * 1.5, bar.size() * 1.5).toRect();
    const QRegion& outline = f.stage.outline();
    EXPECT_EQ(outline.boundingRect(), pixels);
    EXPECT_FALSE(outline.contains(pixels.topLeft())) << "a rounded corner";
    EXPECT_TRUE(outline.contains(pixels.center()));
}

TEST(DockOutline, GivenTheContentsPixelTheBarCountsItsPixelsFromThere) {
    OutlineFixture f;
    // The origin is in device pixels and differs from the (31.5, 46.5) that the widget's geometry
    // gives, so a bar starting at (33, 47) shows that the given origin is the one used.
    f.stage.setContentPixelOrigin(QPointF(33, 47));
    const QRectF bar = f.drawn();
    EXPECT_NEAR(bar.left() * 1.5, 33, 1e-6);
    EXPECT_NEAR(bar.top() * 1.5, 47, 1e-6);
    EXPECT_TRUE(onWholePixels(bar.right()) && onWholePixels(bar.bottom()));
    EXPECT_EQ(f.stage.outline().boundingRect().topLeft(), QPoint(33, 47));
}

TEST(DockOutline, AClearPlateIsNoPartOfWhatTheDockDraws) {
    OutlineFixture f;
    f.dock.state->setBackgroundOpacity(0);
    f.stage.syncNow();
    EXPECT_TRUE(f.stage.outline().isEmpty());
}

}  // namespace
}  // namespace wharfside
