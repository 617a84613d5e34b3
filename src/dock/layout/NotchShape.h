#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <vector>

#include "dock/layout/NotchGeometry.h"
#include "dock/motion/DockAnimation.h"

namespace wharfside {

// The outline of a notch dock's surface: attached to its edge, with concave flares where it meets the
// edge and rounded corners on its free side; at top-centre on a screen with a camera housing the
// corners are no larger than half the housing's height.
struct NotchShape {
    DockEdge edge = DockEdge::top;
    double flare = 0;
    double cornerRadius = 0;
    std::optional<HardwareNotchMetrics> joining;

    // One step of the outline in the canonical frame (attached to the right side, y down); angles in
    // radians from +x towards +y, a quarter turn at most.
    struct Step {
        enum class Kind { move, line, arc };
        Kind kind = Kind::move;
        Point point;  // move and line: the end; arc: the centre
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        bool clockwise = false;
        friend bool operator==(const Step&, const Step&) = default;
    };
    // The steps for a surface `across` wide (across the edge) and `along` long, before the path closes.
    std::vector<Step> canonicalSteps(double across, double along) const;
    // The closed outline in the rectangle.
    QPainterPath path(const QRectF& rect) const;
    // From the canonical frame of a surface `across` wide to the edge's side, before the rectangle's
    // offset.
    static QTransform toEdge(DockEdge edge, double across);
};

// The per-element fold of a notch dock's content: hidden and slid while folded, shown in place when
// open, each element 45 ms after the one before it (at most 0.18 s), at once under reduce motion.
struct NotchFoldEffect {
    static constexpr DockSpring kSpring{0.36, 0.82};

    std::optional<Point> slide;
    bool isOpen = false;
    int index = 0;
    bool reduceMotion = false;

    bool isActive() const { return slide.has_value(); }
    double opacity() const { return !slide || isOpen ? 1.0 : 0.0; }
    Point offset() const { return !slide || isOpen ? Point{} : *slide; }
    // The wait before the element's spring starts; none without the effect or under reduce motion.
    std::optional<double> delay() const;
    static double delay(int index);
};

// The colour scheme of content drawn on a surface of this colour: dark when white text contrasts at
// least as well as black.
enum class NotchColorScheme { light, dark };
struct NotchSurfaceStyle {
    double red = 0;
    double green = 0;
    double blue = 0;

    NotchColorScheme colorScheme() const { return contentColorScheme(red, green, blue); }
    static NotchColorScheme contentColorScheme(double red, double green, double blue);
};

}  // namespace wharfside
