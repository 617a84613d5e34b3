#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/folders/FinderConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;
class WidgetRegistry;

// The file manager in a dock: a click opens a new window of it at the chosen folder, or brings it
// forward; a dot shows while it is the active application.
struct FinderWidget {
    using Configuration = FinderConfiguration;

    Uuid id;
    FinderConfiguration configuration;

    static const WidgetMetadata& metadata();

    // A tap: what the icon on screen does, else the click without a view (which says on standard
    // output when the folder is missing).
    void handleAction(const WidgetAction& action) const;
    void performClick() const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

// The type (an assistant's Custom location must exist), its view and its settings page.
void registerFinderWidget(WidgetRegistry& registry);
void registerFinderWidgetViews();

}  // namespace wharfside
