#pragma once

#include <vector>

class QWidget;

#include "model/AnyDockWidget.h"
#include "model/DockDataV5.h"
#include "widgets/shelf/ShelfModel.h"

namespace wharfside {

class DockState;
class WidgetRegistry;

// The personal shelf in a dock: every such widget of every dock shows the one personal shelf.
// Its view shows the shelf's entries and takes drops; while shown the shelf is offered to
// assistants under the widget's id.
struct ShelfWidget {
    using Configuration = ShelfConfiguration;
    static constexpr ShelfKind kind = ShelfKind::personal;

    Uuid id;
    ShelfConfiguration configuration;

    static const WidgetMetadata& metadata();
    QWidget* makeView(DockState& state, QWidget* parent) const;
    // A tap opens the shelf panel (a click on the shown view toggles it).
    void handleAction(const WidgetAction& action) const;
    void onAppear() const;
    // Closes the shelf panel, whichever shelf it shows.
    void onDisappear() const;
};

// The cloud shelf in a dock: the same, on the shelf that is also kept in the account's storage.
struct ShelfCloudWidget {
    using Configuration = ShelfConfiguration;
    static constexpr ShelfKind kind = ShelfKind::cloud;

    Uuid id;
    ShelfConfiguration configuration;

    static const WidgetMetadata& metadata();
    QWidget* makeView(DockState& state, QWidget* parent) const;
    // A tap opens the shelf panel (a click on the shown view toggles it).
    void handleAction(const WidgetAction& action) const;
    void onAppear() const;
    // Closes the shelf panel, whichever shelf it shows.
    void onDisappear() const;
};

// Registers both; every configuration they build says whether it syncs by its widget's type,
// whatever was stored.
void registerShelfWidgets(WidgetRegistry& registry);
void registerShelfWidgetViews();

// Brings older shelf layouts of the docks into the shared shelves; data sources made before take
// what it stored. Main thread, before the docks are built.
void migrateLegacyShelves(const std::vector<DockDataV5::DockConfiguration>& docks);

}  // namespace wharfside
