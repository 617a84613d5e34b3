#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/stacks/DockFolderConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;
class WidgetRegistry;

// An app stack: hand-picked applications, folders and files behind one icon in a dock. A click
// opens them in the one app stack panel beside the icon; files dropped on the icon join the stack.
struct DockFolderWidget {
    using Configuration = DockFolderConfiguration;

    Uuid id;
    DockFolderConfiguration configuration;

    static const WidgetMetadata& metadata();

    // The stack's icon went from its dock: its panel closes, unless a save of the stack rebuilt it.
    void onDisappear() const;
    // A click opens the panel (through the widget's view on screen).
    void handleAction(const WidgetAction& action) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

// The type (an assistant's stack must have a name), its view and its items-tab lines.
void registerDockFolderWidget(WidgetRegistry& registry);
void registerDockFolderWidgetViews();

}  // namespace wharfside
