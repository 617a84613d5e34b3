/*
 * Pins down that a Rect gives ordered edges and positive extents even when its stored size is
 * negative, while equality looks at the stored numbers.
 */
#include <gtest/gtest.h>

#include "platform/Geometry.h"

namespace wharfside {
namespace {

TEST(Rect, EdgesAndCentreHoldForNegativeSizes) {
    struct Case {
        Rect rect;
        double minX, maxX, minY, maxY, midX, midY, width, height;
        bool empty;
    };
    // In the second row the x edges are 10 and 10 - 30 = -20, so the minimum is -20, the maximum
    // 10, the centre -5 and the width 30. A rectangle is empty when a side is zero, not when it is
    // negative. The values are all exact in binary, so plain equality is enough.
    const Case cases[] = {
        {Rect(10, 20, 30, 40), 10, 40, 20, 60, 25, 40, 30, 40, false},
        {Rect(10, 20, -30, 40), -20, 10, 20, 60, -5, 40, 30, 40, false},
        {Rect(10, 20, 30, -40), 10, 40, -20, 20, 25, 0, 30, 40, false},
        {Rect(-5, -5, -10, -10), -15, -5, -15, -5, -10, -10, 10, 10, false},
        {Rect(1, 2, 0, 5), 1, 1, 2, 7, 1, 4.5, 0, 5, true},
        {Rect(1, 2, 5, 0), 1, 6, 2, 2, 3.5, 2, 5, 0, true},
        {Rect(), 0, 0, 0, 0, 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect.origin.x << ' ' << c.rect.origin.y << ' '
                                          << c.rect.size.width << ' ' << c.rect.size.height);
        EXPECT_EQ(c.rect.minX(), c.minX);
        EXPECT_EQ(c.rect.maxX(), c.maxX);
        EXPECT_EQ(c.rect.minY(), c.minY);
        EXPECT_EQ(c.rect.maxY(), c.maxY);
        EXPECT_EQ(c.rect.midX(), c.midX);
        EXPECT_EQ(c.rect.midY(), c.midY);
        EXPECT_EQ(c.rect.width(), c.width);
        EXPECT_EQ(c.rect.height(), c.height);
        EXPECT_EQ(c.rect.isEmpty(), c.empty);
    }
}

TEST(Rect, EqualityComparesOriginAndSize) {
    EXPECT_EQ(Rect(Point{1, 2}, Size{3, 4}), Rect(1, 2, 3, 4));
    EXPECT_NE(Rect(1, 2, 3, 4), Rect(1, 2, 4, 3));
    EXPECT_NE(Rect(1, 2, 3, 4), Rect(2, 1, 3, 4));
    // Same covered area, different rectangle.
    EXPECT_NE(Rect(0, 0, 10, 10), Rect(10, 10, -10, -10));
}

}  // namespace
}  // namespace wharfside
