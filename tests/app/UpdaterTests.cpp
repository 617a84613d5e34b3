// The update check: the feed, which release counts as an update, and what the user is shown.
// Nothing but the feed is ever fetched.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "AppTestSupport.h"
#include "app/UpdaterController.h"
#include "platform/Log.h"
#include "platform/ProcessEnvironment.h"
#include "platform/sim/SimApplications.h"

namespace wharfside::testing {
namespace {

// Answers every request with one body and records the request lines.
class FeedServer {
  public:
    // No port is given, so the system picks a free one and servers in parallel runs do not
    // collide. The handlers capture this, so the server has to stay where it was built.
    FeedServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (auto* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // The request line is what comes before the first carriage return, for example
                    // "GET /feed.json HTTP/1.1".
                    requests.push_back(request.left(request.indexOf('\r')).toStdString());
                    // Status and body are read when the answer is sent, not when the server is
                    // built, so a test can change them between two checks. The length is computed
                    // from the current body.
                    socket->write("HTTP/1.1 " + status +
                                  "\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the written bytes have gone out, so the answer is not cut
                    // short.
                    socket->disconnectFromHost();
                });
                // Deleted later and not at once, because the socket is still emitting this signal.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/feed.json";
    }

    QByteArray status = "200 OK";
    QByteArray body;
    std::vector<std::string> requests;

  private:
    QTcpServer server_;
};

class UpdateCheck : public ::testing::Test {
  protected:
    // The new Updater is built first and then replaces the old one, which is destroyed. A
    // reference from an earlier call must not be used after that. The running program counts as
    // version 1.2.0, build 120.
    Updater& updater(const std::string& feed) {
        updater_ =
            std::make_unique<Updater>(Updater::Options{feed, BundleInfo{"1.2.0", "120"}, store.defaults,
                                                       scheduler, alerts, &applications},
                                      delegate, driver);
        return *updater_;
    }
    bool check(Updater& u, bool userInitiated) {
        bool finished = false;
        QObject::connect(&u, &Updater::checkFinished, [&] { finished = true; });
        // The two kinds of check differ in what the user sees: one asked for reports its outcome
        // even when nothing is new, a background one does not.
        userInitiated ? u.checkForUpdates() : u.checkForUpdatesInBackground();
        // False means that the check did not finish in time, which is why callers assert the
        // result before they look at alerts or requests.
        return spinUntil([&] { return finished; });
    }

    FeedServer server;
    StoreFixture store;
    platform::sim::ManualScheduler scheduler;
    RecordingAlertPresenter alerts;
    platform::SimApplications applications;
    platform::LogCapture log;
    UpdaterDelegate delegate{BundleInfo{"1.2.0", "120"}};
    UpdaterUserDriver driver;
    // Declared last, so it is destroyed first, while the scheduler, alerts, delegate and driver it
    // was given still exist.
    std::unique_ptr<Updater> updater_;
};

TEST(UpdateFeed, VersionsCompareByTheirNumbers) {
    // Parts compare as numbers, so 1.10 is above 1.9 because 10 is above 9. A missing part counts
    // as zero, which makes 1.0 equal to 1, and a letter suffix decides when the numbers are equal.
    // The results are exactly 1, 0 and -1.
    const std::vector<std::tuple<std::string, std::string, int>> cases = {
        {"1.10", "1.9", 1}, {"120", "120", 0}, {"2", "10", -1}, {"1.0", "1", 0}, {"1.2b", "1.2a", 1}};
    for (const auto& [a, b, expected] : cases) EXPECT_EQ(compareVersions(a, b), expected) << a << " " << b;
}

TEST(UpdateFeed, OnlyNewerReleasesOfTheDefaultChannelAreOffered) {
    const auto items = parseUpdateFeed(
        R"({"items": [{"version": "119", "displayVersion": "1.1.9"},
                      {"version": "130", "displayVersion": "1.3.0", "infoURL": "https://example.org/1.3"},
                      {"version": "140", "displayVersion": "1.4.0-beta", "channel": "beta"}]})");
    // Parsing keeps every release, whatever its age or channel; the choice is made in
    // bestUpdate().
    ASSERT_EQ(items.size(), 3u);
    // Build 119 is older than 120 and 140 belongs to a channel that was not asked for, which
    // leaves 130. With "beta" allowed, the next line gets 140, the highest.
    EXPECT_EQ(bestUpdate(items, "120", UpdaterDelegate().allowedChannels())->displayVersionString, "1.3.0");
    EXPECT_EQ(bestUpdate(items, "120", {"beta"})->displayVersionString, "1.4.0-beta");
    // An equal build is no update, and 140 stays out because no channel is named.
    EXPECT_FALSE(bestUpdate(items, "130", {}));
    // A release without a display version makes the whole feed fail instead of being skipped.
    EXPECT_THROW(parseUpdateFeed(R"({"items": [{"version": "1"}]})"), DecodeError);
}

TEST(UpdateFeed, FeedsComeOverHttpsOrFromThisMachine) {
    // Plain HTTP passes for the loopback host names alone. The same address that is accepted over
    // HTTPS is refused without it, and so are file URLs and an empty text.
    for (const auto& [url, allowed] :
         std::vector<std::pair<std::string, bool>>{{"https://updates.example.org/feed.json", true},
                                                   {"http://127.0.0.1:8080/feed.json", true},
                                                   {"http://localhost/feed.json", true},
                                                   {"http://updates.example.org/feed.json", false},
                                                   {"file:///etc/passwd", false},
                                                   {"", false}})
        EXPECT_EQ(isAllowedFeedURL(url), allowed) << url;
}

TEST(UITestingMode, IsTheArgumentAnywhereOrTheVariableExactlyOne) {
    const std::vector<std::string> plain = {"wharfside"};
    const std::vector<std::string> flagged = {"wharfside", "--other", "--wharfside-ui-testing"};
    EXPECT_TRUE(platform::isUITesting(flagged, nullptr));
    EXPECT_TRUE(platform::isUITesting(plain, "1"));
    // The variable is compared as it stands: other words for yes do not count, nor does a 1 with a
    // space before it.
    for (const char* value : {"true", "yes", "0", "", " 1"})
        EXPECT_FALSE(platform::isUITesting(plain, value)) << value;
}

TEST(UpdaterAnswers, FoundUpdatesAreReportedAndScheduledOnesShownOnlyWithoutFocus) {
    platform::LogCapture log;
    // Without version data in the bundle, both current versions are logged as "unknown" instead of
    // being left blank.
    UpdaterDelegate(BundleInfo{std::nullopt, std::nullopt}).didFindValidUpdate({"9", "9.0", {}, {}});
    EXPECT_EQ(log.messages("Updates"),
              (std::vector<std::string>{"📦 Update Check: Found valid update",
                                        "  Current version: unknown (build)", "  Current display: unknown",
                                        "  Update version: 9", "  Update display: 9.0"}));
    // The argument says whether the focus is there already: only without it does the driver have
    // the scheduled update shown.
    EXPECT_TRUE(UpdaterUserDriver().shouldShowScheduledUpdate(false));
    EXPECT_FALSE(UpdaterUserDriver().shouldShowScheduledUpdate(true));
}

TEST_F(UpdateCheck, AFoundUpdateIsShownWithItsPageAndNothingIsDownloaded) {
    server.body =
        R"({"items": [{"version": "130", "displayVersion": "1.3.0", "infoURL": "https://example.org/1.3"}]})";
    auto& u = updater(server.url());
    // The alert is answered with its first button, "Open Release Page", which leads to the opened
    // address checked below.
    alerts.answers = {0};
    ASSERT_TRUE(check(u, true));
    EXPECT_EQ(log.messages("Updates"),
              (std::vector<std::string>{"📦 Update Check: Found valid update",
                                        "  Current version: 120 (build)", "  Current display: 1.2.0",
                                        "  Update version: 130", "  Update display: 1.3.0"}));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Open Release Page", "OK"}));
    EXPECT_EQ(applications.opened(), std::vector<std::string>{"https://example.org/1.3"});
    // A single request, for the feed itself: the release page is handed to the applications to
    // open and is not fetched by the check.
    EXPECT_EQ(server.requests, std::vector<std::string>{"GET /feed.json HTTP/1.1"});
}

TEST_F(UpdateCheck, TheUserIsToldWhenThereIsNothingNewOrTheCheckFailed) {
    server.body = R"({"items": []})";
    auto& u = updater(server.url());
    ASSERT_TRUE(check(u, true));
    ASSERT_TRUE(check(u, false));  // a background check shows nothing
    // The body is still the valid empty list, so the status alone makes this check fail.
    server.status = "500 Internal Server Error";
    ASSERT_TRUE(check(u, true));
    // Back to success, so that the next failure comes from the unreadable body alone. Four checks
    // thus lead to three alerts, with the background one silent.
    server.status = "200 OK";
    server.body = "not json";
    ASSERT_TRUE(check(u, true));
    EXPECT_EQ(alerts.messages(), (std::vector<std::string>{"Wharfside Is Up to Date", "Update Check Failed",
                                                           "Update Check Failed"}));
    EXPECT_TRUE(applications.opened().empty());
}

TEST_F(UpdateCheck, AutomaticChecksRunAfterStartUnlessSwitchedOff) {
    // This release has no page, so its alert offers just "OK".
    server.body = R"({"items": [{"version": "130", "displayVersion": "1.3.0"}]})";
    auto& u = updater(server.url());
    u.start();
    EXPECT_FALSE(store.defaults.contains("SUHasLaunchedBefore"));
    // The automatic check is started by the manual scheduler, but the answer comes over a real
    // socket, so the event loop has to run as well until the alert appears.
    scheduler.advance(30);
    ASSERT_TRUE(spinUntil([&] { return !alerts.shown.empty(); }));
    EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"OK"});

    store.defaults.set(Updater::kAutomaticChecksKey, false);
    // This replaces the first Updater, so u must not be used from here on. The switch is set
    // beforehand, so the new one starts with automatic checks off.
    auto& quiet = updater(server.url());
    quiet.start();
    // Twenty-five hours, which is past both the delay after the start and a full day.
    scheduler.advance(60 * 60 * 25);
    // The condition is never met, so this just runs the event loop for a short while and gives an
    // unwanted request the chance to reach the server.
    spinUntil([] { return false; }, 50);
    // The one request is from the first Updater; the server is shared by both.
    EXPECT_EQ(server.requests.size(), 1u);
}

// What the Updates page is told: no checks without a usable feed, checks on request only while the
// user's switch is off, and automatic ones otherwise.
TEST_F(UpdateCheck, TheChecksThereAreFollowTheFeedAndTheSwitch) {
    using Checks = platform::SoftwareUpdater::Checks;
    const struct {
        std::string feed;
        std::optional<bool> automaticSwitch;
        Checks checks;
    } cases[] = {{"", std::nullopt, Checks::none},
                 {"", true, Checks::none},
                 {"http://updates.example.org/feed.json", std::nullopt, Checks::none},
                 {server.url(), std::nullopt, Checks::automatic},
                 {server.url(), true, Checks::automatic},
                 {server.url(), false, Checks::onRequest}};
    for (const auto& c : cases) {
        // The rows share one settings store, so a row without a switch has to remove the key.
        // Otherwise the true of the second row would still be there in the third.
        if (c.automaticSwitch)
            store.defaults.set(Updater::kAutomaticChecksKey, *c.automaticSwitch);
        else
            store.defaults.remove(Updater::kAutomaticChecksKey);
        EXPECT_EQ(updater(c.feed).checks(), c.checks) << c.feed;
    }
}

// A feed that sends nothing fails the check with words that say so and what to do, never the
// toolkit's "Operation canceled".
TEST_F(UpdateCheck, AFeedThatDoesNotAnswerIsToldAsATimeOut) {
    // Accepts connections and never writes to them, so the check gets neither an answer nor a
    // refused connection.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (auto* socket = silent.nextPendingConnection()) held.push_back(socket);
    });
    // Built here and not through updater(), which leaves the last three options at their defaults.
    auto& u = *(updater_ = std::make_unique<Updater>(
                    Updater::Options{"http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/feed.json",
                                     BundleInfo{"1.2.0", "120"}, store.defaults, scheduler, alerts,
                                     &applications, 30, 24 * 60 * 60, 300},
                    delegate, driver));
    ASSERT_TRUE(check(u, true));
    ASSERT_EQ(alerts.shown.size(), 1u);
    const std::string& text = alerts.shown[0].informativeText;
    EXPECT_EQ(alerts.shown[0].message, "Update Check Failed");
    // The full stop is part of the searched text, so "1 seconds" would not pass.
    EXPECT_NE(text.find("did not answer within 1 second."), std::string::npos) << text;
    EXPECT_NE(text.find("Check for Updates again"), std::string::npos) << text;
    // The first letter is left out so that both "Canceled" and "canceled" are found.
    EXPECT_EQ(text.find("anceled"), std::string::npos) << text;
    EXPECT_TRUE(u.canCheckForUpdates()) << "the next check may start";
}

TEST_F(UpdateCheck, WithoutAFeedNothingCanBeCheckedAndTheCommandStaysOff) {
    auto& u = updater("");
    CheckForUpdatesViewModel model(u);
    u.start();
    EXPECT_FALSE(u.canCheckForUpdates());
    EXPECT_FALSE(model.canCheckForUpdates());
    // Even a check the user asks for does nothing without a feed: no alert appears, not even one
    // about a failure.
    u.checkForUpdates();
    EXPECT_TRUE(alerts.shown.empty());

    // A feed address that is not allowed has the same effect as none at all.
    auto& refused = updater("http://updates.example.org/feed.json");
    EXPECT_FALSE(refused.canCheckForUpdates());

    auto& configured = updater(server.url());
    CheckForUpdatesViewModel follows(configured);
    EXPECT_TRUE(follows.canCheckForUpdates());
    server.body = R"({"items": []})";
    std::vector<bool> seen;
    // Connected after the first value was read, so seen holds just the changes: false when the
    // check begins and true when it has ended.
    QObject::connect(&follows, &CheckForUpdatesViewModel::canCheckForUpdatesChanged,
                     [&](bool can) { seen.push_back(can); });
    ASSERT_TRUE(check(configured, false));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace wharfside::testing
