#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

namespace wharfside {

class WidgetRegistry;

// The world cup in one dock cell: the widget is its id and configuration; the schedule and the live
// scores are the process's shared services.
struct WorldCupWidget {
    using Configuration = WorldCupConfiguration;

    Uuid id;
    WorldCupConfiguration configuration;

    static const WidgetMetadata& metadata();

    // Along a vertical dock the icon size; along a horizontal one a share of the icon size (at least
    // 44) that the compact mode needs.
    double renderSize(double iconSize, DockOrientation orientation) const;
};

// Registers the widget type: stored data that does not read gives the default configuration, an
// assistant's configuration must read strictly.
void registerWorldCupWidget(WidgetRegistry& registry);

}  // namespace wharfside
