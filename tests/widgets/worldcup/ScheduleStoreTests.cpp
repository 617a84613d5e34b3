/*
 * Checks the schedule store from download to query against a local server, a manual clock and a
 * manual scheduler. Refreshes finish on the main queue after a worker has run, so the tests wait
 * for a loading snapshot followed by a settled one before they look at matches, error, log or
 * cache. Tests of cached data save the file first, then build a new store with make, which also
 * clears the snapshots. The last test reaches the store through the widget's registered action
 * handler instead of calling it directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ScheduleStoreFixture.h"
#include "WorldCupTestSupport.h"
#include "bridge/MCPHostError.h"
#include "model/AnyDockWidget.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/worldcup/ScheduleStore.h"
#include "widgets/worldcup/WorldCupConfiguration.h"
#include "widgets/worldcup/WorldCupFamily.h"

namespace wharfside {
namespace {

using testing::idsOf;
using testing::readText;
using testing::scheduleOf;
using testing::scheduleRecord;
using testing::ScheduleStoreFixture;
using testing::TempFolder;
using testing::utc;

// The second start must add neither a download nor a timer: one request and one pending task are
// expected after both.
TEST(ScheduleStore, StartsOnceThenRefreshesEveryTwoHours) {
    ScheduleStoreFixture f;
    ASSERT_TRUE(f.server.isRunning());
    const std::string schedule = testing::worldCupScheduleFixture();
    f.serve(200, schedule);
    platform::LogCapture log;
    f.store->start();
    f.store->start();
    ASSERT_TRUE(f.settle(0));
    EXPECT_TRUE(f.store->didStart());
    EXPECT_EQ(idsOf(f.store->matches()), (std::vector<std::string>{"1", "2", "3", "73", "104"}));
    EXPECT_EQ(f.store->lastUpdated(), f.clock.now());
    EXPECT_EQ(f.store->loadError(), std::nullopt);
    EXPECT_EQ(log.messages("ScheduleStore"), std::vector<std::string>{"Refreshed 5 matches"});
    EXPECT_EQ(f.cache->load()->payload, schedule);
    const auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/openfootball/worldcup.json/master/2026/worldcup.json");
    EXPECT_EQ(f.scheduler.pendingCount(), 1u);

    // The clock goes the whole two hours at once, while the scheduler stops one second short. The
    // mark taken there makes settle accept only a loading state published by the final second, so
    // a refresh that began early would not count.
    f.clock.advance(7200);
    f.scheduler.advance(7199);
    const std::size_t mark = f.snapshots.size();
    f.scheduler.advance(1);
    ASSERT_TRUE(f.settle(mark));
    EXPECT_EQ(f.server.requests().size(), 2u);
    EXPECT_EQ(f.store->lastUpdated(), f.clock.now());
    // Still a single pending task, so the repeat neither stopped nor piled up.
    EXPECT_EQ(f.scheduler.pendingCount(), 1u);
}

TEST(ScheduleStore, AFailedRefreshKeepsTheScheduleAndSaysWhyOnlyWhenThereIsNone) {
    ScheduleStoreFixture f;
    ASSERT_TRUE(f.server.isRunning());
    struct Case {
        int status;
        std::string body;
        const char* error;
    };
    // The status is judged before the body: a 500 carrying a valid schedule is unavailable, while
    // a 200 with an empty body is a parse error. A 204 counts as unavailable too, although it is a
    // success code. Valid JSON also fails when matches is absent or name is not a string.
    const Case cases[] = {
        {404, "", "Schedule unavailable"},
        {500, testing::worldCupScheduleFixture(), "Schedule unavailable"},
        {204, "", "Schedule unavailable"},
        {200, "", "Schedule parse error"},
        {200, "<html>Not here</html>", "Schedule parse error"},
        {200, R"({"name": "World Cup 2026"})", "Schedule parse error"},
        {200, R"({"name": 5, "matches": []})", "Schedule parse error"},
    };
    for (const auto& c : cases) {
        f.serve(c.status, c.body);
        platform::LogCapture log;
        ASSERT_TRUE(f.refreshAndSettle()) << c.status << " " << c.body;
        EXPECT_EQ(f.store->loadError(), c.error) << c.status << " " << c.body;
        EXPECT_TRUE(f.store->matches().empty());
        EXPECT_TRUE(log.contains(std::string("Refresh failed: ") + c.error, "ScheduleStore"));
        // Only a schedule that parsed is written to the cache, so after these failures there is
        // still no file.
        EXPECT_FALSE(std::filesystem::exists(f.cache->fileURL())) << c.status << " " << c.body;
    }

    f.serve(200, testing::worldCupScheduleFixture());
    ASSERT_TRUE(f.refreshAndSettle());
    EXPECT_EQ(f.store->loadError(), std::nullopt);
    const auto shown = f.store->matches();
    const auto fetched = f.store->lastUpdated();
    const std::string cached = readText(f.cache->fileURL());
    // Moves the time on so that lastUpdated would differ if a failed refresh were to stamp it.
    f.clock.advance(60);
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{{404, ""}, {200, "[]"}}) {
        f.serve(status, body);
        ASSERT_TRUE(f.refreshAndSettle());
        // With matches to show, the failure stays out of loadError; the same 404 set it above,
        // when the store was empty.
        EXPECT_EQ(f.store->loadError(), std::nullopt) << status;
        EXPECT_EQ(f.store->matches(), shown) << status;
        EXPECT_EQ(f.store->lastUpdated(), fetched) << status;
        // The rejected body neither replaces the cached file nor leaves a backup beside it.
        EXPECT_EQ(readText(f.cache->fileURL()), cached) << status;
        EXPECT_FALSE(std::filesystem::exists(f.cache->backupURL())) << status;
    }
    // A good file without a usable record publishes the empty schedule.
    f.serve(200, R"({"matches": [{"round": "R1"}]})");
    ASSERT_TRUE(f.refreshAndSettle());
    EXPECT_TRUE(f.store->matches().empty());
    EXPECT_EQ(f.store->loadError(), std::nullopt);
    // An empty result is still a success, so it takes the new time, 60 seconds after the previous
    // fetch.
    EXPECT_EQ(f.store->lastUpdated(), f.clock.now());
}

TEST(ScheduleStore, NoAnswerIsANetworkErrorAndNothingIsSentWhereItMayNotGo) {
    ScheduleStoreFixture f;
    ASSERT_TRUE(f.server.isRunning());
    // The server holds a good schedule, so an error below can come only from the connection.
    f.serve(200, testing::worldCupScheduleFixture());
    // A server whose certificate this session does not trust: the handshake fails, nothing is asked.
    f.make(std::make_shared<kit::HTTPSession>());
    ASSERT_TRUE(f.refreshAndSettle());
    EXPECT_EQ(f.store->loadError(), "Network error");
    EXPECT_TRUE(f.server.requests().empty());
    // Plain HTTP only to a loopback host.
    f.make(f.server.session(), ScheduleStore::scheduleURL("http://wharfside-schedule.invalid"));
    ASSERT_TRUE(f.refreshAndSettle());
    EXPECT_EQ(f.store->loadError(), "Network error");
    f.make(f.server.session());
    // Now the session and address are the working ones, and only the listener is gone.
    f.server.stop();
    platform::LogCapture log;
    ASSERT_TRUE(f.refreshAndSettle());
    EXPECT_EQ(f.store->loadError(), "Network error");
    EXPECT_TRUE(log.contains("Refresh failed: Network error", "ScheduleStore"));
}

TEST(ScheduleStore, TheCachedScheduleShowsBeforeTheNetworkAnswers) {
    ScheduleStoreFixture f;
    f.server.stop();
    const Date cachedAt = utc("2026-05-30T06:00:00Z");
    f.cache->save(testing::worldCupScheduleFixture(), cachedAt);
    f.make(f.server.session());
    platform::LogCapture log;
    f.store->start();
    // No wait comes before these checks: start publishes the cached schedule before it returns,
    // with the time it was saved under and not the clock's.
    EXPECT_EQ(f.store->matches().size(), 5u);
    EXPECT_EQ(f.store->lastUpdated(), cachedAt);
    EXPECT_EQ(log.messages("ScheduleStore"), std::vector<std::string>{"Loaded 5 matches from cache"});
    ASSERT_TRUE(f.settle(0));
    // The refresh did fail, as the log shows, but the cached matches keep the error from being
    // published.
    EXPECT_EQ(f.store->loadError(), std::nullopt);
    EXPECT_EQ(f.store->matches().size(), 5u);
    EXPECT_TRUE(log.contains("Refresh failed: Network error", "ScheduleStore"));

    // A cached file that is no schedule shows nothing and says nothing of itself.
    f.cache->save("<html></html>", cachedAt);
    f.make(f.server.session());
    platform::LogCapture quiet;
    f.store->start();
    EXPECT_TRUE(f.store->matches().empty());
    EXPECT_EQ(f.store->lastUpdated(), std::nullopt);
    ASSERT_TRUE(f.settle(0));
    EXPECT_EQ(f.store->loadError(), "Network error");
    // The full list is compared, so a message about the unreadable cache would fail here.
    EXPECT_EQ(quiet.messages("ScheduleStore"), std::vector<std::string>{"Refresh failed: Network error"});
}

TEST(ScheduleStore, OfTwoQuickRefreshesOnlyTheSecondPublishes) {
    ScheduleStoreFixture f;
    ASSERT_TRUE(f.server.isRunning());
    const std::string first =
        R"({"matches": [{"round": "R1", "num": 9, "date": "2026-06-11", "team1": "A", "team2": "B"}]})";
    const std::string second = testing::worldCupScheduleFixture();
    f.serve(200, first, "delay", 1);
    platform::LogCapture log;
    f.store->refresh();
    // The route may change only once the first request has reached the server; otherwise that
    // request could be given the second body.
    ASSERT_TRUE(testing::spinUntil([&] { return f.server.requests().size() == 1; }, 20000));
    f.serve(200, second);
    f.store->refresh();
    ASSERT_TRUE(f.settle(0));
    EXPECT_EQ(f.store->matches().size(), 5u);
    // The first download ends meanwhile, or now: its schedule is never shown nor kept.
    f.store->waitForWorkers();
    // The workers have ended, but their results may still be queued for the main thread. Draining
    // gives the late first result its chance to publish before the checks.
    ScheduleStoreFixture::drainMainQueue();
    EXPECT_EQ(f.store->matches().size(), 5u);
    EXPECT_EQ(f.cache->load()->payload, second);
    EXPECT_EQ(log.messages("ScheduleStore"), std::vector<std::string>{"Refreshed 5 matches"});
    ASSERT_FALSE(f.snapshots.empty());
    // Only the last snapshot may be settled. Had the first download published, a state with
    // loading off would stand earlier in the list.
    for (std::size_t i = 0; i + 1 < f.snapshots.size(); ++i) EXPECT_TRUE(f.snapshots[i].loading) << i;
    EXPECT_FALSE(f.snapshots.back().loading);
}

TEST(ScheduleStore, QueriesReadTheScheduleAtTheGivenInstant) {
    ScheduleStoreFixture f;
    const Date k = utc("2026-06-20T18:00:00Z");
    const double day = 86400;
    // Times are relative to k. Records marked true carry a score; 1 and 2 share a kickoff, as do 7
    // and 8, so that score and order can be told apart from time.
    const std::vector<std::string> records = {
        scheduleRecord(1, k, "Mexico", "South Africa"),
        scheduleRecord(2, k, "Brazil", "Morocco", true),
        scheduleRecord(3, k.addingSeconds(3600), "Spain", "Japan", true),
        scheduleRecord(4, k.addingSeconds(10800), "Mexico", "2A"),
        scheduleRecord(5, k.addingSeconds(day), "Canada", "Mexico"),
        scheduleRecord(6, k.addingSeconds(2 * day), "Canada", "UEFA Path A winner"),
        scheduleRecord(7, k.addingSeconds(-day), "Germany", "Ghana", true),
        scheduleRecord(8, k.addingSeconds(-day), "France", "Norway", true),
        scheduleRecord(9, k.addingSeconds(-3 * day), "Mexico", "Haiti", true),
    };
    f.cache->save(scheduleOf(records), k);
    f.make(nullptr);
    // The records come from the cache, which start publishes at once, so no download is awaited.
    f.store->start();
    ASSERT_EQ(f.store->matches().size(), 9u);

    // A match without a score is a candidate from kickoff through 9000 seconds later, both ends
    // included. Match 2 starts with match 1 but has a score, so it is never listed.
    const std::pair<double, std::vector<std::string>> live[] = {
        {-1, {}}, {0, {"1"}}, {9000, {"1"}}, {9001, {}}};
    for (const auto& [seconds, ids] : live)
        EXPECT_EQ(idsOf(f.store->liveCandidates(k.addingSeconds(seconds))), ids) << seconds;

    // Upcoming means kickoff strictly after the instant and no score: at k, match 1 is out because
    // it starts right then, and match 3 because it has a result. One second earlier match 1 is
    // still upcoming.
    EXPECT_EQ(idsOf(f.store->upcomingMatches(std::nullopt, k)), (std::vector<std::string>{"4", "5", "6"}));
    EXPECT_EQ(idsOf(f.store->upcomingMatches(std::nullopt, k, 2)), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(idsOf(f.store->upcomingMatches("mx", k.addingSeconds(-1))),
              (std::vector<std::string>{"1", "4", "5"}));
    EXPECT_EQ(idsOf(f.store->upcomingMatches("ca", k, 0)), std::vector<std::string>{});
    EXPECT_EQ(f.store->nextMatch("ca", k)->id, "5");
    // Match 5 kicks off at exactly this instant, so the next one is 6.
    EXPECT_EQ(f.store->nextMatch("ca", k.addingSeconds(day)).value().id, "6");
    // A side still to be decided is nobody's match yet.
    EXPECT_EQ(f.store->nextMatch("it", k), std::nullopt);
    // South Africa plays only in match 1, which has just started at k.
    EXPECT_EQ(f.store->nextMatch("za", k), std::nullopt);

    // Results run from the latest kickoff back and take no instant, so match 3 leads although it
    // starts after k. Matches 7 and 8 tie and keep their schedule order, which decides that 7
    // takes the third place.
    EXPECT_EQ(idsOf(f.store->recentResults(std::nullopt, 3)), (std::vector<std::string>{"3", "2", "7"}));
    EXPECT_EQ(idsOf(f.store->recentResults(std::nullopt, 10)),
              (std::vector<std::string>{"3", "2", "7", "8", "9"}));
    EXPECT_EQ(idsOf(f.store->recentResults("mx", 3)), std::vector<std::string>{"9"});
    EXPECT_EQ(f.store->match("5")->away.displayName, "Mexico");
    EXPECT_EQ(f.store->match("50"), std::nullopt);
}

TEST(ScheduleStore, TheAssistantRefreshesTheStoreThatExists) {
    registerWorldCupControls();
    auto& runtime = WidgetRuntimeRegistry::shared();
    const auto* handler = runtime.handler(kWorldCupWidgetIdentifier);
    // Stops the test here, because call dereferences the handler.
    ASSERT_NE(handler, nullptr);
    const AnyDockWidget widget(SpacerWidget{Uuid::generate(), {}});
    const auto call = [&](const std::string& action) {
        return (*handler)({action, {}, Uuid::generate(), widget});
    };
    // This holds only while no other store is alive in the process.
    EXPECT_EQ(ScheduleStore::current(), nullptr);
    EXPECT_THROW(call("refresh_schedule"), MCPHostError);

    ScheduleStoreFixture f;
    ASSERT_TRUE(f.server.isRunning());
    EXPECT_EQ(ScheduleStore::current(), f.store.get());
    // The shared store registers itself; a test's store is registered by the test.
    auto presence = runtime.registerShared(WidgetRuntimeRole::worldCupScheduleStore,
                                           std::make_shared<WidgetRuntimeObject>());
    f.serve(200, testing::worldCupScheduleFixture());
    // The reply comes back as soon as the refresh is submitted; the download is awaited
    // separately.
    EXPECT_EQ(*call("refresh_schedule")["submitted"]->stringValue(), "refresh_schedule");
    ASSERT_TRUE(f.settle(0));
    EXPECT_EQ(f.server.requests().size(), 1u);
    EXPECT_EQ(f.store->matches().size(), 5u);
    // An unknown action throws even while a store exists.
    EXPECT_THROW(call("open_panel"), MCPHostError);
    // The panel is asked for by the widget's id, which its view listens for.
    std::vector<std::string> asked;
    // Declared after the list its callback writes to, so the observer is removed before the list
    // goes away.
    const platform::ObserverRegistration listening(
        platform::NotificationCenter::shared(),
        platform::NotificationCenter::shared().addObserver(
            kWorldCupShowPanelRequested, [&](const platform::Notification& note) {
                asked.push_back(note.userInfo().value("widgetID", ""));
            }));
    EXPECT_EQ(*call("show_panel")["submitted"]->stringValue(), "show_panel");
    // The notification has arrived by the time the call returns, and it carries the id of the
    // widget, not the other id generated for the call.
    EXPECT_EQ(asked, std::vector<std::string>{widget.id().toString()});
    f.store.reset();
    // Destroying the store clears current, though the registration above is still held, and
    // refreshing throws again as it did at the start.
    EXPECT_EQ(ScheduleStore::current(), nullptr);
    EXPECT_THROW(call("refresh_schedule"), MCPHostError);
}

}  // namespace
}  // namespace wharfside
