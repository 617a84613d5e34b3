/*
 * Polls live scores while at least one widget wants them and a usable key exists. supervise
 * switches the polling on or off, and a timer that re-arms itself calls tick, which decides
 * whether a request is due. The provider's answer is passed to the main queue and ends in handle,
 * which replaces the scores and announces goals. The run number ties an answer to the stretch of
 * polling that asked for it, and late callbacks reach the service through a weak pointer to a cell
 * that the destructor empties.
 */
#include "widgets/worldcup/LiveMatchService.h"

#include <utility>

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "services/kit/HTTPTransport.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/worldcup/ScheduleStore.h"
#include "widgets/worldcup/WCLiveScoreKey.h"

namespace wharfside {

namespace {

// What the assistant's runtime controls see of the shared service: that it exists.
class LiveMatchServicePresence final : public WidgetRuntimeObject {};

}  // namespace

LiveMatchService::LiveMatchService(LiveMatchServices services)
    : s_(std::move(services)), logger_("LiveMatchService"), self_(std::make_shared<LiveMatchService*>(this)) {
    if (!s_.budget) s_.budget = std::make_unique<WCBudgetStore>();
}

// The cell is emptied first, so a timer or queued answer that still comes finds no service and
// returns.
LiveMatchService::~LiveMatchService() {
    *self_ = nullptr;
    supervisor_.cancel();
    // The provider goes first while the service is still whole: its worker may be reporting.
    s_.provider.reset();
}

LiveMatchService& LiveMatchService::shared() {
    static LiveMatchService* const service = [] {
        auto* made = new LiveMatchService(
            LiveMatchServices{platform::Scheduler::main(), platform::Clock::system(), ScheduleStore::shared(),
                              std::make_unique<APIFootballProvider>(kit::HTTPSession::shared(),
                                                                    APIFootballProvider::configuredServer(),
                                                                    [] { return resolveLiveScoreKey(); }),
                              std::make_unique<WCBudgetStore>(), [] {
                                  // A key that arrives or goes starts or ends the polling.
                                  return resolveLiveScoreKey([] { LiveMatchService::shared().supervise(); });
                              }});
        static auto* const registration =
            new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerShared(
                WidgetRuntimeRole::worldCupLiveMatchService, std::make_shared<LiveMatchServicePresence>()));
        (void)registration;
        // The instance is never deleted, so callbacks that come late in the process's life still
        // find it.
        return made;
    }();
    return *service;
}

void LiveMatchService::setWidget(const Uuid& widget, bool liveEnabled) {
    if (liveEnabled)
        enabledWidgets_.insert(widget);
    else
        enabledWidgets_.erase(widget);
    supervise();
}

void LiveMatchService::removeWidget(const Uuid& widget) {
    enabledWidgets_.erase(widget);
    supervise();
}

// May be called at any time and repeatedly: polling already under way is left alone, and otherwise
// the first tick comes at once instead of after a timer period.
void LiveMatchService::supervise() {
    if (!enabledWidgets_.empty() && usableLiveScoreKey(s_.key ? s_.key() : std::nullopt)) {
        if (supervisor_.isPending()) return;
        // Armed before the tick, whose signals may lead back here: a nested call then sees the
        // pending timer and returns, or cancels it if polling must end.
        armTimer();
        tick();
        return;
    }
    // Makes the answer to a request still under way count as stale when it arrives.
    if (supervisor_.isPending()) ++run_;
    supervisor_.cancel();
    supervisor_ = {};
    // Nothing polls: no reason to give why it fails.
    if (lastError_) {
        lastError_.reset();
        emit changed();
    }
    clearLive();
}

std::optional<std::string> LiveMatchService::liveProblemText() const {
    if (!lastError_) return std::nullopt;
    return "Live scores: " + *lastError_;
}

void LiveMatchService::setError(std::optional<std::string> error) {
    // A failure that repeats with the same text is logged and signalled once, not at every poll.
    if (error == lastError_) return;
    lastError_ = std::move(error);
    // Told in the cells and the panel; the log keeps it for a report.
    if (lastError_) logger_.notice("Live poll failed: " + *lastError_);
    emit changed();
}

void LiveMatchService::armTimer() {
    supervisor_ = s_.scheduler.schedule(kTickSeconds, [self = std::weak_ptr<LiveMatchService*>(self_)] {
        const auto service = self.lock();
        if (!service || !*service) return;
        (*service)->armTimer();
        (*service)->tick();
    });
}

void LiveMatchService::clearLive() {
    if (live_.empty()) return;
    live_.clear();
    emit changed();
}

void LiveMatchService::tick() {
    const Date now = s_.clock.now();
    auto candidates = s_.store.liveCandidates(now);
    // Scores go as soon as no match can be live, whatever the key or the day's budget says.
    if (candidates.empty()) {
        clearLive();
        return;
    }
    const std::string today = WCDailyCallBudget::dayKey(now);
    const std::int64_t calls = s_.budget->callsToday(today);
    const bool hasKey = usableLiveScoreKey(s_.key ? s_.key() : std::nullopt).has_value();
    if (enabledWidgets_.empty() || !hasKey) return;
    // The last call allowed is made at a count one below the limit and brings the count up to it.
    if (calls >= WCDailyCallBudget::kDailyLimit) {
        setError("Today's " + std::to_string(WCDailyCallBudget::kDailyLimit) + " calls are used up");
        return;
    }
    if (lastPoll_ && now.secondsSinceReferenceDate - lastPoll_->secondsSinceReferenceDate < kPollSpacing)
        return;
    if (inFlight_) return;
    // Booked before the request goes out, so a failed call counts against the day as well, and the
    // next one waits for the spacing all the same.
    s_.budget->recordCall(calls + 1, today);
    lastPoll_ = now;
    inFlight_ = true;
    logger_.info("Polling live (" + std::to_string(candidates.size()) + " candidates, call " +
                 std::to_string(calls + 1) + "/" + std::to_string(WCDailyCallBudget::kDailyLimit) + ")");
    s_.provider->fetchLive(std::move(candidates), [self = std::weak_ptr<LiveMatchService*>(self_), now,
                                                   run = run_](LiveFetchOutcome outcome) {
        // The answer may come on a worker's thread; the service is only looked up and touched on
        // the main queue.
        platform::MainQueue::async([self, now, run, outcome = std::move(outcome)]() mutable {
            if (const auto service = self.lock(); service && *service)
                (*service)->handle(std::move(outcome), now, run);
        });
    });
}

void LiveMatchService::handle(LiveFetchOutcome outcome, Date startedAt, std::uint64_t run) {
    // Cleared even for a stale answer, since that request held the only slot; otherwise no later
    // poll could start.
    inFlight_ = false;
    // Polling stopped since this poll started: its scores would stay without updates.
    if (run != run_) return;
    if (const auto* error = std::get_if<LiveProviderError>(&outcome)) {
        // The last scores stay in place after a failure.
        setError(error->description());
        return;
    }
    auto& fresh = std::get<WCLiveMap>(outcome);
    std::vector<GoalEvent> goals;
    // Summed in a wide type: each side's count is bounded, the sum of two need not fit an int.
    const auto total = [](const WCLive& live) { return std::int64_t{live.home} + live.away; };
    // A goal is a higher total for a match already known: 1:0 followed by 2:1 gives one event with
    // total 3. A match seen for the first time, or a total that falls, gives none.
    for (const auto& [id, now] : fresh) {
        const auto before = live_.find(id);
        if (before != live_.end() && total(before->second) < total(now))
            goals.push_back(GoalEvent{id, total(now), startedAt});
    }
    // Replaced only after the comparison above, which needs the old scores. The error is cleared
    // directly, so one signal below covers both changes.
    live_ = std::move(fresh);
    lastError_.reset();
    if (!goals.empty()) lastGoal_ = goals.back();
    emit changed();
    // Sent last, so a slot for a goal already reads the new scores and the last goal.
    for (const auto& goal : goals) emit goalScored(goal);
}

}  // namespace wharfside
