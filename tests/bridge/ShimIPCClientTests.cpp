/*
 * Exercises ShimIPCClient, the client end of the bridge connection, over Unix sockets in a
 * temporary folder. The far end is a FakeBridge that records what it receives, a
 * WharfsideMCPBridge with an echoing host, a bare listening socket, or nothing at all. Calls
 * return futures; a test either takes the value or turns the ShimIPCError into an optional and
 * checks its code, message, details and diagnostic. Many messages are compared word for word, so
 * rewording one means changing it here too. Some tests wait out real timeouts and take seconds.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "../support/Locales.h"
#include "ToolPeers.h"
#include "bridge/ShimIPCClient.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/AtomicFile.h"
#include "platform/UnixSocketAddress.h"

namespace wharfside::bridge {
namespace {

using wharfside::testing::systemText;

namespace fs = std::filesystem;
using testing::await;
using testing::FakeBridge;
using Operation = ShimIPCDiagnostic::Operation;

// A host whose one backing tool answers with its arguments.
class EchoHost : public WharfsideMCPHost {
  public:
    // callTool below answers whatever name it is given, so the notFound that the handshake test
    // expects for wharfside_unknown comes from the bridge, which knows only the tool named here.
    std::vector<MCPToolDescriptor> tools() override {
        return {{"wharfside_get_status", "d", JSONValue::object({}), true, false, true}};
    }
    void callTool(const std::string&, const JSONValue& arguments, const MCPRequestContext&,
                  std::function<void(MCPToolCallResult)> done) override {
        done({JSONValue::object({{"with", arguments}}), nullptr});
    }
};

// Gives each test its own folder, so sockets and token files of different tests never meet. Client
// settings are derived from a socket path, and a test then changes only what its case is about.
class ShimClient : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    ShimIPCClient::Configuration configuration(const fs::path& socket) const {
        ShimIPCClient::Configuration c;
        c.socketPath = socket.string();
        // The token is looked for beside the socket: for /tmp/a/mcp.sock the path is
        // /tmp/a/mcp.token. Whatever plays the bridge in a test needs its token there.
        c.tokenFilePath = (socket.parent_path() / "mcp.token").string();
        c.shimVersion = "1.0.0";
        c.expectedIdentity = MCPAppIdentity::v4;
        return c;
    }

    // The error a call ends with; none when it succeeded.
    static std::optional<ShimIPCError> failure(std::future<JSONValue> call) {
        // The future is taken by value, which is why a named one has to be moved in. Only
        // ShimIPCError becomes a result; another exception leaves the helper and fails the test.
        try {
            // The longest launch wait set in these tests is 10 seconds, so this limit must stay
            // well above that.
            await(call, std::chrono::seconds(60));
        } catch (const ShimIPCError& error) {
            return error;
        }
        return std::nullopt;
    }

    // Short, for the socket paths made in it: a long TMPDIR would put them past a socket's address.
    QTemporaryDir root{"/tmp/wharfside-shim-XXXXXX"};
    // Members are initialised in order of declaration, so root must stay above folder. root also
    // removes the directory when the fixture is destroyed.
    fs::path folder = root.path().toStdString();
};

TEST_F(ShimClient, ARequestTooLargeForTheBridgeIsRefusedUnsentAndTheConnectionStays) {
    FakeBridge fake(folder, "answer");
    ShimIPCClient client(configuration(fake.socket));
    // This call opens the connection; without it the test could not tell whether the refusal
    // leaves one open.
    ASSERT_FALSE(failure(client.callTool("wharfside_get_status", JSONValue::object({}))));
    // The frame would be 1 MiB and some bytes: the bridge closes a connection that sends it.
    const JSONValue huge = JSONValue::object({{"text", JSONValue::string(std::string(1 << 20, 'x'))}});
    const auto refused = failure(client.callTool("wharfside_change_tool", huge));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, MCPErrorCode::invalidArgument);
    // rfind with start 0 matches only at the beginning, so this checks the prefix and leaves the
    // byte count that follows open.
    EXPECT_EQ(refused->message.rfind("The request is ", 0), 0u) << refused->message;
    EXPECT_NE(
        refused->message.find(" bytes, more than the bridge's limit of 1048576 bytes (1 MiB) per request. It "
                              "was not sent"),
        std::string::npos)
        << refused->message;
    EXPECT_EQ(*(*refused->details)["sent"], JSONValue::boolean(false));
    EXPECT_FALSE(refused->diagnostic);
    ASSERT_FALSE(failure(client.callTool("wharfside_get_status", JSONValue::object({}))));
    // Two requests on one connection: the large one never left the tool.
    const auto seen = fake.seen();
    // A connection begins with a hello, so a single one shows that the call after the refusal used
    // the first connection.
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](const Json& line) { return line.contains("hello"); }), 1);
    EXPECT_EQ(fake.requestedTools(),
              (std::vector<std::string>{"wharfside_get_status", "wharfside_get_status"}));
}

TEST_F(ShimClient, AChangingCallWhoseConnectionClosesIsReportedAsPossiblyDeliveredAndNotSentAgain) {
    // In this mode the fake takes the first request and closes without an answer, so the client
    // cannot know whether the change was made. The listing test below uses the same mode and
    // succeeds on its second try.
    FakeBridge fake(folder, "close-first");
    ShimIPCClient client(configuration(fake.socket));
    const auto error = failure(client.callTool("wharfside_change_tool", JSONValue::parse(R"({"name":"x"})")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, MCPErrorCode::internalError);
    EXPECT_EQ(
        error->message,
        "Wharfside IPC read failed after 'wharfside_change_tool' was sent. The call may already have "
        "completed, "
        "so it was not retried automatically. Inspect Wharfside's current state before deciding whether to "
        "retry the call.");
    EXPECT_EQ(error->details,
              JSONValue::parse(
                  R"({"automaticRetry":false,"deliveryStatus":"unknown","tool":"wharfside_change_tool"})"));
    ASSERT_TRUE(error->diagnostic);
    EXPECT_EQ(error->diagnostic->operation, Operation::read);
    // An orderly close by the peer is an end of stream, not a failed system call, so there is no
    // error number.
    EXPECT_EQ(error->diagnostic->posixCode, std::nullopt);
    EXPECT_EQ(error->diagnostic->detail, "peer closed the connection before returning a response");
    EXPECT_EQ(fake.requestedTools(), std::vector<std::string>{"wharfside_change_tool"});
    // The hello carried the token without its line feed, and no client description.
    const Json hello = fake.seen().front()["hello"];
    EXPECT_EQ(hello["token"], "fake-token");
    EXPECT_EQ(hello["protocolVersion"], 1);
    EXPECT_EQ(hello["shimVersion"], "1.0.0");
    EXPECT_FALSE(hello.contains("clientInfo"));
}

TEST_F(ShimClient, TheToolListingIsSentOnceMoreOnAFreshConnection) {
    FakeBridge fake(folder, "close-first");
    ShimIPCClient client(configuration(fake.socket));
    // Listing tools changes nothing, so it can be repeated after a lost connection, unlike the
    // changing call above.
    auto call = client.callTool("__list_tools", JSONValue::object({}));
    const JSONValue listing = await(call);
    ASSERT_TRUE(listing.arrayValue());
    EXPECT_EQ(listing.arrayValue()->size(), 1u);
    EXPECT_EQ(fake.requestedTools(), (std::vector<std::string>{"__list_tools", "__list_tools"}));
    // The next call reuses the connection: no third hello.
    auto next = client.callTool("wharfside_get_status", JSONValue::object({}));
    EXPECT_EQ(await(next), JSONValue::parse(R"({"echo":"wharfside_get_status"})"));
    // Two hellos, two listing requests and the last call make five lines; a third hello would make
    // six.
    EXPECT_EQ(fake.seen().size(), 5u);
}

TEST_F(ShimClient, AMissingSocketLaunchesOnceThenWaitsForTheBridgeUntilTheDeadline) {
    struct Case {
        double timeout;
        std::string within;
    };
    // The two timeouts also fix how seconds are written: 10.0 appears as 10, and 2.5 keeps its
    // fraction.
    for (const Case& c :
         {Case{10.0, " within 10 seconds (connect failed: ENOENT (2): " + systemText(ENOENT) + ")."},
          Case{2.5, " within 2.5 seconds (connect failed: ENOENT (2): " + systemText(ENOENT) + ")."}}) {
        auto settings = configuration(folder / "absent.sock");
        std::atomic<int> launches = 0;
        // The comma operator counts the launch and then returns true, which tells the client that
        // the launch worked and polling may begin.
        settings.launchApp = [&] { return ++launches, true; };
        settings.launchPollTimeout = c.timeout;
        settings.launchPollInterval = 0.2;
        ShimIPCClient client(settings);
        const auto started = std::chrono::steady_clock::now();
        const auto error = failure(client.callTool("wharfside_get_status", JSONValue::object({})));
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_TRUE(error);
        // The client keeps trying the socket until the deadline, with a poll interval of 0.2
        // seconds, but must not launch again at each failed try.
        EXPECT_EQ(launches, 1);
        // The wait must fill the timeout and may exceed it by less than 1.5 seconds: for 2.5 it
        // lies from 2.5 to just under 4 seconds. The margin leaves room for a last poll and a slow
        // machine.
        EXPECT_GE(waited, c.timeout);
        EXPECT_LT(waited, c.timeout + 1.5);
        EXPECT_EQ(error->code, MCPErrorCode::appNotRunning);
        EXPECT_NE(
            error->message.find("Wharfside was launched but its AI bridge did not become reachable at " +
                                settings.socketPath + c.within),
            std::string::npos)
            << error->message;
        ASSERT_TRUE(error->diagnostic);
        EXPECT_NE(error->message.find(
                      "). Turn on AI Assistant in Wharfside Settings > Integrations and try again."),
                  std::string::npos)
            << error->message;
        EXPECT_EQ(error->diagnostic->recoveryHint,
                  "Turn on AI Assistant in Wharfside Settings > Integrations");
    }
}

TEST_F(ShimClient, AStartHandedToARunningCopyWithoutItsBridgeSaysAIAssistantIsOff) {
    auto settings = configuration(folder / "absent.sock");
    settings.launchApp = [] { return true; };
    // Says that the start was passed to a copy already running. The client then gives up after
    // kHandedOverGraceSeconds instead of waiting for the whole launchPollTimeout.
    settings.launchHandedOver = [] { return true; };
    settings.launchPollTimeout = 10;
    settings.launchPollInterval = 0.1;
    ShimIPCClient client(settings);
    const auto started = std::chrono::steady_clock::now();
    const auto error = failure(client.callTool("wharfside_get_status", JSONValue::object({})));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(error && error->diagnostic);
    // The copy had its few seconds to open the bridge, not the whole wait of a start.
    EXPECT_GE(waited, ShimIPCClient::kHandedOverGraceSeconds);
    EXPECT_LT(waited, ShimIPCClient::kHandedOverGraceSeconds + 2);
    EXPECT_EQ(error->code, MCPErrorCode::appNotRunning);
    EXPECT_EQ(error->message,
              "Wharfside is running, but its AI bridge at " + settings.socketPath +
                  " is closed (connect failed: ENOENT (2): " + systemText(ENOENT) +
                  "), so AI "
                  "Assistant is off. Turn on AI Assistant in Wharfside Settings > Integrations "
                  "and try again.");
    EXPECT_EQ(error->diagnostic->recoveryHint, "Turn on AI Assistant in Wharfside Settings > Integrations");
}

TEST_F(ShimClient, ALaunchedApplicationIsReachedByPollingAndARefusedLaunchFailsAtOnce) {
    // This has to be the path at which FakeBridge opens its socket, since the client gets its
    // settings before the fake exists and can be asked for it.
    const fs::path socket = folder / "mcp.sock";
    auto settings = configuration(socket);
    std::atomic<int> launches = 0;
    settings.launchApp = [&] { return ++launches, true; };
    ShimIPCClient client(settings);
    auto call = client.callTool("wharfside_get_status", JSONValue::object({}));
    while (launches == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The bridge appears only some time after the launch, so a client that tried once and gave up
    // would fail here.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    FakeBridge fake(folder, "answer");
    EXPECT_EQ(await(call), JSONValue::parse(R"({"echo":"wharfside_get_status"})"));
    EXPECT_EQ(launches, 1);

    auto refused = configuration(folder / "other.sock");
    // false means that nothing was started, so there is nothing to poll for and the call ends at
    // once. launchTarget goes into the message to name what has to be installed.
    refused.launchApp = [] { return false; };
    refused.launchTarget = "the program /opt/wharfside/wharfside";
    const auto error =
        failure(ShimIPCClient(refused).callTool("wharfside_get_status", JSONValue::object({})));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, MCPErrorCode::appNotRunning);
    EXPECT_EQ(
        error->message,
        "Wharfside could not be launched. Install Wharfside (the program /opt/wharfside/wharfside) and try "
        "again.");
    // The error number is still that of the failed connect: the socket file does not exist.
    EXPECT_EQ(error->diagnostic,
              (ShimIPCDiagnostic{Operation::connect, refused.socketPath, ENOENT, systemText(ENOENT),
                                 "Install or start Wharfside, then try again"}));
}

TEST_F(ShimClient, ConnectFailuresNameTheErrorAndItsHint) {
    const std::string base = folder.string() + "/";
    // A path of any length is reached through its folder; a name longer than an address is not.
    auto tooLong = configuration(base + std::string(104, 's'));
    // No launch can shorten a path, so launchApp must not run for this error.
    bool launched = false;
    tooLong.launchApp = [&] { return launched = true; };
    const auto longError =
        failure(ShimIPCClient(tooLong).callTool("wharfside_get_status", JSONValue::object({})));
    ASSERT_TRUE(longError && longError->diagnostic);
    EXPECT_FALSE(launched);
    EXPECT_EQ(longError->message,
              "Wharfside is not reachable at " + tooLong.socketPath +
                  " (connect failed: ENAMETOOLONG (36): Unix socket path is too long). Use a "
                  "shorter WHARFSIDE_MCP_SOCKET path, then try again.");
    EXPECT_EQ(longError->diagnostic->stderrLine(), "wharfside-mcp: IPC connect failed at " +
                                                       tooLong.socketPath +
                                                       ": ENAMETOOLONG (36): Unix socket path is too long. "
                                                       "Use a shorter WHARFSIDE_MCP_SOCKET path, then "
                                                       "try again");

    // A long path is tried: nothing listens there.
    const auto fits = configuration(base + std::string(150, 'h') + "/mcp.sock");
    const auto fitsError =
        failure(ShimIPCClient(fits).callTool("wharfside_get_status", JSONValue::object({})));
    ASSERT_TRUE(fitsError && fitsError->diagnostic);
    // The folder named by 150 letters does not exist, so ENOENT shows that the path was really
    // tried. A length check on the whole path would have given ENAMETOOLONG.
    EXPECT_EQ(fitsError->diagnostic->posixCode, ENOENT);
    EXPECT_EQ(
        fitsError->diagnostic->recoveryHint,
        "Start Wharfside and turn on AI Assistant in Wharfside Settings > Integrations, then try again");
}

TEST_F(ShimClient, TheHandshakeChecksTokenAndGenerationAgainstTheApplicationsBridge) {
    const fs::path directory = folder / "bridge";
    WharfsideMCPBridge bridge(MCPAppIdentity::v4, std::make_shared<EchoHost>(), directory);
    // The test makes only the outer folder. The bridge creates its own directory with the socket
    // and token in it, so start has to come before the first client call.
    bridge.start();
    const fs::path socket = directory / "mcp.sock";

    ShimIPCClient client(configuration(socket));
    auto health = client.checkHealth();
    EXPECT_EQ(await(health),
              (ShimDoctorReport{socket.string(), "Wharfside MCP bridge is reachable and authenticated."}));
    auto call = client.callTool("wharfside_get_status", JSONValue::parse(R"({"a":"/"})"));
    EXPECT_EQ(await(call), JSONValue::parse(R"({"with":{"a":"/"}})"));

    auto missingToken = configuration(socket);
    missingToken.tokenFilePath = (folder / "none.token").string();
    // This client is destroyed at the end of the statement, before its future is read, and the
    // future must still deliver the error. The socket path is right, so the failure belongs to the
    // token file and not to connecting.
    auto missing = ShimIPCClient(missingToken).callTool("wharfside_get_status", JSONValue::object({}));
    const auto tokenError = failure(std::move(missing));
    ASSERT_TRUE(tokenError && tokenError->diagnostic);
    EXPECT_EQ(tokenError->code, MCPErrorCode::appNotRunning);
    EXPECT_EQ(tokenError->message,
              "Wharfside's connection token was not found at " + missingToken.tokenFilePath +
                  " (read failed: ENOENT (2): " + systemText(ENOENT) +
                  "). Make sure Wharfside "
                  "is running with AI Assistant turned on in Wharfside Settings > Integrations, then try "
                  "again.");
    EXPECT_EQ(tokenError->diagnostic->operation, Operation::token);

    const fs::path wrong = folder / "wrong.token";
    // This file can be read, so it is the bridge that refuses the token, and the operation becomes
    // authenticate instead of token.
    platform::writeFileAtomically(wrong, "not-the-token\n");
    auto wrongToken = configuration(socket);
    wrongToken.tokenFilePath = wrong.string();
    const auto refused =
        failure(ShimIPCClient(wrongToken).callTool("wharfside_get_status", JSONValue::object({})));
    ASSERT_TRUE(refused && refused->diagnostic);
    EXPECT_EQ(refused->code, MCPErrorCode::unauthorized);
    EXPECT_EQ(refused->diagnostic->operation, Operation::authenticate);
    EXPECT_NE(refused->message.find("not valid for this Wharfside session"), std::string::npos);
    // The assistant reads the bridge's words; the line names one place to act.
    EXPECT_EQ(refused->diagnostic->stderrLine(),
              "wharfside-mcp: IPC authenticate failed at " + socket.string() +
                  ": the connection token is not valid for this Wharfside session. Restart Wharfside to "
                  "refresh the connection token");

    auto otherGeneration = configuration(socket);
    // Socket and token are valid here; only the expected generation differs from the bridge's v4.
    otherGeneration.expectedIdentity = MCPAppIdentity::v5;
    const auto mismatch =
        failure(ShimIPCClient(otherGeneration).callTool("wharfside_get_status", JSONValue::object({})));
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->code, MCPErrorCode::versionMismatch);
    EXPECT_EQ(mismatch->diagnostic, std::nullopt);

    // An error the application answers keeps the connection and carries its details.
    auto unknown = client.callTool("wharfside_unknown", JSONValue::object({}));
    // The client is the one that made the earlier successful calls. The connection worked and the
    // answer itself is the error, so no diagnostic comes with it.
    const auto notFound = failure(std::move(unknown));
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->code, MCPErrorCode::notFound);
    EXPECT_EQ(notFound->diagnostic, std::nullopt);
    bridge.stop();
}

TEST_F(ShimClient, AnUnansweredHelloTellsABridgeWithoutAPlaceFromOneThatDoesNotAnswer) {
    // Both peers let the client connect and never answer. Whether the listening side has accepted
    // is the only difference, and the client has to give a different explanation for each.
    const struct {
        const char* what;
        bool takes;
        std::string message;
        std::string line;
    } cases[] = {
        {"a bridge that takes no connection now", false,
         " is running but had no place for this connection within 0.5 seconds: every place is held by other "
         "clients whose calls are under way. Close the AI clients you do not use, or wait until their calls "
         "are done, then try again.",
         ": the bridge is full: every place is held by calls under way. Close the AI clients you do not use, "
         "or wait until their calls are done, then try again"},
        {"a bridge that takes it and says nothing", true,
         " but did not answer its hello within 0.5 seconds, so it is not responding. Restart Wharfside and "
         "try "
         "again.",
         ": the hello was not answered within 0.5 seconds. Restart Wharfside and try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own socket name, because closing a Unix socket does not remove its
        // file.
        const fs::path socket = folder / (c.takes ? "mute.sock" : "full.sock");
        // The temporary stream closes at the end of the statement, so the token is in the file
        // before the client reads it.
        std::ofstream(folder / "mcp.token") << "token";
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(platform::bindUnixSocket(listening, socket), 0);
        // From here the kernel completes connections and queues them even if nobody calls accept,
        // so the client's connect can succeed in both cases.
        ASSERT_EQ(::listen(listening, 8), 0);
        auto settings = configuration(socket);
        settings.readTimeout = 0.5;
        ShimIPCClient client(settings);
        auto health = client.checkHealth();
        int taken = -1;
        if (c.takes) {
            // accept blocks until a client connects, so the health check must already be under
            // way.
            taken = ::accept(listening, nullptr, nullptr);
            ASSERT_GE(taken, 0);
        }
        std::optional<ShimIPCError> error;
        try {
            health.get();
        } catch (const ShimIPCError& caught) {
            error = caught;
        }
        ASSERT_TRUE(error && error->diagnostic);
        EXPECT_EQ(error->message, (c.takes ? "Wharfside took the connection at " + socket.string()
                                           : "Wharfside's AI bridge at " + socket.string()) +
                                      c.message);
        // The full bridge is reported under connect, although the listening socket let the client
        // in, because what failed was getting a place.
        EXPECT_EQ(error->diagnostic->stderrLine(), "wharfside-mcp: IPC " +
                                                       std::string(c.takes ? "handshake" : "connect") +
                                                       " failed at " + socket.string() + c.line);
        // The accepted socket stays open until the error is in: closing it earlier would give the
        // client an end of stream instead of silence.
        if (taken >= 0) ::close(taken);
        ::close(listening);
    }
}

TEST_F(ShimClient, SymbolicNamesAreThoseOfThisSystemsNumbers) {
    EXPECT_EQ(ShimIPCDiagnostic::symbolicName(ENOENT), "ENOENT");
    EXPECT_EQ(ShimIPCDiagnostic::symbolicName(EAGAIN), "EAGAIN");
    EXPECT_EQ(ShimIPCDiagnostic::symbolicName(ECONNREFUSED), "ECONNREFUSED");
    EXPECT_EQ(ShimIPCDiagnostic::symbolicName(EACCES), "EACCES");
    // A number without an entry in the table gets the neutral word errno instead of a name.
    EXPECT_EQ(ShimIPCDiagnostic::symbolicName(EINVAL), "errno");
    // A detail without a full stop gets one before the hint. The next detail already ends in one
    // and must not get a second; as it has no error number, the part with name and number is left
    // out.
    EXPECT_EQ((ShimIPCDiagnostic{Operation::read, "/s", EAGAIN, "Resource temporarily unavailable", "h"}
                   .stderrLine()),
              "wharfside-mcp: IPC read failed at /s: EAGAIN (11): Resource temporarily unavailable. h");
    EXPECT_EQ(
        (ShimIPCDiagnostic{Operation::handshake, "/s", std::nullopt, "Refused as asked.", "h"}.stderrLine()),
        "wharfside-mcp: IPC handshake failed at /s: Refused as asked. h");
}

}  // namespace
}  // namespace wharfside::bridge
