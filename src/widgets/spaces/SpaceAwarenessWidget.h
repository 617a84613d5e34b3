#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/spaces/SpaceAwarenessModel.h"

class QWidget;

namespace wharfside {

class DockState;

// The applications with windows in the current desktop of the dock's screen. Its content lives in
// the shared data source; the widget is its id and configuration.
struct SpaceAwarenessWidget {
    using Configuration = SpaceAwarenessConfiguration;

    Uuid id;
    SpaceAwarenessConfiguration configuration;

    static const WidgetMetadata& metadata();

    // The length of the list its view last stored, one icon before it stored one.
    double renderSize(double iconSize, DockOrientation orientation) const;
    // The row of the shared data source's items for the dock's screen.
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

// The widget's view and its settings page, registered once at start.
void registerSpaceAwarenessWidgetViews();

}  // namespace wharfside
