#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <string>

#include "model/DockOptions.h"
#include "platform/Geometry.h"
#include "widgets/stacks/DockFolderConfiguration.h"
#include "widgets/stacks/FloatingPanelFrame.h"

namespace wharfside {

// The sizes and places of the app stack's panel and dock icon, in points. Pure; any thread.

// A stack panel's grid for a grid size (clamped to 3...8) in the room available.
struct IconGridMetrics {
    std::int64_t columns = 1;
    double cellWidth = 1;
    double cellHeight = 1;
    double panelWidth = 1;
    double panelHeight = 1;
};
IconGridMetrics iconGridMetrics(std::int64_t gridSize, bool compact, double width, double height);

// The panel's card (without its nub) for the stack on a screen whose usable area is `visible`; none
// sizes against 994 x 738.
Size dockFolderCardSize(const DockFolderConfiguration& configuration, const std::optional<Rect>& visible);
// The card with the nub's depth added across the dock's axis.
Size dockFolderPanelWindowSize(Size card, DockOrientation orientation);

// The app stack's icon grid on a tile of edge `size`.
struct DockFolderIconGridMetrics {
    double tileRadius = 0;
    double margin = 0;
    double inner = 0;
    double cell = 0;
    double cellRadius = 0;
    static constexpr double kGap = 4;
    static constexpr std::size_t kMaximumShown = 9;
};
DockFolderIconGridMetrics dockFolderIconGridMetrics(double size);

// The stack's name as its tooltip and panel title show it: trimmed, "App stack" when blank.
std::string dockFolderDisplayTitle(const std::string& name);
// The label under the folder look: the title when it has 10 characters or fewer, else 9 and "…".
std::string dockFolderNameLabelText(const std::string& name);
// The stack's colour, the system blue when its text is no colour.
QColor dockFolderTintColor(const DockFolderConfiguration& configuration);

// The items tab's line under the title: "App stack • 3 items".
std::string dockFolderRowSubtitle(std::size_t itemCount);

}  // namespace wharfside
