/*
 * Works out the sizes, offsets and factors an item's view paints with, from the item, the dock's
 * settings and the screen. The functions keep no state. Sizes meant for the screen go through
 * alignedToPixels, which needs a scale such as backingScale returns; the size of the rendered
 * bitmap comes from magnificationFactor through renderPixelScale.
 */
#include "dock/views/IconMetrics.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "dock/items/ApplicationResolution.h"
#include "dock/views/TextCharacters.h"
#include "model/NotificationSettings.h"
#include "platform/CanonicalText.h"
#include "platform/VisibleName.h"

namespace wharfside::IconMetrics {

namespace {

bool usable(std::optional<double> factor) {
    return factor && std::isfinite(*factor) && *factor >= 1.0;
}

}  // namespace

double backingScale(std::optional<double> windowFactor, std::optional<double> screenFactor) {
    const auto factor = windowFactor ? windowFactor : screenFactor;
    // A window factor that is present but below 1 gives 2 without a look at the screen's: 0.5
    // beside a screen factor of 1 still yields 2.
    return usable(factor) ? *factor : 2.0;
}

double alignedToPixels(double points, double scale) {
    if (!std::isfinite(points) || points < 0) return 0;
    // At scale 1.5, 33 points are 49.5 pixels, which round to 50 and come back as 33.33 points.
    return std::round(points * scale) / scale;
}

double displayIconSize(const DockItem& item, double iconSize, double scale) {
    const bool labelled = item.type == DockItemType::folder && item.alwaysDisplayName;
    // A labelled folder of 64 points at scale 2 comes to 44.8 points or 89.6 pixels, rounded to
    // 90, so 45 points.
    return alignedToPixels(labelled ? iconSize * 0.7 : iconSize, scale);
}

std::string labelText(const DockItem& item) {
    std::string text = visibleName(item.name);
    if (item.customVisibleName)
        if (std::string custom = trimmedText(*item.customVisibleName); !custom.empty())
            text = visibleName(custom);
    // Ten characters stay whole; eleven become nine and the ellipsis, so a shortened label is ten
    // long as well.
    if (TextCharacters::count(text) < 11) return text;
    return TextCharacters::prefix(text, 9) + "\u2026";
}

double labelFontSize(double iconSize) {
    return std::max(iconSize * 0.18, 9.0);
}

std::optional<BadgeValue> badge(const DockItem& item, const NotificationSettings& settings) {
    if (item.type != DockItemType::application || item.notificationCount < 1) return std::nullopt;
    // The identity the badge observer watches: the stored one, else the desktop id of the item's path.
    const auto identity = ApplicationResolution::storedIdentifier(item);
    if (!identity || !settings.isBadgeEnabled(*identity)) return std::nullopt;
    if (item.notificationCount < 100 || settings.showFullNumber())
        return BadgeValue::ofCount(item.notificationCount);
    return BadgeValue::ofText("99+");
}

double badgeScale(double iconSize) {
    // An icon of 48 points has scale 1; the limits take hold below 33.6 and above 62.4 points.
    return std::clamp(iconSize / 48.0, 0.7, 1.3);
}

Point badgeOffset(double iconSize, double displaySize, double scale) {
    const double aligned = alignedToPixels(iconSize, scale);
    const double gap = std::max(displaySize * 0.02, 2.0);
    // Half the space beside a smaller picture is added to the gap: 64 points with a picture of 45
    // give -(2 + 9.5) = -11.5.
    const double x = -(gap + (aligned - displaySize) * 0.5);
    return {std::isfinite(x) ? x : 0.0, std::isfinite(gap) ? gap : 2.0};
}

double hoverScale(bool dropTargeted, bool hovered, bool magnifies) {
    if (dropTargeted) return 1.15;
    return hovered && !magnifies ? 1.1 : 1.0;
}

Point bounceVector(DockOrientation orientation, double bounceOffset) {
    return orientation == DockOrientation::horizontal ? Point{0, -bounceOffset} : Point{-bounceOffset, 0};
}

double bounceHeight(double iconSize, int bounce) {
    // Bounces 0 to 4 fall from 1 to 0.52 in steps of 0.12, later ones stay at 0.45. At 64 points,
    // bounce 0 rises 22.4 and bounce 4 about 11.6.
    const double factor = bounce <= 4 ? 1.0 - 0.12 * bounce : 0.45;
    return iconSize * 0.35 * factor;
}

double artworkReach(double iconSize) {
    const double largestScale = hoverScale(true, true, false);
    // Growth is about the centre, so half of it shows on each side: 64 points reach 22.4 + 4.8 =
    // 27.2.
    return bounceHeight(iconSize, 0) + iconSize * (largestScale - 1) / 2;
}

IndicatorSide runningIndicatorSide(DockOrientation orientation, DockMode mode,
                                   std::optional<DockEdge> pinnedEdge, std::optional<Point> positionOnScreen,
                                   std::optional<double> mainScreenWidth) {
    if (orientation == DockOrientation::horizontal) return IndicatorSide::bottom;
    if (mode == DockMode::fixed)
        return pinnedEdge == DockEdge::right ? IndicatorSide::trailing : IndicatorSide::leading;
    if (!positionOnScreen) return IndicatorSide::leading;
    const double half = mainScreenWidth.value_or(1920.0) / 2;
    return positionOnScreen->x >= half ? IndicatorSide::trailing : IndicatorSide::leading;
}

Rect runningDotFrame(IndicatorSide side, double box) {
    switch (side) {
        case IndicatorSide::bottom:
            return {box / 2 - 2, box, 4, 4};
        case IndicatorSide::leading:
            return {-4, box / 2 - 2, 4, 4};
        case IndicatorSide::trailing:
            return {box, box / 2 - 2, 4, 4};
    }
    return {};
}

double magnificationFactor(const DockMagnificationSettings& settings) {
    if (!settings.enabled) return 1.0;
    if (!std::isfinite(settings.maxScale)) return 1.5;
    if (settings.maxScale < 1.0) return 1.0;
    return std::min(settings.maxScale, 4.0);
}

double renderPixelScale(double backingScale, const DockMagnificationSettings& settings) {
    const double factor = magnificationFactor(settings);
    // Without magnification the factor is 1 and the headroom applies: backing scale 2 becomes 2.3.
    const double oversampling = factor >= 4.0 ? 4.0 : std::max(factor, 1.15);
    return backingScale * oversampling;
}

int renderPixels(double points, double pixelScale) {
    // A hair below the next integer counts as it: 64 × 2 × 2.0 must stay 256.
    return static_cast<int>(std::ceil(points * pixelScale - 1e-9));
}

}  // namespace wharfside::IconMetrics
