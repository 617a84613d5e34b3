#include <gtest/gtest.h>

#include <map>

#include "KitServer.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualScheduler.h"
#include "services/BrindleServicesCoordinator.h"
#include "services/SignInLinkReceiver.h"
#include "services/kit/BrindleServices.h"
#include "services/kit/KitTasks.h"
#include "services/kit/TokenStore.h"

namespace wharfside {
namespace {

using kit::AccountProfile;
using kit::kittest::KitServer;

// This profile has no services, so an account made from it has no storage plan. The test of the
// packages page depends on that.
const std::string kProfile = R"({"data":{"id":"u1","email":"a@example.org","name":"Ann"}})";

// The coordinator with its configuration values, console and browser under the test's control.
class Coordinator : public ::testing::Test {
  protected:
    // Has to stay ahead of defaults, which takes its path: members are built in the order of
    // declaration and destroyed in reverse, so the folder is there for as long as defaults is.
    testing::TempFolder folder;
    platform::UserDefaults defaults{folder.path() / "defaults.json"};
    std::map<std::string, std::string> values;
    std::vector<std::string> lines;
    std::vector<QUrl> opened;
    bool browserTakes = true;
    // Shared with the coordinator, so a test can store a sign-in before configureServices and read
    // afterwards which token was saved.
    std::shared_ptr<kit::InMemoryTokenStore> tokens = std::make_shared<kit::InMemoryTokenStore>();
    // Null in this fixture; CoordinatorOnServer fills it in SetUp, before a test asks for the
    // dependencies.
    std::shared_ptr<kit::HTTPTransport> transport;

    // The callbacks capture this fixture and defaults is passed as a plain pointer, so a
    // coordinator must not outlive the fixture. The tests keep theirs as local variables, which
    // end before TearDown runs. Calling this again gives a second coordinator the same token
    // store, log and list of opened links.
    BrindleServicesCoordinator::Dependencies dependencies() {
        BrindleServicesCoordinator::Dependencies d;
        // Reads the map at the moment of the question, so a test can change values between
        // coordinators. A name that is not in the map gives nullopt, which is not the same as an
        // empty value.
        d.configurationValue = [this](const std::string& name) -> std::optional<std::string> {
            const auto found = values.find(name);
            if (found == values.end()) return std::nullopt;
            return found->second;
        };
        d.tokenStore = tokens;
        d.transport = transport;
        d.openURL = [this](const QUrl& url) {
            opened.push_back(url);
            return browserTakes;
        };
        d.defaults = &defaults;
        d.console = [this](const std::string& line) { lines.push_back(line); };
        return d;
    }
    // The kit's slot outlives the test: it is given back a configuration holding nothing of it, so
    // the test's server session ends with the test.
    void TearDown() override {
        kit::BrindleServices::configure(
            "", kit::AppIdentifier::wharfside,
            kit::Environment::custom(QUrl("http://127.0.0.1:9/api/v1"), "", 0, "", false),
            std::make_shared<kit::InMemoryTokenStore>(),
            std::make_shared<kit::URLSessionTransport>(
                std::make_shared<kit::HTTPSession>(kit::HTTPSession::Options{})));
        // Waits for work still running in the kit's pool, because a task that went on after this
        // could meet fixture members already destroyed. The wait ends after ten seconds even if
        // something still runs.
        kit::kitPool().waitForDone(10000);
    }
    bool hasLine(const std::string& start) const {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix. A line that holds the text further on does not count.
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(start, 0) == 0; });
    }
};

TEST_F(Coordinator, TheLaunchConfigurationChoosesTheServerAndTheKey) {
    // A closed port on the loopback address: a restore started here reaches nothing else.
    values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = "http://127.0.0.1:9/api/v1";
    values["BRINDLE_SERVICES_TEST_BASE_URL"] = "http://127.0.0.1:9/test/api/v1";
    // Local and test both choose the test server, while an unknown name such as staging and a
    // missing name fall to production. The key is trimmed, so the padded k1 is accepted as k1; a
    // key of spaces only and the unfilled placeholder $(KEY) count as no key.
    const struct {
        std::optional<std::string> environment;
        std::optional<std::string> key;
        BrindleServicesServer server;
        bool configured;
    } cases[] = {
        {"PROD", std::nullopt, BrindleServicesServer::production, false},
        {"Local", "  k1 ", BrindleServicesServer::test, true},
        {"staging", "   ", BrindleServicesServer::production, false},
        {std::nullopt, "$(KEY)", BrindleServicesServer::production, false},
        {"test", "k2", BrindleServicesServer::test, true},
    };
    for (const auto& row : cases) {
        // The map is shared by the rows, so the values of the row before are removed first;
        // otherwise a row without a key would take over the earlier one.
        values.erase("BRINDLE_SERVICES_ENVIRONMENT");
        values.erase("BRINDLE_SERVICES_APP_KEY");
        if (row.environment) values["BRINDLE_SERVICES_ENVIRONMENT"] = *row.environment;
        if (row.key) values["BRINDLE_SERVICES_APP_KEY"] = *row.key;
        lines.clear();
        BrindleServicesCoordinator coordinator(dependencies());
        coordinator.configureServices();
        EXPECT_EQ(coordinator.selectedServer(), row.server) << row.environment.value_or("none");
        EXPECT_EQ(coordinator.isConfigured(), row.configured) << row.key.value_or("none");
        // Compares with the trimmed key, not with the row's own text: the second row holds spaces
        // around k1, but the kit must hold k1 alone. Without a usable key the kit is configured
        // with an empty one.
        EXPECT_EQ(kit::BrindleServices::configuration().appKey,
                  row.configured ? (row.key == "k2" ? "k2" : "k1") : "");
        ASSERT_FALSE(lines.empty());
        const std::string base = row.server == BrindleServicesServer::test ? "http://127.0.0.1:9/test/api/v1"
                                                                           : "http://127.0.0.1:9/api/v1";
        // This has to be the first line, ahead of those of the restore. It tells whether a key is
        // present without giving the key itself.
        EXPECT_EQ(lines.front(),
                  "[WHARFSIDE_BRINDLE_AUTH] configure server=" + std::string(toRaw(row.server)) +
                      " base_url=" + base + " app_key_present=" + (row.configured ? "true" : "false"));
        // A configured kit tries the stored sign-in at once.
        EXPECT_EQ(hasLine("[WHARFSIDE_BRINDLE_AUTH] restore.start"), row.configured);
        // Lets the restore end before this row's coordinator goes out of scope and the next row
        // configures the kit anew.
        testing::spinUntil([&] { return !coordinator.isRestoringSession(); }, 20000);
    }
    // Base addresses that are no https (http only on loopback) are ignored.
    values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = "http://example.org/api/v1";
    // configureServices is left out on purpose: the environment can be asked for without starting
    // a restore against it.
    BrindleServicesCoordinator coordinator(dependencies());
    EXPECT_EQ(coordinator.environmentFor(BrindleServicesServer::production), kit::Environment::production());
}

class CoordinatorOnServer : public Coordinator {
  protected:
    KitServer server;

    void SetUp() override {
        // Without the tools the test is skipped on a developer's machine but fails under CI, where
        // a skip could go unnoticed and the whole group would stay untested.
        if (!server.isRunning()) {
            if (std::getenv("CI")) FAIL() << "the local test server did not start (python3, openssl)";
            GTEST_SKIP() << "no python3 or openssl";
        }
        transport =
            std::make_shared<kit::URLSessionTransport>(server.session(std::chrono::milliseconds(10000)));
        // Both addresses lead to the same local server and differ only in their path, so the
        // target of a request tells which of the two servers the coordinator meant.
        values["BRINDLE_SERVICES_APP_KEY"] = "key";
        values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = server.url("/api/v1").toString().toStdString();
        values["BRINDLE_SERVICES_TEST_BASE_URL"] = server.url("/test/api/v1").toString().toStdString();
    }
    // Waits until all five activity flags are down at the same moment. A sign-in that waits for
    // its callback keeps isAuthenticating up, so calling this with a page still open runs into the
    // thirty-second limit and fails. The assertion leaves only this helper; the calling test goes
    // on after a failure.
    void settle(BrindleServicesCoordinator& coordinator) {
        ASSERT_TRUE(testing::spinUntil(
            [&] {
                return !coordinator.isRestoringSession() && !coordinator.isRefreshingAccount() &&
                       !coordinator.isSwitchingServer() && !coordinator.isAuthenticating() &&
                       !coordinator.isOpeningDashboard();
            },
            30000));
    }
};

TEST_F(CoordinatorOnServer, AStoredSignInIsRestoredAndFailuresAreOnlyLoggedOrShown) {
    // Stored before configureServices, since that call starts the restore and would otherwise find
    // nothing.
    tokens->save({"u1", "tok-1"});
    server.route("GET /api/v1/me", {200, kProfile});
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    settle(coordinator);
    ASSERT_TRUE(coordinator.account());
    EXPECT_EQ(coordinator.account()->email, "a@example.org");
    ASSERT_TRUE(coordinator.user());
    EXPECT_TRUE(coordinator.isAuthenticated());
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] restore.success userID=u1 email=a@example.org"));
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().target, "/api/v1/me");
    EXPECT_EQ(requests.back().header("Authorization"), "Bearer tok-1");
    // The user's id and address may be logged, but the token sent in the header must not turn up
    // in any line.
    for (const auto& line : lines) EXPECT_EQ(line.find("tok-1"), std::string::npos) << line;

    // A 401 without body: a miss, only logged.
    server.route("GET /api/v1/me", {401, ""});
    // Cleared so that the next checks cannot be met by lines of the first coordinator, which is
    // still in scope and writes to the same list.
    lines.clear();
    BrindleServicesCoordinator missed(dependencies());
    missed.configureServices();
    settle(missed);
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] restore.miss Persisted session returned HTTP 401"))
        << lines.back();
    EXPECT_FALSE(missed.errorMessage());

    // A refresh answered 503 shows the kit's error (the 401 took the token away: a new sign-in).
    tokens->save({"u1", "tok-2"});
    server.route("GET /api/v1/me", {503, ""});
    missed.refreshAccount();
    // The status is set before refreshAccount returns, so it can be read without waiting. After
    // the failure it is gone and the error stands in its place.
    EXPECT_EQ(missed.statusMessage(), "Refreshing Brindle Services account...");
    settle(missed);
    EXPECT_EQ(missed.errorMessage(), "The server returned an unexpected HTTP 503 response.");
    EXPECT_FALSE(missed.statusMessage());
    // The log names the error's case and its value, while the user gets the description checked
    // above.
    EXPECT_TRUE(
        hasLine("[WHARFSIDE_BRINDLE_AUTH] refresh.failure BrindleError.invalidResponse(statusCode: 503)"));
}

TEST_F(CoordinatorOnServer, WithoutAStoredTokenNoAccountIsAskedForAndNoAnswerSignsIn) {
    // A service that answers every profile read: only a stored sign-in may make it an account.
    server.route("GET /api/v1/me", {200, kProfile});
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    settle(coordinator);
    // A refresh asked for by the user is treated differently from the restore at launch: without a
    // token the restore only logs a miss, but the refresh shows an error.
    coordinator.refreshAccount();
    settle(coordinator);
    EXPECT_FALSE(coordinator.isAuthenticated());
    EXPECT_FALSE(coordinator.account());
    EXPECT_FALSE(coordinator.user());
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] restore.miss No valid persisted session"));
    EXPECT_EQ(coordinator.errorMessage(), "The session is unauthenticated.");
    // The requests are the real proof: the route above would have answered with a profile, so a
    // coordinator that asked for it could have looked signed in.
    for (const auto& request : server.requests()) EXPECT_NE(request.target, "/api/v1/me");
}

TEST_F(CoordinatorOnServer, ASwitchSignsOutOnTheOldServerFirst) {
    tokens->save({"u1", "tok-1"});
    server.route("GET /api/v1/me", {200, kProfile});
    server.route("POST /api/v1/auth/logout", {204, ""});
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    settle(coordinator);
    // Drops the profile read of the restore, so the count further down covers the switch alone.
    server.clearRequests();

    // Choosing the server already in use starts no switch, so the sign-in is left as it is.
    coordinator.selectServer(BrindleServicesServer::production);
    EXPECT_FALSE(coordinator.isSwitchingServer());
    coordinator.selectServer(BrindleServicesServer::test);
    EXPECT_EQ(coordinator.statusMessage(), "Switching Brindle Services server...");
    EXPECT_EQ(coordinator.selectedServer(), BrindleServicesServer::production) << "only after the logout";
    coordinator.selectServer(BrindleServicesServer::production);  // during a switch: nothing
    settle(coordinator);
    EXPECT_EQ(coordinator.selectedServer(), BrindleServicesServer::test);
    EXPECT_EQ(coordinator.statusMessage(), "Using Test. Sign in again to authenticate with this server.");
    defaults.flush();
    EXPECT_EQ(defaults.string("brindleServicesServer"), "test");
    EXPECT_FALSE(coordinator.isAuthenticated());
    const auto requests = server.requests();
    // The whole switch makes a single request, and its target lacks the /test prefix, so the
    // logout went to the old server. The new server is not asked for a profile.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().target, "/api/v1/auth/logout");
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] configure server=test base_url=" +
                        server.url("/test/api/v1").toString().toStdString()));
}

TEST_F(CoordinatorOnServer, DashboardLinksOpenOnlyAsWebPages) {
    tokens->save({"u1", "tok-1"});
    server.route("GET /api/v1/me", {200, kProfile});
    server.route(
        "POST /api/v1/auth/dashboard-link",
        {200,
         R"({"dashboard_url":"https://brindle.example/billing?t=1","expires_at":"2030-03-01T12:10:00Z"})"});
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    settle(coordinator);

    coordinator.openDashboard(kit::DashboardDestination::billing);
    // The status changes within the call, while the link is still being fetched; that is also the
    // state in which the second call below has to be ignored.
    EXPECT_EQ(coordinator.statusMessage(), "Opening Brindle Services packages...");
    coordinator.openDashboard(kit::DashboardDestination::billing);  // while fetching: nothing
    settle(coordinator);
    EXPECT_EQ(coordinator.statusMessage(), "Brindle Services packages opened in your browser.");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().toString(), "https://brindle.example/billing?t=1");
    // Only the host and the destination are logged. The query of the link stays out, which the
    // loop at the end of the test checks.
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] dashboard.link host=brindle.example destination=billing"));
    // Two calls were made but one request line is expected, which matches the single link in
    // opened.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.find("dashboard.request") != std::string::npos; }),
              1);

    // A link of another scheme never reaches the opener.
    server.route("POST /api/v1/auth/dashboard-link",
                 {200, R"({"dashboard_url":"file:///etc/passwd","expires_at":"2030-03-01T12:10:00Z"})"});
    coordinator.openDashboard(kit::DashboardDestination::dashboard);
    settle(coordinator);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(coordinator.errorMessage(), "The desktop could not open the Brindle Services browser link.");
    // The log reports a failed opening although the opener was not called, as the unchanged size
    // of opened shows. A reader of the log cannot tell the two cases apart by this line.
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] dashboard.open_failed workspace_open_returned_false"));
    // Covers both links: neither the query of the accepted one nor the path of the refused one may
    // appear.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("billing?t=1"), std::string::npos) << line;
        EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
    }
}

TEST_F(Coordinator, PlanTextsFollowTheStorageStateOnlyWhileSignedIn) {
    values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = "http://127.0.0.1:9/api/v1";
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    // Makes profiles that differ only in what the texts depend on: the status, whether there is a
    // plan, and whether uploads are allowed.
    const auto profile = [](std::string status, bool plan, bool upload) {
        kit::AccountServiceState storage;
        storage.status = std::move(status);
        if (plan) storage.plan = kit::AccountServicePlan{"storage", "pro", "Pro", 0, "", "", {}, {}};
        storage.actions.upload = upload;
        return AccountProfile{"u1",         "a@example.org", std::nullopt,
                              std::nullopt, std::nullopt,    kit::AccountServices{storage}};
    };
    // No package is required only when three things hold together: the status is active, there is
    // a plan, and uploads are allowed. Each later row breaks one of them. The status is compared
    // exactly, so Active reads as Plan unavailable, while the summary follows the plan alone and
    // says Pro even for read_only.
    const struct {
        AccountProfile account;
        std::string summary, status;
        bool required;
    } cases[] = {
        {profile("active", true, true), "Pro", "Opted in", false},
        {profile("Active", true, true), "Pro", "Plan unavailable", true},
        {profile("active", true, false), "Pro", "Opted in", true},
        {profile("active", false, true), "Plan unavailable", "Opted in", true},
        {profile("read_only", true, true), "Pro", "Read-only", true},
    };
    for (const auto& row : cases) {
        // Puts the account straight into the kit's session, so no key, token or request is needed;
        // the coordinator has to pick the change up from there.
        kit::BrindleServices::session()->markAuthenticated(
            kit::User{"u1", "a@example.org", std::nullopt, std::nullopt}, row.account);
        // The account must be compared too: from the second row on isAuthenticated is already true
        // from the row before, and the wait would end with the old account still in place.
        testing::spinUntil(
            [&] { return coordinator.isAuthenticated() && coordinator.account() == row.account; });
        EXPECT_EQ(coordinator.storagePlanSummary(), row.summary) << row.account.services->storage->status;
        EXPECT_EQ(coordinator.storageStatusText(), row.status) << row.account.services->storage->status;
        EXPECT_EQ(coordinator.storagePackageRequired(), row.required)
            << row.account.services->storage->status;
    }
    // Once signed out, the texts must no longer follow the account of the last row.
    kit::BrindleServices::session()->markSignedOut();
    testing::spinUntil([&] { return !coordinator.isAuthenticated(); });
    EXPECT_EQ(coordinator.storagePlanSummary(), "Not active");
    EXPECT_EQ(coordinator.storageStatusText(), "Available after sign in");
}

TEST(AuthDebugLogTest, TheLogKeepsThirtyLinesAndGivesNoSecretAway) {
    // The twelve digits are the start of the SHA-256 of abc in hex, enough to match two log lines
    // about the same code without writing the code down. An empty value and an absent one both
    // read as missing instead of getting a digest.
    EXPECT_EQ(logDigest("abc"), "ba7816bf8f01");
    EXPECT_EQ(logDigest(""), "missing");
    EXPECT_EQ(logDigest(std::nullopt), "missing");
    EXPECT_EQ(parseAuthCallback(QUrl("wharfside://auth/callback")),
              "status=unknown flow_id=missing code_hash=missing");
    // When a name is repeated the first value counts: the digest is that of abc, not of x. The
    // link after this one shows that an empty status or code is treated like an absent one.
    EXPECT_EQ(parseAuthCallback(QUrl("wharfside://auth/callback?status=success&flow_id=F&code=abc&code=x")),
              "status=success flow_id=F code_hash=ba7816bf8f01");
    EXPECT_EQ(parseAuthCallback(QUrl("wharfside://auth/callback?code=&status=")),
              "status=unknown flow_id=missing code_hash=missing");

    std::vector<std::string> lines;
    BrindleServicesCoordinator::Dependencies d;
    d.console = [&](const std::string& line) { lines.push_back(line); };
    BrindleServicesCoordinator coordinator(std::move(d));
    // The list holds thirty events, so the thirty-first pushes out event1 and event2 becomes the
    // oldest.
    for (int i = 1; i <= 31; ++i) coordinator.logAuthEvent("event" + std::to_string(i), "detail");
    ASSERT_EQ(coordinator.authDebugEvents().size(), 30u);
    const std::string first = coordinator.authDebugEvents().front().displayText;
    EXPECT_NE(first.find(" event2 detail"), std::string::npos) << first;
    EXPECT_EQ(first.rfind("event2", 0), std::string::npos) << "the line starts with its time";
    // The console gets the line without the time that displayText starts with, so the whole line
    // can be compared.
    EXPECT_EQ(lines.back(), "[WHARFSIDE_BRINDLE_AUTH] event31 detail");
}

// Without a console of its own, a sign-in trace goes to standard output escaped once: a backslash
// from a link stays two characters, not four.
TEST(AuthDebugLogTest, TheTraceWriterGetsTheLineEscapedOnce) {
    BrindleServicesCoordinator::Dependencies d;
    BrindleServicesCoordinator coordinator(std::move(d));
    ::testing::internal::CaptureStdout();
    // In memory the detail holds one backslash and one line break. The output must show two
    // backslashes, and then a backslash followed by n. A raw line break would spread one event
    // over two lines.
    coordinator.logAuthEvent("callback", "a\\b\nc");
    const std::string written = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, "[WHARFSIDE_BRINDLE_AUTH] callback a\\\\b\\nc\n");
}

// The system's sign-in window, standing in: it remembers the pages it was asked to show and is
// finished by the test.
struct StandInSignInWindows {
    // One request to show a page. The completion is kept so that the test can play the user and
    // finish the window with a callback address or with an error.
    struct Window {
        QUrl loginURL;
        std::string callbackScheme;
        WebAuthenticationSession::Completion completion;
    };
    std::vector<Window> windows;
    // Copied into a session when it is made, so a change counts only for sessions made later.
    bool starts = true;
    // Counts the cancels of all sessions together. The sessions hold a reference to it, so this
    // object has to outlive them.
    int cancels = 0;

    // The window is recorded before start() is asked, so a window that refuses to start is still
    // counted in windows. The returned function captures this object and must not be used after it
    // is gone.
    WebAuthenticationSessionFactory factory() {
        return [this](const QUrl& url, const std::string& scheme,
                      WebAuthenticationSession::Completion completion) {
            windows.push_back({url, scheme, std::move(completion)});
            struct Session final : WebAuthenticationSession {
                Session(bool starts, int& cancels) : starts(starts), cancels(cancels) {}
                bool start() override { return starts; }
                void cancel() override { ++cancels; }
                bool starts;
                int& cancels;
            };
            return std::make_unique<Session>(starts, cancels);
        };
    }
};

// The token tok-9 is stored by no test itself, so finding it in the token store proves that it
// came from the exchange.
const std::string kAuthSuccess =
    R"({"user":{"id":"u1","email":"a@example.org","name":"Ann"},"token":{"type":"Bearer","plain_text_token":"tok-9"}})";
// An active state with a plan and uploads allowed needs no package, so a sign-in that ends with
// this profile does not lead on to the packages page.
const std::string kActiveProfile = R"({"data":{"id":"u1","email":"a@example.org","services":{"storage":{
    "status":"active","usage":0,"limit":5368709120,"over_quota":false,"read_only":false,"payment_processing":false,
    "cancelling":false,"actions":{"upload":true,"download":true,"delete":true},
    "plan":{"service":"storage","key":"storage_5gb","name":"5 GB","price_cents":299,"currency":"EUR",
            "billing_interval":"month","limits":{},"features":{}}}}}})";

class BrowserSignIn : public CoordinatorOnServer {
  protected:
    StandInSignInWindows signInWindows;

    void SetUp() override {
        CoordinatorOnServer::SetUp();
        // A skip or a failed assertion in the base SetUp leaves only that function, not this one.
        // Without this check the routes would be set on a server that may not be running.
        if (IsSkipped() || HasFailure()) return;
        startAnswers("https://login.brindle.example/flow?f=F1", "F1");
        server.route("POST /api/v1/auth/browser/exchange", {200, kAuthSuccess});
        server.route("GET /api/v1/me", {200, kActiveProfile});
    }
    // Both arguments are pasted into the JSON as they are, so they must not hold quotes or
    // backslashes. A callback has to carry the flow id given here to be accepted.
    void startAnswers(const std::string& loginURL, const std::string& flow) {
        server.route("POST /api/v1/auth/browser/start",
                     {200, R"({"login_url":")" + loginURL + R"(","flow_id":")" + flow +
                               R"(","expires_at":"2030-03-01T12:10:00Z"})"});
    }
    BrindleServicesCoordinator::Dependencies withWindows() {
        auto d = dependencies();
        d.makeAuthSession = signInWindows.factory();
        return d;
    }
    // Counts at the server, so an exchange sent twice is noticed whatever the coordinator's own
    // log says.
    std::size_t exchanges() const {
        const auto requests = server.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto& r) { return r.target == "/api/v1/auth/browser/exchange"; });
    }
    // Finds the text anywhere in a line, unlike hasLine, and gives a count, so a test can show
    // that something was logged exactly once or not at all.
    std::size_t linesWith(const std::string& part) const {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const auto& l) { return l.find(part) != std::string::npos; });
    }
    // Starts a sign-in and waits for its window (or the browser).
    void start(BrindleServicesCoordinator& coordinator) {
        // Pages are counted before the start, in windows and browser together, because a test may
        // call this several times and older pages must not end the wait. The wait also ends when
        // isAuthenticating drops, which is how a start that fails returns without a page.
        const auto shown = signInWindows.windows.size() + opened.size();
        coordinator.startSignIn();
        ASSERT_TRUE(testing::spinUntil(
            [&] {
                return signInWindows.windows.size() + opened.size() > shown ||
                       !coordinator.isAuthenticating();
            },
            30000));
    }
};

TEST_F(BrowserSignIn, EachCallbackIsExchangedOnceAndOnlyForAFlowThisRunStarted) {
    BrindleServicesCoordinator coordinator(withWindows());
    coordinator.configureServices();
    settle(coordinator);
    start(coordinator);
    ASSERT_EQ(signInWindows.windows.size(), 1u);
    EXPECT_EQ(signInWindows.windows[0].loginURL.toString(), "https://login.brindle.example/flow?f=F1");
    EXPECT_EQ(signInWindows.windows[0].callbackScheme, "wharfside");
    // The page is open and its callback has not come, so the sign-in goes on; settle would not
    // return in time here.
    EXPECT_TRUE(coordinator.isAuthenticating());

    // The window brings the callback, then the browser hands the same link to the program.
    const std::string callback = "wharfside://auth/callback?status=success&flow_id=F1&code=C-secret";
    signInWindows.windows[0].completion(QUrl(QString::fromStdString(callback)), nullptr);
    settle(coordinator);
    EXPECT_TRUE(coordinator.isAuthenticated());
    EXPECT_EQ(coordinator.statusMessage(), "Brindle Services is connected.");
    EXPECT_EQ(tokens->load()->plainTextToken, "tok-9");
    // The second delivery takes the route of a link opened from outside. It has to be recognised
    // as the callback already handled, so the code is not spent twice.
    SignInLinkReceiver::receive(QUrl(QString::fromStdString(callback)), coordinator);
    settle(coordinator);
    EXPECT_EQ(exchanges(), 1u);
    // Each delivery leaves one line and the two lines differ: the first callback is logged as
    // opened, the second as a duplicate. Both are traced by status and flow, and the code itself
    // appears in neither.
    EXPECT_EQ(linesWith("callback.open_url status=success flow_id=F1 code_hash="), 1u);
    EXPECT_EQ(linesWith("callback.duplicate_ignored status=success flow_id=F1"), 1u);
    for (const auto& line : lines) EXPECT_EQ(line.find("C-secret"), std::string::npos) << line;

    // A link with a flow this run never started changes nothing: no exchange, no state.
    coordinator.completeSignIn(QUrl("wharfside://auth/callback?status=success&flow_id=F-other&code=C2"));
    // Checked before settle, because the call itself must not begin anything; a state that
    // flickered and went back would be missed afterwards.
    EXPECT_FALSE(coordinator.isAuthenticating());
    EXPECT_EQ(coordinator.statusMessage(), "Brindle Services is connected.");
    EXPECT_EQ(linesWith("callback.unknown_flow_ignored status=success flow_id=F-other"), 1u);
    settle(coordinator);
    EXPECT_EQ(exchanges(), 1u);

    // A failed exchange is not tried again for the same link; after a new start it is.
    server.route("POST /api/v1/auth/browser/exchange", {503, ""});
    // The service answers with the flow F1 again. The link below carries a new code, so it is not
    // taken for the callback handled earlier.
    start(coordinator);
    const QUrl second("wharfside://auth/callback?status=success&flow_id=F1&code=C3");
    coordinator.completeSignIn(second);
    settle(coordinator);
    EXPECT_EQ(exchanges(), 2u);
    EXPECT_EQ(coordinator.errorMessage(), "The server returned an unexpected HTTP 503 response.");
    EXPECT_FALSE(coordinator.statusMessage());
    EXPECT_TRUE(coordinator.isAuthenticated()) << "a failure keeps the signed-in account";
    coordinator.completeSignIn(second);
    settle(coordinator);
    EXPECT_EQ(exchanges(), 2u);
    start(coordinator);
    coordinator.completeSignIn(second);
    settle(coordinator);
    // The three exchanges are the one from the window, the one answered 503, and the one after the
    // new start with the very same link.
    EXPECT_EQ(exchanges(), 3u);
}

TEST_F(BrowserSignIn, TheLoginPageOpensOnlyAsAWebPageAndItsEndsAreShown) {
    // This desktop's own window refuses: the default browser gets the page.
    signInWindows.starts = false;
    BrindleServicesCoordinator coordinator(withWindows());
    coordinator.configureServices();
    settle(coordinator);
    start(coordinator);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://login.brindle.example/flow?f=F1");
    EXPECT_EQ(coordinator.statusMessage(), "Complete sign in in your browser to return to Wharfside.");
    // Falling back to the browser does not end the sign-in: the page is merely shown elsewhere,
    // and the callback is still awaited.
    EXPECT_TRUE(coordinator.isAuthenticating());
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] browser.fallback opened_external_browser"));
    EXPECT_TRUE(
        hasLine("[WHARFSIDE_BRINDLE_AUTH] start.success flow_id=F1 login_host=login.brindle.example"));

    // The user closes the sign-in window.
    signInWindows.starts = true;
    // Starts over while the sign-in in the browser is still waiting; the earlier attempt does not
    // block the new one.
    start(coordinator);
    // Two, because the window that refused to start was recorded as well.
    ASSERT_EQ(signInWindows.windows.size(), 2u);
    // A window reports its end through the same completion as a callback, with no address and an
    // exception in its place.
    signInWindows.windows.back().completion(
        std::nullopt, std::make_exception_ptr(WebAuthenticationSessionError(
                          WebAuthenticationSessionError::Code::canceledLogin, "The user cancelled")));
    ASSERT_TRUE(testing::spinUntil([&] { return !coordinator.isAuthenticating(); }, 10000));
    EXPECT_FALSE(coordinator.statusMessage());
    EXPECT_EQ(coordinator.errorMessage(), "Sign in was cancelled.");
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] browser.cancelled user_cancelled"));

    // A login address of another scheme is never opened: the start fails.
    startAnswers("file:///etc/passwd", "F2");
    const auto shown = signInWindows.windows.size();
    // Returns because isAuthenticating drops, not because a page appears, so the counts below can
    // be compared at once.
    start(coordinator);
    settle(coordinator);
    EXPECT_EQ(signInWindows.windows.size(), shown);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(coordinator.errorMessage(), "The browser login failed.");
    EXPECT_FALSE(coordinator.statusMessage());
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] start.failure BrindleError.authFlowFailed"));
    // Nor is its flow one of this run's.
    coordinator.completeSignIn(QUrl("wharfside://auth/callback?status=success&flow_id=F2&code=C"));
    settle(coordinator);
    // Zero for the whole test: neither the fallback nor the closed window brought a callback, and
    // the link for F2 was ignored.
    EXPECT_EQ(exchanges(), 0u);

    // Without an app key nothing starts.
    values.erase("BRINDLE_SERVICES_APP_KEY");
    BrindleServicesCoordinator unconfigured(withWindows());
    unconfigured.configureServices();
    // The refusal comes within the call, so no wait is needed, and the message names the setting
    // that has to be filled in.
    unconfigured.startSignIn();
    EXPECT_FALSE(unconfigured.isAuthenticating());
    EXPECT_EQ(unconfigured.errorMessage(),
              "Brindle Services is missing BRINDLE_SERVICES_APP_KEY in the app configuration.");
}

TEST_F(BrowserSignIn, AnAccountWithoutAPlanIsOfferedThePackagesPage) {
    // Replaces the profile with a plan that SetUp has set. The account read after the exchange
    // then has none, and the coordinator goes on to the packages page by itself; the test makes no
    // call to openDashboard.
    server.route("GET /api/v1/me", {200, kProfile});
    server.route(
        "POST /api/v1/auth/dashboard-link",
        {200,
         R"({"dashboard_url":"https://brindle.example/packages?t=1","expires_at":"2030-03-01T12:10:00Z"})"});
    BrindleServicesCoordinator coordinator(withWindows());
    coordinator.configureServices();
    settle(coordinator);
    start(coordinator);
    signInWindows.windows.back().completion(
        QUrl("wharfside://auth/callback?status=success&flow_id=F1&code=C"), nullptr);
    settle(coordinator);
    // The missing plan does not undo the sign-in: the account is connected, and the packages page
    // is only offered on top.
    EXPECT_TRUE(coordinator.isAuthenticated());
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] packages.required userID=u1"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://brindle.example/packages?t=1");
    EXPECT_EQ(coordinator.statusMessage(), "Brindle Services packages opened in your browser.");
}

class FixedClock final : public platform::Clock {
  public:
    // Gives the same moment until a test assigns time, so the span to a flow's expiry can be
    // worked out from fixed numbers.
    Date now() const override { return time; }
    Date time = *Date::parseIso8601("2030-03-01T12:00:00Z");
};

// The start answers a flow that expires at 12:10:00; the test's clock says 12:00:00.
class SignInLifecycle : public BrowserSignIn {
  protected:
    // Timers move only when a test calls advance. The clock is separate and does not move with it:
    // after an advance of 600 it still says 12:00:00, so a later start computes its span from the
    // same moment.
    platform::sim::ManualScheduler scheduler;
    FixedClock clock;

    // Both are passed as plain pointers to fixture members, so they stay valid for a coordinator
    // that lives inside the test body.
    BrindleServicesCoordinator::Dependencies timed() {
        auto d = withWindows();
        d.scheduler = &scheduler;
        d.clock = &clock;
        return d;
    }
    // Delivers a link as the desktop hands it to the program.
    void open(BrindleServicesCoordinator& coordinator, const std::string& link) {
        SignInLinkReceiver::receive(QUrl(QString::fromStdString(link)), coordinator);
    }
};

TEST_F(SignInLifecycle, AnAbandonedPageIsCancelledOrExpiresAndItsLinkIsThenIgnored) {
    BrindleServicesCoordinator coordinator(timed());
    coordinator.configureServices();
    settle(coordinator);
    const std::string late = "wharfside://auth/callback?status=success&flow_id=F1&code=C1";

    // The user gives up on the page.
    start(coordinator);
    EXPECT_TRUE(coordinator.isWaitingForBrowser());
    // A cancel takes effect within the call, so the state is checked without a wait.
    coordinator.cancelSignIn();
    EXPECT_FALSE(coordinator.isAuthenticating());
    EXPECT_FALSE(coordinator.isWaitingForBrowser());
    EXPECT_FALSE(coordinator.statusMessage());
    EXPECT_EQ(coordinator.errorMessage(), "Sign in was cancelled.");
    EXPECT_EQ(signInWindows.cancels, 1) << "its window closes";
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] browser.cancelled user_cancelled"));
    // The flow was started by this run but is no longer awaited, so its link is handled like one
    // of an unknown flow and the message about the cancel stays.
    open(coordinator, late);
    EXPECT_EQ(coordinator.errorMessage(), "Sign in was cancelled.");
    EXPECT_EQ(linesWith("callback.unknown_flow_ignored status=success flow_id=F1"), 1u);
    EXPECT_EQ(linesWith("callback.open_url"), 0u);

    // The page expires at the flow's time.
    start(coordinator);
    // From 12:00:00 to the expiry at 12:10:00 there are 600 seconds: after 599 the page is still
    // open, and one second later it has expired.
    scheduler.advance(599);
    EXPECT_TRUE(coordinator.isAuthenticating());
    scheduler.advance(1);
    EXPECT_FALSE(coordinator.isAuthenticating());
    EXPECT_EQ(coordinator.errorMessage(),
              "The sign-in page expired. Sign in again to connect Brindle Services.");
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] browser.expired flow_id=F1"));
    open(coordinator, late);
    EXPECT_EQ(linesWith("callback.unknown_flow_ignored status=success flow_id=F1"), 2u);

    // A clock ahead of the service's still leaves the page a minute.
    clock.time = *Date::parseIso8601("2030-03-01T13:00:00Z");
    // The clock now stands fifty minutes past the expiry at 12:10:00, so the plain difference
    // would be negative and the page would end at once. The lower limit of 60 seconds applies
    // instead: open at 59, over at 60.
    start(coordinator);
    scheduler.advance(59);
    EXPECT_TRUE(coordinator.isAuthenticating());
    scheduler.advance(1);
    EXPECT_FALSE(coordinator.isAuthenticating());
    settle(coordinator);
    EXPECT_EQ(exchanges(), 0u);

    // A Cancel while the service has not answered the start yet: its answer opens nothing.
    server.route(
        "POST /api/v1/auth/browser/start",
        {200,
         R"({"login_url":"https://login.brindle.example/f","flow_id":"F9","expires_at":"2030-03-01T14:00:00Z"})",
         {},
         "delay",
         std::nullopt,
         0.5});
    const auto windows = signInWindows.windows.size();
    // Called directly, because the start helper waits for a page or for the end of the sign-in,
    // and the cancel has to come while the request is still under way.
    coordinator.startSignIn();
    EXPECT_TRUE(coordinator.isWaitingForBrowser());
    coordinator.cancelSignIn();
    EXPECT_FALSE(coordinator.isAuthenticating());
    // settle would return at once here, since the flags are already down. Waiting for the pool
    // lets the late answer arrive, and processEvents hands over what it posted; only then does an
    // unchanged number of windows prove that the answer was dropped.
    kit::kitPool().waitForDone(20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(signInWindows.windows.size(), windows);
    EXPECT_FALSE(hasLine("[WHARFSIDE_BRINDLE_AUTH] start.success flow_id=F9"));
    EXPECT_FALSE(coordinator.isAuthenticating());
}

TEST_F(SignInLifecycle, OnlyTheStartedFlowsCallbackIsTakenAndAnyOtherIsOneEscapedLine) {
    BrindleServicesCoordinator coordinator(timed());
    coordinator.configureServices();
    settle(coordinator);
    // The first link has no flow, and its percent-decoded reason holds a line break followed by
    // what looks like a log line of its own. The second names another flow and the third names
    // none. The last has a flow id that decodes to a carriage return and a terminal escape
    // sequence.
    const char* const strangers[] = {
        "wharfside://auth/"
        "callback?status=failed&reason=evil%0A%5BWHARFSIDE_BRINDLE_AUTH%5D%20exchange.success%20forged",
        "wharfside://auth/callback?status=success&flow_id=F-other&code=C",
        "wharfside://auth/callback?status=success&code=C",
        "wharfside://auth/callback?status=failed&flow_id=%0D%1B%5B2J&reason=x",
    };
    // Takes the visible state before each link and compares it afterwards, so the same check
    // serves the signed-out, waiting and signed-in stages. There is no wait between the two: an
    // unknown link has to be dealt with inside the call.
    const auto sendStrangers = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const char* link : strangers) {
            const auto errorBefore = coordinator.errorMessage();
            const auto statusBefore = coordinator.statusMessage();
            const bool authenticating = coordinator.isAuthenticating();
            const bool authenticated = coordinator.isAuthenticated();
            const auto before = lines.size();
            open(coordinator, link);
            EXPECT_EQ(coordinator.errorMessage(), errorBefore) << link;
            EXPECT_EQ(coordinator.statusMessage(), statusBefore) << link;
            EXPECT_EQ(coordinator.isAuthenticating(), authenticating) << link;
            EXPECT_EQ(coordinator.isAuthenticated(), authenticated) << link;
            // Exactly one new line for each link; the line break hidden in the first one must not
            // turn it into two.
            ASSERT_EQ(lines.size(), before + 1) << link;
            EXPECT_EQ(lines.back().rfind("[WHARFSIDE_BRINDLE_AUTH] callback.unknown_flow_ignored ", 0), 0u)
                << lines.back();
            // Raw control characters could split a line or repaint a terminal, so they must be
            // escaped both in the console line and in the event kept for display.
            EXPECT_EQ(lines.back().find_first_of("\n\r\x1b"), std::string::npos) << lines.back();
            EXPECT_EQ(coordinator.authDebugEvents().back().displayText.find_first_of("\n\r\x1b"),
                      std::string::npos);
        }
    };
    sendStrangers("signed out, no sign-in started");
    // The last link sent is the one with control characters: %0D has become a backslash and r, %1B
    // a backslash and x1b, while the printable [2J stays as it is.
    EXPECT_NE(lines.back().find("flow_id=\\r\\x1b[2J"), std::string::npos) << lines.back();

    start(coordinator);
    // The waiting sign-in has to come through these links unharmed, because the real callback for
    // F1 follows and must still be accepted.
    sendStrangers("waiting for the page");
    // The started flow's own failure is shown.
    open(coordinator, "wharfside://auth/callback?status=failed&flow_id=F1&reason=denied");
    settle(coordinator);
    EXPECT_EQ(coordinator.errorMessage(), "The browser login failed: denied");

    // Signs in through the kit's session without a callback, so the number of exchanges stays at
    // zero for the last check.
    kit::BrindleServices::session()->markAuthenticated(kit::User{"u1", "a@example.org", "Ann", std::nullopt},
                                                       std::nullopt);
    settle(coordinator);
    sendStrangers("signed in");
    EXPECT_EQ(exchanges(), 0u);
}

TEST(BrowserSignInLinks, CallbackKeysAndLoggableLinks) {
    // The key joins scheme, host, status, flow id, code and reason with bars; the path and other
    // parameters such as extra are left out. The order in the query does not matter, and of a
    // repeated name the first value counts, so the fourth link gives failed, not success. A name
    // without a value gives the same empty place as a missing one.
    const struct {
        const char* url;
        const char* key;
    } cases[] = {
        {"wharfside://auth/callback", "wharfside|auth||||"},
        {"wharfside://auth/callback?status=success&flow_id=F&code=C", "wharfside|auth|success|F|C|"},
        {"wharfside://auth/other/path?code=C&extra=1&status=success&flow_id=F",
         "wharfside|auth|success|F|C|"},
        {"wharfside://auth/callback?status=failed&reason=denied&status=success",
         "wharfside|auth|failed|||denied"},
        {"wharfside://auth/callback?code&flow_id=", "wharfside|auth||||"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(BrindleServicesCoordinator::callbackKey(QUrl(row.url)), row.key) << row.url;

    // The query can carry the sign-in code, so it is replaced by an ellipsis before the link is
    // logged.
    EXPECT_EQ(SignInLinkReceiver::loggable("wharfside://auth/callback?code=C"),
              "wharfside://auth/callback?…");
    // A text that is no link, such as a command-line option, passes through unchanged.
    EXPECT_EQ(SignInLinkReceiver::loggable("--list-docks"), "--list-docks");
}

}  // namespace
}  // namespace wharfside
