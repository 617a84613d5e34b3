/*
 * Runs APIClient against a local HTTP server and checks both ends of an exchange: what reached the
 * server, and which value or BrindleError came back. A test usually sets the answer for a method
 * and path with route, makes the call through a client from the fixture, and then reads
 * server.requests() or lets failure turn the thrown error into a value to compare. The fixture and
 * its clients share one token store, and the client's callback signs the fixture's session out, so
 * the order of the steps after a 401 can be observed. Uploads and downloads go to complete
 * addresses outside the API's base path and must not carry the service's own headers.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "KitServer.h"
#include "services/kit/APIClient.h"
#include "services/kit/SessionState.h"

namespace wharfside::kit {
namespace {

using kittest::Answer;
using kittest::KitServer;

// The smallest body that can travel both ways: one required string, enough to provoke a missing
// key, a wrong type and an escaped character.
struct Echo {
    std::string name;
    friend bool operator==(const Echo&, const Echo&) = default;
};

}  // namespace

// A specialization cannot be declared inside an unnamed namespace nested in that of its template,
// so that namespace is closed above and opened again below. Echo remains visible because all of
// this is one translation unit.
template <>
struct KitCoder<Echo> {
    // The reader carries the coding path, so a failure names its place: a missing key is reported
    // at <root>, a value of the wrong type at name.
    static Echo decode(JsonView value, const CodingPath& path) {
        KitObjectReader reader(value, path);
        return {reader.required<std::string>("name")};
    }
    static Json encode(const Echo& echo) { return KitObjectWriter().set("name", echo.name).take(); }
};

// Failures print as their case and text.
void PrintTo(const BrindleError& error, std::ostream* out) {
    *out << "BrindleError(" << static_cast<int>(error.kind()) << ", \"" << error.errorDescription() << "\")";
}

namespace {

// GoogleTest builds a new fixture object for each test, so stored tokens, the session state and
// the log do not carry over from one test to the next.
class APIClientTest : public ::testing::Test {
  protected:
    KitServer server;
    // Shared with the clients, so a test can save a token after the client was made and can see
    // whether the client removed it.
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    SessionState session;
    // What the store and the session held when the client reported the 401.
    std::vector<std::string> unauthenticatedLog;

    // Without a running server the tests are skipped on an ordinary machine, but they fail when CI
    // is set, so that they cannot drop out of CI unnoticed.
    void SetUp() override {
        if (!server.isRunning()) {
            if (std::getenv("CI")) FAIL() << "the local test server did not start (python3, openssl)";
            GTEST_SKIP() << "no python3 or openssl";
        }
    }

    BrindleConfiguration configuration(const QUrl& base) const {
        return BrindleConfiguration("app-key-1", AppIdentifier::wharfside,
                                    Environment::custom(base, "", 0, "", false));
    }

    // Gives the client a session of the test server, or sessionOverride, in which case timeout is
    // ignored. The same session serves the transport and the client's last argument. The callback
    // captures the fixture, so the client must not outlive the test.
    std::unique_ptr<APIClient> client(std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                                      std::shared_ptr<HTTPSession> sessionOverride = nullptr) {
        auto http = sessionOverride ? sessionOverride : server.session(timeout);
        return std::make_unique<APIClient>(
            configuration(server.url("/api/v1")), tokens, std::make_shared<URLSessionTransport>(http),
            [this] {
                // The store is read inside the callback, so the entry shows whether the token was
                // already gone at that moment; a check after the call could not tell the order.
                unauthenticatedLog.push_back(tokens->load() ? "token" : "no token");
                session.markSignedOut();
            },
            http);
    }

    // Runs the call and returns its BrindleError for comparison. An exception of another type is
    // not caught and fails the test by itself.
    template <class Call>
    BrindleError failure(Call&& call) {
        try {
            call();
        } catch (const BrindleError& error) {
            return error;
        }
        // ADD_FAILURE records the failure and goes on, where FAIL would need a function returning
        // void. The error returned next only satisfies the return type; the test has failed
        // already.
        ADD_FAILURE() << "the call did not fail with a BrindleError";
        return BrindleError(BrindleError::Kind::unauthenticated);
    }
};

TEST_F(APIClientTest, RequestsCarryThePathQueryKeyTokenAndBodyHeaders) {
    server.route("GET /api/v1/me", {200, R"({"name":"a"})"});
    server.route("POST /api/v1/files", {200, R"({"name":"b"})"});
    auto api = client();
    // Three spellings of one route, which must all reach /api/v1/me. They are sent before a token
    // is stored, so the loop further down can demand that Authorization is absent.
    for (const char* path : {"/me", "me", "me/"})
        EXPECT_EQ(api->send<Echo>({HTTPMethod::get, path}).name, "a");
    // Saved after the client was made: the token has to be read for each request, not once at
    // construction.
    tokens->save({"u1", "secret-token-1"});
    api->send({HTTPMethod::get, "/me", {{"per_page", "50"}, {"cursor", "abc"}}});
    api->send({HTTPMethod::post, "files", {}, RequestBody(Echo{"x/y"})});

    const auto requests = server.requests();
    // An ASSERT, since the indexes below would run past the end of a shorter list.
    ASSERT_EQ(requests.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].target, "/api/v1/me");
        EXPECT_EQ(requests[i].header("X-App-Key"), "app-key-1");
        EXPECT_EQ(requests[i].header("Accept"), "application/json");
        EXPECT_EQ(requests[i].header("Authorization"), std::nullopt);
        EXPECT_EQ(requests[i].header("Content-Type"), std::nullopt);
    }
    EXPECT_EQ(requests[3].target, "/api/v1/me?per_page=50&cursor=abc");
    EXPECT_EQ(requests[3].header("Authorization"), "Bearer secret-token-1");
    // Content-Type belongs to a body, so a GET lacks it even with a token and a query.
    EXPECT_EQ(requests[3].header("Content-Type"), std::nullopt);
    EXPECT_EQ(requests[4].method, "POST");
    EXPECT_EQ(requests[4].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[4].header("X-App-Key"), "app-key-1");
    // The encoder writes the slash as \/, which JSON allows and which decodes to the same text.
    EXPECT_EQ(requests[4].body, R"({"name":"x\/y"})");
}

TEST_F(APIClientTest, BuildsPathsAndQueriesWithoutSending) {
    auto api = client();
    const auto url = [&](APIRoute route) {
        return api->makeRequest(route).url.toString(QUrl::FullyEncoded).toStdString();
    };
    const std::string base = server.url("/api/v1").toString().toStdString();
    EXPECT_EQ(url({HTTPMethod::get, "/account/export/"}), base + "/account/export");
    // The blank is escaped, but an escape already in the path is left alone: %2F becomes neither
    // %252F nor a slash that would add a path segment.
    EXPECT_EQ(url({HTTPMethod::get, "a b/%2F"}), base + "/a%20b/%2F");
    // Characters that would split the query are escaped inside a value. So is the plus, which many
    // servers read as a blank. An item without a value gives its bare name, with no equals sign.
    EXPECT_EQ(url({HTTPMethod::get, "x", {{"q", "a&b=c d+"}, {"flag", std::nullopt}}}),
              base + "/x?q=a%26b%3Dc%20d%2B&flag");
    EXPECT_EQ(url({HTTPMethod::get, "x", {}}), base + "/x");

    // Only https, or http to this machine.
    for (const char* address : {"http://example.org/api/v1", "ftp://127.0.0.1/api/v1", "file:///tmp/api"}) {
        // The ftp case names this very machine, so the scheme is checked as well as the host. The
        // expected error names the route and not the address.
        APIClient other(configuration(QUrl(address)), tokens,
                        std::make_shared<URLSessionTransport>(server.session()), {});
        EXPECT_EQ(failure([&] {
                      other.makeRequest({HTTPMethod::get, "/me"});
                  }),
                  BrindleError::network("Invalid API URL for route /me."))
            << address;
    }
    APIClient local(configuration(QUrl("http://127.0.0.1:1/api/v1")), tokens,
                    std::make_shared<URLSessionTransport>(server.session()), {});
    EXPECT_EQ(local.makeRequest({HTTPMethod::get, "me"}).url.toString().toStdString(),
              "http://127.0.0.1:1/api/v1/me");
}

TEST_F(APIClientTest, AnswersAreClassifiedByStatus) {
    const std::string envelope = R"({"error":{"code":"storage_quota_exceeded","message":"full"}})";
    struct Case {
        Answer answer;
        BrindleError expected;
    };
    // Under 422 the body decides: an errors object, even an empty one, means failed validation,
    // while an error envelope goes by its code, just as under 400. A 429 is rateLimited whatever
    // its body, and a Retry-After that holds a date gives no delay. An unknown code such as teapot
    // keeps its code and message, and a body that is no envelope leaves only the status.
    const std::vector<Case> cases = {
        {{422, R"({"message":"bad","errors":{"email":["taken"]}})"},
         BrindleError::validationFailed({{"email", {"taken"}}})},
        {{422, R"({"message":"bad","errors":{}})"}, BrindleError::validationFailed({})},
        {{422, envelope}, BrindleError(BrindleError::Kind::storageQuotaExceeded)},
        {{400, envelope}, BrindleError(BrindleError::Kind::storageQuotaExceeded)},
        {{429, "<html></html>", {{"Retry-After", "30"}}}, BrindleError::rateLimited(30)},
        {{429, "", {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}},
         BrindleError::rateLimited(std::nullopt)},
        {{429, R"({"error":{"code":"rate_limited","message":"slow"}})", {{"Retry-After", "2.5"}}},
         BrindleError::rateLimited(2.5)},
        {{302, "", {{"Location", "/api/v1/elsewhere"}}}, BrindleError::invalidResponse(302)},
        {{503, "<html>down</html>"}, BrindleError::invalidResponse(503)},
        {{418, R"({"error":{"code":"teapot","message":"I am one"}})"},
         BrindleError::server("teapot", "I am one", std::nullopt)},
    };
    auto api = client();
    for (const auto& [answer, expected] : cases) {
        // Sets the answer for the same method and path again, so each round sees its own case.
        server.route("GET /api/v1/thing", answer);
        EXPECT_EQ(failure([&] {
                      api->send({HTTPMethod::get, "thing"});
                  }),
                  expected)
            << answer.status << " " << answer.body;
    }
    // The redirect was not followed.
    for (const auto& request : server.requests()) EXPECT_EQ(request.target, "/api/v1/thing");
    // No case above is a 401, so the callback must not have run.
    EXPECT_FALSE(unauthenticatedLog.size());
}

// HTTP parsers drop blanks around a header's value, so values as the Part spells them are handed to
// the classifier directly.
TEST_F(APIClientTest, OnlyAWholeNumberIsARetryDelay) {
    auto api = client();
    // Whole means that the entire text has to be the number, not that it is an integer: 0.5
    // passes, while 30s and a 30 with a blank on either side give no delay.
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"30", 30},         {"30 ", std::nullopt}, {" 30", std::nullopt},
        {"", std::nullopt}, {"0.5", 0.5},          {"30s", std::nullopt}};
    for (const auto& [value, delay] : cases) {
        // The header name is in capitals here and in mixed case in the test above; both must be
        // found, as HTTP header names ignore case.
        HTTPResponse response{429, {{{"RETRY-AFTER", value}}}};
        EXPECT_EQ(failure([&] { api->validate("<html></html>", response); }),
                  BrindleError::rateLimited(delay))
            << "'" << value << "'";
    }
}

TEST_F(APIClientTest, EmptyAndUndecodableSuccessfulAnswers) {
    auto api = client();
    server.route("DELETE /api/v1/thing", {204, ""});
    // The untyped send decodes nothing, so an empty 204 is a success; the typed one below fails on
    // the same answer, because empty text is no JSON value.
    EXPECT_NO_THROW(api->send({HTTPMethod::delete_, "thing"}));
    const BrindleError empty = failure([&] { api->send<Echo>({HTTPMethod::delete_, "thing"}); });
    EXPECT_EQ(empty.kind(), BrindleError::Kind::decodingFailed);
    // rfind with position 0 tests for a prefix. The text after it is left open, so the test does
    // not depend on how the parser words its complaint.
    EXPECT_EQ(empty.errorDescription().rfind(
                  "The server response could not be decoded: Corrupt data at <root>: ", 0),
              0u)
        << empty.errorDescription();

    server.route("GET /api/v1/thing", {200, R"({"other":1})"});
    EXPECT_EQ(failure([&] {
                  api->send<Echo>({HTTPMethod::get, "thing"});
              }).errorDescription(),
              "The server response could not be decoded: Missing key 'name' at <root>: No value associated "
              "with key "
              "\"name\".");
    // The key is present but holds a number, so the error gives name as the place instead of
    // <root>.
    server.route("GET /api/v1/thing", {200, R"({"name":5})"});
    EXPECT_EQ(failure([&] {
                  api->send<Echo>({HTTPMethod::get, "thing"});
              })
                  .errorDescription()
                  .rfind("The server response could not be decoded: Type mismatch for String at name: ", 0),
              0u);
}

TEST_F(APIClientTest, UnauthorizedRemovesTheTokenAndSignsOutFirst) {
    auto api = client();
    const User user{"u1", "a@example.org", std::nullopt, std::nullopt};
    for (const Answer& answer : {Answer{401, "<html>no</html>"},
                                 Answer{401, R"({"error":{"code":"unauthenticated","message":"x"}})"}}) {
        // The round before ended signed out with an empty store, so each round has to sign in
        // again first.
        tokens->save({"u1", "tok"});
        session.markAuthenticated(user, std::nullopt);
        unauthenticatedLog.clear();
        server.route("GET /api/v1/me", answer);
        const BrindleError error = failure([&] { api->send({HTTPMethod::get, "me"}); });
        // The body only selects the error: HTML gives invalidResponse(401), the envelope gives
        // unauthenticated. The sign-out checked below is the same for both.
        EXPECT_EQ(error, answer.body.front() == '<' ? BrindleError::invalidResponse(401)
                                                    : BrindleError(BrindleError::Kind::unauthenticated));
        // Comparing the whole log also proves that the callback ran exactly once.
        EXPECT_EQ(unauthenticatedLog, std::vector<std::string>{"no token"});
        EXPECT_EQ(tokens->load(), std::nullopt);
        EXPECT_EQ(session.status(), AuthStatus::anonymous());
        EXPECT_EQ(session.user(), std::nullopt);
    }
}

// A store whose removal fails still lets the 401 through as it is.
class FailingClearStore : public InMemoryTokenStore {
  public:
    using InMemoryTokenStore::InMemoryTokenStore;
    // Throws a BrindleError of the kind network, so if it escaped from the client the test would
    // see it as a different error from the expected invalidResponse(401).
    void clear() override { throw BrindleError::network("Keychain delete failed with status 5."); }
};

TEST_F(APIClientTest, AFailingTokenRemovalDoesNotChangeTheOutcome) {
    auto store = std::make_shared<FailingClearStore>(StoredToken{"u1", "tok"});
    bool signedOut = false;
    APIClient api(configuration(server.url("/api/v1")), store,
                  std::make_shared<URLSessionTransport>(server.session()), [&] { signedOut = true; });
    server.route("GET /api/v1/me", {401, "<html></html>"});
    EXPECT_EQ(failure([&] { api.send({HTTPMethod::get, "me"}); }), BrindleError::invalidResponse(401));
    // The failed removal must not keep the callback from running either.
    EXPECT_TRUE(signedOut);
}

TEST_F(APIClientTest, TransferFailuresAreNetworkErrorsThatNameNoSecret) {
    tokens->save({"u1", "very-secret-token"});
    server.route("GET /api/v1/half", {200, std::string(4000, 'x'), {}, "half"});
    server.route("GET /api/v1/silent", {200, "", {}, "silent"});
    // The timeout of 700 ms appears as 0.7 seconds in the message expected below.
    auto api = client(std::chrono::milliseconds(700));
    std::vector<BrindleError> errors;
    // Each failing call carries a recognizable query value, which the loop at the end looks for in
    // the error texts.
    errors.push_back(failure([&] { api->send({HTTPMethod::get, "half", {{"q", "query-secret"}}}); }));
    errors.push_back(failure([&] { api->send({HTTPMethod::get, "silent", {{"q", "query-secret"}}}); }));
    // Has to come right after the second push, while back() is still the timeout.
    EXPECT_EQ(errors.back().errorDescription(),
              "The request to Brindle Services timed out: nothing came for 0.7 seconds.");
    // A session that does not trust the test's certificate.
    auto untrusting = std::make_shared<HTTPSession>();
    auto strict = client(std::nullopt, untrusting);
    server.route("GET /api/v1/me", {200, R"({"name":"a"})"});
    errors.push_back(failure([&] { strict->send({HTTPMethod::get, "me", {{"q", "query-secret"}}}); }));
    // Nothing listens here.
    APIClient nowhere(configuration(QUrl("http://127.0.0.1:9/api/v1")), tokens,
                      std::make_shared<URLSessionTransport>(server.session()), {});
    errors.push_back(failure([&] { nowhere.send({HTTPMethod::get, "me", {{"q", "query-secret"}}}); }));
    // Every route to failure is held to the same rule: the kind is network, and the text holds no
    // token, no query value and no host address.
    for (const auto& error : errors) {
        EXPECT_EQ(error.kind(), BrindleError::Kind::network) << error.errorDescription();
        for (const char* secret : {"very-secret-token", "query-secret", "127.0.0.1"})
            EXPECT_EQ(error.errorDescription().find(secret), std::string::npos) << error.errorDescription();
    }
}

// A transport of the caller's own: its BrindleError passes unchanged, other failures become
// `network` with their text.
class ThrowingTransport : public HTTPTransport {
  public:
    // An exception_ptr keeps the exception's own type, so one class can stand for a transport that
    // throws a BrindleError and for one that throws something else.
    explicit ThrowingTransport(std::exception_ptr failure) : failure_(std::move(failure)) {}
    HTTPAnswer data(const HTTPRequest&) override { std::rethrow_exception(failure_); }

  private:
    std::exception_ptr failure_;
};

TEST_F(APIClientTest, CustomTransportFailures) {
    const auto config = configuration(server.url("/api/v1"));
    APIClient passing(config, tokens,
                      std::make_shared<ThrowingTransport>(
                          std::make_exception_ptr(BrindleError(BrindleError::Kind::unauthenticated))),
                      {});
    // unauthenticated is a kind other than network, so wrapping it by mistake would show in the
    // comparison.
    EXPECT_EQ(failure([&] {
                  passing.send({HTTPMethod::get, "me"});
              }),
              BrindleError(BrindleError::Kind::unauthenticated));
    APIClient wrapping(config, tokens,
                       std::make_shared<ThrowingTransport>(std::make_exception_ptr(
                           TransferError(TransferError::Kind::timedOut, "The request timed out."))),
                       {});
    // The text of the TransferError is taken over word for word, without the client's own wording
    // for a timeout.
    EXPECT_EQ(failure([&] {
                  wrapping.send({HTTPMethod::get, "me"});
              }),
              BrindleError::network("The request timed out."));
}

TEST_F(APIClientTest, UploadsSendTheSlotsOwnHeadersAndDescribeRefusals) {
    testing::TempFolder folder;
    testing::writeText(folder / "a.bin", std::string(70000, 'z'));
    tokens->save({"u1", "tok"});
    // The signed header names are escaped in the address, with %3B for the semicolon; the error
    // message further down must show them decoded.
    const QUrl url = server.url(
        "/bucket/a.bin?X-Amz-SignedHeaders=content-type%3Bhost%3Bx-amz-meta-a&X-Amz-Signature=sig");
    // Host and Content-Length are offered with wrong values. Both belong to the connection, so the
    // client has to drop them and let the transfer set its own, while the other two go out
    // unchanged.
    const std::map<std::string, std::string> headers{{"Host", "evil.example"},
                                                     {"Content-Length", "1"},
                                                     {"Content-Type", "text/plain"},
                                                     {"X-Amz-Meta-A", "v"}};
    auto api = client();
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    const auto record = [&](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); };

    server.route("PUT /bucket/a.bin", {200, ""});
    api->upload(url, folder / "a.bin", headers, record);
    // Progress is reported as two marks, 0 of 0 at the start and 1 of 1 when done, not as byte
    // counts; the 70000 bytes do not appear in it.
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {1, 1}}));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].length, 70000);
    EXPECT_EQ(requests[0].header("Content-Type"), "text/plain");
    EXPECT_EQ(requests[0].header("X-Amz-Meta-A"), "v");
    EXPECT_EQ(requests[0].header("Content-Length"), "70000");
    EXPECT_NE(requests[0].header("Host"), "evil.example");
    // The object store never sees the service's headers.
    EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(requests[0].header("X-App-Key"), std::nullopt);

    progress.clear();
    server.route("PUT /bucket/a.bin",
                 {403,
                  "<?xml version=\"1.0\"?>\n<Error><Code>AccessDenied</Code><Message> Signature mismatch "
                  "</Message></Error>\n"});
    // The text lists header names only, in lower case and without their values. Host and
    // Content-Length are missing from requestHeaders because they were dropped, and the blanks
    // around the server's message are trimmed.
    EXPECT_EQ(
        failure([&] { api->upload(url, folder / "a.bin", headers, record); }),
        BrindleError::network("Upload failed with HTTP 403. signedHeaders=content-type;host;x-amz-meta-a "
                              "requestHeaders=content-type,x-amz-meta-a r2Code=AccessDenied "
                              "r2Message=\"Signature mismatch\""));
    // A refused upload reports its start but not the closing mark, so a caller cannot take 1 of 1
    // for granted.
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}));
    server.route("PUT /bucket/a.bin", {500, ""});
    // Without signed headers in the address that part is left out entirely, an empty header map
    // reads none, and an empty body adds no code or message.
    EXPECT_EQ(failure([&] { api->upload(server.url("/bucket/a.bin"), folder / "a.bin", {}); }),
              BrindleError::network("Upload failed with HTTP 500. requestHeaders=none"));

    // A missing file and an address that is no https address send nothing.
    server.clearRequests();
    // The missing file surfaces as a TransferError, not as a BrindleError, so a caller of upload
    // has to expect both types.
    EXPECT_THROW(api->upload(url, folder / "missing.bin", headers), TransferError);
    for (const char* address :
         {"file:///tmp/x?X-Amz-Signature=sig", "http://example.org/x?X-Amz-Signature=sig"}) {
        const BrindleError refused = failure([&] { api->upload(QUrl(address), folder / "a.bin", headers); });
        EXPECT_EQ(refused.kind(), BrindleError::Kind::network);
        // The refusal must not quote the address, since its query holds the signature.
        EXPECT_EQ(refused.errorDescription().find("sig"), std::string::npos);
        EXPECT_EQ(failure([&] { api->download(QUrl(address), folder.path(), "x"); }), refused);
    }
    EXPECT_TRUE(server.requests().empty());
}

// Calls the message builder directly and needs no server, so it also runs where the fixture's
// tests are skipped.
TEST(UploadFailureMessage, CutsLongMessagesAndReadsOnlyWholeElements) {
    // The parameter is in lower case here and in mixed case in the upload test; both spellings
    // must be recognized.
    const QUrl url("https://store.example/b?x-amz-signedheaders=host");
    const HTTPHeaderFields none;
    const auto message = [&](const std::string& body) { return uploadFailureMessage(403, url, none, body); };
    const std::string head = "Upload failed with HTTP 403. signedHeaders=host requestHeaders=none";
    // One character over the limit: 160 stay and the marker follows. The next check has exactly
    // 160 and stays whole, without a marker.
    EXPECT_EQ(message("<Message>" + std::string(161, 'm') + "</Message>"),
              head + " r2Message=\"" + std::string(160, 'm') + "...<truncated>\"");
    EXPECT_EQ(message("<Message>" + std::string(160, 'm') + "</Message>"),
              head + " r2Message=\"" + std::string(160, 'm') + "\"");
    // 161 two-byte characters: cut after the 160th character, not inside one.
    std::string wide;
    for (int i = 0; i < 161; ++i) wide += "\xc3\xa9";
    // The limit counts characters, not bytes: 160 characters of two bytes each make the 320 bytes
    // kept here. A cut at 160 bytes would keep only half of them.
    EXPECT_EQ(message("<Message>" + wide + "</Message>"),
              head + " r2Message=\"" + wide.substr(0, 320) + "...<truncated>\"");
    // A code that is blank after trimming and a message without its closing tag are both left out.
    EXPECT_EQ(message("<Code>  </Code><Message>open"), head);
    // The search for the closing tag has to begin after the opening one; the stray closing tag at
    // the front must not end the search.
    EXPECT_EQ(message("</Code>x<Code>Late</Code>"), head + " r2Code=Late");
    // The byte 0xff cannot occur in UTF-8, and such a body is ignored as a whole, even though a
    // complete Code element follows.
    EXPECT_EQ(message("\xff<Code>X</Code>"), head);
    EXPECT_EQ(uploadFailureMessage(500, QUrl("https://s.example/b"), none, "  \n "),
              "Upload failed with HTTP 500. requestHeaders=none");
}

TEST_F(APIClientTest, DownloadsReplaceTheFileOnlyWhenTheAnswerIsWhole) {
    testing::TempFolder folder;
    // Neither folder exists yet, so the download has to create both levels.
    const auto target = folder / "new" / "deeper";
    auto api = client();
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    const auto record = [&](std::int64_t done, std::int64_t total) { progress.emplace_back(done, total); };

    server.route("GET /bucket/f", {200, "fresh contents"});
    EXPECT_EQ(api->download(server.url("/bucket/f?X-Amz-Signature=s"), target, "f.txt", record),
              target / "f.txt");
    EXPECT_EQ(testing::readText(target / "f.txt"), "fresh contents");
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {1, 1}}));

    // The file is there already this time, and the shorter answer must replace it completely
    // instead of overwriting its beginning.
    testing::writeText(target / "f.txt", "old contents");
    server.route("GET /bucket/f", {200, "newer"});
    api->download(server.url("/bucket/f"), target, "f.txt");
    EXPECT_EQ(testing::readText(target / "f.txt"), "newer");

    // Cleared once for the two failures that follow, so the check at the end sees the marks of
    // both together.
    progress.clear();
    server.route("GET /bucket/f", {404, "<Error/>"});
    EXPECT_EQ(failure([&] { api->download(server.url("/bucket/f"), target, "f.txt", record); }),
              BrindleError::invalidResponse(404));
    server.route("GET /bucket/f", {200, std::string(5000, 'h'), {}, "half"});
    // The status is 200 but the body breaks off, so the failure comes from the transfer and not
    // from the status, and arrives as a TransferError.
    EXPECT_THROW(api->download(server.url("/bucket/f"), target, "f.txt", record), TransferError);
    EXPECT_EQ(testing::readText(target / "f.txt"), "newer");
    // Nothing but the old file may remain, so a partial download must not be left beside it under
    // another name.
    EXPECT_EQ(testing::entryNames(target), std::vector<std::string>{"f.txt"});
    // Two starts and no completion: neither the 404 nor the broken transfer may report 1 of 1.
    EXPECT_EQ(progress, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {0, 0}}));
    // Covers the successful and the failed downloads alike: the app key belongs to the API and
    // must not reach the file store.
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("X-App-Key"), std::nullopt);
    }
}

}  // namespace
}  // namespace wharfside::kit
