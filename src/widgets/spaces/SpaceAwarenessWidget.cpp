#include "widgets/spaces/SpaceAwarenessWidget.h"

#include <QPointer>

#include "dock/items/ApplicationResolution.h"
#include "dock/views/WidgetView.h"
#include "platform/FileIcons.h"
#include "platform/Scheduler.h"
#include "widgets/core/WidgetConfigFamilies.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/spaces/SpaceAwarenessConfigView.h"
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
    WidgetConfigFamilies::shared().add(configFamily<SpaceAwarenessConfiguration>(
        "spaceawareness", {SpaceAwarenessWidget::metadata().identifier},
        "Saving Space Awareness configuration: ", LiveChangeKind::ignoring,
        [](const WidgetConfigPage<SpaceAwarenessConfiguration>& page) {
            // The desktop's services are those the program gave its data source.
            const SpaceAwarenessDataSource* source = SpaceAwarenessDataSource::current();
            platform::Applications* applications = source ? source->applications() : nullptr;
            return new SpaceAwarenessConfigView(
                page.configuration, page.onChange, source ? source->accessibility() : nullptr,
                platform::Scheduler::main(), [applications](const SpaceAwarenessHiddenItem& entry) {
                    // The installed application of the identifier, else the identifier as a path.
                    std::optional<std::string> path;
                    if (applications)
                        path = ApplicationResolution::applicationPath(entry.stableID, *applications);
                    return platform::FileIcons::shared().highResolutionIcon(path.value_or(entry.stableID));
                });
        }));
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            SpaceAwarenessWidget::metadata().identifier, spaceAwarenessRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
