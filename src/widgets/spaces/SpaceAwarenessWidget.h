#pragma once

#include "bridge/JSONValue.h"
#include "model/AnyDockWidget.h"
#include "widgets/spaces/SpaceAwarenessModel.h"

class QWidget;

namespace wharfside {

class DockState;
struct WidgetRuntimeCall;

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

// The widget's view, its settings page and the assistant's controls, registered once at start.
void registerSpaceAwarenessWidgetViews();

// The assistant's controls of a shown widget: its applications, revealing, hiding and quitting them,
// their windows, and an application hidden from the widget for good.
bridge::JSONValue spaceAwarenessRuntimeAction(const WidgetRuntimeCall& call);

}  // namespace wharfside
