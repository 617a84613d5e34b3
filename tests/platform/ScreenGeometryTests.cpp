#include <gtest/gtest.h>

#include <vector>

#include "platform/ScreenGeometry.h"

namespace wharfside::platform {
namespace {

::testing::Message describe(const Rect& rect) {
    return ::testing::Message() << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << " x "
                                << rect.size.height;
}

TEST(ScreenGeometry, FlipsAboutThePrimaryScreensBottomLeftCorner) {
    struct Case {
        const char* what;
        Rect primary;  // in Qt's coordinates
        Rect topDown;
        Rect global;
    };
    const Case cases[] = {
        {"the primary screen itself", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080)},
        {"a strip along its top", Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 25), Rect(0, 1055, 1920, 25)},
        {"a dock along its bottom", Rect(0, 0, 1920, 1080), Rect(660, 1000, 600, 80), Rect(660, 0, 600, 80)},
        {"a taller screen to the right", Rect(0, 0, 1920, 1080), Rect(1920, 0, 1200, 1920),
         Rect(1920, -840, 1200, 1920)},
        {"a screen above", Rect(0, 0, 1920, 1080), Rect(0, -1440, 2560, 1440), Rect(0, 1080, 2560, 1440)},
        // xrandr can put the primary screen anywhere in the virtual desktop.
        {"a primary screen away from Qt's origin", Rect(1920, 200, 1280, 1024), Rect(1920, 200, 1280, 1024),
         Rect(0, 0, 1280, 1024)},
        {"left of and above such a primary", Rect(1920, 200, 1280, 1024), Rect(0, 0, 1920, 1080),
         Rect(-1920, 144, 1920, 1080)},
        {"fractions stay fractions", Rect(0, 0, 1920, 1080), Rect(10.5, 20.25, 100, 50.5),
         Rect(10.5, 1009.25, 100, 50.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenGeometry geometry(c.primary);
        EXPECT_EQ(geometry.toGlobal(c.topDown), c.global) << describe(geometry.toGlobal(c.topDown));
        EXPECT_EQ(geometry.toTopDown(c.global), c.topDown) << describe(geometry.toTopDown(c.global));
    }
}

TEST(ScreenGeometry, PointsFlipLikeTheCornersOfRectangles) {
    const ScreenGeometry geometry(Rect(100, 50, 1920, 1080));
    const Point topLeftOfPrimary{100, 50};
    const Point bottomLeftOfPrimary{100, 1130};
    EXPECT_EQ(geometry.toGlobal(bottomLeftOfPrimary), (Point{0, 0}));
    EXPECT_EQ(geometry.toGlobal(topLeftOfPrimary), (Point{0, 1080}));
    EXPECT_EQ(geometry.toQPoint(Point{300, 830}), QPoint(400, 300));
    // A rectangle's global origin is its bottom-left corner, which is its top-down bottom edge.
    const Rect topDown(400, 300, 200, 100);
    EXPECT_EQ(geometry.toGlobal(topDown).origin, geometry.toGlobal(Point{400, 400}));
}

// The pointer on a pixel is at that pixel's centre: the outermost rows and columns of a screen are
// inside it, and each pixel lies on one screen only, also where two screens of different sizes meet.
TEST(ScreenGeometry, ThePointerOnAnEdgePixelOfAScreenIsOnThatScreenAlone) {
    // Qt's coordinates: the primary screen, a smaller one to its right aligned at the top, and one
    // above the primary.
    const std::vector<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024),
                                     QRect(0, -900, 1600, 900)};
    const ScreenGeometry geometry(Rect(0, 0, 1920, 1080));
    const auto halfOpen = [](const Rect& r, Point p) {
        return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
    };
    const auto closed = [](const Rect& r, Point p) {
        return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
    };
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const QRect s = screens[index];
        const QPoint pixels[] = {{s.center().x(), s.top()},  {s.center().x(), s.bottom()},
                                 {s.left(), s.center().y()}, {s.right(), s.center().y()},
                                 {s.left(), s.top()},        {s.right(), s.bottom()}};
        for (const QPoint pixel : pixels) {
            SCOPED_TRACE(::testing::Message()
                         << "screen " << index << ", pixel " << pixel.x() << ", " << pixel.y());
            const Point p = geometry.pointerToGlobal(QPointF(pixel));
            for (std::size_t other = 0; other < screens.size(); ++other) {
                const Rect frame = geometry.toGlobal(screens[other]);
                EXPECT_EQ(halfOpen(frame, p), other == index) << "screen " << other;
                EXPECT_EQ(closed(frame, p), other == index) << "screen " << other;
            }
            EXPECT_EQ(geometry.pixelAt(p), pixel);
        }
    }
    // Within a pixel (a scaled screen's fractions) the pointer is at the same place.
    EXPECT_EQ(geometry.pointerToGlobal(QPointF(400.75, 300.25)), geometry.pointerToGlobal(QPointF(400, 300)));
    EXPECT_EQ(geometry.pointerToGlobal(QPointF(400, 300)), (Point{400.5, 779.5}));
}

TEST(ScreenGeometry, QtRectanglesRoundEdgesSoNeighboursStayNeighbours) {
    const ScreenGeometry geometry(Rect(0, 0, 1920, 1080));
    // Two halves of a 101-point strip; rounding sizes instead of edges would leave a gap or overlap.
    const QRect left = geometry.toQRect(Rect(0.4, 0, 50.5, 10));
    const QRect right = geometry.toQRect(Rect(50.9, 0, 50.5, 10));
    EXPECT_EQ(left.x() + left.width(), right.x());
    EXPECT_EQ(geometry.toQRect(Rect(660, 0, 600, 80)), QRect(660, 1000, 600, 80));
    EXPECT_EQ(geometry.toGlobal(QRect(660, 1000, 600, 80)), Rect(660, 0, 600, 80));
}

TEST(ScreenGeometry, WindowLocalRectanglesCountFromTheBottom) {
    struct Case {
        Rect local;
        double windowHeight;
        QRect expected;
    };
    const Case cases[] = {
        {Rect(0, 0, 200, 100), 100, QRect(0, 0, 200, 100)},
        {Rect(0, 0, 200, 40), 100, QRect(0, 60, 200, 40)},
        {Rect(10, 60, 30, 40), 100, QRect(10, 0, 30, 40)},
        {Rect(0, 0, 0, 0), 100, QRect(0, 100, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.local));
        EXPECT_EQ(localRectTopDown(c.local, c.windowHeight), c.expected);
    }
}

}  // namespace
}  // namespace wharfside::platform
