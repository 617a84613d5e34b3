#pragma once

#include <string>
#include <vector>

#include "platform/sim/ManualScheduler.h"
#include "widgets/tools/TimerSounds.h"
#include "widgets/tools/TimerWidget.h"

namespace wharfside::testing {

// Records the chimes asked for instead of playing them: no sound output is needed.
class RecordingTimerSounds final : public TimerSoundPlaying {
  public:
    void play(const std::string& name) override { played.push_back(name); }
    std::vector<std::string> played;
};

// The registry's run states keep time on a manual scheduler and chime into a recorder while this
// lives; the run states it saw made are released when it goes.
class TimerTestEnvironment {
  public:
    TimerTestEnvironment() { TimerWidget::setEnvironment(&scheduler, &sounds); }
    ~TimerTestEnvironment() {
        for (const Uuid& id : widgets) TimerWidget::releaseRunState(id);
        TimerWidget::setEnvironment(nullptr, nullptr);
    }
    TimerTestEnvironment(const TimerTestEnvironment&) = delete;
    TimerTestEnvironment& operator=(const TimerTestEnvironment&) = delete;

    // A widget id whose run state goes with the environment.
    Uuid widget() { return widgets.emplace_back(Uuid::generate()); }

    platform::sim::ManualScheduler scheduler;
    RecordingTimerSounds sounds;
    std::vector<Uuid> widgets;
};

}  // namespace wharfside::testing
