#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/trash/TrashConfiguration.h"
#include "widgets/trash/TrashDataSource.h"

class QWidget;

namespace wharfside {

class DockState;

// A trash can in a dock: one icon slot, on the own trash folder or the desktop's Trash. The trash
// services are made once for the program; each widget id keeps one data source for the rest of the
// run, watching from the widget's appearance to its disappearance.
struct TrashWidget {
    using Configuration = TrashConfiguration;

    Uuid id;
    TrashConfiguration configuration;

    static const WidgetMetadata& metadata();

    // The program's trash services, made on first use and then offered to the assistant.
    static TrashServices sharedServices();
    // The widget's data source, made on first use; one whose mode differs from the configuration's
    // takes it and watches again.
    TrashDataSource& dataSource() const;
    // None for a widget whose data source was never asked for; asking makes none.
    static TrashDataSource* existingDataSource(const Uuid& widget);

    // Counts again in every can on screen.
    static void recountShownCans();

    // Starts the watch and offers the data source to the assistant; the other stops both.
    void onAppear() const;
    void onDisappear() const;
    // A click opens the trash (through the widget's view on screen).
    void handleAction(const WidgetAction& action) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
};

}  // namespace wharfside
