#include "widgets/livedock/LiveDockWidget.h"

#include <QPointer>

#include "dock/views/WidgetView.h"
#include "widgets/livedock/LiveDockDataSource.h"
#include "widgets/livedock/LiveDockWidgetView.h"

namespace wharfside {

const WidgetMetadata& LiveDockWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.livedock",
                                         "Live Dock",
                                         "Mirror running apps or the desktop's own dock in real-time",
                                         "dock.rectangle",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

double LiveDockWidget::renderSize(double iconSize, DockOrientation) const {
    // Measuring never makes the data source: without one no view has stored a list.
    const LiveDockDataSource* source = LiveDockDataSource::current();
    const auto items = source ? source->visibleItems(id) : std::vector<LiveDockItem>{};
    return liveDockWidth(items, iconSize, configuration.iconSpacing);
}

QWidget* LiveDockWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The dock's services are the host's, known once the dock has placed it.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    return new LiveDockWidgetView(
        id, configuration, dockState, LiveDockDataSource::shared(),
        [host]() -> DockContext* { return host ? host->dockContext() : nullptr; }, parent);
}

}  // namespace wharfside
