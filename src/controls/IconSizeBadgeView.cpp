/*
 * Feeds an icon size to the shared tag as a fixed symbol and a computed caption.
 */
#include "controls/IconSizeBadgeView.h"

#include <cmath>
#include <limits>

namespace wharfside {

IconSizeBadgeView::IconSizeBadgeView(double iconSize, QWidget* parent) : IndicatorTag(parent), iconSize_(0) {
    setIconSize(iconSize);
}

void IconSizeBadgeView::setIconSize(double iconSize) {
    iconSize_ = iconSize;
    setContent("arrow.up.left.and.arrow.down.right", textFor(iconSize));
}

QString IconSizeBadgeView::sizeName(double iconSize) {
    if (iconSize >= 0 && iconSize < 35) return tr("Small");
    if (iconSize >= 35 && iconSize < 50) return tr("Medium");
    if (iconSize >= 50 && iconSize < 65) return tr("Large");
    // Negative sizes and NaN fail all the comparisons above and end here too.
    return tr("Extra Large");
}

QString IconSizeBadgeView::textFor(double iconSize) {
    // Beyond the range of a whole number the truncation is undefined; such sizes name their class alone.
    constexpr double limit = double(std::numeric_limits<long long>::max());
    // The limit as a double rounds up to 2^63, one past the largest long long, hence >= and not >.
    // Below it, 49.9 gives "Medium (49px)".
    if (!std::isfinite(iconSize) || std::fabs(iconSize) >= limit) return sizeName(iconSize);
    return sizeName(iconSize) + " (" + QString::number(static_cast<long long>(iconSize)) + "px)";
}

}  // namespace wharfside
