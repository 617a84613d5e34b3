/*
 * Connects the folder stack type to the dock: its metadata, its registration, its view and its
 * reactions to taps and to leaving the dock. The widget itself holds just an id and a
 * configuration. It finds its view and the shared panel controller through lookups that may give
 * null, and then does nothing.
 */
#include "widgets/stacks/FolderStackWidget.h"

#include <QPointer>
#include <algorithm>

#include "dock/views/WidgetView.h"
#include "model/WidgetRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/stacks/FolderStackPanelController.h"
#include "widgets/stacks/FolderStackWidgetView.h"

namespace wharfside {

const WidgetMetadata& FolderStackWidget::metadata() {
    static const WidgetMetadata metadata{"com.wharfside.widget.folderstack",
                                         "Folder Stack",
                                         "Keep a set of folders behind one dock icon",
                                         "folder.fill",
                                         "Files",
                                         "1.0.0"};
    return metadata;
}

void FolderStackWidget::onDisappear() const {
    if (FolderStackPanelController* panels = FolderStackPanelController::shared())
        panels->iconDisappeared(id);
}

void FolderStackWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    // The tap is left to the view, which knows the dock and its context. Without a view on screen
    // the tap has no effect.
    if (FolderStackWidgetView* view = FolderStackWidgetView::shown(id)) view->handleTap();
}

QWidget* FolderStackWidget::makeView(DockState& dockState, QWidget* parent) const {
    // The dock's services are the host's, known once the dock has placed it.
    const QPointer<WidgetView> host = qobject_cast<WidgetView*>(parent);
    return new FolderStackWidgetView(
        *this, dockState, [host]() -> DockContext* { return host ? host->dockContext() : nullptr; }, parent);
}

void registerFolderStackWidget(WidgetRegistry& registry) {
    // An assistant's stack needs a folder that is there, as the assistant's call learnt it of the
    // disk, not as the docks drew it.
    registry.registerWidgetOfPaths<FolderStackWidget>(
        [](const FolderStackConfiguration& c, const platform::PathLook& look) {
            const auto paths = c.normalizedPaths();
            // One folder is enough. A path that leads to a file does not count, and a stack
            // without paths is refused, as any_of is false for an empty range.
            return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
                return look(path) == platform::PathState::folder;
            });
        });
}

void registerFolderStackWidgetViews() {
    registerWidgetView<FolderStackWidget>();
}

std::string folderStackRowSubtitle(const FolderStackConfiguration& configuration) {
    // An empty custom name counts as none.
    if (configuration.customVisibleName && !configuration.customVisibleName->empty())
        return *configuration.customVisibleName;
    return {};
}

}  // namespace wharfside
