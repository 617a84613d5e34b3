#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dock/views/BadgeValue.h"
#include "model/DockOptions.h"
#include "platform/Applications.h"
#include "platform/Geometry.h"
#include "widgets/livedock/LiveDockModel.h"

namespace wharfside {

class NotificationSettings;

// The rules behind the Live Dock's views, as plain functions so each is checked without a window.
namespace LiveDockViewRules {

// The dock's badge for an item: only applications with a bundle identifier, a count of 1 or more,
// badges allowed and on for the application; "99+" from 100 unless full numbers are asked for.
std::optional<BadgeValue> badge(const LiveDockItem& item, bool showBadge,
                                const NotificationSettings& settings);
// The dock's edge, else the edge a dock of that orientation counts as: bottom or left.
DockEdge pinnedEdge(std::optional<DockEdge> edge, DockOrientation orientation);
// Dots only in Full Dock, with the setting on, for running items.
bool showsRunningIndicator(const LiveDockConfiguration& configuration, const LiveDockItem& item);
// A spacer's box: its share of an icon along the dock, one icon across.
Size spacerSize(double widthMultiplier, double iconSize, DockOrientation orientation);
// What the dock's size depends on: per item its identity, running and pinned flags, badge count and
// width factor. Icons, names, paths and processes do not count.
std::vector<std::string> resizeSignature(const std::vector<LiveDockItem>& items);
// The configuration with the item hidden: one entry per stable id, appended at the end.
LiveDockConfiguration hiding(LiveDockConfiguration configuration, const LiveDockItem& item);
// The configuration with every entry of the stable id shown again; the others keep their order.
LiveDockConfiguration showing(LiveDockConfiguration configuration, const std::string& stableID);
// The spacing the page's value row shows: truncated toward zero, "5px".
std::string spacingLabel(double spacing);

// The running application an application item stands for: its own process while that still runs the
// item's entry, else the application matched by entry file, process or bundle identifier. None for
// other items.
std::optional<platform::RunningApplication> runningApplication(const LiveDockItem& item,
                                                               const platform::Applications& applications);

// Starts the item's application from its entry file (its path, else its bundle identifier's); false
// when it has none. A start that fails is logged, not reported: the desktop says so itself.
bool launchEntry(const LiveDockItem& item, platform::Applications& applications);

}  // namespace LiveDockViewRules

}  // namespace wharfside
