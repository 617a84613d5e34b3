#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dock/context/WidgetMenuServices.h"
#include "platform/Scheduler.h"
#include "widgets/tools/TimerConfiguration.h"

namespace wharfside {

class TimerSoundPlaying;

// "idle", "running", "finished".
std::string_view phaseName(TimerPhase phase);

// The live countdown of one timer widget, shared by its views, its menu and the assistant. It counts
// towards an end time on the scheduler's clock, ticking twice a second while it runs; at zero it
// chimes once, or every 2 s while the configuration asks to repeat, until it is stopped. Nothing of
// it is saved. Main thread.
class TimerWidgetRunState final : public QObject, public TimerRunState {
    Q_OBJECT
  public:
    static constexpr double kTickInterval = 0.5;
    static constexpr double kAlertInterval = 2.0;

    TimerWidgetRunState(TimerConfiguration configuration, platform::Scheduler& scheduler,
                        TimerSoundPlaying& sounds, QObject* parent = nullptr);
    ~TimerWidgetRunState() override;

    TimerPhase phase() const override { return phase_; }
    std::int64_t remaining() const override { return remaining_; }
    std::int64_t duration() const override { return duration_; }
    void setRemaining(std::int64_t seconds) override;
    // Counts down from the remaining seconds (the whole duration when less than one is left) and
    // silences a sounding alert. It does not look at the phase.
    void start() override;
    // Stops everything: idle with the whole duration.
    void reset() override;
    // Reset while running or finished, start while idle.
    void toggle();
    // A newer configuration of the same widget: a running countdown keeps its end; an idle or
    // finished one takes a changed duration (a finished one then falls idle and silent); a repeating
    // alert stops unless sound and repeat are both still on.
    void update(const TimerConfiguration& configuration);
    // Stops the tick and the alert, changing nothing else: the widget leaves its dock.
    void invalidateTimers();

    std::int64_t finishToken() const { return finishToken_; }
    const TimerConfiguration& configuration() const { return configuration_; }
    // Scheduler seconds at which a running countdown reaches zero.
    std::optional<double> endDate() const { return endDate_; }
    bool isTicking() const { return tick_.isPending(); }
    bool isAlerting() const { return alert_.isPending(); }

  signals:
    // The phase, the remaining seconds or the finish token changed.
    void changed();

  private:
    void scheduleTick(double due);
    void tick();
    void finish();
    void scheduleAlert(double due);
    void setPhase(TimerPhase phase);
    void setRemainingValue(std::int64_t seconds);

    platform::Scheduler& scheduler_;
    TimerSoundPlaying& sounds_;
    TimerConfiguration configuration_;
    TimerPhase phase_ = TimerPhase::idle;
    std::int64_t duration_;
    std::int64_t remaining_;
    std::int64_t finishToken_ = 0;
    std::optional<double> endDate_;
    platform::Scheduler::Task tick_;
    platform::Scheduler::Task alert_;
};

}  // namespace wharfside
