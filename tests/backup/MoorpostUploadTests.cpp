/*
 * Exercises the upload client from its pure pieces outward: token clean-up, address building, the
 * multipart body and the reading of an answer are called directly, then whole uploads run against
 * a local HTTPS server. Both routes end in one outcome, a variant that holds either a decoded
 * response or an exception_ptr, and two helpers turn it into an error kind or a text to compare.
 * The fixture owns the server and the package file; a test sets the route first and then uploads,
 * which spins until the callback has run. Log capture runs beside the calls, so log wording is
 * pinned too.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>

#include "../kit/KitServer.h"
#include "BackupTestSupport.h"
#include "backup/WharfsideMoorpostAPIClient.h"
#include "platform/Log.h"

namespace wharfside::testing {
namespace {

using Kind = WharfsideMoorpostUploadError::Kind;
using Client = WharfsideMoorpostAPIClient;

// Gives nullopt in two cases: the outcome is an answer, or it holds an exception of another type.
// A nullopt alone therefore does not prove success, so callers pair it with textOf or a check of
// the exception type.
std::optional<Kind> kindOf(const MoorpostUploadOutcome& outcome) {
    const auto* error = std::get_if<std::exception_ptr>(&outcome);
    if (!error) return std::nullopt;
    try {
        // An exception_ptr gives no direct access to its object; rethrowing is the way to reach
        // the type and its kind.
        std::rethrow_exception(*error);
    } catch (const WharfsideMoorpostUploadError& failure) {
        return failure.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Returns the fixed word "answered" for a response, so a table can expect success and failure
// texts in one column. An exception that does not derive from std::exception is not caught here
// and leaves the function.
std::string textOf(const MoorpostUploadOutcome& outcome) {
    const auto* error = std::get_if<std::exception_ptr>(&outcome);
    if (!error) return "answered";
    try {
        std::rethrow_exception(*error);
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return "?";
}

// The case " a$(b " shows that the "$(" mark refuses a token wherever it stands, even with no
// closing bracket. Space and line breaks are cut at the ends only, so "  token-1\n" becomes
// "token-1".
TEST(MoorpostSettingsToken, IsTrimmedAndRefusedWhenBlankOrAPlaceholder) {
    const struct {
        std::string given;
        std::optional<std::string> expected;
    } cases[] = {
        {"", std::nullopt},       {" \n\t ", std::nullopt},   {"$(MOORPOST_TOKEN)", std::nullopt},
        {" a$(b ", std::nullopt}, {"  token-1\n", "token-1"}, {"t", "t"},
    };
    for (const auto& c : cases) EXPECT_EQ(MoorpostSettings::usableToken(c.given), c.expected) << c.given;
    // The factory applies the same rule: a refused token gives a null client, a usable one is kept
    // trimmed. Code that calls make with a token from outside has to check for null.
    EXPECT_EQ(Client::make(" $(X) ", {}), nullptr);
    EXPECT_EQ(Client::make(" tok \n", {})->authToken(), "tok");

    // The defaults live in a temporary folder, so the test neither reads nor changes the settings
    // of the user who runs it.
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.path().toStdString() + "/defaults.json");
    // The lookup is passed in instead of read from the process, so the machine's own variables
    // cannot change the result. A null return means the variable is not set, and only then is the
    // stored token used; the two spaces further down count as set.
    const auto none = [](const char*) -> const char* { return nullptr; };
    EXPECT_EQ(MoorpostSettings::uploadToken(defaults, none), std::nullopt);
    defaults.set(MoorpostSettings::kTokenKey, std::string(" stored "));
    EXPECT_EQ(MoorpostSettings::uploadToken(defaults, none), "stored");
    // The environment comes first, also when it holds nothing usable.
    EXPECT_EQ(MoorpostSettings::uploadToken(defaults, [](const char*) { return "from-env"; }), "from-env");
    EXPECT_EQ(MoorpostSettings::uploadToken(defaults, [](const char*) { return "  "; }), std::nullopt);
    // With no address saved the built-in one is used; a saved one replaces it as it stands.
    EXPECT_EQ(MoorpostSettings::baseAddress(defaults), "https://moorpost.com");
    defaults.set(MoorpostSettings::kBaseURLKey, std::string("https://layouts.example"));
    EXPECT_EQ(MoorpostSettings::baseAddress(defaults), "https://layouts.example");
}

TEST(MoorpostUploadAddress, IsHttpsOrLoopbackOnly) {
    const struct {
        const char* base;
        std::optional<std::string> expected;
    } cases[] = {
        {"https://moorpost.com", "https://moorpost.com/api/wharfside/layout"},
        {"https://moorpost.com/", "https://moorpost.com/api/wharfside/layout"},
        {"https://moorpost.com/v2", "https://moorpost.com/v2/api/wharfside/layout"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/wharfside/layout"},
        {"http://localhost:1", "http://localhost:1/api/wharfside/layout"},
        {"http://[::1]:9", "http://[::1]:9/api/wharfside/layout"},
        {"http://moorpost.com", std::nullopt},
        {"http://127.0.0.1.example.com", std::nullopt},
        {"ftp://moorpost.com", std::nullopt},
        {"https://", std::nullopt},
        {"moorpost.com", std::nullopt},
        {"https://moorpost.com/?q=1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Client::uploadAddress(c.base), c.expected) << c.base;
}

// The body read back by Python, by hand: the parts, their headers and the bytes.
TEST(MoorpostUploadBody, IsTheFormTheServiceReads) {
    // The 300 bytes run from 0 to 255 and then from 0 to 43, so NUL, CR, LF and values above 127
    // all occur. Handling the file as text at some point would change or cut them.
    QByteArray file;
    for (int i = 0; i < 300; ++i) file.append(static_cast<char>(i % 256));
    const std::string boundary = Client::makeBoundary();
    // Two calls in a row must differ, since each body needs a boundary of its own.
    EXPECT_NE(boundary, Client::makeBoundary());
    // The groups have 8, 4, 4, 4 and 12 digits, which with four hyphens makes 36 characters. The
    // pattern in the server test below counts on that length.
    EXPECT_TRUE(QRegularExpression("^Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(QString::fromStdString(boundary))
                    .hasMatch())
        << boundary;
    const std::string name = "wharfside-share-" + Uuid::generate().toString() + ".wharfsideshare";
    // The token goes through usableToken first, so the script expects it without the spaces and
    // the line break. Dereferencing the optional is fine only because this token is usable.
    const QByteArray body =
        Client::multipartBody(boundary, *MoorpostSettings::usableToken("  secret-token \n"), name, file);

    // The body and the package reach Python as files, because a command argument cannot carry the
    // NUL bytes they hold.
    QTemporaryDir dir;
    const fs::path bodyFile = dir.path().toStdString() + "/body";
    const fs::path packageFile = dir.path().toStdString() + "/package";
    platform::writeFileAtomically(bodyFile, body.toStdString());
    platform::writeFileAtomically(packageFile, file.toStdString());
    // The raw literal leaves \r\n for Python to interpret. The script cuts off the closing
    // delimiter and splits at the opening one, so the first piece is empty and two parts remain.
    // The line break before the next delimiter stays at the end of each value, which is why both
    // comparisons add it. Splitting at the first blank line only keeps a later one inside the file
    // from cutting the value.
    const char* script = R"(
import sys
body = open(sys.argv[1], "rb").read()
boundary = sys.argv[2].encode()
expected = open(sys.argv[3], "rb").read()
name = sys.argv[4].encode()
assert body.endswith(b"--" + boundary + b"--\r\n"), "terminator"
parts = body[: -len(b"--" + boundary + b"--\r\n")].split(b"--" + boundary + b"\r\n")
assert parts[0] == b"" and len(parts) == 3, "two parts"
head, value = parts[1].split(b"\r\n\r\n", 1)
assert head == b'Content-Disposition: form-data; name="wharfside_auth_token"', head
assert value == b"secret-token\r\n", value
head, value = parts[2].split(b"\r\n\r\n", 1)
assert head == b'Content-Disposition: form-data; name="package_file"; filename="' + name + b'"\r\nContent-Type: application/zip', head
assert value == expected + b"\r\n", "file bytes"
print("ok")
)";
    // With -c the arguments after the script start at argv[1], so their order here must match the
    // script: body, boundary, package, name.
    const auto run = runTool(
        "python3", {"-c", script, QString::fromStdString(bodyFile.string()), QString::fromStdString(boundary),
                    QString::fromStdString(packageFile.string()), QString::fromStdString(name)});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

// A 200 needs a body with a boolean success and a message; without them it is an invalid response,
// and with success=false the server's message becomes the error. For 422 and 5xx a readable
// message replaces the default sentence. The pairs 499/500 and 599/600 mark both ends of the
// server error range, and 201 does not count as success.
TEST(MoorpostAnswers, MeanWhatTheStatusTableSays) {
    const struct {
        int status;
        std::string body;
        // Empty when the case expects an answer; the text "answered" beside it tells this apart
        // from an exception of another type.
        std::optional<Kind> kind;
        std::string text;
        std::string logLine;
    } cases[] = {
        {200, R"({"success":true,"message":"Ready","temp_login_url":"https://m.example/l/x","user_id":3})",
         std::nullopt, "answered", "Upload succeeded: Ready"},
        {200, R"({"success":true})", Kind::invalidResponse, "Moorpost returned an unreadable response.",
         "200 but could not decode response"},
        {200, R"({"success":"yes","message":"m"})", Kind::invalidResponse,
         "Moorpost returned an unreadable response.", "200 but could not decode response"},
        {200, R"({"success":false,"message":"Quota reached","temp_login_url":"https://m.example/l/x"})",
         Kind::serverError, "Quota reached", "200 with success=false message=Quota reached"},
        {401, R"({"success":false,"message":"bad token"})", Kind::unauthorized,
         "Wharfside could not authenticate with Moorpost. Please update the app.", "401 Unauthorized"},
        {422, "<html>", Kind::invalidPackage, "Moorpost rejected this Wharfside package.",
         "422 error_code=nil message=Moorpost rejected this Wharfside package."},
        {422, R"({"success":false,"message":"Too many items","error_code":"too_big"})", Kind::invalidPackage,
         "Too many items", "422 error_code=too_big message=Too many items"},
        {500, "", Kind::serverError, "Moorpost is temporarily unavailable. Please try again later.",
         "Server error 500: Moorpost is temporarily unavailable. Please try again later."},
        {503, R"({"success":false,"message":"Down for maintenance"})", Kind::serverError,
         "Down for maintenance", "Server error 503: Down for maintenance"},
        {599, "", Kind::serverError, "Moorpost is temporarily unavailable. Please try again later.",
         "Server error 599: Moorpost is temporarily unavailable. Please try again later."},
        {499, "", Kind::unknownStatus, "Moorpost upload failed with status 499.", "Unexpected status 499"},
        {600, "", Kind::unknownStatus, "Moorpost upload failed with status 600.", "Unexpected status 600"},
        {201, R"({"success":true,"message":"m"})", Kind::unknownStatus,
         "Moorpost upload failed with status 201.", "Unexpected status 201"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps a line logged by an earlier one from satisfying this
        // check.
        platform::LogCapture log;
        MoorpostUploadOutcome outcome;
        try {
            // interpret returns a response or throws. Both are folded into the outcome type that
            // an upload delivers, so the same helpers serve here and in the server tests.
            outcome = Client::interpret(c.status, QByteArray::fromStdString(c.body));
        } catch (...) {
            outcome = std::current_exception();
        }
        EXPECT_EQ(kindOf(outcome), c.kind) << c.status << " " << c.body;
        EXPECT_EQ(textOf(outcome), c.text) << c.status << " " << c.body;
        EXPECT_TRUE(log.contains(c.logLine, "Moorpost")) << c.status << " " << c.body;
    }
    // Bytes that are not valid UTF-8 are logged by their count only, while readable text is passed
    // through unchanged.
    EXPECT_EQ(Client::bodyLogText(QByteArray("\xff\xfe\xfa\xfb\xfc", 5)), "<non-utf8 data, 5 bytes>");
    EXPECT_EQ(Client::bodyLogText("plain"), "plain");
}

// Uploads to a local https server with a certificate made for the test.
class MoorpostUpload : public BackupFixture {
  protected:
    // The length is given because the text is raw bytes: four of a zip signature, eleven of text
    // and a closing 0xFF make 16. This is no real archive, so these tests hold only while the
    // client sends the file without opening it.
    MoorpostUpload() {
        package = out() / ("wharfside-share-" + Uuid::generate().toString() + ".wharfsideshare");
        write(package, std::string("PK\x03\x04 zip bytes \xff", 16));
    }
    // Hands the server's own certificates to the client. Without them the connection is refused,
    // as the transport error test shows.
    std::unique_ptr<Client> client(const std::string& token = "secret-token") {
        return Client::make(token, {server.url().toString().toStdString(), server.certificates()});
    }
    // Turns the callback into a return value by spinning until it has run, and checks that it ran
    // once. If the wait runs out, a runtime_error stands in; its kind is nullopt and its text "no
    // answer", so it cannot pass for an upload error.
    MoorpostUploadOutcome upload(Client& uploader, const fs::path& file) {
        std::optional<MoorpostUploadOutcome> outcome;
        int calls = 0;
        uploader.uploadPackage(file, [&](MoorpostUploadOutcome o) {
            ++calls;
            outcome = std::move(o);
        });
        spinUntil([&] { return outcome.has_value(); }, 60000);
        EXPECT_EQ(calls, 1);
        return outcome.value_or(
            MoorpostUploadOutcome{std::make_exception_ptr(std::runtime_error("no answer"))});
    }
    // Sets the upload route, so it has to run before the upload it is meant for. The raw bytes
    // serve bodies that are not valid text.
    void answer(int status, const std::string& body, std::optional<QByteArray> raw = std::nullopt) {
        kit::kittest::Answer reply{status, body};
        reply.rawBody = std::move(raw);
        server.setRoutes({{"POST /api/wharfside/layout", reply}});
    }

    kit::kittest::KitServer server;
    fs::path package;
};

TEST_F(MoorpostUpload, SendsTheFormOverHttpsAndReadsTheAnswer) {
    // Without a running server each later check would only report a connection failure, so the
    // test stops here.
    ASSERT_TRUE(server.isRunning());
    answer(
        200,
        R"({"success":true,"message":"Uploaded","temp_login_url":"https://moorpost.example/login/one-time-code?k=v"})");
    platform::LogCapture log;
    // The token is given with a space and a line break to show that the trimmed form is what goes
    // into the request.
    auto uploader = client(" secret-token\n");
    const auto outcome = upload(*uploader, package);
    ASSERT_TRUE(std::holds_alternative<WharfsideMoorpostUploadResponse>(outcome)) << textOf(outcome);
    EXPECT_EQ(std::get<WharfsideMoorpostUploadResponse>(outcome).tempLoginUrl,
              "https://moorpost.example/login/one-time-code?k=v");

    const auto requests = server.requests();
    // One upload makes exactly one request. The assertion also guards the index on the next line.
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/wharfside/layout");
    const auto type = request.header("Content-Type").value_or("");
    // The client picks the boundary itself, so the test reads it back from the header and needs it
    // to rebuild the expected body.
    const auto match = QRegularExpression("^multipart/form-data; boundary=(Boundary-[0-9A-F-]{36})$")
                           .match(QString::fromStdString(type));
    ASSERT_TRUE(match.hasMatch()) << type;
    const std::string boundary = match.captured(1).toStdString();
    // A body rebuilt from the same parts must have the length that was sent, so nothing was added
    // or cut. The searches below then look at the content.
    EXPECT_EQ(request.length,
              Client::multipartBody(boundary, "secret-token", package.filename().string(),
                                    QByteArray::fromStdString(*platform::readWholeFile(package)))
                  .size());
    EXPECT_NE(request.body.find("name=\"wharfside_auth_token\"\r\n\r\nsecret-token\r\n"), std::string::npos);
    // The name in the form is the file name alone, without its folder.
    EXPECT_NE(request.body.find("filename=\"" + package.filename().string() +
                                "\"\r\nContent-Type: application/zip"),
              std::string::npos);
    // The token travels in the form field and not in a header as well.
    EXPECT_EQ(request.header("Authorization"), std::nullopt);

    EXPECT_TRUE(
        log.contains("POST " + server.url("/api/wharfside/layout").toString().toStdString(), "Moorpost"));
    EXPECT_TRUE(log.contains("Response status: 200", "Moorpost"));
    // The login address lets its holder in, so neither its code nor even its key may reach the
    // log. A successful body is therefore not logged as it came, unlike the failing body in the
    // next test.
    for (const auto& line : log.messages()) {
        EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
        EXPECT_EQ(line.find("one-time-code"), std::string::npos) << line;
        EXPECT_EQ(line.find("temp_login_url"), std::string::npos) << line;
    }
}

// The same status rules seen through a real connection, with one client reused for all cases, so a
// failed upload must not spoil the next. A 302 ends as an unknown status, like 499.
TEST_F(MoorpostUpload, StatusesAndBodiesOfTheServerBecomeTheirErrors) {
    ASSERT_TRUE(server.isRunning());
    auto uploader = client();
    const struct {
        int status;
        std::string body;
        std::optional<QByteArray> raw;
        Kind kind;
        std::string logLine;
    } cases[] = {
        {200, R"({"success":true})", std::nullopt, Kind::invalidResponse,
         "200 but could not decode response"},
        {401, "{}", std::nullopt, Kind::unauthorized, "401 Unauthorized"},
        {422, "not json", std::nullopt, Kind::invalidPackage,
         "422 error_code=nil message=Moorpost rejected this Wharfside package."},
        {500, "", std::nullopt, Kind::serverError,
         "Server error 500: Moorpost is temporarily unavailable. Please try again later."},
        {599, "", std::nullopt, Kind::serverError,
         "Server error 599: Moorpost is temporarily unavailable. Please try again later."},
        {499, "", std::nullopt, Kind::unknownStatus, "Unexpected status 499"},
        {302, "", std::nullopt, Kind::unknownStatus, "Unexpected status 302"},
        {500, "", QByteArray("\xc3\x28\xa0\xa1\xff", 5), Kind::serverError,
         "Response body: <non-utf8 data, 5 bytes>"},
    };
    for (const auto& c : cases) {
        answer(c.status, c.body, c.raw);
        platform::LogCapture log;
        const auto outcome = upload(*uploader, package);
        EXPECT_EQ(kindOf(outcome), c.kind) << c.status << " " << textOf(outcome);
        EXPECT_TRUE(log.contains(c.logLine, "Moorpost")) << c.status;
        // The failure paths log more of the answer, so the token is looked for here too.
        for (const auto& line : log.messages())
            EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
    }
    // 600 lies just past the server error range, so the text names the number instead of calling
    // the service unavailable.
    answer(600, "");
    EXPECT_EQ(textOf(upload(*uploader, package)), "Moorpost upload failed with status 600.");
}

TEST_F(MoorpostUpload, NothingIsSentForAMissingPackageOrAPlainAddress) {
    ASSERT_TRUE(server.isRunning());
    auto uploader = client();
    // The missing file is reported through the callback, not thrown at the caller, and keeps its
    // file system type. If an answer had come instead, std::get would throw a different type and
    // the check would fail.
    EXPECT_THROW(std::rethrow_exception(
                     std::get<std::exception_ptr>(upload(*uploader, out() / "missing.wharfsideshare"))),
                 fs::filesystem_error);
    // Plain http is accepted for loopback hosts only, so this host yields no upload address and
    // the upload ends as badURL.
    const QUrl plain("http://moorpost.example");
    auto insecure = Client::make("secret-token", {plain.toString().toStdString()});
    platform::LogCapture log;
    EXPECT_EQ(kindOf(upload(*insecure, package)), Kind::badURL);
    EXPECT_TRUE(log.contains("Bad URL: http://moorpost.example", "Moorpost"));
    // Covers both uploads above: the one without a file must stop before it reaches the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MoorpostUpload, AnUntrustedCertificateOrAClosedPortIsATransportError) {
    ASSERT_TRUE(server.isRunning());
    // The certificate list is left out here, so the server's test certificate is not accepted.
    auto untrusted = Client::make("secret-token", {server.url().toString().toStdString()});
    const auto refused = upload(*untrusted, package);
    // An empty kind means only that this is not an upload error; the next check names the type it
    // must have.
    EXPECT_EQ(kindOf(refused), std::nullopt);
    EXPECT_THROW(std::rethrow_exception(std::get<std::exception_ptr>(refused)), MoorpostTransportError);
    // The connection fails during the TLS handshake, before the request, so the form and its token
    // are not sent.
    EXPECT_TRUE(server.requests().empty());

    // Listening makes the system pick a free port, and closing leaves a number where normally
    // nobody answers. The port must be read before close, as serverPort gives 0 afterwards.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto port = closed.serverPort();
    closed.close();
    auto nowhere = Client::make("secret-token", {"https://127.0.0.1:" + std::to_string(port)});
    EXPECT_THROW(std::rethrow_exception(std::get<std::exception_ptr>(upload(*nowhere, package))),
                 MoorpostTransportError);
}

}  // namespace
}  // namespace wharfside::testing
