/*
 * Works out the sizes, texts and colour of an app stack's panel and icon from its arguments alone,
 * keeping no state between calls. The configuration and the screen's usable area give the card
 * size through the grid metrics, and the card size plus the nub's depth gives the window size. The
 * name label builds on the display title, so both treat a blank name alike.
 */
#include "widgets/folders/DockFolderPanelLayout.h"

#include <algorithm>
#include <cmath>

#include "dock/views/TextCharacters.h"
#include "platform/CanonicalText.h"

namespace wharfside {

namespace {

// Equal to DockFolderPanelView::kArrowSize, the margin the view keeps free for its nub; change the
// two together.
constexpr double kNubDepth = 10;

}  // namespace

IconGridMetrics iconGridMetrics(std::int64_t gridSize, bool compact, double width, double height) {
    const auto n = static_cast<double>(std::clamp<std::int64_t>(gridSize, 3, 8));
    IconGridMetrics m;
    m.panelWidth = std::max(1.0, std::min(width, n * (compact ? 88 : 102) + 14));
    // Grid size 8, not compact, in a width of 500: the panel takes 500 rather than 830, floor(486
    // / 92) gives 5 columns, and each cell is (500 - 24 - 40) / 5 = 87.2 wide.
    const double columns = std::floor((m.panelWidth - 14) / (compact ? 78 : 92));
    m.columns =
        std::max<std::int64_t>(1, std::min(static_cast<std::int64_t>(n), static_cast<std::int64_t>(columns)));
    const auto c = static_cast<double>(m.columns);
    m.cellWidth = std::max(1.0, (m.panelWidth - 24 - 10 * (c - 1)) / c);
    m.cellHeight = compact ? 85 : 93;
    // Counts n rows even when a narrow panel holds fewer than n columns.
    m.panelHeight = std::max(1.0, std::min(height, (m.cellHeight + 10) * n + 140));
    return m;
}

Size dockFolderCardSize(const DockFolderConfiguration& configuration, const std::optional<Rect>& visible) {
    const double maxWidth = visible ? std::max(1.0, visible->width() - 30) : 994;
    const double maxHeight = visible ? std::max(1.0, visible->height() - 30) : 738;
    const auto m =
        iconGridMetrics(configuration.gridSize, configuration.gridDensity == DockFolderGridDensity::compact,
                        maxWidth, maxHeight);
    return {m.panelWidth, m.panelHeight};
}

Size dockFolderPanelWindowSize(Size card, DockOrientation orientation) {
    if (orientation == DockOrientation::vertical) return {card.width + kNubDepth, card.height};
    return {card.width, card.height + kNubDepth};
}

DockFolderIconGridMetrics dockFolderIconGridMetrics(double size) {
    DockFolderIconGridMetrics m;
    m.tileRadius = std::max(size * 0.22, 10.0);
    m.margin = std::max(size * 0.15, 7.0);
    m.inner = size - 2 * m.margin;
    // For size 100 the margin is 15, inner is 70 and the cell is (70 - 8) / 3, about 20.7; small
    // tiles get the floor of 7.
    m.cell = std::max((m.inner - 2 * DockFolderIconGridMetrics::kGap) / 3, 7.0);
    m.cellRadius = std::max(m.cell * 0.22, 2.0);
    return m;
}

std::string dockFolderDisplayTitle(const std::string& name) {
    std::string trimmed = trimmedText(name);
    return trimmed.empty() ? "App stack" : trimmed;
}

std::string dockFolderNameLabelText(const std::string& name) {
    const std::string title = dockFolderDisplayTitle(name);
    // The result has at most ten characters: "Screenshots" has 11 and becomes "Screensho…".
    if (TextCharacters::count(title) <= 10) return title;
    return TextCharacters::prefix(title, 9) + "…";
}

QColor dockFolderTintColor(const DockFolderConfiguration& configuration) {
    const auto colour = configuration.tintColor();
    if (!colour) return {10, 132, 255};
    return QColor::fromRgbF(static_cast<float>(colour->red), static_cast<float>(colour->green),
                            static_cast<float>(colour->blue), static_cast<float>(colour->alpha));
}

std::string dockFolderRowSubtitle(std::size_t itemCount) {
    return "App stack • " + std::to_string(itemCount) + " item" + (itemCount == 1 ? "" : "s");
}

}  // namespace wharfside
