#include "dock/magnification/BandedPainting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace wharfside {

namespace {

// Rows of an antialiased curve hold a span for each pixel of its edge: twelve rows stay below the
// limit for the shapes a dock draws.
constexpr int kBandDeviceRows = 12;
// A fill of one span a row: below the limit of 96.
constexpr int kSpanBandDeviceRows = 80;

void paintBanded(QPainter& painter, const QRect& area, int deviceRows, const std::function<void()>& paint) {
    // Device rows per logical row, as the painter maps them now.
    const double ratio = std::max(std::abs(painter.deviceTransform().m22()), 1.0);
    const int rows = std::max(1, int(deviceRows / ratio));
    if (area.height() <= rows) {
        paint();
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

}  // namespace

void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint) {
    paintBanded(painter, area, kBandDeviceRows, paint);
}

void paintInSpanBands(QPainter& painter, const QRect& area, const std::function<void()>& paint) {
    paintBanded(painter, area, kSpanBandDeviceRows, paint);
}

}  // namespace wharfside
