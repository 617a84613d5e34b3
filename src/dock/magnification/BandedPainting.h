#pragma once

#include <QRect>
#include <QRegion>
#include <functional>
#include <vector>

class QAbstractScrollArea;
class QPaintDevice;
class QPainter;

namespace wharfside {

// Qt's raster engine hands every fill of 96 spans or more (a span a row for a plain rectangle, three
// and more a row for an antialiased shape or a scaled image) to its thread pool and waits for it,
// which wakes a dozen threads for one icon. Whatever is painted again and again (a layer of the
// magnified dock, a frame of a background effect) is painted in bands of a few device rows through
// this, so that each fill stays on the painting thread; the pixels are the same.
void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint);
// The same for fills of one span a row (rectangles, pictures turned without antialiasing): bands of
// as many rows as stay below the limit, so that a large picture is read once or twice, not a dozen
// times.
void paintInSpanBands(QPainter& painter, const QRect& area, const std::function<void()>& paint);
// The same for a picture drawn scaled with antialiased edges: three spans a row.
void paintInPictureBands(QPainter& painter, const QRect& area, const std::function<void()>& paint);
// The scroll bars of `area` drawn in the application's style, in bands: each wheel step paints a
// scroll bar again, whose groove and lines run its whole height.
void paintScrollBarsInBands(QAbstractScrollArea& area);

// While one lives, what is drawn on its device lands on pixels cleared for it (a layer's picture,
// cleared where it is drawn anew). The first picture drawn there may then be copied as it is instead
// of blended over the clear pixels: the same pixels, for a small part of the work. One at a time, on
// the painting thread.
class DrawnOnClear {
  public:
    explicit DrawnOnClear(const QPaintDevice* device);
    ~DrawnOnClear();
    DrawnOnClear(const DrawnOnClear&) = delete;
    DrawnOnClear& operator=(const DrawnOnClear&) = delete;
    // Whether `painter` draws on such a device, fully opaque and over what is there.
    static bool holds(const QPainter& painter);
};

// At most this many pieces a frame of an animation inside a thing is painted in: each costs a pass of
// its own through the painter, the window's repaint and the copy to the X server.
inline constexpr int kMostFramePieces = 16;
// The pieces `region` is painted in: its rectangles, or its bounds when they are too many.
inline QRegion framePaintPieces(const QRegion& region) {
    return region.rectCount() <= kMostFramePieces ? region : QRegion(region.boundingRect());
}
// The pieces of such a frame, from the parts that moved (fractions of the thing's `frame`, y down):
// strips across the whole frame over what moved, along the longer side (`horizontal`: the frame's
// width), joined where they touch and, while they are too many, across the narrowest gaps; within
// `bounds`. Strips of one height make a region of one band, whose rectangles stay few; a frame of a
// few sparks on a long dock repaints about as much as on a short one.
QRegion framePieces(const std::vector<QRectF>& parts, const QRectF& frame, const QRect& bounds,
                    bool horizontal);

}  // namespace wharfside
