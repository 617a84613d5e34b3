/*
 * Works out which whole device pixels a rounded rectangle covers, row by row, and how many points
 * make a whole number of pixels at a fractional ratio. Both functions are plain arithmetic without
 * shared state.
 */
#include "dock/magnification/PixelOutline.h"

#include <algorithm>
#include <cmath>

namespace wharfside {

QRegion roundedRectPixels(const QRectF& rect, double radius) {
    QRegion pixels;
    if (rect.isEmpty()) return pixels;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    const int first = int(std::ceil(rect.top() - 0.5)), last = int(std::floor(rect.bottom() - 0.5));
    // Rows with the same span are one rectangle.
    int spanLeft = 0, spanRight = -1, since = first;
    const auto close = [&](int row) {
        if (spanRight >= spanLeft) pixels += QRect(spanLeft, since, spanRight - spanLeft + 1, row - since);
    };
    for (int y = first; y <= last; ++y) {
        const double middle = y + 0.5;
        // How far the corners' arcs cut into this row.
        const double fromEnd = std::min(middle - rect.top(), rect.bottom() - middle);
        double inset = 0;
        if (fromEnd < r) {
            // With radius 4 on a rectangle spanning 0 to 10, the top row's middle lies 3.5 from
            // the arc's centre line, so the inset is 4 - sqrt(3.75), about 2.06, and pixels 2 to 7
            // remain.
            const double dy = r - fromEnd;
            inset = r - std::sqrt(std::max(r * r - dy * dy, 0.0));
        }
        const int left = int(std::ceil(rect.left() + inset - 0.5));
        const int right = int(std::floor(rect.right() - inset - 0.5));
        if (left == spanLeft && right == spanRight) continue;
        close(y);
        spanLeft = left, spanRight = right, since = y;
    }
    close(last + 1);
    return pixels;
}

int wholePixelStep(double ratio) {
    for (int step = 1; step <= 8; ++step) {
        const double pixels = step * ratio;
        // The tolerance lets a product that misses a whole number only by floating-point error
        // still count.
        if (std::abs(pixels - std::round(pixels)) < 1e-6) return step;
    }
    return 1;
}

}  // namespace wharfside
