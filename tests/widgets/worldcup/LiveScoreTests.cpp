/*
 * Checks live scores from the provider's raw answer to what a dock cell shows. Text is decoded
 * into fixtures, fixtures are matched to scheduled matches by team name, and the resulting map of
 * scores goes to a service that polls on a timer, keeps to a daily budget and reports goals. The
 * provider is tested against a local HTTP server, where outcomes can arrive on a worker thread,
 * while the service is tested with a provider whose answers the test gives by hand. The last tests
 * feed matches, scores and settings to the function that picks a cell's state.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <atomic>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

#include "LiveServiceFixture.h"
#include "ScheduleStoreFixture.h"
#include "widgets/worldcup/LiveMatchService.h"
#include "widgets/worldcup/LiveScoreProvider.h"
#include "widgets/worldcup/WCCellState.h"

namespace wharfside {
namespace {

using testing::LiveServiceFixture;
using testing::scheduleOf;
using testing::scheduleRecord;
using testing::ScheduleStoreFixture;
using testing::TempFolder;
using testing::utc;
using Kind = LiveProviderError::Kind;

// The match has no result and an invented stage; a test for a finished match sets the result
// itself. The ISO codes matter only where a favourite team is chosen, since live fixtures are
// matched by name.
WCMatch liveTestMatch(std::string id, std::string home, std::string away, Date kickoff = Date{0},
                      std::optional<std::string> homeISO = std::nullopt,
                      std::optional<std::string> awayISO = std::nullopt) {
    return WCMatch{std::move(id),
                   kickoff,
                   "Matchday 1",
                   WCStage{WCStage::Other{"Matchday 1"}},
                   std::nullopt,
                   std::nullopt,
                   WCTeam{std::move(home), std::move(homeISO), false},
                   WCTeam{std::move(away), std::move(awayISO), false},
                   std::nullopt,
                   std::nullopt};
}

// One fixture of the service's answer, its numbers and nulls as JSON text.
std::string liveFixtureJson(int league, const char* status, const char* elapsed, const char* home,
                            const char* away, const char* homeGoals, const char* awayGoals) {
    // Numbers go in as raw text, so a test can pass null, 3.5 or a quoted "3" to provoke a
    // decoding fault. Names are not escaped and must not hold quotes or backslashes.
    return std::string(R"({"fixture": {"id": 7, "status": {"short": ")") + status + R"(", "elapsed": )" +
           elapsed + R"(}}, "league": {"id": )" + std::to_string(league) +
           R"(}, "teams": {"home": {"name": ")" + home + R"("}, "away": {"name": ")" + away +
           R"("}}, "goals": {"home": )" + homeGoals + R"(, "away": )" + awayGoals + "}}";
}

std::string liveAnswerOf(const std::vector<std::string>& fixtures) {
    std::string body = R"({"errors": [], "response": [)";
    // The separator goes before each fixture but the first, which keeps an empty list and a single
    // fixture well-formed.
    for (std::size_t i = 0; i < fixtures.size(); ++i) body += (i ? ", " : "") + fixtures[i];
    return body + "]}";
}

TEST(LiveScoreProvider, TeamsMeetAcrossAccentsCaseAndPunctuationOnly) {
    // Accents, case, blanks and punctuation fall away, while digits and letters of other scripts
    // stay. A name made of punctuation alone gives an empty key, which must not count as a match
    // for another empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"Côte d'Ivoire", "cotedivoire"},
        {"Cote D'Ivoire", "cotedivoire"},
        {"cote-divoire", "cotedivoire"},
        {"Curaçao", "curacao"},
        {"Bosnia & Herzegovina", "bosniaherzegovina"},
        {"U.S.A. 2", "usa2"},
        {"Korea Republic", "korearepublic"},
        {"?? / --", ""},
        {"Ελλάδα", "ελλαδα"},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(liveTeamKey(name), key) << name;
    // No list of other names is applied: two names for one country remain different teams.
    EXPECT_NE(liveTeamKey("Korea Republic"), liveTeamKey("South Korea"));
}

TEST(LiveScoreProvider, InPlayWorldCupFixturesGiveTheirCandidatesTheScoreOfTheirOwnSides) {
    // Match 6 has a home name that gives an empty key, and match 3 uses a name for its home team
    // that differs from the provider's; neither may receive a score.
    const std::vector<WCMatch> candidates = {
        liveTestMatch("1", "Brazil", "France"),        liveTestMatch("2", "Côte d'Ivoire", "Japan"),
        liveTestMatch("3", "Korea Republic", "Ghana"), liveTestMatch("4", "Spain", "Chile"),
        liveTestMatch("5", "Mexico", "Peru"),          liveTestMatch("6", "--", "Italy"),
        liveTestMatch("7", "Germany", "Wales"),        liveTestMatch("8", "Norway", "Iran"),
    };
    // The first fixture has the sides swapped, so France's 2 becomes match 1's away goals. A null
    // minute stays unknown while null goals count as 0. Left out are the fixture of league 2, the
    // finished one, the one not started, the lower-case "ht" and the one with an empty team name.
    // Norway and Iran appear twice, and the first entry, at 105 minutes, is the one that counts.
    const auto fixtures = decodeLiveAnswer(liveAnswerOf({
        liveFixtureJson(1, "2H", "67", "France", "Brazil", "2", "1"),
        liveFixtureJson(1, "1H", "null", "Cote D'Ivoire", "Japan", "null", "null"),
        liveFixtureJson(1, "1H", "12", "South Korea", "Ghana", "0", "0"),
        liveFixtureJson(2, "1H", "12", "Spain", "Chile", "0", "0"),
        liveFixtureJson(1, "ht", "45", "Mexico", "Peru", "0", "0"),
        liveFixtureJson(1, "FT", "90", "Germany", "Wales", "1", "0"),
        liveFixtureJson(1, "NS", "null", "Mexico", "Peru", "0", "0"),
        liveFixtureJson(1, "1H", "3", "", "Italy", "0", "0"),
        liveFixtureJson(1, "ET", "105", "Norway", "Iran", "2", "2"),
        liveFixtureJson(1, "P", "120", "Norway", "Iran", "3", "3"),
    }));
    ASSERT_TRUE(fixtures);
    const WCLiveMap expected = {
        {"1", WCLive{WCLiveStatus::secondHalf, 67, 1, 2}},
        {"2", WCLive{WCLiveStatus::firstHalf, std::nullopt, 0, 0}},
        {"8", WCLive{WCLiveStatus::extra, 105, 2, 2}},
    };
    EXPECT_EQ(mapLiveFixtures(*fixtures, candidates), expected);
    // Without candidates there is nothing to attach a score to, even with fixtures in play.
    EXPECT_TRUE(mapLiveFixtures(*fixtures, {}).empty());
}

TEST(LiveScoreProvider, GoalsAndMinutesOutsideWhatAMatchHoldsAreShownAtTheirBounds) {
    // Minutes and goals are held between 0 and 999. The value 9007199254740991 does not fit a
    // 32-bit integer, so it has to be read at a wider size before the limit is applied. 999 itself
    // passes unchanged and 1000 becomes 999.
    const struct {
        const char* elapsed;
        const char* homeGoals;
        const char* awayGoals;
        WCLive shown;
    } cases[] = {
        {"2147483647", "2147483647", "2147483647", WCLive{WCLiveStatus::firstHalf, 999, 999, 999}},
        {"-5", "-1", "9007199254740991", WCLive{WCLiveStatus::firstHalf, 0, 0, 999}},
        {"90", "999", "1000", WCLive{WCLiveStatus::firstHalf, 90, 999, 999}},
    };
    for (const auto& c : cases) {
        const auto fixtures = decodeLiveAnswer(
            liveAnswerOf({liveFixtureJson(1, "1H", c.elapsed, "A", "B", c.homeGoals, c.awayGoals)}));
        ASSERT_TRUE(fixtures) << c.homeGoals;
        EXPECT_EQ(mapLiveFixtures(*fixtures, {liveTestMatch("1", "A", "B")}), (WCLiveMap{{"1", c.shown}}))
            << c.elapsed << " " << c.homeGoals << " " << c.awayGoals;
    }
}

TEST(LiveScoreProvider, AnAnswerWithAnyFaultFailsWhole) {
    const std::string good = liveFixtureJson(1, "1H", "3", "A", "B", "0", "0");
    // The flag tells whether the body decodes. Reported errors beside a response do not matter
    // here, and neither does a repeated fixture. A single unusable entry spoils the good one next
    // to it, so no partial list of scores comes out.
    const std::pair<std::string, bool> cases[] = {
        {R"({"response": []})", true},
        {R"({"errors": {"token": "bad"}, "response": []})", true},
        {liveAnswerOf({good, good}), true},
        {R"({"errors": []})", false},
        {R"({"response": {}})", false},
        {"", false},
        {"<html>", false},
        {"[]", false},
        {liveAnswerOf(
             {good, R"({"fixture": {"id": 1, "status": {"short": "1H"}}, "teams": {"home": {"name": "A"},
            "away": {"name": "B"}}, "goals": {}})"}),
         false},
        {liveAnswerOf({liveFixtureJson(1, "1H", "\"3\"", "A", "B", "0", "0")}), false},
        {liveAnswerOf({liveFixtureJson(1, "1H", "3.5", "A", "B", "0", "0")}), false},
        {liveAnswerOf({liveFixtureJson(1, "1H", "3", "A", "B", "\"1\"", "0")}), false},
        {liveAnswerOf({liveFixtureJson(1, "1H", "3", "A", "B", "0", "0"), "5"}), false},
    };
    for (const auto& [body, reads] : cases) EXPECT_EQ(decodeLiveAnswer(body).has_value(), reads) << body;
}

// A provider on the local stand-in server, with its outcomes collected from the worker.
struct LiveProviderFixture {
    // Declared before the provider, which uses the server's session, so that the server is
    // destroyed after it.
    kit::kittest::KitServer server;
    std::optional<std::string> key = "k3y-01";
    // The key is asked for through a function that reads this object's field, so a test can change
    // the key between fetches. The function holds a pointer to the fixture, which therefore must
    // stay where it is.
    APIFootballProvider provider{server.session(), server.url().toString().toStdString(),
                                 [this] { return key; }};
    // Guards outcomes, which the provider may fill from its worker while the test reads them.
    std::mutex lock;
    std::vector<LiveFetchOutcome> outcomes;

    static constexpr const char* kRoute = "GET /fixtures";

    LiveScoreProvider::Completion collect() {
        return [this](LiveFetchOutcome outcome) {
            std::lock_guard<std::mutex> hold(lock);
            outcomes.push_back(std::move(outcome));
        };
    }
    std::size_t count() {
        std::lock_guard<std::mutex> hold(lock);
        return outcomes.size();
    }
    // Fetches once and waits for the outcome, so a test can treat the provider as if it answered
    // directly.
    LiveFetchOutcome fetchOne(std::vector<WCMatch> candidates = {}) {
        // The count is taken before the fetch because an outcome may arrive before fetchLive
        // returns; taken afterwards, the wait could miss it.
        const std::size_t mark = count();
        provider.fetchLive(std::move(candidates), collect());
        // The lock is not held during the wait: count takes it too, and std::mutex cannot be
        // locked twice by one thread.
        EXPECT_TRUE(testing::spinUntil([&] { return count() > mark; }, 30000));
        std::lock_guard<std::mutex> hold(lock);
        return outcomes.back();
    }
};

TEST(APIFootballProvider, AsksForTheLiveFixturesWithTheKeyAndMapsTheAnswer) {
    LiveProviderFixture f;
    ASSERT_TRUE(f.server.isRunning());
    f.server.route(f.kRoute,
                   {200, liveAnswerOf({liveFixtureJson(1, "2H", "67", "France", "Brazil", "2", "1")})});
    // The candidate lists the teams the other way round from the answer, so the expected score is
    // 1 to 2 and not 2 to 1.
    const auto outcome = f.fetchOne({liveTestMatch("12", "Brazil", "France")});
    EXPECT_EQ(outcome, LiveFetchOutcome(WCLiveMap{{"12", WCLive{WCLiveStatus::secondHalf, 67, 1, 2}}}));
    const auto requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The provider has to ask for all live fixtures; picking out the wanted ones is done on this
    // side.
    EXPECT_EQ(requests[0].target, "/fixtures?live=all");
    EXPECT_EQ(requests[0].header("x-apisports-key"), "k3y-01");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
}

TEST(APIFootballProvider, EachUnusableOutcomeHasItsError) {
    LiveProviderFixture f;
    ASSERT_TRUE(f.server.isRunning());
    // The status is judged before the body: a 500 with a readable body is still a bad response,
    // and 401 and 403 mean a bad key whatever they carry. A 200 is good only if its body decodes.
    const std::tuple<int, std::string, Kind> cases[] = {
        {401, "", Kind::invalidAPIKey},
        {403, "{}", Kind::invalidAPIKey},
        {429, "", Kind::rateLimited},
        {500, R"({"response": []})", Kind::badResponse},
        {204, "", Kind::badResponse},
        {200, "", Kind::badResponse},
        {200, R"({"errors": []})", Kind::badResponse},
    };
    for (const auto& [status, body, kind] : cases) {
        f.server.route(f.kRoute, {status, body});
        const auto outcome = f.fetchOne();
        // Stops the test before std::get, which throws when the outcome holds scores.
        ASSERT_TRUE(std::holds_alternative<LiveProviderError>(outcome)) << status << body;
        EXPECT_EQ(std::get<LiveProviderError>(outcome).kind, kind) << status << body;
    }
    EXPECT_EQ(LiveProviderError{Kind::invalidAPIKey}.description(), "Invalid API key");
    EXPECT_EQ(LiveProviderError{Kind::rateLimited}.description(), "Rate limit reached");
    EXPECT_EQ(LiveProviderError{Kind::badResponse}.description(), "Unexpected response");
    EXPECT_EQ(LiveProviderError{Kind::network}.description(), "Network error");
    // Stopping the server makes the connection fail, which is told apart from an answer that
    // cannot be used. It comes last because no later fetch could succeed.
    f.server.stop();
    EXPECT_EQ(f.fetchOne(), LiveFetchOutcome(LiveProviderError{Kind::network}));
}

TEST(APIFootballProvider, WithoutAKeyThatMayBeSentNothingIsAsked) {
    LiveProviderFixture f;
    ASSERT_TRUE(f.server.isRunning());
    f.server.route(f.kRoute, {200, R"({"response": []})"});
    // A key goes out as a header value, so one with a line break could add a header of its own.
    // Control characters are therefore refused along with an empty key and none. The last key
    // needs its length given, since the text would otherwise end at the zero byte.
    const std::optional<std::string> keys[] = {std::nullopt, "", "k\r\nX-Other: 1", "k\t",
                                               std::string("k\0y", 3)};
    for (const auto& key : keys) {
        f.key = key;
        const std::size_t mark = f.count();
        f.provider.fetchLive({}, f.collect());
        // Nothing waits here: the outcome has to be there as soon as fetchLive returns.
        ASSERT_EQ(f.count(), mark + 1) << "reported before the fetch returned";
        EXPECT_EQ(f.outcomes.back(), LiveFetchOutcome(LiveProviderError{Kind::noAPIKey}));
    }
    // An address that may not be asked is a bad response, also decided at once.
    APIFootballProvider plain(f.server.session(), "http://192.0.2.1:9", [] { return std::string("k"); });
    std::optional<LiveFetchOutcome> outcome;
    plain.fetchLive({}, [&](LiveFetchOutcome o) { outcome = std::move(o); });
    EXPECT_EQ(outcome, LiveFetchOutcome(LiveProviderError{Kind::badResponse}));
    // The route was ready to answer with 200, so an empty list proves that the refused keys kept
    // each request from being sent.
    EXPECT_TRUE(f.server.requests().empty());
    // A slash at the end of the base address is accepted, while another scheme gives an empty
    // address.
    EXPECT_TRUE(APIFootballProvider::fixturesURL("https://v3.example.test/").isValid());
    EXPECT_TRUE(APIFootballProvider::fixturesURL("ftp://127.0.0.1").isEmpty());
}

TEST(APIFootballProvider, ASecondFetchCancelsTheFirstWhichNeverReports) {
    LiveProviderFixture f;
    ASSERT_TRUE(f.server.isRunning());
    // The answer is held back so that the first fetch is still open when the second begins.
    f.server.route(f.kRoute, {200, R"({"response": []})", {}, "delay", std::nullopt, 1});
    f.provider.fetchLive({liveTestMatch("first", "A", "B")}, f.collect());
    // The route may change only after the server has the first request; otherwise that request
    // could be given the second answer.
    ASSERT_TRUE(testing::spinUntil([&] { return !f.server.requests().empty(); }, 30000));
    // The second answers a second later than the first would have: by then the first had reported.
    f.server.route(f.kRoute, {429, "", {}, "delay", std::nullopt, 2});
    EXPECT_EQ(f.fetchOne(), LiveFetchOutcome(LiveProviderError{Kind::rateLimited}));
    // Exactly one outcome arrived, and it is the second fetch's rate limit, so the cancelled fetch
    // did not report even an error.
    EXPECT_EQ(f.count(), 1u);
}

TEST(LiveMatchService, PollsAtOnceThenEveryThirdTickWithinTheDaysBudget) {
    LiveServiceFixture f;
    std::vector<std::string> lines;
    // Gathers the service's log lines while the widget is set. The observer refers to a local list
    // and is removed right after that one step, so later polls add nothing.
    const auto token = platform::Log::addObserver([&](const platform::LogRecord& record) {
        if (record.category == "LiveMatchService") lines.push_back(record.message);
    });
    f.service->setWidget(f.widget, true);
    platform::Log::removeObserver(token);
    // The first poll comes with setWidget itself, before any time has passed.
    ASSERT_EQ(f.provider->asked.size(), 1u);
    EXPECT_EQ(f.provider->asked[0].size(), 1u);
    EXPECT_EQ(lines, std::vector<std::string>{"Polling live (1 candidates, call 1/95)"});
    // The request has to be answered here, since the service does not ask again while one is open.
    f.provider->answer(WCLiveMap{});
    f.advance(60);
    // After two ticks of 60 seconds nothing is asked; the third, at 180 seconds, brings the second
    // poll.
    f.advance(60);
    EXPECT_EQ(f.provider->asked.size(), 1u);
    f.advance(60);
    EXPECT_EQ(f.provider->asked.size(), 2u);
    // Still in flight: the next due tick asks nothing.
    f.advance(180);
    EXPECT_EQ(f.provider->asked.size(), 2u);
    f.provider->answer(WCLiveMap{});
    // The poll was already due while the request was open, so the first tick after the answer
    // makes it, without another wait of three ticks.
    f.advance(60);
    EXPECT_EQ(f.provider->asked.size(), 3u);
    const auto stored = nlohmann::json::parse(testing::readText(f.budget->fileURL()));
    // Three requests and three counted calls: the tick that was skipped while a request was open
    // cost nothing.
    EXPECT_EQ(stored["calls"], 3);

    // The day's budget spent: nothing more until the next UTC day.
    f.provider->answer(WCLiveMap{});
    // Writes the full daily limit as today's count, so the 600 seconds that follow hold several
    // due ticks but no poll.
    f.budget->recordCall(WCDailyCallBudget::kDailyLimit, WCDailyCallBudget::dayKey(f.schedule.clock.now()));
    f.advance(600);
    EXPECT_EQ(f.provider->asked.size(), 3u);
}

TEST(LiveMatchService, IdleWhileNoCellWantsItNoKeyIsThereOrNoMatchIsInPlay) {
    {
        LiveServiceFixture f(-9100);  // the window has closed
        f.service->setWidget(f.widget, true);
        // Supervision goes on without a match in play, so that a later kickoff would be noticed,
        // but neither the provider nor the budget is touched.
        EXPECT_TRUE(f.service->isSupervising());
        f.advance(600);
        EXPECT_TRUE(f.provider->asked.empty());
        EXPECT_EQ(f.budget->reads, 0);
    }
    // No key and a key with a line break are treated alike: the service does not even start to
    // supervise.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>(), std::optional<std::string>("a\nb")}) {
        LiveServiceFixture f;
        // The key is set before the widget, because setting the widget is what decides whether
        // supervision starts.
        f.key = key;
        f.service->setWidget(f.widget, true);
        EXPECT_FALSE(f.service->isSupervising());
        EXPECT_TRUE(f.provider->asked.empty());
    }
    LiveServiceFixture f;
    // A widget that does not want live scores does not start the service; the same widget starts
    // it once the flag turns true.
    f.service->setWidget(f.widget, false);
    EXPECT_FALSE(f.service->isSupervising());
    f.service->setWidget(f.widget, true);
    EXPECT_TRUE(f.service->isSupervising());
    f.service->removeWidget(f.widget);
    EXPECT_FALSE(f.service->isSupervising());
    f.advance(600);
    // The only request is the one made when the widget was switched on; after its removal 600
    // seconds add none.
    EXPECT_EQ(f.provider->asked.size(), 1u);
}

TEST(LiveMatchService, EveryGoalOfAPollIsItsOwnEvent) {
    LiveServiceFixture f;
    f.service->setWidget(f.widget, true);
    // The matches already stand at 1 and 2 goals when first seen. Without an earlier score to
    // compare with, these goals may not be announced.
    f.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 10, 1, 0}},
                                 {"2", WCLive{WCLiveStatus::firstHalf, 10, 2, 0}}});
    EXPECT_TRUE(f.goals.empty()) << "a first sight is no goal";
    EXPECT_EQ(f.service->live().size(), 2u);

    f.advance(180);
    // A failed poll sets the error but keeps the scores, which also remain the base for the next
    // comparison.
    f.provider->answer(LiveProviderError{Kind::rateLimited});
    EXPECT_EQ(f.service->lastError(), "Rate limit reached");
    EXPECT_EQ(f.service->live().size(), 2u);

    f.advance(180);
    // Read before the answer is given, since the events are expected to bear the time at which the
    // answer arrives.
    const Date third = f.schedule.clock.now();
    f.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 16, 1, 1}},
                                 {"2", WCLive{WCLiveStatus::firstHalf, 16, 2, 1}}});
    // Each event holds the total of both sides: match 1 goes from 1 to 2 and match 2 from 2 to 3,
    // measured against the poll before the failed one.
    const std::vector<LiveMatchService::GoalEvent> both = {{"1", 2, third}, {"2", 3, third}};
    EXPECT_EQ(f.goals, both);
    // Two goals in one answer leave only the later in lastGoal, so a listener that needs both has
    // to take the events.
    EXPECT_EQ(f.service->lastGoal(), both.back());
    EXPECT_EQ(f.service->lastError(), std::nullopt);

    f.advance(180);
    // The total of match 1 falls from 2 to 1, which raises no event. Match 2 is absent from the
    // answer and leaves the map, because each good answer replaces the map as a whole.
    f.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 19, 1, 0}}});
    EXPECT_EQ(f.goals.size(), 2u) << "a goal taken back is no event";
    EXPECT_EQ(f.service->live(), (WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 19, 1, 0}}}));
}

TEST(LiveMatchService, ScoresAtTheLimitsOfAnIntegerAreComparedWithoutOverflow) {
    LiveServiceFixture f;
    f.service->setWidget(f.widget, true);
    constexpr int most = std::numeric_limits<int>::max();
    // The sum of these two scores is already beyond an int, so the totals have to be formed in 64
    // bits. The next poll raises the total by one, to twice the largest int, and that must still
    // count as a goal.
    f.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 10, most - 1, most}}});
    f.advance(180);
    const Date second = f.schedule.clock.now();
    f.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 11, most, most}}});
    EXPECT_EQ(f.goals, (std::vector<LiveMatchService::GoalEvent>{{"1", std::int64_t{most} * 2, second}}));
}

TEST(LiveMatchService, AnAnswerToAPollStartedBeforePollingStoppedIsDropped) {
    LiveServiceFixture f;
    f.service->setWidget(f.widget, true);
    // The request is still open when its only widget goes, so the answer below belongs to polling
    // that has ended.
    f.service->removeWidget(f.widget);
    f.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 10, 1, 0}}});
    EXPECT_TRUE(f.service->live().empty());
    f.advance(150);
    // Starting again asks at once, 150 seconds after the first poll. A request still thought to be
    // open would block this.
    f.service->setWidget(f.widget, true);
    ASSERT_EQ(f.provider->asked.size(), 2u) << "the dropped answer ended the request in flight";
    f.provider->answer(WCLiveMap{{"1", WCLive{WCLiveStatus::firstHalf, 13, 1, 0}}});
    EXPECT_EQ(f.service->live().size(), 1u);
    // The dropped answer left no score behind, so this one is a first sight and announces nothing.
    EXPECT_TRUE(f.goals.empty());
}

TEST(WCCellState, EachModeShowsTheFirstOfItsStepsThatApplies) {
    const Date now = utc("2026-06-20T12:00:00Z");
    auto played = liveTestMatch("p", "France", "Brazil", now.addingSeconds(-86400), "fr", "br");
    played.result = WCResult{1, 0, std::nullopt, std::nullopt, {}, {}};
    // The same match under another ID with the same kickoff, to settle the tie: the rows below
    // expect the one that comes first in the list.
    auto playedToo = played;
    playedToo.id = "p2";
    const auto inPlay = liveTestMatch("l", "Spain", "Chile", now.addingSeconds(-600), "es", "cl");
    // A kickoff at exactly this moment no longer counts as upcoming, so no row may count down to
    // this match.
    const auto atNow = liveTestMatch("n0", "Peru", "Japan", now, "pe", "jp");
    // 90000 seconds are 1 day and 1 hour, hence "1d 01:00" in the rows below.
    const auto upcoming = liveTestMatch("u", "France", "Chile", now.addingSeconds(90000), "fr", "cl");
    const std::vector<WCMatch> all = {played, playedToo, inPlay, atNow, upcoming};
    const WCLiveMap live = {{"l", WCLive{WCLiveStatus::secondHalf, 55, 0, 1}}};
    const auto config = [](WCCompactMode mode, std::optional<std::string> team = std::nullopt) {
        WorldCupConfiguration c;
        c.compactMode = mode;
        c.favoriteTeamISO = std::move(team);
        return c;
    };
    using S = WCCellState;
    // Smart shows a live match, else a countdown, else the last result. For "fr" the live match is
    // not its own, so it counts down, and "br" has only its result left. The next-match mode
    // passes over the live match in favour of the fixture to come. For "cl" the countdown wins
    // over a live match, which that mode shows only when nothing is upcoming. The last-result mode
    // shows a live match for "es", and "jp" has neither a result nor a score, so it ends empty.
    const std::tuple<std::vector<WCMatch>, WCLiveMap, WorldCupConfiguration, S> cases[] = {
        {{}, {}, config(WCCompactMode::smart), S{S::Empty{"World Cup"}}},
        {{}, {}, config(WCCompactMode::nextMatch), S{S::Empty{"World Cup"}}},
        {{}, {}, config(WCCompactMode::lastResult), S{S::Empty{"World Cup"}}},
        {{}, {}, config(WCCompactMode::countdownOnly), S{S::Empty{"\u2014"}}},
        {all, live, config(WCCompactMode::smart), S{S::Live{inPlay, live.at("l")}}},
        {all, {}, config(WCCompactMode::smart), S{S::Countdown{upcoming, "1d 01:00"}}},
        {all, live, config(WCCompactMode::smart, "fr"), S{S::Countdown{upcoming, "1d 01:00"}}},
        {all, live, config(WCCompactMode::smart, "br"), S{S::LastResult{played}}},
        {all, live, config(WCCompactMode::nextMatch), S{S::NextFixture{upcoming}}},
        {all, live, config(WCCompactMode::nextMatch, "br"), S{S::LastResult{played}}},
        {all, live, config(WCCompactMode::countdownOnly, "cl"), S{S::Countdown{upcoming, "1d 01:00"}}},
        {{played, inPlay}, live, config(WCCompactMode::countdownOnly), S{S::Live{inPlay, live.at("l")}}},
        {{played}, live, config(WCCompactMode::countdownOnly), S{S::Empty{"\u2014"}}},
        {all, live, config(WCCompactMode::lastResult, "es"), S{S::Live{inPlay, live.at("l")}}},
        {all, live, config(WCCompactMode::lastResult, "jp"), S{S::Empty{"World Cup"}}},
        {all, live, config(WCCompactMode::lastResult, "fr"), S{S::LastResult{played}}},
    };
    int row = 0;
    for (const auto& [matches, liveMap, c, expected] : cases)
        EXPECT_EQ(S::resolve(matches, liveMap, c, now), expected) << "row " << row++;
    // Half a second ahead still counts as upcoming, even though the time left already shows as
    // "0:00".
    const auto soon = liveTestMatch("s", "A", "B", now.addingSeconds(0.5));
    EXPECT_EQ(S::resolve({soon}, {}, config(WCCompactMode::smart), now), (S{S::Countdown{soon, "0:00"}}));
}

TEST(WCCellState, ShortLabelsAndKickoffTexts) {
    // The minute is shown where it is known and the clock runs; without one, extra time falls back
    // to "ET" and the first half to "LIVE". Half-time and the break keep their word even when a
    // minute is given.
    const std::tuple<WCLiveStatus, std::optional<int>, const char*> cases[] = {
        {WCLiveStatus::extra, 105, "105'"},
        {WCLiveStatus::extra, std::nullopt, "ET"},
        {WCLiveStatus::halftime, 45, "HT"},
        {WCLiveStatus::firstHalf, std::nullopt, "LIVE"},
        {WCLiveStatus::secondHalf, 67, "67'"},
        {WCLiveStatus::breakTime, 105, "BRK"},
        {WCLiveStatus::penalties, std::nullopt, "PENS"},
        {WCLiveStatus::live, 3, "3'"},
    };
    for (const auto& [status, minute, text] : cases) EXPECT_EQ(liveShortLabel(status, minute), text);
    // In the zone and locale of the run: the local hour and minute, and the day in the long form.
    const Date kickoff = utc("2026-06-20T18:05:00Z");
    // The expected hour is worked out in the zone of the machine, as the tested functions do, so
    // the test holds in any zone.
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(kickoff.unixSeconds())).toLocalTime();
    const std::string hhmm = local.toString("HH:mm").toStdString();
    // The time is searched for within the text, because the rest of it depends on the locale.
    EXPECT_NE(kickoffShortText(kickoff, true).find(hhmm), std::string::npos)
        << kickoffShortText(kickoff, true);
    EXPECT_NE(kickoffLongText(kickoff, true).find(hhmm), std::string::npos);
    EXPECT_NE(kickoffLongText(kickoff, true).find(std::to_string(local.date().day())), std::string::npos);
    // Hours 0 and 12 both read as 12 on a twelve-hour clock, and 18 becomes 6, which with the
    // minutes gives "6:05".
    const int hour12 = local.time().hour() % 12 == 0 ? 12 : local.time().hour() % 12;
    const std::string h12 = std::to_string(hour12) + local.toString(":mm").toStdString();
    EXPECT_NE(kickoffShortText(kickoff, false).find(h12), std::string::npos)
        << kickoffShortText(kickoff, false);
}

}  // namespace
}  // namespace wharfside
