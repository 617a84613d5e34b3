/*
 * Flips y about the primary screen's bottom edge and shifts x by its left edge; each direction
 * undoes the other. The overloads for Qt's types build on those for Point and Rect and add the
 * rounding. With a primary screen of 1920 by 1080 at 0, 0, the point 100, 200 becomes 100, 880.
 */
#include "ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace wharfside::platform {

namespace {

Rect fromQRect(const QRect& rect) {
    return Rect(rect.x(), rect.y(), rect.width(), rect.height());
}

QRect roundedEdges(const Rect& rect) {
    const int left = static_cast<int>(std::lround(rect.minX()));
    const int right = static_cast<int>(std::lround(rect.maxX()));
    const int top = static_cast<int>(std::lround(rect.minY()));
    const int bottom = static_cast<int>(std::lround(rect.maxY()));
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

ScreenGeometry ScreenGeometry::current() {
    // The cast gives null with no application or one without a GUI.
    const QScreen* primary = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::primaryScreen()
                                 : nullptr;
    return ScreenGeometry(primary ? fromQRect(primary->geometry()) : Rect());
}

Point ScreenGeometry::toGlobal(Point topDown) const {
    return {topDown.x - primary_.minX(), flipLine() - topDown.y};
}

Point ScreenGeometry::toTopDown(Point global) const {
    return {global.x + primary_.minX(), flipLine() - global.y};
}

Rect ScreenGeometry::toGlobal(const Rect& topDown) const {
    // The bottom edge, Qt's maxY, becomes the minimum y: with the flip line at 1080, top 100 and
    // height 50 give 930.
    return Rect(topDown.minX() - primary_.minX(), flipLine() - topDown.maxY(), topDown.width(),
                topDown.height());
}

Rect ScreenGeometry::toTopDown(const Rect& global) const {
    return Rect(global.minX() + primary_.minX(), flipLine() - global.maxY(), global.width(), global.height());
}

Rect ScreenGeometry::toGlobal(const QRect& topDown) const {
    return toGlobal(fromQRect(topDown));
}

Point ScreenGeometry::pointerToGlobal(const QPointF& topDown) const {
    // floor, unlike a cast, also goes down for the negative coordinates left of or above the
    // primary screen: -0.5 lies on pixel -1.
    return toGlobal(Point{std::floor(topDown.x()) + 0.5, std::floor(topDown.y()) + 0.5});
}

QPoint ScreenGeometry::pixelAt(Point global) const {
    const Point topDown = toTopDown(global);
    return QPoint(static_cast<int>(std::floor(topDown.x)), static_cast<int>(std::floor(topDown.y)));
}

QRect ScreenGeometry::toQRect(const Rect& global) const {
    return roundedEdges(toTopDown(global));
}

QPoint ScreenGeometry::toQPoint(Point global) const {
    const Point topDown = toTopDown(global);
    // Nearest whole coordinate, not the pixel that holds the point: 10.7 gives 11 here and 10 in
    // pixelAt.
    return QPoint(static_cast<int>(std::lround(topDown.x)), static_cast<int>(std::lround(topDown.y)));
}

QRect localRectTopDown(const Rect& localFromBottom, double windowHeight) {
    // In a window 100 high, a rectangle 20 high that starts 10 above the bottom gets its top at
    // 70.
    return roundedEdges(Rect(localFromBottom.minX(), windowHeight - localFromBottom.maxY(),
                             localFromBottom.width(), localFromBottom.height()));
}

}  // namespace wharfside::platform
