#pragma once

#include <QPointF>
#include <QRectF>
#include <QRegion>

namespace wharfside {

// What a window without a compositing manager shows of a rounded surface: whole device pixels, each
// either the surface's or clear, since a pixel it covers in part would be drawn dark. A window is cut
// to these pixels, draws the surface on them and takes the pointer there, so the three agree.

// The pixels whose middles lie inside the rounded rectangle; `rect` and `radius` in device pixels.
QRegion roundedRectPixels(const QRectF& rect, double radius);

// How many points apart two places must be for the device pixels at `ratio` to fall the same way at
// both (1 at whole ratios, 2 at 1.5, 4 at 1.25 and 1.75); 1 where no small step does.
int wholePixelStep(double ratio);

}  // namespace wharfside
