/*
 * Ties the World Cup widget to the dock: it supplies the metadata, works out the cell's length,
 * builds the cell's view and registers the type and its views. The widget value holds no pointer
 * to a view, so a tap finds its cell by id among the views on screen.
 */
#include "widgets/worldcup/WorldCupWidget.h"

#include <algorithm>

#include <QPointer>

#include "dock/views/WidgetView.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/worldcup/ScheduleStore.h"
#include "widgets/worldcup/WorldCupConfigView.h"
#include "widgets/worldcup/WorldCupFamily.h"
#include "widgets/worldcup/WorldCupWidgetView.h"

namespace wharfside {

namespace {

// The final return gives a value outside the enumerators the same factor as smart.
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
    // An icon size of 40 counts as 44, so smart gives 44 * 4.2 = 184.8, within the limits 147.4
    // and 228.8. The factors above, 3.7 to 4.45, lie inside 3.35 to 5.2, so the clamp only acts on
    // a factor outside that range.
    const double s = std::max(iconSize, 44.0);
    return std::clamp(s * worldCupWidthFactor(configuration.compactMode), s * 3.35, s * 5.2);
}

QWidget* WorldCupWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The dock's services are the host's, known once the dock has placed the cell; read at each use.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    // The view keeps these callbacks, so they hold the host weakly: with a parent that is no
    // WidgetView, or one already destroyed, they return null and an empty list.
    WorldCupCellServices services{
        WorldCupPanelServices::shared(), platform::Scheduler::main(), platform::NotificationCenter::shared(),
        [host]() -> DockContext* { return host ? host->dockContext() : nullptr; },
        [host] { return host ? host->dockMenuEntries() : std::vector<MenuEntry>{}; }};
    return new WorldCupWidgetView(*this, dockState, std::move(services), parent);
}

void WorldCupWidget::onAppear() const {
    ScheduleStore::shared().start();
}

void WorldCupWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    // With no cell on screen the lookup gives null and the tap does nothing.
    if (WorldCupWidgetView* view = WorldCupWidgetView::shown(id)) view->togglePanel();
}

void registerWorldCupWidget(WidgetRegistry& registry) {
    registry.registerWidget<WorldCupWidget>();
}

void registerWorldCupWidgetViews() {
    registerWidgetView<WorldCupWidget>();
    WidgetConfigFamilies::shared().add(worldCupConfigFamily());
    registerWorldCupControls();
}

}  // namespace wharfside
