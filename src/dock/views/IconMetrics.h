#pragma once

#include <optional>
#include <string>

#include "dock/views/BadgeValue.h"
#include "model/DockItem.h"
#include "model/DockMagnificationSettings.h"
#include "model/DockOptions.h"
#include "platform/Geometry.h"

namespace wharfside {

class NotificationSettings;

// The numbers behind an item's view: icon and label sizes on the pixel grid, the badge, the
// running dot, hover and bounce, and the size of the rendered icon bitmap. Plain functions, so
// every rule is checked without a window.
namespace IconMetrics {

// The window's factor, else the screen's, else 2; factors that are not finite or below 1 count as 2.
double backingScale(std::optional<double> windowFactor, std::optional<double> screenFactor);
// Rounded to the device-pixel grid (halves away from zero); 0 for negative or non-finite sizes.
double alignedToPixels(double points, double scale);
// A folder that shows its name under the icon draws the icon at 70 %.
double displayIconSize(const DockItem& item, double iconSize, double scale);

// The trimmed custom visible name, else the name; 11 or more characters become the first 9 and "…".
std::string labelText(const DockItem& item);
double labelFontSize(double iconSize);

// Present only for an application with a bundle identifier, a count of 1 or more and badges on for
// it; counts of 100 and more read "99+" unless the full number is asked for.
std::optional<BadgeValue> badge(const DockItem& item, const NotificationSettings& settings);
double badgeScale(double iconSize);
// From the icon's top-trailing corner, in points (x to the right, y down).
Point badgeOffset(double iconSize, double displaySize, double scale);

// 1.15 under a drag of files, 1.1 under the pointer where the dock does not magnify, else 1.
double hoverScale(bool dropTargeted, bool hovered, bool magnifies);
// The icon's displacement for a bounce height (x to the right, y down): up, or to the left.
Point bounceVector(DockOrientation orientation, double bounceOffset);
// The height of bounce n (from 0) of a launching application's icon.
double bounceHeight(double iconSize, int bounce);
// How far an icon's artwork reaches past its box at most: the highest bounce of its whole size
// grown by the largest hover scale.
double artworkReach(double iconSize);

enum class IndicatorSide { bottom, leading, trailing };
// Under the icon in a horizontal dock; beside it in a vertical one, on the side away from the
// screen edge the dock keeps to. `mainScreenWidth` is none without a screen.
IndicatorSide runningIndicatorSide(DockOrientation orientation, DockMode mode,
                                   std::optional<DockEdge> pinnedEdge, std::optional<Point> positionOnScreen,
                                   std::optional<double> mainScreenWidth);
// The 4-point running dot beside a box of this size (its own coordinates, y down): just below it,
// or just outside its leading or trailing side, centred.
Rect runningDotFrame(IndicatorSide side, double box);

// The rendered icon has enough pixels for its largest magnified size, or 15 % headroom without
// magnification: the backing scale times the oversampling factor.
double magnificationFactor(const DockMagnificationSettings& settings);
double renderPixelScale(double backingScale, const DockMagnificationSettings& settings);
// ⌈points × scale⌉.
int renderPixels(double points, double pixelScale);

}  // namespace IconMetrics

}  // namespace wharfside
