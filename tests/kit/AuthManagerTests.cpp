/*
 * Drives AuthManager against a local HTTP server and checks what it sends, which token it stores
 * and which session status it leaves. Each test registers answers by method and path, runs an
 * operation to its end, then looks at the recorded requests, the token store and the session. The
 * client and the manager share one token store and one session, so a test can prepare or inspect
 * signed-in state directly.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "../platform/ServiceTestSupport.h"
#include "KitServer.h"
#include "services/kit/AuthManager.h"
#include "services/kit/KitTasks.h"

namespace wharfside::kit {
namespace {

using kittest::Answer;
using kittest::KitServer;

// Constant device data lets a test compare a whole request body with a literal.
class FixedDevice : public DeviceContextProviding {
  public:
    DeviceContext deviceContext() const override {
        return {std::nullopt, "fingerprint-1", AppIdentifier::wharfside, {"*"}};
    }
};

// This user has no name while the profile answer below has "Ann", so a test can tell which of the
// two answers filled the account.
const std::string kAuthSuccess =
    R"({"user":{"id":"u1","email":"a@example.org"},"token":{"type":"Bearer","plain_text_token":"tok-1"}})";
const std::string kProfileAnswer = R"({"data":{"id":"u1","email":"a@example.org","name":"Ann"}})";

// GoogleTest builds a new fixture for each test, so routes, tokens and session never carry over.
// Members are destroyed in reverse order: auth goes first and the server last.
class AuthManagerTest : public ::testing::Test {
  protected:
    KitServer server;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    std::shared_ptr<SessionState> session = std::make_shared<SessionState>();
    std::unique_ptr<AuthManager> auth;

    void SetUp() override {
        // FAIL and GTEST_SKIP both return from SetUp and keep the test body from running, so auth
        // is never used while null. On CI a server that did not start counts as a failure;
        // elsewhere the test is skipped.
        if (!server.isRunning()) {
            if (std::getenv("CI")) FAIL() << "the local test server did not start (python3, openssl)";
            GTEST_SKIP() << "no python3 or openssl";
        }
        auto http = server.session(std::chrono::milliseconds(5000));
        // The client gets the same tokens object as the manager, so a token saved by either side,
        // or by a test, is seen by both. The callback holds its own shared pointer to the session
        // and thus does not depend on the fixture.
        auto client = std::make_shared<APIClient>(
            BrindleConfiguration("key", AppIdentifier::wharfside,
                                 Environment::custom(server.url("/api/v1"), "", 0, "", false)),
            tokens, std::make_shared<URLSessionTransport>(http),
            [session = session] { runOnMainThread([&] { session->markSignedOut(); }); }, http);
        auth = std::make_unique<AuthManager>(client, tokens, session, std::make_shared<FixedDevice>());
    }

    template <class T>
    T await(std::future<T> future) {
        // A std::future can only be moved, so the caller gives it up here and its result is read
        // once.
        return kittest::awaitOperation(std::move(future));
    }

    // Waits for an operation that should fail and returns its error for inspection. Other
    // exception types pass through and fail the test themselves.
    template <class T>
    BrindleError failure(std::future<T> future) {
        try {
            await(std::move(future));
        } catch (const BrindleError& error) {
            return error;
        }
        // ADD_FAILURE records the failure without returning, so a value is still needed; the test
        // is already marked as failed whatever the caller then compares.
        ADD_FAILURE() << "the operation did not fail with a BrindleError";
        return BrindleError(BrindleError::Kind::unauthenticated);
    }

    // Text that is not a JSON object gives an empty object here, so a malformed body shows up as
    // missing keys.
    QJsonObject body(const kittest::ReceivedRequest& request) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    }

    // Puts the fixture in a signed-in state without any request. The token differs from the tok-1
    // and tok-3 of the server answers, so a test can tell a kept token from a replaced one.
    void signIn() {
        tokens->save({"u1", "tok-0"});
        session->markAuthenticated(User{"u1", "a@example.org", std::nullopt, std::nullopt}, std::nullopt);
    }
};

TEST_F(AuthManagerTest, ASuccessfulCallbackIsExchangedWithItsFlowAndReadsTheProfile) {
    server.route("POST /api/v1/auth/browser/exchange", {200, kAuthSuccess});
    server.route("GET /api/v1/me", {200, kProfileAnswer});
    const AccountProfile profile =
        await(auth->completeBrowserLogin(QUrl("wharfside://auth/callback?status=success&code=&flow_id=F")));
    EXPECT_EQ(profile.name, "Ann");
    EXPECT_EQ(tokens->load(), (StoredToken{"u1", "tok-1"}));
    EXPECT_TRUE(session->isAuthenticated());
    // The account comes from the second request: only the profile answer contains a name.
    EXPECT_EQ(session->account(), profile);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Whole objects are compared, so an extra or missing key fails too, while key order does not
    // matter.
    EXPECT_EQ(body(requests[0]),
              QJsonDocument::fromJson(R"({"code":"","flow_id":"F","device_fingerprint":"fingerprint-1",
        "app_identifier":"wharfside","abilities":["*"]})")
                  .object());
    // The profile request already carries the token from the exchange, so that token must be in
    // place before the profile is read.
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer tok-1");
}

TEST_F(AuthManagerTest, FailingCallbacksSendNothing) {
    // The status is matched with case, so Success is invalid. With a repeated status the first one
    // counts: failed followed by success is still a failed flow, here without a reason.
    const std::vector<std::pair<std::string, BrindleError>> cases = {
        {"wharfside://auth/callback?status=success&code&flow_id=F",
         BrindleError(BrindleError::Kind::invalidCallbackURL)},
        {"wharfside://auth/callback?status=success", BrindleError(BrindleError::Kind::invalidCallbackURL)},
        {"wharfside://auth/callback?status=Success&code=c",
         BrindleError(BrindleError::Kind::invalidCallbackURL)},
        {"wharfside://auth/callback?code=c", BrindleError(BrindleError::Kind::invalidCallbackURL)},
        {"wharfside://auth/callback", BrindleError(BrindleError::Kind::invalidCallbackURL)},
        {"wharfside://auth/callback?status=failed&reason=denied", BrindleError::authFlowFailed("denied")},
        {"wharfside://auth/callback?status=failed", BrindleError::authFlowFailed(std::nullopt)},
        {"wharfside://auth/callback?status=failed&status=success&code=c",
         BrindleError::authFlowFailed(std::nullopt)},
    };
    for (const auto& [url, expected] : cases) {
        const BrindleError error = failure(auth->completeBrowserLogin(QUrl(QString::fromStdString(url))));
        EXPECT_EQ(error.kind(), expected.kind()) << url;
        EXPECT_EQ(error.errorDescription(), expected.errorDescription()) << url;
    }
    EXPECT_EQ(BrindleError::authFlowFailed("denied").errorDescription(), "The browser login failed: denied");
    // All these callbacks are turned down locally, before any request, and the session stays
    // anonymous.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(session->status(), AuthStatus::anonymous());
}

TEST_F(AuthManagerTest, AnUnverifiedPasswordLoginLeavesTheSessionPending) {
    server.route("POST /api/v1/auth/login",
                 {403, R"({"error":{"code":"email_unverified","message":"verify"}})"});
    const BrindleError error = failure(auth->login("typed@example.org", "pw"));
    EXPECT_EQ(error.errorDescription(), "Email verification is required.");
    // The server's answer contains no address, so the pending status must take the one the caller
    // typed.
    EXPECT_EQ(session->status(), AuthStatus::pendingVerification("typed@example.org"));
    EXPECT_EQ(tokens->load(), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(body(server.requests()[0])["mode"].toString(), "password");

    // Registering the same route again changes its answer, which lets one test go through several
    // server replies.
    server.route("POST /api/v1/auth/login",
                 {401, R"({"error":{"code":"invalid_credentials","message":"no"}})"});
    EXPECT_EQ(failure(auth->login("typed@example.org", "pw")).kind(), BrindleError::Kind::invalidCredentials);
}

TEST_F(AuthManagerTest, SignInsStoreTheTokenThenAuthenticate) {
    server.route("POST /api/v1/auth/login", {200, kAuthSuccess});
    await(auth->login("a@example.org", "pw"));
    EXPECT_EQ(tokens->load(), (StoredToken{"u1", "tok-1"}));
    EXPECT_TRUE(session->isAuthenticated());
    // A password login takes the user from the login answer and does not load the profile, unlike
    // the browser login, so there is no account yet.
    EXPECT_EQ(session->account(), std::nullopt);

    server.route("POST /api/v1/auth/register", {201, R"({"user_id":"u2","requires_verification":false})"});
    EXPECT_EQ(await(auth->registerAccount("b@example.org", std::nullopt, std::nullopt, "cf")).userId, "u2");
    // The session waits for verification even though the answer says requires_verification is
    // false, and this replaces the authenticated status left by the login above.
    EXPECT_EQ(session->status(), AuthStatus::pendingVerification("b@example.org"));

    server.route("POST /api/v1/auth/login", {200, R"({"requires_code":true})"});
    await(auth->requestLoginCode("c@example.org"));
    EXPECT_EQ(session->status(), AuthStatus::pendingVerification("c@example.org"));
    // The list holds every request of this test, so the code request is the last one.
    const auto requests = server.requests();
    EXPECT_EQ(body(requests.back())["mode"].toString(), "email_code");
    EXPECT_FALSE(body(requests.back()).contains("password"));
}

// Three answers are told apart. Neither authenticated nor requiring a code: the call succeeds and
// changes nothing. Still requiring a code: the call fails as an invalid code. Authenticated with a
// token: user and token are replaced.
TEST_F(AuthManagerTest, CodeAnswers) {
    signIn();
    server.route("POST /api/v1/auth/login/code", {200, R"({"authenticated":false,"requires_code":false})"});
    await(auth->verifyLoginCode("a@example.org", "1"));
    EXPECT_EQ(tokens->load(), (StoredToken{"u1", "tok-0"}));
    EXPECT_TRUE(session->isAuthenticated());

    server.route("POST /api/v1/auth/login/code", {200, R"({"authenticated":false,"requires_code":true})"});
    EXPECT_EQ(failure(auth->verifyLoginCode("a@example.org", "2")).kind(),
              BrindleError::Kind::verificationCodeInvalid);
    // A wrong code must not cost the user the existing sign-in, so tok-0 is still stored.
    EXPECT_EQ(tokens->load(), (StoredToken{"u1", "tok-0"}));

    server.route(
        "POST /api/v1/auth/login/code",
        {200,
         R"({"user":{"id":"u3","email":"c@x"},"token":{"type":"Bearer","plain_text_token":"tok-3"},"authenticated":true,"requires_code":false})"});
    await(auth->verifyLoginCode("c@x", "3"));
    EXPECT_EQ(tokens->load(), (StoredToken{"u3", "tok-3"}));
    EXPECT_EQ(session->user()->id, "u3");
}

TEST_F(AuthManagerTest, LogoutSignsOutEvenWhenTheServiceIsGone) {
    signIn();
    server.route("POST /api/v1/auth/logout", {204, ""});
    await(auth->logout());
    EXPECT_EQ(tokens->load(), std::nullopt);
    EXPECT_EQ(session->status(), AuthStatus::anonymous());
    // The logout request needs the old token, so the store may be cleared only after the request
    // has been built.
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer tok-0");

    signIn();
    server.stop();
    // The network error still reaches the caller, but the local sign-out happens regardless:
    // token, status and user are all gone afterwards.
    EXPECT_EQ(failure(auth->logout()).kind(), BrindleError::Kind::network);
    EXPECT_EQ(tokens->load(), std::nullopt);
    EXPECT_EQ(session->status(), AuthStatus::anonymous());
    EXPECT_EQ(session->user(), std::nullopt);
}

TEST_F(AuthManagerTest, RevokingThisDeviceSignsOutOnlyWhenTheListSaysSo) {
    // The current device has a numeric id in the JSON, yet the caller passes "7" as text, so ids
    // must match across both forms.
    const std::string list = R"({"devices":[{"id":"d1","current":false},{"id":7,"current":true}]})";
    server.route("DELETE /api/v1/auth/devices/d1", {204, ""});
    server.route("DELETE /api/v1/auth/devices/7", {204, ""});

    signIn();
    server.route("GET /api/v1/auth/devices", {200, list});
    // Device d1 is listed with current false, so revoking it leaves the session alone; revoking 7,
    // listed as current, also clears the token and the session.
    await(auth->revokeDevice("d1"));
    EXPECT_TRUE(session->isAuthenticated());
    await(auth->revokeDevice("7"));
    EXPECT_EQ(tokens->load(), std::nullopt);
    EXPECT_EQ(session->status(), AuthStatus::anonymous());

    signIn();
    // With the list unreadable, nothing says that 7 is this device. The revocation is still sent,
    // but the user stays signed in.
    server.route("GET /api/v1/auth/devices", {500, "<html/>"});
    // Dropping the earlier requests makes the indexes below count from this call: the device list
    // first, then the DELETE.
    server.clearRequests();
    await(auth->revokeDevice("7"));
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_EQ(tokens->load(), (StoredToken{"u1", "tok-0"}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_EQ(requests[1].target, "/api/v1/auth/devices/7");
}

TEST_F(AuthManagerTest, AnIdIsOneSegmentOfThePath) {
    server.route("GET /api/v1/auth/devices", {200, R"({"devices":[]})"});
    // A slash inside an id has to travel as %2F and a space as %20; a bare slash would split the
    // id into further path segments and address another resource.
    server.route("DELETE /api/v1/auth/passkeys/..%2F..%2Faccount", {204, ""});
    server.route("DELETE /api/v1/auth/devices/a%2Fb%20c", {204, ""});
    await(auth->deletePasskey("../../account"));
    await(auth->revokeDevice("a/b c"));
    // Percent-encoding leaves dots as they are, and a segment of one or two dots has a special
    // meaning in a URL path, so such ids are refused instead of escaped.
    for (const char* id : {"..", ".", ""}) {
        EXPECT_EQ(failure(auth->deletePasskey(id)).kind(), BrindleError::Kind::network) << id;
        EXPECT_EQ(failure(auth->revokeDevice(id)).kind(), BrindleError::Kind::network) << id;
    }
    const auto requests = server.requests();
    // One request for the passkey and two for the device, list then DELETE, make three, so the
    // refused ids sent nothing, not even a request for the list.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/api/v1/auth/passkeys/..%2F..%2Faccount");
    EXPECT_EQ(requests[2].target, "/api/v1/auth/devices/a%2Fb%20c");
}

TEST_F(AuthManagerTest, PasskeysGoToTheServiceAsTheCallerGaveThem) {
    server.route("POST /api/v1/auth/login/passkey/options",
                 {200, R"({"challenge":"c1","allow_credentials":[]})"});
    server.route("POST /api/v1/auth/login/passkey/verify", {200, kAuthSuccess});
    server.route("GET /api/v1/auth/passkeys", {200, R"({"passkeys":[{"id":"p1","name":"Key"}]})"});
    const auto options = await(auth->passkeyLoginOptions("a@example.org"));
    EXPECT_TRUE(options.contains("allow_credentials"));
    // The credential id mixes a non-ASCII letter with + and /, which would reveal any re-encoding
    // on the way to the service.
    await(auth->loginWithPasskey(PasskeyLoginVerifyRequest(
        "cred-\u00e9+/", "raw", {"AAEC", "{\"type\":\"webauthn.get\"}", "sig=="}, AppIdentifier::wharfside,
        std::nullopt, "fp", std::vector<std::string>{"*"})));
    EXPECT_TRUE(session->isAuthenticated());
    EXPECT_EQ(await(auth->listPasskeys()).at(0).name, "Key");
    // Request 0 asked for the login options, so the verification is at index 1.
    const auto sent = body(server.requests().at(1));
    EXPECT_EQ(sent["credential_id"].toString(), QString::fromUtf8("cred-\u00e9+/"));
    // The call above passes no type, so this value is filled in by the request itself.
    EXPECT_EQ(sent["type"].toString(), "public-key");
    // The client data is JSON text but has to arrive as one string, not as a nested object.
    EXPECT_EQ(sent["response"].toObject()["client_data_json"].toString(), "{\"type\":\"webauthn.get\"}");
}

}  // namespace
}  // namespace wharfside::kit
