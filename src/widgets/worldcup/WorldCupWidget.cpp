#include "widgets/worldcup/WorldCupWidget.h"

#include <algorithm>

#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/worldcup/WorldCupFamily.h"

namespace wharfside {

namespace {

double worldCupWidthFactor(WCCompactMode mode) {
    switch (mode) {
        case WCCompactMode::smart:
            return 4.2;
        case WCCompactMode::countdownOnly:
            return 3.7;
        case WCCompactMode::nextMatch:
            return 4.45;
        case WCCompactMode::lastResult:
            return 3.8;
    }
    return 4.2;
}

}  // namespace

const WidgetMetadata& WorldCupWidget::metadata() {
    static const WidgetMetadata metadata{
        kWorldCupWidgetIdentifier,
        "World Cup 2026",
        "Live scores, a countdown to your team's next match, fixtures and results",
        "sportscourt.fill",
        "Sports",
        "1.0.0"};
    return metadata;
}

double WorldCupWidget::renderSize(double iconSize, DockOrientation orientation) const {
    if (orientation == DockOrientation::vertical) return iconSize;
    const double s = std::max(iconSize, 44.0);
    return std::clamp(s * worldCupWidthFactor(configuration.compactMode), s * 3.35, s * 5.2);
}

void registerWorldCupWidget(WidgetRegistry& registry) {
    registry.registerWidget<WorldCupWidget>();
}

}  // namespace wharfside
