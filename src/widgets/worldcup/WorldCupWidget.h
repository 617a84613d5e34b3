#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/worldcup/WorldCupConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;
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

    // The dock cell over the process's schedule and live scores.
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
    // Shown anywhere, the schedule starts (once per process).
    void onAppear() const;
    // A tap toggles the shown cell's panel; the cell has its own menu.
    void handleAction(const WidgetAction& action) const;
};

// Registers the widget type: stored data that does not read gives the default configuration, an
// assistant's configuration must read strictly.
void registerWorldCupWidget(WidgetRegistry& registry);
// Registers the cell and the settings page with the dock's widget host and the configuration sheet.
void registerWorldCupWidgetViews();

}  // namespace wharfside
