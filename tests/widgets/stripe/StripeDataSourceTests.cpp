/*
 * Runs StripeDataSource from its configuration to the text it shows, with the HTTP service,
 * keyring, clock and scheduler replaced by test doubles. A typical test fills the listed sessions
 * and scripted answers, calls serve(), stores a key, builds a source, starts a fetch and waits in
 * settle() before it looks at the text, the recorded requests and the cache file. A
 * StripeCacheService opened on the same widget id and folder lets a test prepare or read the file
 * the source uses. AppSettings and the notification center are shared by the whole process, so
 * what a test changes there outlives its fixture.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <fstream>
#include <limits>
#include <sstream>

#include "../../support/KeychainQueries.h"
#include "StripeTestSupport.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "widgets/stripe/StripeCurrency.h"
#include "widgets/stripe/StripeDataOptimizer.h"

namespace wharfside {
namespace {

using testing::StripeFixture;

// Read in binary mode, so that two results can be compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// hasAPIKey is only a claim made by the configuration: a fetch looks for the key itself and clears
// the flag when it finds none.
StripeConfiguration monthToDate() {
    StripeConfiguration c;
    c.dateRange = StripeDateRange::monthToDate;
    c.hasAPIKey = true;
    return c;
}

class StripeFetchTest : public ::testing::Test {
  protected:
    // googletest builds a new fixture object for each test, so listed sessions, scripted answers
    // and recorded requests do not carry over.
    StripeFixture f;
};

TEST_F(StripeFetchTest, PagesFollowOneAnotherWithTheServicesQueryAndKey) {
    // 250 sessions of 10.00 USD, newest first, from 19 March back to 1 March.
    const Date newest = testing::localTime(2024, 3, 19, 12);
    // The 249 steps of 6,000 seconds make 17 days and 7 hours, so the oldest session still lies
    // inside the month. At 100 sessions a page, 250 of them need pages of 100, 100 and 50.
    for (int i = 0; i < 250; ++i)
        f.listed.append(
            testing::listedSession("cs_" + std::to_string(i), newest.addingSeconds(-i * 6000.0), 1000));
    f.serve();
    f.storeKey();
    // Declared before the registration and therefore destroyed after it: the observer writes into
    // this vector by reference.
    std::vector<Json> updates;
    auto& center = platform::NotificationCenter::shared();
    const platform::ObserverRegistration observing(
        center, center.addObserver(StripeDataSource::kCacheDidUpdate, [&](const platform::Notification& n) {
            updates.push_back(n.userInfo());
        }));
    const Uuid widget = Uuid::generate();
    auto source = f.make(monthToDate(), widget);
    // Both captures begin after the source has been built and before the fetch, so they hold what
    // the fetch itself prints and logs.
    platform::LogCapture logs;
    ::testing::internal::CaptureStdout();
    source->fetchCheckoutSessions(false);
    ASSERT_TRUE(StripeFixture::settle(*source));
    const std::string console = ::testing::internal::GetCapturedStdout();

    // 250 sessions of 1,000 cents are 250,000 cents.
    EXPECT_EQ(source->currentText(), "$2,500.00");
    EXPECT_EQ(source->currentIcon(), "creditcard.fill");
    EXPECT_EQ(source->errorMessage(), std::nullopt);
    const auto requests = f.requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string start =
        std::to_string(static_cast<long long>(testing::localTime(2024, 3, 1).unixSeconds()));
    const std::string end =
        std::to_string(static_cast<long long>(testing::localTime(2024, 3, 20, 12).unixSeconds()));
    // The cursor is the id of the last session on the page before: none for the first request,
    // then cs_99 and cs_199. It relies on the list being ordered newest first.
    const std::optional<std::string> after[] = {std::nullopt, "cs_99", "cs_199"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& r = requests[i];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target.substr(0, r.target.find('?')), "/v1/checkout/sessions");
        EXPECT_EQ(testing::queryItem(r.target, "limit"), "100");
        EXPECT_EQ(testing::queryItem(r.target, "status"), "complete");
        // The period is the same on all three pages. If its end moved with the clock between
        // pages, they would no longer be parts of one list.
        EXPECT_EQ(testing::queryItem(r.target, "created[gte]"), start) << r.target;
        EXPECT_EQ(testing::queryItem(r.target, "created[lte]"), end) << r.target;
        EXPECT_EQ(testing::queryItem(r.target, "starting_after"), after[i]) << r.target;
        EXPECT_EQ(r.header("Authorization"), std::string("Bearer ") + StripeFixture::kKey);
        EXPECT_EQ(r.header("Accept"), "application/json");
    }
    // A second cache service reads the file from disk, so the check does not depend on what the
    // source keeps in memory.
    const auto saved = StripeCacheService(widget, f.folder.path(), f.clock).load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->metadata.totalSessions, 250);
    EXPECT_EQ(saved->metadata.apiKeyHash, StripeDataOptimizer::hashAPIKey(StripeFixture::kKey));
    // One notification for the whole fetch, not one for each page.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]["widgetId"], widget.toString());
    EXPECT_EQ(updates[0]["sessionCount"], 250);

    // The key shows nowhere: not in the cache file, the console or the log.
    const std::string canary = "CANARY";
    // The searches mean something only while StripeFixture::kKey contains this text; a change to
    // the key there has to keep it.
    EXPECT_EQ(fileText(source->cacheService().fileURL()).find(canary), std::string::npos);
    EXPECT_EQ(console.find(canary), std::string::npos);
    // Finding the expected lines also shows that the console was really captured, without which
    // the search for the key above would succeed on empty text.
    EXPECT_NE(console.find("[StripeWidget] Fetched 100 sessions, has_more: true"), std::string::npos)
        << console;
    EXPECT_NE(console.find("[StripeDataSource] Cache saved: 250 sessions"), std::string::npos) << console;
    EXPECT_FALSE(logs.mentions(canary));
}

TEST_F(StripeFetchTest, FailuresShowTheirTextAndSymbol) {
    // The short time-out lets the held answer run into it quickly. The session is replaced before
    // f.make(), so that the source is built with it.
    f.session = f.server->session(std::chrono::milliseconds(700));
    f.storeKey();
    // One source goes through all the cases, so each failure also has to replace the text and
    // symbol left by the one before.
    auto source = f.make(monthToDate());
    struct Case {
        const char* what;
        QJsonObject answer;
        std::string text;
        std::string icon;
    };
    // For 401 and 429 the status alone decides. For another error status the service's own message
    // is shown if the body can be read, otherwise "Invalid Response". A 200 is told apart by its
    // body: none at all is an invalid response, while JSON without the list of sessions is a parse
    // error.
    const Case cases[] = {
        {"unauthorized",
         {{"status", 401}, {"body", "{}"}},
         "Invalid API Key",
         "exclamationmark.triangle.fill"},
        {"rate limited", {{"status", 429}}, "Rate Limit", "clock.fill"},
        {"service error",
         {{"status", 400},
          {"body", R"({"error": {"type": "invalid_request_error", "message": "No such session: 'cs_x'"}})"}},
         "No such session: 'cs_x'",
         "exclamationmark.circle.fill"},
        {"no body", {{"status", 500}}, "Invalid Response", "exclamationmark.triangle"},
        {"unreadable error",
         {{"status", 502}, {"body", "<html>"}},
         "Invalid Response",
         "exclamationmark.triangle"},
        {"empty page", {{"status", 200}}, "Invalid Response", "exclamationmark.triangle"},
        {"unreadable page",
         {{"status", 200}, {"body", R"({"object": "list"})"}},
         "Parse Error",
         "exclamationmark.triangle"},
        // A redirect is never followed: the key goes to no other address.
        {"redirect", {{"status", 302}}, "Invalid Response", "exclamationmark.triangle"},
        {"held past the time-out", {{"status", 200}, {"hold", 2}}, "Timeout", "clock.badge.exclamationmark"},
    };
    for (const auto& c : cases) {
        f.answers = {c.answer};
        f.serve();
        // Recorded requests are cleared so that the count below belongs to this case alone.
        f.server->clearRequests();
        source->fetchCheckoutSessions(true);
        ASSERT_TRUE(StripeFixture::settle(*source)) << c.what;
        EXPECT_EQ(source->currentText(), c.text) << c.what;
        EXPECT_EQ(source->errorMessage(), c.text) << c.what;
        EXPECT_EQ(source->currentIcon(), c.icon) << c.what;
        // Exactly one request also shows that no failure is retried, neither the rate limit nor
        // the time-out.
        EXPECT_EQ(f.requests().size(), 1u) << c.what;
    }
    // No session was fetched, so no cache was written.
    EXPECT_FALSE(std::filesystem::exists(source->cacheService().fileURL()));
}

TEST_F(StripeFetchTest, AFailureInTheSecondPeriodLeavesTheCacheByteForByte) {
    // Three months back from 20 March: cached 10 January to 10 February, two gaps around it.
    StripeConfiguration c = monthToDate();
    c.dateRange = StripeDateRange::threeMonths;
    const Uuid widget = Uuid::generate();
    const StripeCacheService cacheService(widget, f.folder.path(), f.clock);
    // Stored an hour ago, this cache would be past the 300 seconds allowed to a recent one, but
    // its newest session is 39 days old, so it does not expire. If it did, the whole period would
    // be one gap and the second answer would never be used.
    cacheService.save(testing::cacheOf({testing::cachedSession("cs_b", testing::localTime(2024, 2, 10)),
                                        testing::cachedSession("cs_a", testing::localTime(2024, 1, 10))},
                                       f.clock.now().addingSeconds(-3600),
                                       StripeDataOptimizer::hashAPIKey(StripeFixture::kKey)));
    const std::string before = fileText(cacheService.fileURL());
    // This session lies in the first gap, so when the second gap fails there is already something
    // fetched that could have been saved.
    f.listed = {testing::listedSession("cs_old", testing::localTime(2024, 1, 2), 500)};
    // The null entry leaves the first request to the ordinary listing, and the second request gets
    // the 500.
    f.answers = {QJsonValue(), QJsonObject{{"status", 500}}};
    f.serve();
    f.storeKey();
    auto source = f.make(c, widget);
    source->fetchCheckoutSessions(false);
    ASSERT_TRUE(StripeFixture::settle(*source));
    EXPECT_EQ(f.requests().size(), 2u);
    EXPECT_EQ(source->currentText(), "Invalid Response");
    // A fetch is saved as a whole or not at all: what the first gap brought is dropped together
    // with the failed second one.
    EXPECT_EQ(fileText(cacheService.fileURL()), before);
}

TEST_F(StripeFetchTest, OnlyTheTimeAfterTheNewestCachedSessionIsAskedFor) {
    const Uuid widget = Uuid::generate();
    const StripeCacheService cacheService(widget, f.folder.path(), f.clock);
    const std::string hash = StripeDataOptimizer::hashAPIKey(StripeFixture::kKey);
    const Date newest = testing::localTime(2024, 3, 20, 11);
    // The oldest session sits exactly on the first instant of the month, so there is no gap before
    // the cached span and a single request is enough. The cached amounts are 700 + 300 = 1,000
    // cents.
    cacheService.save(testing::cacheOf({testing::cachedSession("cs_2", newest, 700),
                                        testing::cachedSession("cs_1", testing::localTime(2024, 3, 1), 300)},
                                       f.clock.now(), hash));
    f.listed = {testing::listedSession("cs_3", testing::localTime(2024, 3, 20, 11, 30), 1000)};
    f.serve();
    f.storeKey();
    auto source = f.make(monthToDate(), widget);
    EXPECT_EQ(source->currentText(), "$10.00") << "the cached total, before any request";
    source->fetchCheckoutSessions(false);
    ASSERT_TRUE(StripeFixture::settle(*source));
    const auto requests = f.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The lower bound is the newest session's own time, and the query includes it. That session
    // may be listed again and is then dropped by its id, whereas starting a second later could
    // miss another one created in the same second.
    EXPECT_EQ(testing::queryItem(requests[0].target, "created[gte]"),
              std::to_string(static_cast<long long>(newest.unixSeconds())));
    // 1,000 cached cents and 1,000 new ones.
    EXPECT_EQ(source->currentText(), "$20.00");
    EXPECT_EQ(cacheService.load()->metadata.totalSessions, 3);

    // A period the cache now covers costs no request, forced or not.
    StripeConfiguration custom = monthToDate();
    custom.dateRange = StripeDateRange::custom;
    custom.customStartDate = testing::localTime(2024, 3, 1);
    // The end equals the time of cs_3, now the newest cached session, so nothing is left to ask
    // for between the cache and the end of the period.
    custom.customEndDate = testing::localTime(2024, 3, 20, 11, 30);
    ::testing::internal::CaptureStdout();
    // The changed period makes update() start a forced fetch by itself. The unforced call after it
    // goes through the gap planning, so both ways are checked against the same cache.
    source->update(custom);
    ASSERT_TRUE(StripeFixture::settle(*source));
    source->fetchCheckoutSessions(false);
    ASSERT_TRUE(StripeFixture::settle(*source));
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[StripeDataSource] Forced range is empty (latest >= end), no fetch needed"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("[StripeDataSource] Filtered to 3 sessions for date range"), std::string::npos);
    EXPECT_EQ(f.requests().size(), 1u);
    EXPECT_EQ(source->currentText(), "$20.00");
}

TEST_F(StripeFetchTest, AnotherKeysOrAnUnjoinedSpansSessionsAreNotCounted) {
    const Uuid widget = Uuid::generate();
    const StripeCacheService cacheService(widget, f.folder.path(), f.clock);
    // Stored with another account's key: its sessions are not this account's revenue.
    cacheService.save(
        testing::cacheOf({testing::cachedSession("cs_other", testing::localTime(2024, 3, 5), 99900)},
                         f.clock.now(), StripeDataOptimizer::hashAPIKey("sk_test_other")));
    f.listed = {testing::listedSession("cs_mine", testing::localTime(2024, 3, 6), 1500)};
    f.serve();
    f.storeKey();
    auto source = f.make(monthToDate(), widget);
    source->fetchCheckoutSessions(false);
    ASSERT_TRUE(StripeFixture::settle(*source));
    EXPECT_EQ(source->currentText(), "$15.00");
    auto saved = cacheService.load();
    // The other key's session is replaced and not merged, so it is gone from the file as well as
    // from the total.
    ASSERT_EQ(saved->sessions.size(), 1u);
    EXPECT_EQ(saved->sessions[0].id, "cs_mine");

    // A cache of December only, for a month of March: the months between were never fetched.
    cacheService.save(
        testing::cacheOf({testing::cachedSession("cs_dec", testing::localTime(2023, 12, 5), 400)},
                         f.clock.now(), StripeDataOptimizer::hashAPIKey(StripeFixture::kKey)));
    // Merged, the two lists would form one span from 5 December to 6 March. Gaps are looked for
    // only outside a span, so January and February would from then on pass as fetched.
    source->fetchCheckoutSessions(false);
    ASSERT_TRUE(StripeFixture::settle(*source));
    saved = cacheService.load();
    ASSERT_EQ(saved->sessions.size(), 1u);
    EXPECT_EQ(saved->sessions[0].id, "cs_mine");
}

TEST_F(StripeFetchTest, ANewerFetchOrAStopEndsTheRequestUnderWay) {
    f.listed = {testing::listedSession("cs_1", testing::localTime(2024, 3, 6), 1500)};
    // One held answer is scripted, and the request after it gets the ordinary listing. The held
    // body is no page of sessions, so it would disturb the shown total if it were still accepted.
    f.answers = {QJsonObject{{"status", 200}, {"body", "{}"}, {"hold", 8}}};
    f.serve();
    f.storeKey();
    auto source = f.make(monthToDate());
    // This measures real time, unlike f.clock, because the hold takes place in real time.
    QElapsedTimer clock;
    clock.start();
    source->fetchCheckoutSessions(true);
    // The first request must have reached the service before the second fetch starts, otherwise
    // the second could be the one that receives the held answer.
    ASSERT_TRUE(testing::spinUntil([&] { return f.requests().size() == 1; }, 10000));
    source->fetchCheckoutSessions(true);
    ASSERT_TRUE(StripeFixture::settle(*source));
    EXPECT_EQ(source->currentText(), "$15.00");
    // Below the hold of 8 seconds, so the second fetch did not wait for the first to finish.
    EXPECT_LT(clock.elapsed(), 7000);
    // The held answer of the first never replaces it.
    testing::spinFor(50);
    EXPECT_EQ(source->currentText(), "$15.00");

    // A stop ends a held request at once, so the source goes without waiting for it. (Another hold,
    // so the service counts its answers from the first again.)
    f.answers = {QJsonObject{{"status", 200}, {"body", "{}"}, {"hold", 9}}};
    f.serve();
    f.server->clearRequests();
    source->fetchCheckoutSessions(true);
    ASSERT_TRUE(testing::spinUntil([&] { return f.requests().size() == 1; }, 10000));
    clock.restart();
    // stopTimer() ends the request under way as well as the timer. Destroying the source right
    // after it has to stay well below the hold of 9 seconds.
    source->stopTimer();
    source.reset();
    EXPECT_LT(clock.elapsed(), 3000);
}

class StripeDataSourceTest : public ::testing::Test {
  protected:
    StripeFixture f;
};

// Data sources that send nothing.
class StripeOfflineTest : public ::testing::Test {
  protected:
    StripeFixture f{false};
};

TEST_F(StripeDataSourceTest, WithoutAKeyItAsksForOneAndSendsNothing) {
    auto source = f.make(monthToDate());
    // Set with |= on every state change, so a loading state that came and went before the checks
    // would still be noticed.
    bool wasLoading = false;
    QObject::connect(source.get(), &StripeDataSource::stateChanged,
                     [&] { wasLoading |= source->isLoading(); });
    source->fetchCheckoutSessions(true);
    // A fixed wait, because the point is that nothing happens and there is no end of a fetch to
    // wait for.
    testing::spinFor(30);
    EXPECT_EQ(source->currentText(), "Connect Stripe");
    EXPECT_EQ(source->currentIcon(), "creditcard.fill");
    EXPECT_EQ(source->errorMessage(), "Connect Stripe");
    EXPECT_FALSE(source->configuration().hasAPIKey);
    EXPECT_FALSE(wasLoading);

    // An empty key is none either; a key stored later is announced and fetched with at once.
    f.keyring.items[AppSettings::kStripeKeychainAccount] = "";
    source->fetchCheckoutSessions(true);
    testing::spinFor(30);
    EXPECT_EQ(source->currentText(), "Connect Stripe");
    EXPECT_TRUE(f.requests().empty());
    f.keyring.items[AppSettings::kStripeKeychainAccount] = StripeFixture::kKey;
    // Writing into the keyring alone tells nobody. This call announces the key, and the source
    // fetches without being asked by the test.
    AppSettings::shared().markStripeAPIKeyStored(f.clock.now());
    ASSERT_TRUE(StripeFixture::settle(*source));
    EXPECT_EQ(f.requests().size(), 1u);
    // No sessions are listed, so the total is zero, which is a valid result and not an error.
    EXPECT_EQ(source->currentText(), "$0.00");
    // The test leaves the keyring item where it is: the announcement alone brings back the request
    // for a key, and nothing more is sent.
    AppSettings::shared().markStripeAPIKeyRemoved();
    testing::spinFor(30);
    EXPECT_EQ(source->currentText(), "Connect Stripe");
    EXPECT_EQ(f.requests().size(), 1u);
}

// A keyring whose writes fail while `failWrites` is set; reads and removals work.
class WriteFailingKeychain final : public platform::Keychain {
  public:
    platform::SimKeychain items;
    bool failWrites = false;
    bool contains(const std::string& account) override { return items.contains(account); }
    std::optional<std::string> read(const std::string& account) override { return items.read(account); }
    bool update(const std::string& account, const std::string& data) override {
        // Thrown before the inner keyring is touched, so a refused write leaves the stored items
        // as they were.
        if (failWrites) throw platform::KeychainFailure(5, "The keyring refused the write");
        return items.update(account, data);
    }
    void add(const std::string& account, const std::string& data) override {
        if (failWrites) throw platform::KeychainFailure(5, "The keyring refused the write");
        items.add(account, data);
    }
    bool remove(const std::string& account) override { return items.remove(account); }
};

TEST_F(StripeOfflineTest, AnOlderWidgetKeyMovesOnceAndGoesOnlyAfterAGoodSave) {
    WriteFailingKeychain keyring;
    const KeychainService keychain(keyring);
    AppSettings::shared().setKeychainQuery(
        testing::answeredAtOnce([&](const std::string& a) { return keychain.exists(a); }));
    // The settings are shared by the process, so the test first puts them into the state without a
    // key.
    AppSettings::shared().markStripeAPIKeyRemoved();
    const Uuid widget = Uuid::generate();
    // The older account name contains the widget id, whereas the newer one is a single name shared
    // by all widgets.
    const std::string legacy = "stripe_api_key_" + widget.toString();
    keyring.items.items[legacy] = "sk_test_legacy";
    StripeDataSourceServices services = f.services();
    // Built by hand instead of through f.make(), because the source has to use the keychain whose
    // writes can fail.
    auto make = [&] {
        return std::make_unique<StripeDataSource>(
            widget, monthToDate(),
            StripeDataSourceServices{f.scheduler, f.clock, f.session, services.baseURL, keychain,
                                     AppSettings::shared(), platform::NotificationCenter::shared(),
                                     f.folder.path()});
    };
    // While the move cannot be saved, the key is still returned and usable. The old item stays,
    // and the settings do not claim a stored key, since the shared item does not exist yet.
    keyring.failWrites = true;
    auto source = make();
    EXPECT_EQ(source->loadAPIKey(), "sk_test_legacy");
    EXPECT_EQ(keyring.items.items.count(legacy), 1u) << "kept while it has no other home";
    EXPECT_EQ(keyring.items.items.count(AppSettings::kStripeKeychainAccount), 0u);
    EXPECT_FALSE(AppSettings::shared().hasStripeAPIKey());

    keyring.failWrites = false;
    // Moves the clock on, so that the time of the last update can be told apart from that of the
    // failed attempt.
    f.clock.advance(60);
    // The same source tries again: a failed move is not remembered as done. The old item is
    // removed once the new one is written, so at no point is the key without a home.
    EXPECT_EQ(source->loadAPIKey(), "sk_test_legacy");
    EXPECT_EQ(keyring.items.items.count(legacy), 0u);
    EXPECT_EQ(keyring.items.items[AppSettings::kStripeKeychainAccount], "sk_test_legacy");
    EXPECT_TRUE(AppSettings::shared().hasStripeAPIKey());
    EXPECT_EQ(AppSettings::shared().stripeAPIKeyLastUpdated(), f.clock.now());
    EXPECT_TRUE(source->configuration().hasAPIKey);

    // A keyring that cannot be read counts as no key, and the settings hear of it.
    keyring.items.failure = 7;
    EXPECT_EQ(source->loadAPIKey(), std::nullopt);
    EXPECT_FALSE(AppSettings::shared().hasStripeAPIKey());
    source.reset();
    // The query refers to the local keychain and the shared settings outlive this test, so it has
    // to be cleared before the function returns. The checks above are EXPECT, as a failed ASSERT
    // would leave early and skip this line.
    AppSettings::shared().setKeychainQuery({});
}

TEST_F(StripeOfflineTest, TotalsCountCompletePaidSessionsOfTheShownCurrencyInItsMinorUnit) {
    const Date day = testing::localTime(2024, 3, 5);
    // Without a subtotal the gross volume falls back to the total, as the euro case shows. All
    // these sessions have the same id, and adding them up does not remove duplicates.
    const auto session = [&](std::int64_t total, std::string currency, std::string status = "complete",
                             std::string payment = "paid", std::optional<std::int64_t> subtotal = {}) {
        return CachedSession{
            "cs", day, subtotal, total, std::move(currency), std::move(status), std::move(payment)};
    };
    struct Case {
        const char* what;
        std::vector<CachedSession> sessions;
        StripeVolumeType volume;
        std::string shown;
    };
    // Amounts are in the currency's minor unit: 1250 is 12.50 euros, 1,250 yen or 1.250 dinars. In
    // the last case 1000 + 250 pence give £12.50, and the 5000 US cents are neither added nor
    // converted.
    const Case cases[] = {
        {"euros", {session(1250, "eur")}, StripeVolumeType::gross, "€12.50"},
        {"status is exact",
         {session(1250, "eur", "Complete"), session(100, "eur")},
         StripeVolumeType::gross,
         "€1.00"},
        {"unpaid", {session(1250, "usd", "complete", "unpaid")}, StripeVolumeType::gross, "$0.00"},
        {"gross takes the subtotal",
         {session(1200, "usd", "complete", "paid", 1000)},
         StripeVolumeType::gross,
         "$10.00"},
        {"net takes the total",
         {session(1200, "usd", "complete", "paid", 1000)},
         StripeVolumeType::net,
         "$12.00"},
        {"yen have no minor unit", {session(1250, "jpy")}, StripeVolumeType::gross, "¥1,250"},
        {"dinars have three digits", {session(1250, "bhd")}, StripeVolumeType::gross, "BHD\u00a01.250"},
        {"other currencies are left out",
         {session(1000, "gbp"), session(5000, "usd"), session(250, "gbp")},
         StripeVolumeType::gross,
         "£12.50"},
    };
    auto source = f.make(monthToDate());
    for (const auto& c : cases) {
        StripeConfiguration configuration = monthToDate();
        configuration.volumeType = c.volume;
        // The volume type has to be in place first, because showSessions() is given sessions only
        // and adds them up by the current configuration.
        source->update(configuration);
        source->showSessions(c.sessions);
        EXPECT_EQ(source->currentText(), c.shown) << c.what;
    }
    // Amounts from the service or the cache are range-checked before they are added up.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    // A negative amount counts as nothing and is not subtracted: 300 cents give 3.00, not -2.00.
    // The currency matches although one side is in capitals, while the status has to match
    // exactly.
    EXPECT_EQ(StripeDataSource::totalAmount({session(-500, "usd"), session(300, "usd")},
                                            StripeVolumeType::net, "USD"),
              3.0);
    // Adding the second amount would overflow a signed 64-bit integer, which is undefined
    // behaviour in C++. The sum stays at the maximum instead.
    EXPECT_EQ(StripeDataSource::totalAmount({session(most, "usd"), session(most, "usd"), session(1, "usd")},
                                            StripeVolumeType::net, "USD"),
              stripeMajorUnits(most, "USD"));
    // An empty list keeps the currency shown last.
    source->showSessions({});
    // The pounds come from the last case of the table above, so reordering that table changes the
    // text expected here.
    EXPECT_EQ(source->currentText(), "£0.00");
    // These functions take major units, already divided. The German form puts the symbol last,
    // after a no-break space.
    EXPECT_EQ(formatStripeAmount(12.5, "EUR", "de_DE"), "12,50\u00a0€");
    EXPECT_EQ(fallbackStripeAmount(12.5, "EUR"), "€12.50");
    EXPECT_EQ(fallbackStripeAmount(12.5, "CHF"), "CHF 12.50");
    // This is not a three-letter code, so the result has the fallback's form, code first and then
    // an ordinary space, even with a locale given.
    EXPECT_EQ(formatStripeAmount(12.5, "E$R", "en_US"), "E$R 12.50");
}

TEST_F(StripeDataSourceTest, OnlyWhatTheTotalDependsOnFetchesAgain) {
    f.storeKey();
    auto source = f.make(monthToDate());
    // Starting the timer also fetches at once, which accounts for the one request counted here.
    source->startTimer(600);
    ASSERT_TRUE(StripeFixture::settle(*source));
    ASSERT_EQ(f.requests().size(), 1u);
    // Starts from the source's current configuration, so the changes below build on one another
    // and each call differs from the last in what its function sets.
    const auto requestsAfter = [&](const std::function<void(StripeConfiguration&)>& change) {
        f.server->clearRequests();
        StripeConfiguration c = source->configuration();
        change(c);
        source->update(c);
        StripeFixture::settle(*source);
        return f.requests().size();
    };
    // Nothing was sold, so the empty month is never cached and every fetch asks.
    EXPECT_EQ(requestsAfter([](auto& c) { c.textColor = Color{1, 0, 0, 1}; }), 0u);
    // The custom start date has no effect while the period is month to date, so changing it costs
    // nothing.
    EXPECT_EQ(requestsAfter([](auto& c) { c.customStartDate = testing::localTime(2024, 1, 1); }), 0u);
    EXPECT_EQ(requestsAfter([](auto& c) { c.volumeType = StripeVolumeType::net; }), 1u);
    EXPECT_EQ(requestsAfter([](auto& c) { c.dateRange = StripeDateRange::today; }), 1u);
    // Two changes in one update, of which both concern fetching, still cause one request: the new
    // interval restarts the timer without a fetch of its own.
    EXPECT_EQ(requestsAfter([](auto& c) {
                  c.refreshInterval = 120;
                  c.dateRange = StripeDateRange::weekToDate;
              }),
              1u);
    // The timer now fires every 120 seconds, the first time 120 seconds after the change.
    f.server->clearRequests();
    f.scheduler.advance(119);
    StripeFixture::settle(*source);
    EXPECT_EQ(f.requests().size(), 0u);
    f.scheduler.advance(1);
    StripeFixture::settle(*source);
    EXPECT_EQ(f.requests().size(), 1u);
    source->stopTimer();
    // Ten intervals of 120 seconds pass, and the stopped timer fires in none of them.
    f.scheduler.advance(1200);
    StripeFixture::settle(*source);
    EXPECT_EQ(f.requests().size(), 1u);
}

TEST_F(StripeOfflineTest, StartsFromTheCachedTotalOfItsPeriod) {
    const Uuid widget = Uuid::generate();
    const StripeCacheService cacheService(widget, f.folder.path(), f.clock);
    // The stored hash belongs to no key here, and still the total appears: the starting text does
    // not depend on a comparison of keys. The February session is in the file but outside the
    // period, so it is not counted.
    cacheService.save(
        testing::cacheOf({testing::cachedSession("cs_in", testing::localTime(2024, 3, 3), 4200),
                          testing::cachedSession("cs_out", testing::localTime(2024, 2, 3), 9900)},
                         f.clock.now(), "hash"));
    EXPECT_EQ(f.make(monthToDate(), widget)->currentText(), "$42.00");
    StripeConfiguration noKey = monthToDate();
    noKey.hasAPIKey = false;
    // A configuration without a key takes precedence over a cached total, although the widget has
    // one.
    EXPECT_EQ(f.make(noKey, widget)->currentText(), "Connect Stripe");
    // Without the widget id no cache is found, so there is no total to start from.
    EXPECT_EQ(f.make(monthToDate())->currentText(), "Loading...");
}

TEST(StripeFetchProgressTest, StatusTextNamesThePeriodAndTheGap) {
    // With a single gap the text names the period alone; with more, the gap number is added,
    // counted from 1. The values are matched by position, so reordering the members would change
    // their meaning here.
    EXPECT_EQ((StripeDataSource::FetchProgress{1, 0, 0, 1, "Month to Date"}.statusText()),
              "Fetching Month to Date...");
    EXPECT_EQ((StripeDataSource::FetchProgress{2, 1, 1, 2, "1 Year"}.statusText()),
              "Fetching 1 Year (gap 2/2)...");
}

TEST(StripeRequestTest, TheKeyGoesOnlyToASecureAddress) {
    // Both ends are cut to whole seconds. Rounding the start up to 1709269201 would leave out a
    // session created at 1709269200.
    const FetchStrategy::DateRange period{Date::fromUnixSeconds(1709269200.9),
                                          Date::fromUnixSeconds(1710950400.2)};
    const auto request = stripeSessionsPageRequest("https://api.example.test/", "sk", period, "cs_9");
    ASSERT_TRUE(request);
    // Compared in decoded form, so the check does not depend on how the brackets are escaped. The
    // slash at the end of the base address must not be doubled.
    EXPECT_EQ(
        request->url.toString(QUrl::FullyDecoded).toStdString(),
        "https://api.example.test/v1/checkout/sessions?limit=100&status=complete&created[gte]=1709269200&"
        "created[lte]=1710950400&starting_after=cs_9");
    EXPECT_EQ(request->timeoutSeconds, 15);
    // A redirect could lead to another host, and the request carries the key in a header.
    EXPECT_EQ(request->redirects, kit::RedirectPolicy::none);
    // Plain http is accepted for the loopback address, where the traffic stays on the machine. The
    // empty cursor asks for the first page.
    EXPECT_TRUE(stripeSessionsPageRequest("http://127.0.0.1:9", "sk", period, {}));
    // An address with a user name and password, or with a query of its own, is refused even over
    // https.
    for (const char* refused : {"http://api.example.test", "ftp://api.example.test", "not a url", "",
                                "https://user:pw@api.example.test", "https://api.example.test?x=1"})
        EXPECT_FALSE(stripeSessionsPageRequest(refused, "sk", period, {})) << refused;
}

}  // namespace
}  // namespace wharfside
