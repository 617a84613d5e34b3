/*
 * Ties the app stack into the widget system: its metadata, its view, the check of a configuration,
 * and the reactions to a tap or to going from the dock. The struct holds just an id and a
 * configuration, so it reaches the panel and its view on screen through that id, and does nothing
 * when there is none.
 */
#include "widgets/folders/DockFolderWidget.h"

#include "model/WidgetRegistry.h"
#include "platform/CanonicalText.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/folders/DockFolderPanelController.h"
#include "widgets/folders/DockFolderWidgetView.h"

namespace wharfside {

const WidgetMetadata& DockFolderWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.dockfolder",
                                         "App stack",
                                         "Group apps, files, and folders behind one stack icon",
                                         "folder.fill.badge.plus",
                                         "Files",
                                         "1.0.0"};
    return metadata;
}

void DockFolderWidget::onDisappear() const {
    if (DockFolderPanelController* panels = DockFolderPanelController::shared()) panels->close(id);
}

void DockFolderWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    if (DockFolderWidgetView* view = DockFolderWidgetView::shown(id)) view->handleTap();
}

QWidget* DockFolderWidget::makeView(DockState& dockState, QWidget* parent) const {
    return new DockFolderWidgetView(*this, dockState, parent);
}

void registerDockFolderWidget(WidgetRegistry& registry) {
    // Blanks do not count as a name: one made up only of spaces trims to nothing and fails the
    // check.
    registry.registerWidget<DockFolderWidget>(
        [](const DockFolderConfiguration& c) { return !trimmedText(c.name).empty(); });
}

void registerDockFolderWidgetViews() {
    registerWidgetView<DockFolderWidget>();
}

}  // namespace wharfside
