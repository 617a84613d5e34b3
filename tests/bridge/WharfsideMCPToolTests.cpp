/*
 * End-to-end tests of the wharfside-mcp executable: they start it as a client would, feed it
 * JSON-RPC lines and check its standard output, standard error and exit code. The fixture gives
 * each test a temporary folder for sockets, logs and copied application folders, and the
 * WHARFSIDE_MCP_SOCKET variable decides which peer the tool meets: a real bridge inside the test
 * process, the scripted fake one, or a path where nothing listens. With a bridge in the process,
 * the test must keep its event loop turning until the answers are in, and it stops the bridge only
 * after that. The last tests put a node client between the test and the tool and check the report
 * it prints.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "TestPaths.h"
#include "ToolPeers.h"
#include "bridge/MCPClientConfiguration.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/Paths.h"

namespace wharfside::bridge {
namespace {

namespace fs = std::filesystem;
using testing::FakeBridge;
using testing::runProgram;
using testing::ToolRun;

// Compared whole, final newline included, so a change to the tool's usage text has to be made here
// too.
constexpr const char* kUsage = "Usage: wharfside-mcp --app v4|v5 [--doctor|--print-config]\n";

// The application's tools as a bridge lists them: the status tool and changing one.
class StatusHost : public WharfsideMCPHost {
  public:
    std::vector<MCPToolDescriptor> tools() override {
        return {{"wharfside_get_status", "Status.", JSONValue::parse(R"({"type":"object","properties":{}})"),
                 true, false, true},
                {"wharfside_update_dock", "Update.", JSONValue::parse(R"({"type":"object"})"), false, false,
                 true}};
    }
    // Answers before it returns, with the name it was called by as the result. A test that finds
    // wharfside_get_status under "ran" therefore knows that the call came through to this host,
    // also when it was sent by way of a routing tool.
    void callTool(const std::string& name, const JSONValue&, const MCPRequestContext&,
                  std::function<void(MCPToolCallResult)> done) override {
        done({JSONValue::object({{"ran", JSONValue::string(name)}}), nullptr});
    }
};

// The temporary folder belongs to the fixture object, so it is new for each test and removed with
// it. Tests can use fixed names such as none.sock or home in it without meeting what another test
// left.
class MCPTool : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with an empty
    // folder path.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // The tool with the bridge socket set (so nothing is ever launched) and the messages as input.
    ToolRun serve(const std::string& socket, const std::vector<std::string>& messages) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WHARFSIDE_MCP_SOCKET", QString::fromStdString(socket));
        QByteArray input;
        // One message is one line, so a message must not contain a newline itself. After the last
        // one the input is closed, which is what ends the tool and lets runProgram return.
        for (const auto& message : messages) input += QByteArray::fromStdString(message) + "\n";
        return runProgram(WHARFSIDE_MCP_TOOL, {"--app", "v4"}, input, environment);
    }

    // Each line of standard output as a JSON-RPC message, by id.
    static std::map<int, Json> answers(const ToolRun& run) {
        // Expects an object on each line, since the fields are looked up by name; the test with
        // batches compares raw text instead. If an id is answered twice, the later answer replaces
        // the earlier one, so a test that cares about duplicates has to count lines.
        std::map<int, Json> byID;
        for (const auto& line : QByteArray::fromStdString(run.out).split('\n')) {
            // The output ends in a newline, so the split leaves an empty piece at the end.
            if (line.isEmpty()) continue;
            Json message;
            try {
                message = parseJson(line.toStdString());
            } catch (const std::exception&) {
                ADD_FAILURE() << "standard output holds a line that is no JSON: " << line.toStdString();
                continue;
            }
            EXPECT_EQ(message["jsonrpc"], "2.0");
            // Answers with a null, string or missing id are checked for their version but left out
            // of the map. A parse error is answered with a null id, so tests look for it in the
            // raw output.
            if (message["id"].is_number_integer()) byID[message["id"].get<int>()] = message;
        }
        return byID;
    }

    // Builds the request by joining text: params must already be valid JSON, and method is not
    // escaped. call(4, "ping") gives {"jsonrpc":"2.0","id":4,"method":"ping","params":{}}.
    static std::string call(int id, const std::string& method, const std::string& params = "{}") {
        return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method +
               R"(","params":)" + params + "}";
    }

    // Starts a v4 bridge whose socket is mcp.sock in the folder's "bridge" subfolder, the path the
    // tests then hand to the tool. It is served by this process, so a test that blocks without
    // processing events gets no answers from it.
    std::unique_ptr<WharfsideMCPBridge> startBridge() {
        auto bridge = std::make_unique<WharfsideMCPBridge>(MCPAppIdentity::v4, std::make_shared<StatusHost>(),
                                                           folder / "bridge");
        bridge->start();
        return bridge;
    }

    // Whether the node clients the build installs are there; under CI they must be.
    static bool clientsInstalled() {
        if (fs::exists(fs::path(MCP_PEERS_DIR) / "node_modules")) return true;
        // The caller skips its test after a false answer, but the failure recorded here stays, so
        // a CI run cannot turn green by skipping.
        if (qEnvironmentVariableIsSet("CI")) ADD_FAILURE() << "the MCP test clients are not installed";
        return false;
    }

    // The node client of peer/mcp_client.mjs; its report.
    Json sdkClient(const char* scenario, const QStringList& tool, const QProcessEnvironment& environment) {
        // The client gets its own settings first and then the command line of the tool it has to
        // start. The limit is 90 seconds instead of the usual 60, as two programs have to start
        // and end.
        const auto run = runProgram("node", QStringList{MCP_CLIENT_SCRIPT, MCP_PEERS_DIR, scenario} + tool,
                                    {}, environment, 90);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        try {
            // Output that is no JSON gives a null report. The failure is already recorded then, so
            // callers just return on null instead of failing again on each field.
            return parseJson(run.out);
        } catch (const std::exception&) {
            ADD_FAILURE() << "the client printed no report: " << run.out << run.err;
            return nullptr;
        }
    }

    // Short, for the socket paths made in it: a long TMPDIR would put them past a socket's address.
    QTemporaryDir root{"/tmp/wharfside-mcp-XXXXXX"};
    // Must stay declared after root: members are initialised in the order of their declaration,
    // and this one reads root's path.
    fs::path folder = root.path().toStdString();
};

TEST_F(MCPTool, AnythingButTheGenerationAndTheTwoFlagsPrintsTheUsageLine) {
    // Each list breaks the command line in one way: nothing at all, no value, an unknown
    // generation, the wrong case, the wrong order, an unknown flag, and an unknown flag after
    // valid ones. The last shows that one bad argument spoils an otherwise good line.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--app"}, QStringList{"--app", "v6"}, QStringList{"--app", "V4"},
          QStringList{"v4", "--app"}, QStringList{"--app", "v4", "--x"},
          QStringList{"--app", "v5", "--doctor", "-d"}}) {
        const auto run = runProgram(WHARFSIDE_MCP_TOOL, arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err, kUsage);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(MCPTool, TheConfigurationNamesTheRunningExecutableHoweverTheToolWasStarted) {
    // Started through a link on the search path, by its bare name, from another folder.
    const fs::path bin = folder / "bin";
    fs::create_directories(bin);
    // The tool is then started as plain "wharfside-mcp", and the path it is found under is a link.
    // Neither its name nor the working folder leads to the real file, so it has to find that out
    // by itself.
    fs::create_symlink(WHARFSIDE_MCP_TOOL, bin / "wharfside-mcp");
    auto environment = QProcessEnvironment::systemEnvironment();
    // Put in front of the old search path, so this link wins over a wharfside-mcp installed on the
    // machine, while bash and its tools are still found.
    environment.insert("PATH", QString::fromStdString(bin.string()) + ":" + environment.value("PATH"));
    // With both flags given, the configuration is all that is printed and the exit code is 0,
    // although no bridge was set up for the doctor to reach.
    const auto run =
        runProgram("bash", {"-c", "cd / && wharfside-mcp --app v5 --doctor --print-config"}, {}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Resolved here as well, because the build folder may itself be reached through links and the
    // tool is expected to print the path without them.
    const std::string real = fs::canonical(WHARFSIDE_MCP_TOOL).string();
    EXPECT_EQ(run.out, (MCPClientConfiguration{MCPAppIdentity::v5, real}.clientJSON() + "\n"));
}

TEST_F(MCPTool, ServesJSONRPCOnlyOnStandardOutputAndAnswersTheClientsProtocolVersion) {
    // Nothing listens at this path. Handshake, ping, prompts and the skill resource must therefore
    // be answered by the tool alone, while the two requests that need the application show their
    // two forms of failure.
    const std::string missing = (folder / "missing.sock").string();
    const auto run = serve(
        missing,
        {
            call(
                1, "initialize",
                R"({"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"t","version":"1"}})"),
            R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
            call(2, "initialize", R"({"protocolVersion":"2025-11-25"})"),
            call(3, "initialize", R"({"protocolVersion":"1999-01-01"})"),
            call(4, "ping"),
            call(5, "sampling/createMessage"),
            call(6, "tools/call", R"({"name":"wharfside_get_status","arguments":{}})"),
            call(7, "prompts/get", R"({"name":"nothing"})"),
            call(8, "resources/read", R"({"uri":"skill://wharfside-v4/layout-setup/SKILL.md"})"),
            call(9, "tools/list"),
            "this is not json",
        });
    EXPECT_EQ(run.exitCode, 0);
    auto byID = answers(run);
    // Eleven lines go in. The notification gets no answer and the unreadable line is answered with
    // a null id, which answers() leaves out, so nine remain.
    ASSERT_EQ(byID.size(), 9u) << run.out;
    EXPECT_EQ(byID[1]["result"]["protocolVersion"], "2024-11-05");
    EXPECT_EQ(byID[1]["result"]["serverInfo"], Json::parse(R"({"name":"wharfside-v4","version":"1.0.0"})"));
    EXPECT_EQ(
        byID[1]["result"]["capabilities"],
        Json::parse(R"({"prompts":{"listChanged":false},"resources":{"listChanged":false,"subscribe":false},
                              "tools":{"listChanged":false}})"));
    EXPECT_EQ(byID[2]["result"]["protocolVersion"], "2025-11-25");
    // The client of request 3 asked for 1999-01-01, a revision the tool does not speak, and is
    // offered 2025-11-25 instead of an error. Known revisions, as in requests 1 and 2, come back
    // unchanged.
    EXPECT_EQ(byID[3]["result"]["protocolVersion"], "2025-11-25");
    EXPECT_EQ(byID[4]["result"], Json::object());
    // The JSON-RPC code for a method that is not found.
    EXPECT_EQ(byID[5]["error"]["code"], -32601);
    // A failed call is a tool result, never a protocol error; its diagnostic goes to standard error.
    EXPECT_EQ(byID[6]["result"]["isError"], true);
    EXPECT_EQ(byID[6]["result"]["structuredContent"]["code"], "app_not_running");
    // Invalid params in JSON-RPC: the method exists, but the prompt named in it does not.
    EXPECT_EQ(byID[7]["error"], Json::parse(R"({"code":-32602,"message":"Unknown prompt"})"));
    EXPECT_EQ(byID[8]["result"]["contents"][0]["text"], MCPGuidedSetup::text);
    // A listing has no isError field to carry a failure, so here the missing application does
    // become a protocol error, the JSON-RPC code for an internal error.
    EXPECT_EQ(byID[9]["error"]["code"], -32603);
    // rfind with start position 0 can match only at the very beginning, so this is a test for a
    // prefix. The system's wording after the error number is left open.
    EXPECT_EQ(run.err.rfind("wharfside-mcp: IPC connect failed at " + missing + ": ENOENT (2): ", 0), 0u)
        << run.err;
    EXPECT_NE(run.out.find(R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"),
              std::string::npos);
}

TEST_F(MCPTool, MessagesBatchesAndIdsAreAnsweredAsTheAgreedRevisionRequires) {
    auto bridge = startBridge();
    const std::string socket = (folder / "bridge" / "mcp.sock").string();
    // The tail of a request, closing brace included. The entries below write the opening brace and
    // the id and then append this.
    const std::string ping = R"("method":"ping"})";
    struct Session {
        const char* revision;  // none: no initialize first
        std::vector<std::string> input;
        std::vector<std::string> output;  // after the initialize answer
    };
    // The refusal for input whose id is missing, null, a boolean, an object or otherwise no string
    // or number: there is nothing to name, so the id is null.
    const std::string invalidNull =
        R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})";
    // The first batch has six entries and gets four answers: "s" and the large id succeed, 1.5 is
    // refused under its own id, and 7 is refused with null, while the notification and the stray
    // result get nothing. An empty batch is one invalid request, and a batch of notifications
    // alone gives no line at all. The ids 18446744073709551616 and -9223372036854775809 lie one
    // step outside the unsigned and signed 64-bit ranges and must come back digit for digit, so
    // the tool cannot pass them through a machine integer or a double.
    const Session sessions[] = {
        {"2025-03-26",
         {// Each message of a batch is answered in its place; notifications and answers to nothing are not.
          R"([{"jsonrpc":"2.0","id":"s",)" + ping + R"(,{"jsonrpc":"2.0","method":"notifications/x"},)" +
              R"({"jsonrpc":"2.0","id":18446744073709551616,)" + ping + R"(,{"jsonrpc":"2.0","id":1.5,)" +
              ping + R"(,7,{"jsonrpc":"2.0","id":3,"result":{}}])",
          "[]", R"([{"jsonrpc":"2.0","method":"notifications/y"}])",
          R"({"jsonrpc":"2.0","id":-9223372036854775809,)" + ping, R"({"jsonrpc":"1.0","id":42,)" + ping,
          R"({"jsonrpc":"2.0","id":null,)" + ping, R"({"jsonrpc":"2.0","id":{"a":1},)" + ping,
          R"({"jsonrpc":"2.0","id":"x","method":7})",
          // A call that waits for the application keeps its batch waiting; its answers keep their order.
          R"([{"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"wharfside_get_status"}},)"
          R"({"jsonrpc":"2.0","id":10,)" +
              ping + "]"},
         {"[" + std::string(R"({"id":"s","jsonrpc":"2.0","result":{}})") + "," +
              R"({"id":18446744073709551616,"jsonrpc":"2.0","result":{}})" + "," +
              R"({"error":{"code":-32600,"message":"Invalid Request"},"id":1.5,"jsonrpc":"2.0"})" + "," +
              invalidNull + "]",
          invalidNull, R"({"id":-9223372036854775809,"jsonrpc":"2.0","result":{}})",
          R"({"error":{"code":-32600,"message":"Invalid Request"},"id":42,"jsonrpc":"2.0"})", invalidNull,
          invalidNull, R"({"error":{"code":-32600,"message":"Invalid Request"},"id":"x","jsonrpc":"2.0"})",
          R"([{"id":9,"jsonrpc":"2.0","result":{"content":[{"text":"{\"ran\":\"wharfside_get_status\"}","type":"text"}],"isError":false,"structuredContent":{"ran":"wharfside_get_status"}}},{"id":10,"jsonrpc":"2.0","result":{}}])"}},
        // The revisions before and after have no batches: one is one invalid request.
        {"2025-06-18", {R"([{"jsonrpc":"2.0","id":1,)" + ping + "]"}, {invalidNull}},
        {"2024-11-05", {R"([{"jsonrpc":"2.0","id":1,)" + ping + "]"}, {invalidNull}},
        {nullptr,
         {R"([{"jsonrpc":"2.0","id":1,)" + ping + "]", "[1,"},
         {invalidNull, R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"}},
        // An id no request may carry was still read: the refusal names it as the client wrote it.
        {"2025-06-18",
         {R"({"jsonrpc":"2.0","id":3.5,)" + ping, R"({"jsonrpc":"2.0","id":-0.0,)" + ping,
          R"({"jsonrpc":"2.0","id":1e2,)" + ping, R"({"jsonrpc":"2.0","id":true,)" + ping},
         {R"({"error":{"code":-32600,"message":"Invalid Request"},"id":3.5,"jsonrpc":"2.0"})",
          R"({"error":{"code":-32600,"message":"Invalid Request"},"id":-0.0,"jsonrpc":"2.0"})",
          R"({"error":{"code":-32600,"message":"Invalid Request"},"id":1e2,"jsonrpc":"2.0"})", invalidNull}},
    };
    // Each session is a new run of the tool against the same bridge, so an agreed revision cannot
    // carry over from one to the next.
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.revision ? session.revision : "not initialised");
        std::vector<std::string> input;
        // The id 1000 does not occur in the table, so this answer cannot be confused with one of
        // the expected lines.
        if (session.revision)
            input.push_back(
                call(1000, "initialize", std::string(R"({"protocolVersion":")") + session.revision + "\"}"));
        input.insert(input.end(), session.input.begin(), session.input.end());
        const auto run = serve(socket, input);
        auto lines = QByteArray::fromStdString(run.out).split('\n');
        // Drops the empty piece after the last newline. What is left must match the expected list
        // in number and order.
        lines.removeAll(QByteArray());
        std::vector<std::string> output;
        for (const auto& line : lines) output.push_back(line.toStdString());
        if (session.revision) {
            // Has to be fatal, as front() and erase below need at least one line.
            ASSERT_FALSE(output.empty());
            EXPECT_NE(output.front().find(std::string(R"("protocolVersion":")") + session.revision),
                      std::string::npos);
            output.erase(output.begin());
        }
        // Compared as text and not as parsed JSON, because the spelling counts: an id sent as 1e2
        // must not come back as 100, nor -0.0 as 0.
        EXPECT_EQ(output, session.output);
    }
    bridge->stop();
}

TEST_F(MCPTool, ALineOverTheLimitIsRefusedAsItGrowsAndTheSessionGoesOn) {
    auto environment = QProcessEnvironment::systemEnvironment();
    // Nothing listens here either; ping is answered by the tool itself, so this test needs no
    // bridge.
    environment.insert("WHARFSIDE_MCP_SOCKET", QString::fromStdString((folder / "none.sock").string()));
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(WHARFSIDE_MCP_TOOL, {"--app", "v4"});
    ASSERT_TRUE(tool.waitForStarted(10000));
    // Reads standard output until a whole line holding `text` has come, or the time is up.
    QByteArray output;
    // A line counts only if its newline has arrived too, so a message that has come in halfway is
    // not taken for a whole one. The search covers all output since the start, so each text waited
    // for must differ from what came before.
    const auto awaitLine = [&](const QByteArray& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& line : output.split('\n'))
                if (line.contains(text) && output.contains(line + '\n')) return true;
            tool.waitForReadyRead(50);
            output += tool.readAllStandardOutput();
        }
        return false;
    };
    const auto send = [&](const QByteArray& bytes) {
        // Waits until the pipe has taken all the bytes, so that the data does not pile up in this
        // process. The state check ends the loop if the tool has died and will read no more.
        tool.write(bytes);
        while (tool.bytesToWrite() > 0 && tool.state() == QProcess::Running) tool.waitForBytesWritten(1000);
    };
    // The most memory the tool has held, in KiB.
    const auto peakKiB = [&] {
        QFile status(QString("/proc/%1/status").arg(tool.processId()));
        if (!status.open(QIODevice::ReadOnly)) return -1LL;
        // VmHWM is the kernel's high-water mark for resident memory. It does not fall when memory
        // is freed, so a short peak between two readings is still seen in the second one. A line
        // such as "VmHWM:   12345 kB" gives 12345.
        for (const auto& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1LL;
    };
    send(QByteArray::fromStdString(call(1, "ping")) + "\n");
    // Also makes sure that the tool has finished starting, so the memory it needs for that is in
    // the first reading and not counted as growth.
    ASSERT_TRUE(awaitLine(R"("id":1,"jsonrpc":"2.0","result":{})"));
    // Growth is measured from here. The bound of 40 * 1024 KiB is 40 MiB, less than the 64 MiB
    // line, so a tool that kept the whole line would exceed it.
    const long long before = peakKiB();
    // A 64 MiB line: refused once its first 16 MiB are in, without waiting for its end.
    const QByteArray megabyte(1024 * 1024, 'x');
    // Opens a ping with id 1 but sends no newline, so the line stays unfinished. The refusal below
    // has a null id although an id was sent, because a line that is too long is not parsed.
    send(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")");
    // These 16 MiB are twice the limit of 8388608 bytes, so the refusal has to come while the line
    // is still open.
    for (int i = 0; i < 16; ++i) send(megabyte);
    ASSERT_TRUE(awaitLine("the line is longer than 8388608 bytes")) << output.toStdString();
    // Piece 0 is the answer to the first ping, so the refusal must be the very next line.
    EXPECT_TRUE(output.split('\n').value(1).startsWith(
        R"({"error":{"code":-32600,"message":"Invalid Request: the line is longer than 8388608 bytes"},"id":null)"))
        << output.toStdString();
    for (int i = 16; i < 64; ++i) send(megabyte);
    // The rest of the long line is dropped, not kept: the tool never held the line whole (what the
    // limit's growing buffer left to the sanitizer's quarantine stays well under it).
    EXPECT_LT(peakKiB() - before, 40 * 1024);
    // The newline after the closing braces is what ends the long line. The ping behind it must be
    // read as a message of its own, and the line count below shows that the dropped rest brought
    // no second refusal.
    send("\"}}\n" + QByteArray::fromStdString(call(2, "ping")) + "\n");
    EXPECT_TRUE(awaitLine(R"("id":2,"jsonrpc":"2.0","result":{})")) << output.toStdString();
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(output.count('\n'), 3) << "one refusal, two answers";
}

TEST_F(MCPTool, ASessionOfManyCallsKeepsTheSameFewThreads) {
    auto bridge = startBridge();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WHARFSIDE_MCP_SOCKET",
                       QString::fromStdString((folder / "bridge" / "mcp.sock").string()));
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(WHARFSIDE_MCP_TOOL, {"--app", "v4"});
    ASSERT_TRUE(tool.waitForStarted(10000));
    constexpr int kCalls = 300;
    QByteArray input =
        QByteArray::fromStdString(call(0, "initialize", R"({"protocolVersion":"2025-06-18"})")) + "\n";
    // The calls take ids 1 to 300 and the handshake has 0, so 301 lines are expected. Each call
    // goes through wharfside_read_tool and so makes the whole trip to the bridge and back.
    for (int id = 1; id <= kCalls; ++id)
        input +=
            QByteArray::fromStdString(call(
                id, "tools/call",
                R"({"name":"wharfside_read_tool","arguments":{"name":"wharfside_get_status","arguments":{}}})")) +
            "\n";
    tool.write(input);
    // Every call answered while the input stays open, so the tool holds whatever it holds for them.
    QByteArray output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // processEvents is what lets the bridge in this process answer; without it the tool would wait
    // until the deadline. The waits are kept at 5 ms so that the bridge gets its turn often.
    while (output.count('\n') < kCalls + 1 && std::chrono::steady_clock::now() < deadline) {
        tool.waitForReadyRead(5);
        output += tool.readAllStandardOutput();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(output.count('\n'), kCalls + 1);
    // Read before the input is closed, as the entry under /proc describes the tool only while it
    // is alive.
    QFile status(QString("/proc/%1/status").arg(tool.processId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // Remains 0 if no Threads line is found, and the lower bound of 1 below then fails instead of
    // letting an unread value pass.
    int threads = 0;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:")) threads = line.mid(8).trimmed().toInt();
    // The reading thread and the bridge client's one worker.
    EXPECT_GE(threads, 1);
    EXPECT_LE(threads, 2);
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(30000));
    for (const auto& line : output.split('\n')) {
        if (line.isEmpty()) continue;
        // The handshake's result has no isError and passes by the default; a call that failed in
        // the tool or the bridge would carry true.
        EXPECT_EQ(parseJson(line.toStdString())["result"].value("isError", false), false)
            << line.toStdString();
    }
    bridge->stop();
}

TEST_F(MCPTool, ACallThatMayHaveReachedTheApplicationIsNotResentButTheListingIs) {
    {
        // The inner block ends this peer before the next one is started on the same socket, token
        // and log paths.
        FakeBridge fake(folder, "close-first");
        const auto run = serve(fake.socket, {call(1, "tools/call",
                                                  R"({"name":"wharfside_change_tool","arguments":)"
                                                  R"({"name":"wharfside_update_dock","arguments":{}}})")});
        auto byID = answers(run);
        const Json result = byID[1]["result"];
        EXPECT_EQ(result["isError"], true);
        // The connection was closed after the request had gone out, so the tool cannot know
        // whether the change was made. It says so with an unknown delivery status, and leaves the
        // decision to repeat the call to the client.
        EXPECT_EQ(result["structuredContent"]["code"], "internal_error");
        EXPECT_EQ(
            result["structuredContent"]["details"],
            Json::parse(
                R"({"automaticRetry":false,"deliveryStatus":"unknown","tool":"wharfside_change_tool"})"));
        // The text part holds the same JSON as the structured part, so a client that reads only
        // text learns just as much.
        EXPECT_EQ(parseJson(result["content"][0]["text"].get<std::string>()), result["structuredContent"]);
        // Exactly one entry: a second would mean that the change might be carried out twice.
        EXPECT_EQ(fake.requestedTools(), std::vector<std::string>{"wharfside_change_tool"});
        EXPECT_NE(run.err.find("wharfside-mcp: IPC read failed at " + fake.socket +
                               ": peer closed the connection before returning a response."),
                  std::string::npos)
            << run.err;
    }
    // Both peers log to the same path, so the first one's request must be gone before the second
    // one's are counted.
    fs::remove(folder / "seen.log");
    FakeBridge fake(folder, "close-first");
    auto byID = answers(serve(fake.socket, {call(1, "tools/list")}));
    EXPECT_EQ(byID[1]["result"]["tools"][0]["name"], "wharfside_get_status");
    // The first request met the closed connection and the second is the tool's own retry, which
    // brought the answer checked above. A listing changes nothing, so asking twice does no harm.
    EXPECT_EQ(fake.requestedTools(), (std::vector<std::string>{"__list_tools", "__list_tools"}));
}

TEST_F(MCPTool, TheDoctorOnlyGreetsTheBridge) {
    FakeBridge fake(folder, "answer");
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WHARFSIDE_MCP_SOCKET", QString::fromStdString(fake.socket));
    // The flag is given twice on purpose: repeating it is accepted and does not print the report
    // twice.
    const auto run = runProgram(WHARFSIDE_MCP_TOOL, {"--app", "v4", "--doctor", "--doctor"}, {}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wharfside-v4: Wharfside MCP bridge is reachable and authenticated.\n");
    const auto seen = fake.seen();
    // One line in the log, the hello: the doctor goes through the handshake and asks for no tool.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.front().contains("hello"));

    environment.insert("WHARFSIDE_MCP_SOCKET", QString::fromStdString((folder / "none.sock").string()));
    const auto failed = runProgram(WHARFSIDE_MCP_TOOL, {"--app", "v4", "--doctor"}, {}, environment);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
    // Only the beginning is fixed here; the path and the system's error text follow it.
    EXPECT_EQ(failed.err.rfind("wharfside-v4: connection failed. wharfside-mcp: IPC connect failed at ", 0),
              0u)
        << failed.err;
    // The place to act is named once, by the failure that knows it.
    const std::string place = "AI Assistant in Wharfside Settings > Integrations";
    const auto named = failed.err.find(place);
    EXPECT_NE(named, std::string::npos) << failed.err;
    // Looks for a second mention behind the first. If there was no first one, named + 1 wraps
    // round to 0 and this search finds nothing either, so only the check above fails.
    EXPECT_EQ(failed.err.find(place, named + 1), std::string::npos) << failed.err;

    // A bridge of another generation answers: what to check, and no word of the settings.
    environment.insert("WHARFSIDE_MCP_SOCKET", QString::fromStdString(fake.socket));
    // The fake bridge is the one that just greeted v4 successfully, so the generation asked for is
    // all that differs. The message is compared whole, which also proves that the settings are not
    // mentioned.
    const auto other = runProgram(WHARFSIDE_MCP_TOOL, {"--app", "v5", "--doctor"}, {}, environment);
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_EQ(other.err,
              "wharfside-v5: connection failed. The authenticated socket belongs to a different Wharfside "
              "version. Check --app and WHARFSIDE_MCP_SOCKET before retrying.\n");
}

TEST_F(MCPTool, APermissionFailureNeverLaunchesTheApplication) {
    // The default bridge folder, closed to the tool: as root, the tool runs without the capability
    // that passes over file permissions.
    const fs::path home = folder / "home";
    const fs::path runtime = platform::Paths::rendezvousFolder(home);
    // Mode 0 on the parent takes away the right to pass through it, so connecting to the socket
    // below fails with EACCES. A folder that was merely absent would give ENOENT, which is a
    // different case for the tool.
    fs::create_directories(runtime / "WharfsideMCP" / "v4");
    ::chmod((runtime / "WharfsideMCP").c_str(), 0);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.string()));
    // With the variable set, the tool would go to that socket and not to the default folder that
    // was just closed.
    environment.remove("WHARFSIDE_MCP_SOCKET");
    const QString input =
        QString::fromStdString(call(1, "tools/call", R"({"name":"wharfside_get_status"})") + "\n");
    // Filled by either branch, so that the folder gets its mode back before the answer is looked
    // at; it must be open again for the temporary folder to be removed.
    ToolRun run;
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is not installed";
        run = runProgram("setpriv",
                         {"--inh-caps=-all", "--bounding-set=-all", WHARFSIDE_MCP_TOOL, "--app", "v4"},
                         input.toUtf8(), environment);
    } else {
        run = runProgram(WHARFSIDE_MCP_TOOL, {"--app", "v4"}, input.toUtf8(), environment);
    }
    ::chmod((runtime / "WharfsideMCP").c_str(), 0700);
    auto byID = answers(run);
    const Json content = byID[1]["result"]["structuredContent"];
    EXPECT_EQ(content["code"], "app_not_running");
    const std::string socket = (runtime / "WharfsideMCP" / "v4" / "mcp.sock").string();
    // The message names the socket, the error and the permissions to check. Had the tool tried to
    // start the application, the text would speak of a start that failed, as in the next test.
    EXPECT_EQ(content["message"],
              "Wharfside is not reachable at " + socket +
                  " (connect failed: EACCES (13): Permission denied). Check sandbox and file "
                  "permissions for the socket, then try again.");
}

TEST_F(MCPTool, AnApplicationThatCouldNotStartIsReportedWithItsEndAndFirstErrorLineAtOnce) {
    // A copy of the tool in a folder of its own, beside an application that fails the way one
    // without a display does: its first line of error output, then its end.
    const fs::path bundle = folder / "bundle";
    fs::create_directories(bundle);
    // copy_file keeps the permissions of the source, so the copy can be run as it is.
    fs::copy_file(WHARFSIDE_MCP_TOOL, bundle / "wharfside-mcp");
    // ending is the last line of the script and told is how the tool must describe it. In the
    // second case the shell sends the signal to itself, so the process ends by a signal and has no
    // exit status to report.
    const struct {
        const char* ending;
        std::string told;
    } cases[] = {
        {"exit 3", "exited with status 3: could not connect to display \u00bb:61\u00ab"},
        {"kill -ABRT $$", "was ended by SIGABRT: could not connect to display \u00bb:61\u00ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        const fs::path application = bundle / "wharfside";
        {
            // The block closes the stream before the script is run. Until then its text might not
            // be written out, and Linux refuses to execute a file that is still open for writing.
            std::ofstream script(application);
            // Writes two lines of error output. The first ends in a space and the second holds a
            // terminal escape sequence; the expected message has the first line without that space
            // and nothing of the second.
            script << "#!/bin/sh\nprintf 'could not connect to display \xc2\xbb:61\xc2\xab "
                      "\\n\\033[0mmore\\n' >&2\n"
                   << c.ending << "\n";
        }
        // A file made by ofstream has no execute permission, and without it the tool could not
        // start the script at all.
        fs::permissions(application, fs::perms::owner_all);
        auto environment = QProcessEnvironment::systemEnvironment();
        // Home and runtime folder both point into the temporary folder, so an application the
        // developer has running is not found and the tool has to start the one beside it.
        environment.insert("HOME", QString::fromStdString((folder / "home").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "runtime").string()));
        // A set socket variable would keep the tool from launching anything.
        environment.remove("WHARFSIDE_MCP_SOCKET");
        environment.remove("WHARFSIDE_MCP_TOKEN_FILE");
        const auto started = std::chrono::steady_clock::now();
        const auto run = runProgram(
            QString::fromStdString((bundle / "wharfside-mcp").string()), {"--app", "v4"},
            QByteArray::fromStdString(call(1, "tools/call", R"({"name":"wharfside_get_status"})") + "\n"),
            environment);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        auto byID = answers(run);
        const Json content = byID[1]["result"]["structuredContent"];
        EXPECT_EQ(content["code"], "app_not_running");
        // The expected text is put between quotes and parsed as a JSON string, so told must not
        // contain a quote or a backslash.
        EXPECT_EQ(content["message"],
                  parseJson("\"Wharfside could not start: it " + c.told +
                            ". Start Wharfside once from the desktop to see what it needs, "
                            "then try again.\""))
            << run.out;
        // Told within a poll of its end, not after the ten seconds a start may take.
        EXPECT_LT(seconds, 5.0);
    }
}

TEST_F(MCPTool, SkillFilesAreServedOnlyFromInsideTheApplicationFolder) {
    // A copy of the tool in an application folder of its own.
    auto bundle = [&](const std::string& name) {
        // Each copy gets a folder of its own because the tool takes the folder it lies in as the
        // application folder; only what is put there as Resources differs between the two cases.
        const fs::path at = folder / name;
        fs::create_directories(at);
        fs::copy_file(WHARFSIDE_MCP_TOOL, at / "wharfside-mcp");
        return at;
    };
    const fs::path shipped = fs::path(WHARFSIDE_MCP_TOOL).parent_path() / "Resources";
    const fs::path linked = bundle("linked");
    // The files behind this link are complete and readable, but they lie outside the application
    // folder, which is the one thing that must keep them from being served.
    fs::create_directory_symlink(shipped, linked / "Resources");
    const fs::path partial = bundle("partial");
    fs::copy(shipped, partial / "Resources", fs::copy_options::recursive);
    // Takes one reference file out of an otherwise complete copy, to see that a gap costs only the
    // missing file and not the whole skill.
    fs::remove(partial / "Resources/MCPSkills/wharfside-assistant/references/workflows.md");

    const std::vector<std::string> requests = {call(1, "prompts/list"), call(2, "resources/list"),
                                               call(3, "prompts/get", R"({"name":"wharfside-assistant"})")};
    // Sends the same three requests to the copy in the given folder. They are about prompts and
    // resources, which the tool answers without a bridge, so the socket can lead nowhere.
    auto run = [&](const fs::path& at) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WHARFSIDE_MCP_SOCKET", QString::fromStdString((folder / "none.sock").string()));
        QByteArray input;
        for (const auto& request : requests) input += QByteArray::fromStdString(request) + "\n";
        return answers(runProgram(QString::fromStdString((at / "wharfside-mcp").string()), {"--app", "v4"},
                                  input, environment));
    };
    // Collects one field of each entry in the order of the list, so the comparisons below check
    // the order as well as the names.
    auto names = [](const Json& list, const char* key) {
        std::vector<std::string> result;
        for (const auto& entry : list) result.push_back(entry[key]);
        return result;
    };

    auto outside = run(linked);
    // layout-setup is left because its text is part of the program and not read from Resources.
    EXPECT_EQ(names(outside[1]["result"]["prompts"], "name"), std::vector<std::string>{"layout-setup"});
    EXPECT_EQ(names(outside[2]["result"]["resources"], "uri"),
              std::vector<std::string>{"skill://wharfside-v4/layout-setup/SKILL.md"});
    // The skill is also refused when asked for by name, so it is not just hidden from the list.
    EXPECT_EQ(outside[3]["error"], Json::parse(R"({"code":-32602,"message":"Unknown prompt"})"));

    auto inside = run(partial);
    EXPECT_EQ(names(inside[1]["result"]["prompts"], "name"),
              (std::vector<std::string>{"layout-setup", "wharfside-assistant"}));
    // Three entries: the built-in one and the two files still there. The removed workflows.md is
    // not listed, so a client is not offered something it cannot read.
    EXPECT_EQ(names(inside[2]["result"]["resources"], "name"),
              (std::vector<std::string>{"Layout setup", "Wharfside assistant SKILL.md",
                                        "Wharfside assistant references/connection.md"}));
    const std::string skill = inside[3]["result"]["messages"][0]["content"]["text"];
    // A line from the skill file's own header, which shows that the content of the file was
    // delivered and not only its title.
    EXPECT_NE(skill.find("name: wharfside-assistant\n"), std::string::npos);
}

TEST_F(MCPTool, TheSDKClientListsRoutersCallsPromptsAndResources) {
    if (!clientsInstalled()) GTEST_SKIP() << "the MCP test clients are not installed";
    auto bridge = startBridge();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WHARFSIDE_MCP_SOCKET",
                       QString::fromStdString((folder / "bridge" / "mcp.sock").string()));
    const Json report = sdkClient("session", {WHARFSIDE_MCP_TOOL, "--app", "v4"}, environment);
    // sdkClient has already recorded the failure, and the checks below would all fail on a null
    // report.
    if (report.is_null()) return;

    EXPECT_EQ(report["serverVersion"], Json::parse(R"({"name":"wharfside-v4","version":"1.0.0"})"));
    std::vector<std::string> tools;
    for (const auto& tool : report["tools"]["result"]["tools"]) {
        tools.push_back(tool["name"]);
        // Expected on each tool, whether it comes from the host or is added as a router.
        EXPECT_EQ(tool["annotations"]["openWorldHint"], true);
        EXPECT_EQ(tool["annotations"]["idempotentHint"].is_boolean(), true);
    }
    // Of the host's two tools only the status tool is listed itself. wharfside_update_dock is
    // missing because it is reached through wharfside_change_tool; the other four entries are the
    // routers.
    EXPECT_EQ(tools, (std::vector<std::string>{"wharfside_get_status", "wharfside_list_tool_groups",
                                               "wharfside_discover_tools", "wharfside_read_tool",
                                               "wharfside_change_tool"}));

    // A wrong tool name comes back as a result with isError, unlike a wrong prompt or resource
    // name, which is a protocol error further down.
    const Json unknown = report["unknownTool"]["result"];
    EXPECT_EQ(unknown["isError"], true);
    EXPECT_EQ(
        unknown["structuredContent"],
        Json::parse(R"({"code":"not_found","message":"Unknown tool; refresh tools/list","details":null})"));
    EXPECT_EQ(parseJson(unknown["content"][0]["text"].get<std::string>()), unknown["structuredContent"]);

    std::vector<std::string> prompts;
    for (const auto& prompt : report["prompts"]["result"]["prompts"]) prompts.push_back(prompt["name"]);
    EXPECT_EQ(prompts, (std::vector<std::string>{"layout-setup", "wharfside-assistant"}));
    EXPECT_EQ(report["layoutSetup"]["result"]["messages"][0]["content"]["text"], MCPGuidedSetup::text);
    EXPECT_EQ(report["layoutSetup"]["result"]["description"], "Wharfside layout setup");
    EXPECT_EQ(report["assistant"]["result"]["description"], "Wharfside assistant workflow");
    EXPECT_EQ(report["unknownPrompt"]["error"]["code"], -32602);
    // Searched for and not compared whole, so text the client library may add round the message
    // does no harm.
    EXPECT_NE(report["unknownPrompt"]["error"]["message"].get<std::string>().find("Unknown prompt"),
              std::string::npos);

    // The built-in layout setup and the three files of the assistant skill: SKILL.md,
    // references/connection.md and references/workflows.md.
    EXPECT_EQ(report["resources"]["result"]["resources"].size(), 4u);
    for (const auto& read : report["reads"])
        EXPECT_EQ(read["result"]["contents"][0]["mimeType"], "text/markdown");
    EXPECT_EQ(report["unknownResource"]["error"]["code"], -32602);
    // Nothing but protocol on standard output, and nothing on standard error.
    EXPECT_EQ(report["transportErrors"], Json::array());
    EXPECT_EQ(report["stderr"], "");
    bridge->stop();
}

TEST_F(MCPTool, WithTheSDKsBareEnvironmentTheToolFindsTheBridgeOfItsHome) {
    if (!clientsInstalled()) GTEST_SKIP() << "the MCP test clients are not installed";
    const fs::path home = folder / "home";
    // Placed by hand in the folder that belongs to this home, where the tool has to look by
    // default, instead of the one startBridge uses. The tool gets no other hint of where it is.
    WharfsideMCPBridge bridge(MCPAppIdentity::v4, std::make_shared<StatusHost>(),
                              platform::Paths::rendezvousFolder(home) / "WharfsideMCP" / "v4");
    bridge.start();
    auto environment = QProcessEnvironment::systemEnvironment();
    // HOME is among the few variables the SDK hands on to a server by default, so this one does
    // reach the tool and leads it to the bridge.
    environment.insert("HOME", QString::fromStdString(home.string()));
    // Whatever the client's own session says, the tool sees none of it.
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder / "elsewhere").string()));
    // The XDG variables are not handed on. If they were, the tool would look in a folder where no
    // bridge runs and the call below would fail.
    environment.insert("XDG_STATE_HOME", QString::fromStdString((folder / "elsewhere").string()));
    environment.remove("WHARFSIDE_MCP_SOCKET");
    environment.insert("MCP_CLIENT_DEFAULT_ENV", "1");
    // A list of pairs of tool name and arguments. It holds one pair, so one call is expected in
    // the report.
    environment.insert("MCP_CALLS", R"([["wharfside_get_status", {}]])");
    const Json report = sdkClient("call", {WHARFSIDE_MCP_TOOL, "--app", "v4"}, environment);
    if (report.is_null()) return;
    EXPECT_EQ(report["tools"]["result"]["tools"].size(), 5u) << report.dump();
    ASSERT_EQ(report["calls"].size(), 1u);
    // The echo of StatusHost: the call was answered by the bridge started above and not by some
    // other one on the machine.
    EXPECT_EQ(report["calls"][0]["result"]["structuredContent"],
              Json::parse(R"({"ran":"wharfside_get_status"})"));
    EXPECT_EQ(report["stderr"], "");
    bridge.stop();
}

TEST_F(MCPTool, TheInspectorListsToolsAndResources) {
    if (!clientsInstalled()) GTEST_SKIP() << "the MCP test clients are not installed";
    auto bridge = startBridge();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WHARFSIDE_MCP_SOCKET",
                       QString::fromStdString((folder / "bridge" / "mcp.sock").string()));
    // The inspector finds its own package description relative to the working folder.
    const QString inspector =
        QString(MCP_PEERS_DIR) + "/node_modules/@modelcontextprotocol/inspector-cli/build";
    // The counts are those of the SDK client's session: the status tool and four routers, and four
    // resources. A tool or skill file added to the application changes them in both tests.
    for (const auto& [method, key, count] :
         {std::tuple{"tools/list", "tools", 5u}, std::tuple{"resources/list", "resources", 4u}}) {
        const auto run =
            runProgram("node", {"index.js", WHARFSIDE_MCP_TOOL, "--app", "v4", "--method", method}, {},
                       environment, 90, inspector);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Json listing;
        try {
            listing = parseJson(run.out);
        } catch (const std::exception&) {
            ADD_FAILURE() << "no JSON from the inspector: " << run.out << run.err;
            // Goes on to the other method, so one unreadable answer does not hide the result of
            // the second listing.
            continue;
        }
        EXPECT_EQ(listing[key].size(), count) << run.out;
    }
    bridge->stop();
}

}  // namespace
}  // namespace wharfside::bridge
