#pragma once

#include "model/AnyDockWidget.h"

class QWidget;
#include "widgets/livedock/LiveDockModel.h"

namespace wharfside {

class DockState;

// A mirror of the desktop's own dock or of the running applications. Its content lives in the
// shared data source; the widget is its id and configuration.
struct LiveDockWidget {
    using Configuration = LiveDockConfiguration;

    Uuid id;
    LiveDockConfiguration configuration;

    static const WidgetMetadata& metadata();

    // The length of the list its view last stored, one icon before it stored one; the same in
    // both orientations.
    double renderSize(double iconSize, DockOrientation orientation) const;
    // The row of the shared data source's items in the dock.
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

}  // namespace wharfside
