#pragma once

#include <functional>
#include <memory>

#include "model/AnyDockWidget.h"
#include "model/DockOptions.h"
#include "widgets/tools/MetronomeConfiguration.h"

class QWidget;

namespace wharfside {

class DockAppDelegate;
class DockState;
namespace platform {
class Scheduler;
}
class MetronomeClock;
class MetronomeEngines;
class MetronomeOutput;
class MetronomeWidgetEngine;

// A metronome in a dock: a pendulum that swings on every beat, with the tempo and one dot per beat
// beside it in horizontal docks. A click starts or stops it. Its engine lives in a registry by the
// widget's id, so every view, menu entry, settings page and assistant action reaches the same one;
// the first view built makes it.
struct MetronomeWidget {
    using Configuration = MetronomeConfiguration;

    Uuid id;
    MetronomeConfiguration configuration;

    static const WidgetMetadata& metadata();
    // Building the view makes the widget's engine, or hands the registered one this configuration.
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
    // The dock's host tells a click apart from a drag and hands it on: it goes to the shown view.
    void handleAction(const WidgetAction& action) const;
    // The icon size in a vertical dock; the pendulum, the label and their margins in a horizontal one.
    double renderSize(double iconSize, DockOrientation orientation) const;
    double width(double iconSize) const;

    // The registered engine of this widget, told this configuration and dock, or a new one registered.
    MetronomeWidgetEngine& engine(const Uuid& dock) const;
    static MetronomeWidgetEngine* existingEngine(const Uuid& widget);
    // Stops the engine, then forgets it.
    static void releaseEngine(const Uuid& widget);

    // What new engines count time on, sound through, store tapped tempos with and wait on; tests set
    // their own. Unset parts are the steady clock, the desktop's sound output, no delegate and the
    // event loop.
    struct Environment {
        MetronomeClock* clock = nullptr;
        std::function<std::unique_ptr<MetronomeOutput>()> makeOutput;
        std::function<DockAppDelegate*()> delegate;
        platform::Scheduler* scheduler = nullptr;
    };
    static Environment& environment();
};

// The engines as the dock's widget menus reach them.
MetronomeEngines& metronomeWidgetEngines();

}  // namespace wharfside
