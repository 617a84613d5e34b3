#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/stacks/FolderStackConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;
class WidgetRegistry;

// A folder stack: several folders behind one dock icon; a click lists them in the one floating
// folder-stack panel beside the dock.
struct FolderStackWidget {
    using Configuration = FolderStackConfiguration;

    Uuid id;
    FolderStackConfiguration configuration;

    static const WidgetMetadata& metadata();

    // The icon went from its dock: the panel closes when it shows this stack.
    void onDisappear() const;
    // A click toggles the panel (through the widget's view on screen).
    void handleAction(const WidgetAction& action) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

// The type: an assistant's stack must name at least one existing folder.
void registerFolderStackWidget(WidgetRegistry& registry);
// Its view in the docks.
void registerFolderStackWidgetViews();

// The items tab's line under a folder stack's title: its custom name as stored, else none.
std::string folderStackRowSubtitle(const FolderStackConfiguration& configuration);

}  // namespace wharfside
