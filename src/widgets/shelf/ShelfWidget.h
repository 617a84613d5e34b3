#pragma once

#include <vector>

#include "model/AnyDockWidget.h"
#include "model/DockDataV5.h"
#include "widgets/shelf/ShelfModel.h"

namespace wharfside {

class WidgetRegistry;

// The personal shelf in a dock: every such widget of every dock shows the one personal shelf.
// While shown it makes its scope's data source, hands it the widget's drop action and cloud switch,
// and offers it to assistants under the widget's id.
struct ShelfWidget {
    using Configuration = ShelfConfiguration;
    static constexpr ShelfKind kind = ShelfKind::personal;

    Uuid id;
    ShelfConfiguration configuration;

    static const WidgetMetadata& metadata();
    void onAppear() const;
    void onDisappear() const;
};

// The cloud shelf in a dock: the same, on the shelf that is also kept in the account's storage.
struct ShelfCloudWidget {
    using Configuration = ShelfConfiguration;
    static constexpr ShelfKind kind = ShelfKind::cloud;

    Uuid id;
    ShelfConfiguration configuration;

    static const WidgetMetadata& metadata();
    void onAppear() const;
    void onDisappear() const;
};

// Registers both; every configuration they build says whether it syncs by its widget's type,
// whatever was stored.
void registerShelfWidgets(WidgetRegistry& registry);

// Brings older shelf layouts of the docks into the shared shelves; data sources made before take
// what it stored. Main thread, before the docks are built.
void migrateLegacyShelves(const std::vector<DockDataV5::DockConfiguration>& docks);

}  // namespace wharfside
