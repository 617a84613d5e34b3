#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/Date.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Uuid.h"
#include "widgets/worldcup/LiveScoreProvider.h"
#include "widgets/worldcup/WCBudgetStore.h"

namespace wharfside {

namespace platform {
class Clock;
}
class ScheduleStore;

// What a live match service works with; the shared service takes the program's own.
struct LiveMatchServices {
    platform::Scheduler& scheduler;
    const platform::Clock& clock;
    ScheduleStore& store;
    std::unique_ptr<LiveScoreProvider> provider;
    std::unique_ptr<WCBudgetStore> budget;
    // The live-score key, looked up anew whenever it matters; only its presence is read here.
    std::function<std::optional<std::string>()> key;
};

// The live scores of the matches that may be in play, for every world cup cell. It polls only while
// a cell with live updates on is shown, a key is there and the schedule has a match in its live
// window: at most once every 150 s (tested every 60 s), one request at a time, within the day's
// budget. A goal total that went up between two polls is a goal event. Main thread.
class LiveMatchService final : public QObject {
    Q_OBJECT

  public:
    static constexpr double kTickSeconds = 60;
    static constexpr double kPollSpacing = 150;

    struct GoalEvent {
        std::string matchId;
        std::int64_t total;
        Date at;  // when the poll that showed it started
        friend bool operator==(const GoalEvent&, const GoalEvent&) = default;
    };

    explicit LiveMatchService(LiveMatchServices services);
    ~LiveMatchService() override;

    // The program's service over the shared schedule store, made at the first call and kept.
    static LiveMatchService& shared();

    const WCLiveMap& live() const { return live_; }
    // Why the last poll gave no scores (a bad key, a rate limit, the day's calls used up); none
    // after a poll that worked or while nothing polls.
    const std::optional<std::string>& lastError() const { return lastError_; }
    // The cells' and the panel's words for it: "Live scores: " and the reason.
    std::optional<std::string> liveProblemText() const;
    const std::optional<GoalEvent>& lastGoal() const { return lastGoal_; }
    bool isSupervising() const { return supervisor_.isPending(); }

    // A cell came on screen (or its settings changed): polls for it only when live updates are on.
    void setWidget(const Uuid& widget, bool liveEnabled);
    // A cell left the screen.
    void removeWidget(const Uuid& widget);
    // Starts or stops polling as the cells and the key allow (also after the key was changed).
    void supervise();

  signals:
    // After any of live, lastError and lastGoal changed.
    void changed();
    // Every goal of every poll, for each cell to celebrate as its own settings say.
    void goalScored(const GoalEvent& goal);

  private:
    void armTimer();
    void tick();
    void handle(LiveFetchOutcome outcome, Date startedAt, std::uint64_t run);
    void clearLive();
    void setError(std::optional<std::string> error);

    LiveMatchServices s_;
    platform::Log logger_;
    WCLiveMap live_;
    std::optional<std::string> lastError_;
    std::optional<GoalEvent> lastGoal_;
    std::set<Uuid> enabledWidgets_;
    platform::Scheduler::Task supervisor_;
    std::optional<Date> lastPoll_;
    bool inFlight_ = false;
    // Counts the stops of polling: an answer to a poll started before the last stop is dropped.
    std::uint64_t run_ = 0;
    // Answers reach the service through it only while the service lives.
    std::shared_ptr<LiveMatchService*> self_;
};

}  // namespace wharfside
