#pragma once

#include "model/AnyDockWidget.h"
#include "widgets/tools/TimerConfiguration.h"

class QWidget;

namespace wharfside {

namespace platform {
class Scheduler;
}

class DockState;
class TimerRunStates;
class TimerSoundPlaying;
class TimerWidgetRunState;

// A one-click countdown in a dock, one icon wide: a click starts it, a click while it runs stops
// it, and at zero it chimes and pulses until it is clicked. Its countdown lives in a registry by the
// widget's id, so every view, menu entry and assistant action of the widget reaches the same one.
struct TimerWidget {
    using Configuration = TimerConfiguration;

    Uuid id;
    TimerConfiguration configuration;

    static const WidgetMetadata& metadata();
    QWidget* makeView(DockState& dockState, QWidget* parent) const;
    // The dock's host tells a click apart from a drag and hands it on: it goes to the shown view.
    void handleAction(const WidgetAction& action) const;

    // The widget's run state, told the configuration, or a new one registered with it.
    static TimerWidgetRunState& runState(const Uuid& widget, const TimerConfiguration& configuration);
    static TimerWidgetRunState* existingRunState(const Uuid& widget);
    // Stops the run state's tick and alert, then forgets it.
    static void releaseRunState(const Uuid& widget);
    // Where new run states keep time and play their chimes, and what the settings page plays; tests
    // set their own (none: the application's loop and sound output).
    static void setEnvironment(platform::Scheduler* scheduler, TimerSoundPlaying* sounds);
    static TimerSoundPlaying& sounds();
};

// The run states as the dock's widget menus reach them.
TimerRunStates& timerWidgetRunStates();

}  // namespace wharfside
