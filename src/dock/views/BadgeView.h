#pragma once

#include <QPointF>
#include <QSizeF>
#include <string>

#include "dock/views/BadgeValue.h"

class QFont;
class QPainter;

namespace wharfside {

// One badge as drawn over an icon: white text on a red capsule with a soft shadow, sized by the
// kind and length of its label and by a scale. Never truncated: a long text widens the capsule.
struct BadgeView {
    BadgeValue value;
    double scale = 1;

    // The scale clamped to 0.1 ... 4; 1 for anything not finite or not above 0.
    double effectiveScale() const;
    std::string labelText() const { return value.label(); }
    // In points, all multiplied by the effective scale.
    double fontSize() const;
    double horizontalInset() const;
    double verticalInset() const;
    double minimumWidth() const;

    // The label's font: the system font at the size above, medium weight.
    QFont font() const;
    // The capsule's size for the label's font.
    QSizeF size() const;
    // Draws the capsule with its top-right corner at the point.
    void paint(QPainter& painter, QPointF topRight) const;
};

}  // namespace wharfside
