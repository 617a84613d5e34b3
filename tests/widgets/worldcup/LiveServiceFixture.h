/*
 * Drives a live match service on manual time, with a scripted source of scores and a counting
 * budget in place of the real ones. The service owns both, and the fixture keeps raw pointers to
 * them, valid as long as the service lives. A test moves time with advance, looks at what was
 * asked, answers it, then reads the goals collected from the service's signal.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ScheduleStoreFixture.h"
#include "widgets/worldcup/LiveMatchService.h"
#include "widgets/worldcup/LiveScoreProvider.h"
#include "widgets/worldcup/WCBudgetStore.h"

namespace wharfside::testing {

// A source of live scores whose fetches the test answers.
struct ScriptedLiveProvider final : LiveScoreProvider {
    std::vector<std::vector<WCMatch>> asked;
    std::vector<Completion> pending;
    void fetchLive(std::vector<WCMatch> candidates, Completion completion) override {
        asked.push_back(std::move(candidates));
        pending.push_back(std::move(completion));
    }
    // Answers the latest fetch from a worker thread, as the network does.
    void answer(LiveFetchOutcome outcome) {
        // Needs a fetch still pending, since back() on an empty vector is undefined. The
        // completion leaves the list before it runs, so a fetch started in response adds its own
        // entry undisturbed.
        auto completion = std::move(pending.back());
        pending.pop_back();
        std::thread([completion = std::move(completion), outcome = std::move(outcome)]() mutable {
            completion(std::move(outcome));
        }).join();
        // Runs what the completion queued for the main thread, so a test can check results as soon
        // as this returns.
        ScheduleStoreFixture::drainMainQueue();
    }
};

// A budget that counts how often it is read.
struct CountingBudget final : WCBudgetStore {
    using WCBudgetStore::WCBudgetStore;
    mutable int reads = 0;
    std::int64_t callsToday(const std::string& dayKey) const override {
        ++reads;
        return WCBudgetStore::callsToday(dayKey);
    }
};

// A service over a schedule whose match 1 kicked off ten minutes before the clock's time and whose
// other matches are still to come.
struct LiveServiceFixture {
    ScheduleStoreFixture schedule;
    TempFolder budgetFolder;
    ScriptedLiveProvider* provider = nullptr;
    CountingBudget* budget = nullptr;
    // Read through a lambda on each request for it, so a test can change or clear it after the
    // service is built.
    std::optional<std::string> key = "k";
    std::unique_ptr<LiveMatchService> service;
    const Uuid widget = Uuid::generate();
    std::vector<LiveMatchService::GoalEvent> goals;

    explicit LiveServiceFixture(double kickoffOffset = -600) {
        const Date now = schedule.clock.now();
        schedule.serve(200,
                       scheduleOf({scheduleRecord(1, now.addingSeconds(kickoffOffset), "Brazil", "France"),
                                   scheduleRecord(2, now.addingSeconds(3600), "Spain", "Chile"),
                                   scheduleRecord(3, now.addingSeconds(86400), "Peru", "Japan")}));
        EXPECT_TRUE(schedule.refreshAndSettle());
        auto scripted = std::make_unique<ScriptedLiveProvider>();
        provider = scripted.get();
        auto counting = std::make_unique<CountingBudget>(budgetFolder.path());
        budget = counting.get();
        service = std::make_unique<LiveMatchService>(
            LiveMatchServices{schedule.scheduler, schedule.clock, *schedule.store, std::move(scripted),
                              std::move(counting), [this] { return key; }});
        QObject::connect(service.get(), &LiveMatchService::goalScored,
                         [this](const LiveMatchService::GoalEvent& goal) { goals.push_back(goal); });
    }
    void advance(double seconds) {
        // The clock moves first, so that tasks falling due in the scheduler already read the new
        // time.
        schedule.clock.advance(seconds);
        schedule.scheduler.advance(seconds);
    }
};

}  // namespace wharfside::testing
