#pragma once

#include <QPoint>
#include <QRect>

#include "platform/Geometry.h"

namespace wharfside::platform {

// Converts between our global coordinates (origin at the bottom-left of the primary screen, y up)
// and Qt's (origin at the top-left of the virtual desktop, y down). Window code converts here, once,
// so the geometry above it never sees Qt's orientation.
class ScreenGeometry {
  public:
    // primaryTopDown: the primary screen's frame in Qt's coordinates.
    explicit ScreenGeometry(const Rect& primaryTopDown) : primary_(primaryTopDown) {}
    // From the application's primary screen; with no screen the two systems differ only in y's sign.
    static ScreenGeometry current();

    Point toGlobal(Point topDown) const;
    Point toTopDown(Point global) const;
    Rect toGlobal(const Rect& topDown) const;
    Rect toTopDown(const Rect& global) const;

    Rect toGlobal(const QRect& topDown) const;
    // Where the pointer is, from Qt's position of it: the pointer is on a pixel, and in our
    // coordinates it is at that pixel's centre. So it lies inside exactly one screen and one window
    // whichever way their edges are tested, the far rows and columns of every screen included (a
    // pixel's top edge, where a plain flip would put it, is the edge of the screen or window above).
    Point pointerToGlobal(const QPointF& topDown) const;
    // The pixel that holds a global point, in Qt's coordinates: the inverse of `pointerToGlobal`.
    QPoint pixelAt(Point global) const;
    // Qt's integer rectangles: the edges are rounded, so adjoining rectangles stay adjoining.
    QRect toQRect(const Rect& global) const;
    QPoint toQPoint(Point global) const;

  private:
    double flipLine() const { return primary_.minY() + primary_.height(); }
    Rect primary_;
};

// A rectangle in window-local coordinates with the origin at the window's bottom-left corner,
// as Qt's top-left window coordinates for a window of this height.
QRect localRectTopDown(const Rect& localFromBottom, double windowHeight);

}  // namespace wharfside::platform
