#pragma once

#include <functional>
#include <optional>

#include "dock/context/DockEnvironment.h"
#include "model/DockItem.h"
#include "platform/Scheduler.h"

namespace wharfside {

class CustomWindow;

// What the hover of one dock item decides from.
struct ItemHoverRequest {
    explicit ItemHoverRequest(DockItem hovered) : item(std::move(hovered)) {}

    DockItem item;
    // The item's application, when it is one and runs.
    std::optional<int> runningPid;
    // Where the icon is drawn (magnified or not), global, y up; empty before it was first captured.
    Rect frame;
    // Where the icon is drawn now, for a tooltip that follows it while it moves; none: it stays.
    std::function<std::optional<Rect>()> drawnFrame;
    CustomWindow* window = nullptr;
    DockOrientation orientation = DockOrientation::horizontal;
    bool isCollapsed = false;
    bool isAnimatingCollapse = false;
    // "enableDockHoverWindowPreviews".
    bool previewsEnabled = false;
};

// The tooltip wait after the pointer came to rest on an item.
inline constexpr double kItemTooltipDelay = 0.3;

// The pointer came to rest on an item: a running application with previews on gets its window
// previews (and no tooltip), anything else its tooltip after `kItemTooltipDelay`, unless the dock is
// folding, folded, held hidden by covering windows, or the icon has no frame yet.
void beginItemHover(const ItemHoverRequest& request, const DockEnvironment& environment,
                    platform::Scheduler& scheduler);
// The pointer left the item: no tooltip is pending or shown, the previews know the hover ended.
void endItemHover(const Uuid& itemID, const DockEnvironment& environment);

}  // namespace wharfside
