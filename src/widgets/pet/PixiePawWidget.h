#pragma once

#include <string>

#include "model/AnyDockWidget.h"
#include "widgets/pet/PixiePawConfiguration.h"

class QWidget;

namespace wharfside {

class DockState;
class PixiePawDataSource;

// The virtual cat in a dock. Every pet widget shows the one shared pet; its own configuration gives
// the pet its name and stats mode when its view comes on screen, and the widget's width.
struct PixiePawWidget {
    using Configuration = PixiePawConfiguration;

    Uuid id;
    PixiePawConfiguration configuration;

    static const WidgetMetadata& metadata();

    // The icon size times 1.0, 1.75 or 2.5, whatever the orientation.
    double renderSize(double iconSize, DockOrientation orientation) const;
    void onAppear() const;
    // A tap stops a walk and pets the cat; other actions do nothing.
    void handleAction(const WidgetAction& action) const;
    QWidget* makeView(DockState& dockState, QWidget* parent) const;

    // What onAppear and a tap do, on the given data source.
    void appearOn(PixiePawDataSource& dataSource) const;
    static void tapOn(PixiePawDataSource& dataSource);
};

// The mood line of the pet's menu for the sum of its needs: "Happy", "Content" or "Needs attention",
// with the system colour it is shown in ("green", "yellow", "red").
struct PixiePawMoodWord {
    std::string word;
    std::string colorName;
};
// Of the needs as shown (`pixiePawShownNeed`), so a stored need of any size judges as its bound.
PixiePawMoodWord pixiePawMoodWord(long long happiness, long long hunger, long long energy);
// A need as the menu shows it: stored needs may hold any integer, the menu reads them on 0...100.
long long pixiePawShownNeed(long long need);

}  // namespace wharfside
