#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "platform/Scheduler.h"
#include "widgets/worldcup/WCMatch.h"

namespace wharfside {

namespace platform {
class Clock;
}
class ScheduleStore;

// Counts down, once a second while started, to the next kickoff of the favourite team (of any team
// without one): the target match, the seconds left and their text. Each value is published only
// when it changes; the target only when another match (another id) becomes it. Main thread.
class CountdownTimer final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kTickSeconds = 1;

    CountdownTimer(const ScheduleStore& store, platform::Scheduler& scheduler, const platform::Clock& clock);
    // On the application's event loop and clock.
    explicit CountdownTimer(const ScheduleStore& store);
    ~CountdownTimer() override;

    const std::string& display() const { return display_; }
    const std::optional<WCMatch>& targetMatch() const { return targetMatch_; }
    double remaining() const { return remaining_; }
    const std::optional<std::string>& favoriteISO() const { return favoriteISO_; }
    bool isRunning() const { return timer_.isPending(); }

    // Takes the team, counts at once and then every second, in place of any count under way.
    void start(std::optional<std::string> favoriteISO);
    // Ends the ticks; the values stay as they were.
    void stop();

    // "0:00" below a second, "m:ss" below an hour, "h:mm:ss" below a day, else "Nd hh:mm"
    // (whole seconds, rounded down).
    static std::string format(double seconds);

  signals:
    void targetMatchChanged();
    void displayChanged();
    void remainingChanged();

  private:
    void tick();
    void scheduleTick();

    const ScheduleStore& store_;
    platform::Scheduler& scheduler_;
    const platform::Clock& clock_;
    std::string display_;
    std::optional<WCMatch> targetMatch_;
    double remaining_ = 0;
    std::optional<std::string> favoriteISO_;
    platform::Scheduler::Task timer_;
};

}  // namespace wharfside
