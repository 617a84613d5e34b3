/*
 * Computes the notch outline, the stagger of its fold effect and the colour scheme for content on
 * its surface. The outline is built once, as steps for a dock on the right edge with the screen
 * edge at x = w; path turns the steps into a Qt path and toEdge maps it to the real edge.
 */
#include "dock/layout/NotchShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace wharfside {

namespace {

constexpr double kPi = std::numbers::pi;

double linearized(double component) {
    // NaN is caught first because clamp would let it through. A component of 0.5 becomes about
    // 0.214.
    const double c = std::isnan(component) ? 0 : std::clamp(component, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::vector<NotchShape::Step> NotchShape::canonicalSteps(double w, double h) const {
    using K = Step::Kind;
    const double limit = joining ? joining->height / 2 : std::numeric_limits<double>::max();
    // The corner takes its share first, the flare gets what is left of the width, and inner
    // shrinks when the length is short. With w 40, h 200, radius 16, flare 8 and nothing joined,
    // the radii are 16, 8 and 16; with h 30, inner drops to (30 - 16) / 2 = 7. The outer max keeps
    // negative sizes from giving negative radii.
    const double corner = std::max(0.0, std::min(w / 2, std::min(limit, cornerRadius)));
    const double flareR = std::max(0.0, std::min(w - corner, std::min(h / 2, flare)));
    const double inner = std::max(0.0, std::min((h - 2 * flareR) / 2, corner));
    std::vector<Step> steps;
    steps.push_back({K::move, {w, 0}});
    if (flareR > 0) steps.push_back({K::arc, {w - flareR, 0}, flareR, 0, kPi / 2, false});
    steps.push_back({K::line, {inner, flareR}});
    steps.push_back({K::arc, {inner, flareR + inner}, inner, 3 * kPi / 2, kPi, true});
    steps.push_back({K::line, {0, h - flareR - inner}});
    steps.push_back({K::arc, {inner, h - flareR - inner}, inner, kPi, kPi / 2, true});
    steps.push_back({K::line, {w - flareR, h - flareR}});
    if (flareR > 0) steps.push_back({K::arc, {w - flareR, h}, flareR, 3 * kPi / 2, 2 * kPi, false});
    return steps;
}

QPainterPath NotchShape::path(const QRectF& rect) const {
    const bool horizontal = edge == DockEdge::top || edge == DockEdge::bottom;
    // w is the depth away from the screen edge and h the length along it, hence the swap for top
    // and bottom.
    const double w = horizontal ? rect.height() : rect.width();
    const double h = horizontal ? rect.width() : rect.height();
    QPainterPath canonical;
    for (const auto& step : canonicalSteps(w, h)) {
        switch (step.kind) {
            case Step::Kind::move:
                canonical.moveTo(step.point.x, step.point.y);
                break;
            case Step::Kind::line:
                canonical.lineTo(step.point.x, step.point.y);
                break;
            case Step::Kind::arc: {
                // Qt measures angles in degrees, counter-clockwise as drawn with y down: the opposite
                // sense of the steps' angles.
                const double r = step.radius;
                const QRectF box(step.point.x - r, step.point.y - r, 2 * r, 2 * r);
                const double start = step.startAngle * 180 / kPi;
                const double sweep = (step.endAngle - step.startAngle) * 180 / kPi;
                // A corner running from 270 to 180 degrees becomes a start of -270 and a sweep of
                // 90.
                canonical.arcTo(box, -start, -sweep);
                break;
            }
        }
    }
    // Closing draws the straight side along the screen edge.
    canonical.closeSubpath();
    // Qt applies the left factor first, so the shape is turned around its own origin before it is
    // shifted to the rectangle.
    return (toEdge(edge, w) * QTransform::fromTranslate(rect.left(), rect.top())).map(canonical);
}

QTransform NotchShape::toEdge(DockEdge edge, double w) {
    // (x, y) -> (a x + c y + tx, b x + d y + ty), as QTransform(a, b, c, d, tx, ty) maps.
    switch (edge) {
        case DockEdge::right:
            return {};
        case DockEdge::left:
            return QTransform(-1, 0, 0, 1, w, 0);
        case DockEdge::top:
            // The point (w, 0) goes to (0, 0) and (0, y) to (y, w), so the screen edge lies on
            // top.
            return QTransform(0, -1, 1, 0, 0, w);
        case DockEdge::bottom:
            return QTransform(0, 1, 1, 0, 0, 0);
    }
    return {};
}

double NotchFoldEffect::delay(int index) {
    // Index 2 waits 0.09 s; from index 4 on the wait stays at 0.18 s, and negative indices count
    // as 0.
    return std::min(std::max(index, 0) * 0.045, 0.18);
}

std::optional<double> NotchFoldEffect::delay() const {
    // No value means no staggered slide at all, unlike the 0 of the first item.
    if (!slide || reduceMotion) return std::nullopt;
    return delay(index);
}

NotchColorScheme NotchSurfaceStyle::contentColorScheme(double red, double green, double blue) {
    const double l = 0.2126 * linearized(red) + 0.7152 * linearized(green) + 0.0722 * linearized(blue);
    // Compares the contrast against black with that against white; a tie gives dark. Mid grey 0.5
    // gives about 5.3 against 4.0, so light.
    return (l + 0.05) / 0.05 <= 1.05 / (l + 0.05) ? NotchColorScheme::dark : NotchColorScheme::light;
}

}  // namespace wharfside
