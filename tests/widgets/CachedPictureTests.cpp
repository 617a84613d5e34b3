/*
 * Paints a disc through a cached picture and counts how often the paint callback really runs. The
 * helper hands the same picture a diameter as its look, together with a size and a pixel ratio;
 * the test then compares that count and the resulting pixels from one call to the next.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "widgets/core/CachedPicture.h"

namespace wharfside {
namespace {

// Draws a red disc of the look's diameter into a 40 x 40 target, through the picture.
QImage drawnThrough(CachedPicture<int>& picture, int diameter, qreal ratio, int& paints) {
    QImage target(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    picture.draw(painter, QPointF(0, 0), QSize(40, 40), ratio, diameter, [&](QPainter& disc) {
        ++paints;
        disc.setRenderHint(QPainter::Antialiasing);
        disc.setPen(Qt::NoPen);
        disc.setBrush(Qt::red);
        disc.drawEllipse(QRectF(20 - diameter / 2.0, 20 - diameter / 2.0, diameter, diameter));
    });
    return target;
}

TEST(CachedPicture, DrawsAgainOnlyForAnotherLookSizeOrRatioAndCopiesTheSamePixels) {
    CachedPicture<int> picture;
    int paints = 0;
    const QImage first = drawnThrough(picture, 30, 1, paints);
    const QImage again = drawnThrough(picture, 30, 1, paints);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(first, again);
    EXPECT_EQ(qRed(first.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(first.pixel(2, 2)), 0);

    const QImage smaller = drawnThrough(picture, 10, 1, paints);
    EXPECT_EQ(paints, 2);
    // Pixel (20, 8) lies 12 above the centre: inside the first disc, whose radius is 15, but
    // outside this one of radius 5.
    EXPECT_EQ(qAlpha(smaller.pixel(20, 8)), 0) << "the new look, not the old picture";
    const QImage sharper = drawnThrough(picture, 10, 2, paints);
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(sharper.size(), QSize(80, 80));
    // At ratio 2 the centre (20, 20) is pixel (40, 40).
    EXPECT_EQ(qRed(sharper.pixel(40, 40)), 255);
}

}  // namespace
}  // namespace wharfside
