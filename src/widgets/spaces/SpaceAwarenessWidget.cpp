#include "widgets/spaces/SpaceAwarenessWidget.h"

#include <QPointer>

#include "dock/views/WidgetView.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/spaces/SpaceAwarenessDataSource.h"
#include "widgets/spaces/SpaceAwarenessViews.h"

namespace wharfside {

const WidgetMetadata& SpaceAwarenessWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.spaceawareness",
                                         "Space Awareness",
                                         "Show apps with windows in the current Space",
                                         "rectangle.on.rectangle",
                                         "System",
                                         "1.0.0"};
    return metadata;
}

double SpaceAwarenessWidget::renderSize(double iconSize, DockOrientation) const {
    // Measuring never makes the data source: without one no view has stored a list.
    const SpaceAwarenessDataSource* source = SpaceAwarenessDataSource::current();
    const std::size_t count = source ? source->visibleItems(id).size() : 0;
    return spaceAwarenessWidth(count, iconSize, configuration.iconSpacing);
}

QWidget* SpaceAwarenessWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The dock's services are the host's, known once the dock has placed it.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    return new SpaceAwarenessWidgetView(
        id, configuration, dockState, SpaceAwarenessDataSource::shared(),
        [host]() -> DockContext* { return host ? host->dockContext() : nullptr; }, parent);
}

void registerSpaceAwarenessWidgetViews() {
    registerWidgetView<SpaceAwarenessWidget>();
}

}  // namespace wharfside
