/*
 * Keeps one countdown per widget id in a registry that outlives the views. runState fills the
 * registry on the first request for an id and releaseRunState empties it; between the two, views,
 * menus and actions reach the same object by id. makeView builds a view on the existing state or
 * on a new one, and a tap goes to the view shown at that moment, which toggles the state. The
 * scheduler and the sound player are read when a run state is created, so setEnvironment has to
 * come before the runState call it is meant for.
 */
#include "widgets/tools/TimerWidget.h"

#include <map>
#include <memory>

#include "dock/context/WidgetMenuServices.h"
#include "platform/RunTables.h"
#include "platform/Scheduler.h"
#include "widgets/tools/TimerRunState.h"
#include "widgets/tools/TimerSounds.h"
#include "widgets/tools/TimerWidgetView.h"

namespace wharfside {

namespace {

// Both pointers are borrowed and may be null; the main scheduler and the shared sound player then
// stand in.
struct TimerEnvironment {
    platform::Scheduler* scheduler = nullptr;
    TimerSoundPlaying* sounds = nullptr;
    std::map<Uuid, std::unique_ptr<TimerWidgetRunState>> runStates;
};

TimerEnvironment& timerEnvironment() {
    static TimerEnvironment environment;
    // A static of its own, so the map is entered once, however often the environment is asked for,
    // with releaseRunState as the way to drop an entry.
    static const platform::RunTables::Entry entered = platform::RunTables::enterMap(
        "timer run states", environment.runStates, TimerWidget::releaseRunState);
    (void)entered;
    return environment;
}

class TimerMenuRunStates final : public TimerRunStates {
  public:
    TimerRunState* existingRunState(const Uuid& widget) override {
        return TimerWidget::existingRunState(widget);
    }
    TimerRunState* runState(const Uuid& widget, const std::any& configuration) override {
        // The pointer form of any_cast gives null for another type instead of throwing, so a
        // foreign configuration creates no run state.
        const auto* timer = std::any_cast<TimerConfiguration>(&configuration);
        return timer ? &TimerWidget::runState(widget, *timer) : nullptr;
    }
};

}  // namespace

const WidgetMetadata& TimerWidget::metadata() {
    static const WidgetMetadata m{"com.wharfside.widget.timer",
                                  "Timer",
                                  "A one-tap countdown / pomodoro timer. Click to start, click to stop. Add "
                                  "several for independent timers.",
                                  "timer",
                                  "Utility",
                                  "1.0.0"};
    return m;
}

QWidget* TimerWidget::makeView(DockState& dockState, QWidget* parent) const {
    // A rebuilt view finds the countdown as it is; the view hands it its configuration itself.
    TimerWidgetRunState* state = existingRunState(id);
    // runState would also update a state that is already there, so it is called here only to
    // create one.
    if (!state) state = &runState(id, configuration);
    return new TimerWidgetView(id, *state, configuration, dockState, parent);
}

void TimerWidget::handleAction(const WidgetAction& action) const {
    if (action.kind != WidgetAction::Kind::tap) return;
    if (TimerWidgetView* view = TimerWidgetView::shown(id)) view->handleTap();
}

TimerWidgetRunState& TimerWidget::runState(const Uuid& widget, const TimerConfiguration& configuration) {
    TimerEnvironment& environment = timerEnvironment();
    // An unknown id gets an empty slot here, filled below; a known one keeps its countdown and is
    // only told the configuration.
    auto& slot = environment.runStates[widget];
    if (slot) {
        slot->update(configuration);
        return *slot;
    }
    slot = std::make_unique<TimerWidgetRunState>(
        configuration, environment.scheduler ? *environment.scheduler : platform::Scheduler::main(),
        sounds());
    return *slot;
}

TimerWidgetRunState* TimerWidget::existingRunState(const Uuid& widget) {
    auto& runStates = timerEnvironment().runStates;
    const auto found = runStates.find(widget);
    return found == runStates.end() ? nullptr : found->second.get();
}

void TimerWidget::releaseRunState(const Uuid& widget) {
    auto& runStates = timerEnvironment().runStates;
    const auto found = runStates.find(widget);
    if (found == runStates.end()) return;
    // The timers stop at once because the object itself lives on until the event loop deletes it.
    found->second->invalidateTimers();
    // A view may still point at it until it goes; it is deleted once control returns to the loop.
    found->second.release()->deleteLater();
    // The slot is empty after release(), so erasing it destroys nothing, and the next runState for
    // this id builds a new countdown.
    runStates.erase(found);
}

void TimerWidget::setEnvironment(platform::Scheduler* scheduler, TimerSoundPlaying* sounds) {
    timerEnvironment().scheduler = scheduler;
    timerEnvironment().sounds = sounds;
}

TimerSoundPlaying& TimerWidget::sounds() {
    TimerSoundPlaying* sounds = timerEnvironment().sounds;
    return sounds ? *sounds : TimerSoundEffects::shared();
}

TimerRunStates& timerWidgetRunStates() {
    static TimerMenuRunStates runStates;
    return runStates;
}

}  // namespace wharfside
