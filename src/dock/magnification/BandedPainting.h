#pragma once

#include <QRect>
#include <functional>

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

}  // namespace wharfside
