#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/clock/ClockConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;

// The clock in a dock: painted, as wide (or, on a vertical dock, as tall) as what
// it shows.
struct ClockWidget {
    using Configuration = ClockConfiguration;

    Uuid id;
    ClockConfiguration configuration;

    static const WidgetMetadata& metadata();

    // Along the dock: the render width on a horizontal dock, the render height on a vertical one.
    double renderSize(double iconSize, DockOrientation orientation) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

}  // namespace wharfside
