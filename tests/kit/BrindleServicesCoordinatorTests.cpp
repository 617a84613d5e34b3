#include <gtest/gtest.h>

#include <QThreadPool>
#include <map>

#include "KitServer.h"
#include "platform/UserDefaults.h"
#include "services/BrindleServicesCoordinator.h"
#include "services/kit/BrindleServices.h"
#include "services/kit/TokenStore.h"

namespace wharfside {
namespace {

using kit::AccountProfile;
using kit::kittest::KitServer;

const std::string kProfile = R"({"data":{"id":"u1","email":"a@example.org","name":"Ann"}})";

// The coordinator with its configuration values, console and browser under the test's control.
class Coordinator : public ::testing::Test {
  protected:
    testing::TempFolder folder;
    platform::UserDefaults defaults{folder.path() / "defaults.json"};
    std::map<std::string, std::string> values;
    std::vector<std::string> lines;
    std::vector<QUrl> opened;
    bool browserTakes = true;
    std::shared_ptr<kit::InMemoryTokenStore> tokens = std::make_shared<kit::InMemoryTokenStore>();
    std::shared_ptr<kit::HTTPTransport> transport;

    BrindleServicesCoordinator::Dependencies dependencies() {
        BrindleServicesCoordinator::Dependencies d;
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
        kit::BrindleServices::configure("", kit::AppIdentifier::wharfside,
                                        kit::Environment::custom(QUrl("http://127.0.0.1:9/api/v1"), "", 0, "", false),
                                        std::make_shared<kit::InMemoryTokenStore>(),
                                        std::make_shared<kit::URLSessionTransport>(
                                            std::make_shared<kit::HTTPSession>(kit::HTTPSession::Options{})));
        QThreadPool::globalInstance()->waitForDone(10000);
    }
    bool hasLine(const std::string& start) const {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(start, 0) == 0; });
    }
};

TEST_F(Coordinator, TheLaunchConfigurationChoosesTheServerAndTheKey) {
    // A closed port on the loopback address: a restore started here reaches nothing else.
    values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = "http://127.0.0.1:9/api/v1";
    values["BRINDLE_SERVICES_TEST_BASE_URL"] = "http://127.0.0.1:9/test/api/v1";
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
        values.erase("BRINDLE_SERVICES_ENVIRONMENT");
        values.erase("BRINDLE_SERVICES_APP_KEY");
        if (row.environment) values["BRINDLE_SERVICES_ENVIRONMENT"] = *row.environment;
        if (row.key) values["BRINDLE_SERVICES_APP_KEY"] = *row.key;
        lines.clear();
        BrindleServicesCoordinator coordinator(dependencies());
        coordinator.configureServices();
        EXPECT_EQ(coordinator.selectedServer(), row.server) << row.environment.value_or("none");
        EXPECT_EQ(coordinator.isConfigured(), row.configured) << row.key.value_or("none");
        EXPECT_EQ(kit::BrindleServices::configuration().appKey, row.configured ? (row.key == "k2" ? "k2" : "k1") : "");
        ASSERT_FALSE(lines.empty());
        const std::string base = row.server == BrindleServicesServer::test ? "http://127.0.0.1:9/test/api/v1"
                                                                            : "http://127.0.0.1:9/api/v1";
        EXPECT_EQ(lines.front(), "[WHARFSIDE_BRINDLE_AUTH] configure server=" +
                                     std::string(toRaw(row.server)) + " base_url=" + base +
                                     " app_key_present=" + (row.configured ? "true" : "false"));
        // A configured kit tries the stored sign-in at once.
        EXPECT_EQ(hasLine("[WHARFSIDE_BRINDLE_AUTH] restore.start"), row.configured);
        testing::spinUntil([&] { return !coordinator.isRestoringSession(); }, 20000);
    }
    // Base addresses that are no https (http only on loopback) are ignored.
    values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = "http://example.org/api/v1";
    BrindleServicesCoordinator coordinator(dependencies());
    EXPECT_EQ(coordinator.environmentFor(BrindleServicesServer::production), kit::Environment::production());
}

class CoordinatorOnServer : public Coordinator {
  protected:
    KitServer server;

    void SetUp() override {
        if (!server.isRunning()) {
            if (std::getenv("CI")) FAIL() << "the local test server did not start (python3, openssl)";
            GTEST_SKIP() << "no python3 or openssl";
        }
        transport = std::make_shared<kit::URLSessionTransport>(server.session(std::chrono::milliseconds(10000)));
        values["BRINDLE_SERVICES_APP_KEY"] = "key";
        values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = server.url("/api/v1").toString().toStdString();
        values["BRINDLE_SERVICES_TEST_BASE_URL"] = server.url("/test/api/v1").toString().toStdString();
    }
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
    for (const auto& line : lines) EXPECT_EQ(line.find("tok-1"), std::string::npos) << line;

    // A 401 without body: a miss, only logged.
    server.route("GET /api/v1/me", {401, ""});
    lines.clear();
    BrindleServicesCoordinator missed(dependencies());
    missed.configureServices();
    settle(missed);
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] restore.miss Persisted session returned HTTP 401")) << lines.back();
    EXPECT_FALSE(missed.errorMessage());

    // A refresh answered 503 shows the kit's error.
    server.route("GET /api/v1/me", {503, ""});
    missed.refreshAccount();
    EXPECT_EQ(missed.statusMessage(), "Refreshing Brindle Services account...");
    settle(missed);
    EXPECT_EQ(missed.errorMessage(), "The server returned an unexpected HTTP 503 response.");
    EXPECT_FALSE(missed.statusMessage());
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] refresh.failure BrindleError.invalidResponse(statusCode: 503)"));
}

TEST_F(CoordinatorOnServer, ASwitchSignsOutOnTheOldServerFirst) {
    tokens->save({"u1", "tok-1"});
    server.route("GET /api/v1/me", {200, kProfile});
    server.route("POST /api/v1/auth/logout", {204, ""});
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    settle(coordinator);
    server.clearRequests();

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
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().target, "/api/v1/auth/logout");
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] configure server=test base_url=" +
                        server.url("/test/api/v1").toString().toStdString()));
}

TEST_F(CoordinatorOnServer, DashboardLinksOpenOnlyAsWebPages) {
    tokens->save({"u1", "tok-1"});
    server.route("GET /api/v1/me", {200, kProfile});
    server.route("POST /api/v1/auth/dashboard-link",
                 {200, R"({"dashboard_url":"https://brindle.example/billing?t=1","expires_at":"2030-03-01T12:10:00Z"})"});
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    settle(coordinator);

    coordinator.openDashboard(kit::DashboardDestination::billing);
    EXPECT_EQ(coordinator.statusMessage(), "Opening Brindle Services packages...");
    coordinator.openDashboard(kit::DashboardDestination::billing);  // while fetching: nothing
    settle(coordinator);
    EXPECT_EQ(coordinator.statusMessage(), "Brindle Services packages opened in your browser.");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().toString(), "https://brindle.example/billing?t=1");
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] dashboard.link host=brindle.example destination=billing"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.find("dashboard.request") != std::string::npos; }),
              1);

    // A link of another scheme never reaches the opener.
    server.route("POST /api/v1/auth/dashboard-link",
                 {200, R"({"dashboard_url":"file:///etc/passwd","expires_at":"2030-03-01T12:10:00Z"})"});
    coordinator.openDashboard(kit::DashboardDestination::dashboard);
    settle(coordinator);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(coordinator.errorMessage(), "macOS could not open the Brindle Services browser link.");
    EXPECT_TRUE(hasLine("[WHARFSIDE_BRINDLE_AUTH] dashboard.open_failed workspace_open_returned_false"));
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("billing?t=1"), std::string::npos) << line;
        EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
    }
}

TEST_F(Coordinator, PlanTextsFollowTheStorageStateOnlyWhileSignedIn) {
    values["BRINDLE_SERVICES_PRODUCTION_BASE_URL"] = "http://127.0.0.1:9/api/v1";
    BrindleServicesCoordinator coordinator(dependencies());
    coordinator.configureServices();
    const auto profile = [](std::string status, bool plan, bool upload) {
        kit::AccountServiceState storage;
        storage.status = std::move(status);
        if (plan) storage.plan = kit::AccountServicePlan{"storage", "pro", "Pro", 0, "", "", {}, {}};
        storage.actions.upload = upload;
        return AccountProfile{"u1", "a@example.org", std::nullopt, std::nullopt, std::nullopt, kit::AccountServices{storage}};
    };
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
        kit::BrindleServices::session()->markAuthenticated(kit::User{"u1", "a@example.org", std::nullopt, std::nullopt},
                                                           row.account);
        testing::spinUntil([&] { return coordinator.isAuthenticated() && coordinator.account() == row.account; });
        EXPECT_EQ(coordinator.storagePlanSummary(), row.summary) << row.account.services->storage->status;
        EXPECT_EQ(coordinator.storageStatusText(), row.status) << row.account.services->storage->status;
        EXPECT_EQ(coordinator.storagePackageRequired(), row.required) << row.account.services->storage->status;
    }
    kit::BrindleServices::session()->markSignedOut();
    testing::spinUntil([&] { return !coordinator.isAuthenticated(); });
    EXPECT_EQ(coordinator.storagePlanSummary(), "Not active");
    EXPECT_EQ(coordinator.storageStatusText(), "Available after sign in");
}

TEST(AuthDebugLogTest, TheLogKeepsThirtyLinesAndGivesNoSecretAway) {
    EXPECT_EQ(logDigest("abc"), "ba7816bf8f01");
    EXPECT_EQ(logDigest(""), "missing");
    EXPECT_EQ(logDigest(std::nullopt), "missing");
    EXPECT_EQ(parseAuthCallback(QUrl("wharfside://auth/callback")), "status=unknown flow_id=missing code_hash=missing");
    EXPECT_EQ(parseAuthCallback(QUrl("wharfside://auth/callback?status=success&flow_id=F&code=abc&code=x")),
              "status=success flow_id=F code_hash=ba7816bf8f01");
    EXPECT_EQ(parseAuthCallback(QUrl("wharfside://auth/callback?code=&status=")),
              "status=unknown flow_id=missing code_hash=missing");

    std::vector<std::string> lines;
    BrindleServicesCoordinator::Dependencies d;
    d.console = [&](const std::string& line) { lines.push_back(line); };
    BrindleServicesCoordinator coordinator(std::move(d));
    for (int i = 1; i <= 31; ++i) coordinator.logAuthEvent("event" + std::to_string(i), "detail");
    ASSERT_EQ(coordinator.authDebugEvents().size(), 30u);
    const std::string first = coordinator.authDebugEvents().front().displayText;
    EXPECT_NE(first.find(" event2 detail"), std::string::npos) << first;
    EXPECT_EQ(first.rfind("event2", 0), std::string::npos) << "the line starts with its time";
    EXPECT_EQ(lines.back(), "[WHARFSIDE_BRINDLE_AUTH] event31 detail");
}

}  // namespace
}  // namespace wharfside
