#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/spaces/SpaceAwarenessModel.h"

namespace wharfside {

// The applications with windows in the current desktop of the dock's screen. Its content lives in
// the shared data source; the widget is its id and configuration.
struct SpaceAwarenessWidget {
    using Configuration = SpaceAwarenessConfiguration;

    Uuid id;
    SpaceAwarenessConfiguration configuration;

    static const WidgetMetadata& metadata();
};

}  // namespace wharfside
