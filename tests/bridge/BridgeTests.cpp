/*
 * Runs a bridge over a fake host in a temporary folder and talks to it through its socket,
 * checking the files it leaves, the answers it gives and the limits it keeps. Tests start a
 * bridge, then send request lines through a helper client or through a raw connection whose timing
 * they control. The host records what reaches it and ends a call as the tool's name asks, so wire
 * answer, host calls and audit can be compared. Host calls run on the main thread, so a test
 * waiting for one must keep the Qt event loop turning.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "BridgePeer.h"
#include "TestPaths.h"
#include "bridge/MCPHostError.h"
#include "bridge/MCPSocketListener.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/AtomicFile.h"

namespace wharfside::bridge {
namespace {

namespace fs = std::filesystem;
using testing::hello;
using testing::RawClient;
using testing::runClient;

// Backing tools whose names say how they end.
class FakeHost : public WharfsideMCPHost {
  public:
    // Nine tools in all: the three with wharfside_ names are counted by the router under "docks",
    // the six x_ ones under "other". The three flags of a descriptor are the read-only,
    // destructive and idempotent hints, in that order.
    std::vector<MCPToolDescriptor> tools() override {
        std::vector<MCPToolDescriptor> list;
        for (const char* name :
             {"wharfside_list_docks", "x_custom", "x_object", "x_bare", "x_denied", "x_crash", "x_hold"})
            list.push_back({name, "d", JSONValue::object({}), true, false, true});
        // The one tool not marked read-only, so the read router must refuse it and the change
        // router must accept it.
        list.push_back({"wharfside_update_dock", "d", JSONValue::object({}), false, false, true});
        // Added last here, yet expected first in the bridge's listing, so the bridge does not keep
        // the host's order.
        list.push_back({"wharfside_get_status", "d", JSONValue::object({}), true, false, true});
        return list;
    }

    // Answers before it returns, except for x_hold, whose completion is stored for the test to
    // call later.
    void callTool(const std::string& name, const JSONValue& arguments, const MCPRequestContext& context,
                  std::function<void(MCPToolCallResult)> done) override {
        // Recorded before anything else, so calls that fail or are held count too.
        calls.push_back({name, arguments, context});
        // The hook is emptied before it runs, so it runs for one call and a later call does not
        // repeat it.
        if (auto first = std::exchange(meanwhile, nullptr)) first();
        // The error is taken by its own type, so the exception pointer holds the full MCPHostError
        // or runtime_error and the bridge can tell the two apart.
        auto fail = [&](auto error) { done({std::nullopt, std::make_exception_ptr(error)}); };
        if (name == "x_custom")
            fail(MCPHostError("x_custom", "custom", JSONValue::string("t")));
        else if (name == "x_object")
            fail(MCPHostError("capacity_exceeded", "full", JSONValue::parse(R"({"a":1,"hostCode":"old"})")));
        else if (name == "x_bare")
            fail(MCPHostError("already_running", "bare"));
        else if (name == "x_denied")
            fail(MCPHostError("consent_denied", "denied", JSONValue::parse(R"({"why":"no"})")));
        else if (name == "x_hold")
            held.push_back(std::move(done));
        else if (name == "x_crash")
            fail(std::runtime_error("a private reason"));
        else
            done({JSONValue::object({{"ran", JSONValue::string(name)}, {"with", arguments}}), nullptr});
    }

    // What one call received, copied so that a test can read it after the call has ended.
    struct Call {
        std::string name;
        JSONValue arguments;
        MCPRequestContext context;
    };
    std::vector<Call> calls;
    // Completions of x_hold calls. Their requests stay in flight until a test calls these.
    std::vector<std::function<void(MCPToolCallResult)>> held;
    // What the next call does first, on the main thread.
    std::function<void()> meanwhile;
};

// Permission bits of the path itself: lstat does not follow a link, and the mask drops the file
// type but keeps the setuid, setgid and sticky bits, so an exact comparison also proves those are
// unset. A missing path fails the test and gives 0.
unsigned mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Gives each test its own temporary folder and one fake host. Bridges made by the same test share
// both, which is what lets two of them compete for one folder.
class Bridge : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Just a path so far: none of these folders exist, so the first start has to create the
        // whole chain.
        directory = fs::path(root.path().toStdString()) / "Support" / "WharfsideMCP" / "v4";
    }

    std::unique_ptr<WharfsideMCPBridge> make() {
        return std::make_unique<WharfsideMCPBridge>(MCPAppIdentity::v4, host, directory);
    }

    // Reads the file anew each time, since a restart changes the token. Gives an empty string when
    // there is no file.
    std::string token() const { return platform::readWholeFile(directory / "mcp.token").value_or(""); }

    // Greets with the current token, sends the request lines and gives the answers after the hello.
    std::vector<std::string> serve(const std::vector<std::string>& requests) {
        QByteArray input = hello(token());
        for (const auto& request : requests) input += QByteArray::fromStdString(request) + "\n";
        // The client is told to expect one line for the greeting and one for each request. It
        // gives one more line at its end, hence the count of two extra below, and both the first
        // and the last line are cut from the result.
        auto lines = runClient({"exchange", QString::fromStdString(socketPathIn(directory).string()),
                                QString::number(requests.size() + 1)},
                               input);
        EXPECT_EQ(lines.size(), requests.size() + 2);
        if (lines.empty()) return {};
        EXPECT_EQ(lines.front(), R"({"ok":{"appVersion":"v4","protocolVersion":1}})");
        return {lines.begin() + 1, lines.end() - 1};
    }

    // Deletes the folder when the fixture goes. Bridges are locals of the test bodies, so they are
    // gone before that.
    QTemporaryDir root;
    fs::path directory;
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
};

TEST_F(Bridge, StartMakesAPrivateFolderWithLockTokenAndSocketAndStopRemovesTokenAndSocket) {
    auto bridge = make();
    bridge->start();
    EXPECT_TRUE(bridge->isRunning());
    EXPECT_EQ(mode(directory), 0700u);
    EXPECT_EQ(mode(directory.parent_path()), 0700u);
    // Folders are 0700 and the files in them 0600: nobody but the owner can reach the token or the
    // socket.
    EXPECT_EQ(mode(directory / "bridge.lock"), 0600u);
    EXPECT_EQ(mode(directory / "mcp.token"), 0600u);
    EXPECT_EQ(mode(socketPathIn(directory)), 0600u);
    const std::string first = token();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{64}"))) << first;

    bridge->start();  // already running: nothing changes
    EXPECT_EQ(token(), first);

    // Stopping withdraws what a client needs to connect but leaves the lock file and the folder
    // for the next start.
    bridge->stop();
    EXPECT_FALSE(bridge->isRunning());
    EXPECT_FALSE(fs::exists(directory / "mcp.token"));
    EXPECT_FALSE(fs::exists(socketPathIn(directory)));
    EXPECT_TRUE(fs::exists(directory / "bridge.lock"));
    EXPECT_TRUE(fs::is_directory(directory));
    // Stopping a stopped bridge must do nothing.
    bridge->stop();

    bridge->start();
    // Each start makes a new token, so one kept from an earlier run no longer matches.
    EXPECT_NE(token(), first);
}

// Both bridges live in this process, so a lock that shuts out other processes alone would not
// pass.
TEST_F(Bridge, OnlyOneBridgeRunsPerFolderAlsoWithinOneProcess) {
    auto first = make();
    first->start();
    auto second = make();
    try {
        second->start();
        ADD_FAILURE() << "two bridges run at once";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "already_running");
        EXPECT_EQ(error.message(), "A bridge for this app is already running");
    }
    EXPECT_FALSE(second->isRunning());
    // The refused start must leave the running bridge's token and socket as they were; an answered
    // request shows it.
    EXPECT_EQ(serve({R"({"id":"1","tool":"wharfside_list_tool_groups"})"}).size(), 1u);
    first->stop();
    EXPECT_NO_THROW(second->start());
    EXPECT_TRUE(second->isRunning());
}

// An own folder with loose permissions is tightened and used, while a link in its place is
// refused.
TEST_F(Bridge, AFolderThatIsNotPrivatelyOursIsRefused) {
    fs::create_directories(directory);
    ::chmod(directory.c_str(), 0755);
    auto bridge = make();
    bridge->start();
    EXPECT_EQ(mode(directory), 0700u);
    bridge->stop();

    // Puts a link to a real, own directory where the folder should be. Following it would give a
    // directory that passes an ownership check, so the link itself has to be noticed.
    fs::remove_all(directory);
    fs::create_directories(directory.parent_path() / "elsewhere");
    fs::create_directory_symlink(directory.parent_path() / "elsewhere", directory);
    try {
        bridge->start();
        ADD_FAILURE() << "a link was taken for the folder";
    } catch (const MCPHostError& error) {
        EXPECT_EQ(error.code(), "unauthorized");
        EXPECT_EQ(error.message(), "MCP directory must be a private directory owned by the current user");
    }
    EXPECT_FALSE(bridge->isRunning());
    // The refusal must come before anything is written, or the token would land in the link's
    // target.
    EXPECT_FALSE(fs::exists(directory.parent_path() / "elsewhere" / "mcp.token"));
}

// Sends nineteen requests over one connection and compares the exact answers, then what reached
// the host, then the audit. Host codes the bridge does not pass on become internal_error, with the
// original under hostCode: details that are an object are merged with it, replacing a hostCode of
// their own ("old" becomes "capacity_exceeded"), and other details go under hostDetails.
// consent_denied passes through unchanged, and the text of a plain exception is kept from the
// client.
TEST_F(Bridge, RoutesListingRouterAndBackingToolsAndMapsErrors) {
    auto bridge = make();
    bridge->start();
    struct Case {
        std::string request;
        // The whole answer line, except in the first case, where it is just the beginning.
        std::string response;
    };
    const std::string listed =
        R"([{"description":"d","destructiveHint":false,"idempotentHint":true,"inputSchema":{},"name":"wharfside_get_status","readOnlyHint":true},)";
    const Case cases[] = {
        {R"({"id":"1","tool":"__list_tools","args":[1]})", R"({"id":"1","result":)" + listed},
        {R"({"id":"2","tool":"wharfside_list_tool_groups"})",
         R"({"id":"2","result":{"groups":[{"count":3,"description":"Dock layout, appearance, displays and global settings","name":"docks"},{"count":6,"description":"New host tools not yet assigned to a group","name":"other"}]}})"},
        {R"({"id":"3","tool":"wharfside_list_tool_groups","args":{"x":1}})",
         R"({"error":{"code":"invalid_argument","message":"Use the exact router arguments"},"id":"3"})"},
        {R"({"id":"4","tool":"wharfside_discover_tools","args":{"group":"Docks"}})",
         R"({"error":{"code":"invalid_argument","message":"Choose one advertised tool group"},"id":"4"})"},
        {R"({"id":"5","tool":"wharfside_discover_tools","args":{"group":"runtime","x":1}})",
         R"({"error":{"code":"invalid_argument","message":"Use the exact router arguments"},"id":"5"})"},
        {R"({"id":"6","tool":"wharfside_discover_tools","args":{"group":"runtime"}})",
         R"({"id":"6","result":{"group":"runtime","tools":[]}})"},
        {R"({"id":"7","tool":"wharfside_read_tool","args":{"name":"wharfside_update_dock","arguments":{}}})",
         R"({"error":{"code":"invalid_argument","message":"Use the read router for reads and the change router for changes"},"id":"7"})"},
        {R"({"id":"8","tool":"wharfside_change_tool","args":{"name":"wharfside_list_docks","arguments":{}}})",
         R"({"error":{"code":"invalid_argument","message":"Use the read router for reads and the change router for changes"},"id":"8"})"},
        {R"({"id":"9","tool":"wharfside_change_tool","args":{"name":"wharfside_update_dock","arguments":{"a":"/b"}}})",
         R"({"id":"9","result":{"ran":"wharfside_update_dock","with":{"a":"/b"}}})"},
        {R"({"id":"10","tool":"wharfside_read_tool","args":{"name":"nothing","arguments":{}}})",
         R"({"error":{"code":"invalid_argument","message":"Supply a discovered backing tool and an arguments object"},"id":"10"})"},
        {R"({"id":"11","tool":"wharfside_read_tool","args":{"name":"wharfside_list_docks","arguments":[]}})",
         R"({"error":{"code":"invalid_argument","message":"Supply a discovered backing tool and an arguments object"},"id":"11"})"},
        {R"({"id":"12","tool":"wharfside_nothing"})",
         R"({"error":{"code":"not_found","message":"Unknown tool; refresh tools/list"},"id":"12"})"},
        {R"({"id":"13","tool":"wharfside_list_docks","args":"x"})",
         R"({"error":{"code":"invalid_argument","message":"Tool arguments must be an object"},"id":"13"})"},
        {R"({"id":"14","tool":"x_custom"})",
         R"({"error":{"code":"internal_error","details":{"hostCode":"x_custom","hostDetails":"t"},"message":"custom"},"id":"14"})"},
        {R"({"id":"15","tool":"x_object"})",
         R"({"error":{"code":"internal_error","details":{"a":1,"hostCode":"capacity_exceeded"},"message":"full"},"id":"15"})"},
        {R"({"id":"16","tool":"x_bare"})",
         R"({"error":{"code":"internal_error","details":{"hostCode":"already_running"},"message":"bare"},"id":"16"})"},
        {R"({"id":"17","tool":"x_denied"})",
         R"({"error":{"code":"consent_denied","details":{"why":"no"},"message":"denied"},"id":"17"})"},
        {R"({"id":"18","tool":"x_crash"})",
         R"({"error":{"code":"internal_error","message":"The app could not complete this operation"},"id":"18"})"},
        {R"({"id":"19","tool":"wharfside_list_docks","args":{"b":1}})",
         R"({"id":"19","result":{"ran":"wharfside_list_docks","with":{"b":1}}})"},
    };
    std::vector<std::string> requests;
    for (const auto& c : cases) requests.push_back(c.request);
    const auto responses = serve(requests);
    ASSERT_EQ(responses.size(), std::size(cases));
    for (std::size_t i = 0; i < responses.size(); ++i) {
        // The tool listing is long, so its answer is checked by its first entry alone.
        if (i == 0)
            EXPECT_EQ(responses[i].rfind(cases[i].response, 0), 0u) << responses[i];
        else
            EXPECT_EQ(responses[i], cases[i].response);
    }
    // Every call of one connection carries that connection.
    ASSERT_EQ(host->calls.size(), 7u);
    // The seven calls are ids 9 and 14 to 19. The others were answered or refused by the bridge
    // without asking the host.
    ASSERT_TRUE(host->calls.front().context.connectionID);
    for (const auto& call : host->calls)
        EXPECT_EQ(call.context.connectionID, host->calls.front().context.connectionID);

    // Failed router calls are kept under the router's name, served ones under the backing tool's.
    std::vector<std::pair<std::string, std::string>> audited;
    // Ids 1, 2 and 6, a listing and two router calls that succeeded, leave no entry, so 19
    // requests give 16. Index 0 is id 3, index 5 is id 9 and index 10 is id 14, where the audit
    // keeps the host's own code although the client saw internal_error.
    for (const auto& entry : bridge->recentAudit()) audited.emplace_back(entry.tool, entry.outcome);
    EXPECT_EQ(audited[0],
              (std::pair<std::string, std::string>{"wharfside_list_tool_groups", "invalid_argument"}));
    EXPECT_EQ(audited[5], (std::pair<std::string, std::string>{"wharfside_update_dock", "success"}));
    EXPECT_EQ(audited[10], (std::pair<std::string, std::string>{"x_custom", "x_custom"}));
    EXPECT_EQ(audited.size(), 16u);
}

TEST_F(Bridge, TheAuditKeepsTheLastHundredCallsAndHashesArgumentsWhateverTheirOrder) {
    auto bridge = make();
    bridge->start();
    std::vector<std::string> requests;
    for (int i = 0; i < 99; ++i)
        requests.push_back(R"({"id":"n","tool":"wharfside_list_docks","args":{"i":)" + std::to_string(i) +
                           "}}");
    // These two differ in key order and in 1 against 1.0, and must still hash alike.
    requests.push_back(R"({"id":"a","tool":"wharfside_list_docks","args":{"x":1,"y":[2,"z"]}})");
    requests.push_back(R"({"id":"b","tool":"wharfside_list_docks","args":{"y":[2,"z"],"x":1.0}})");
    // In two connections: one holds at most 64 requests unanswered.
    serve({requests.begin(), requests.begin() + 50});
    serve({requests.begin() + 50, requests.end()});
    const auto& audit = bridge->recentAudit();
    ASSERT_EQ(audit.size(), 100u);
    // The 101st call pushed out the first: the oldest kept is the one with {"i":1}.
    EXPECT_EQ(audit.front().argumentHash,
              QCryptographicHash::hash(R"({"i":1})", QCryptographicHash::Sha256).toHex().toStdString());
    // With request 0 pushed out, request k sits at index k - 1: the reordered pair, requests 99
    // and 100, is at 98 and 99, and the call with {"i":98} at 97.
    EXPECT_EQ(audit[98].argumentHash, audit[99].argumentHash);
    EXPECT_NE(audit[97].argumentHash, audit[98].argumentHash);
    for (const auto& entry : audit) EXPECT_EQ(entry.outcome, "success");
}

// The limit of 64 counts over all connections together: 40 held on one and 24 on another fill it.
TEST_F(Bridge, SixtyFourRequestsMayWaitOnTheHostAndTheNextIsRefusedAtOnce) {
    auto bridge = make();
    bridge->start();
    const QString socket = QString::fromStdString(socketPathIn(directory).string());
    const QString key = QString::fromStdString(token());
    QProcess first;
    // Started directly and not through runClient, because this client has to stay connected while
    // the second one runs.
    first.start("python3", {BRIDGE_CLIENT_SCRIPT, "collect", socket, key, "x_hold", "40", "40"});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The event loop must turn for the host to be called at all. Each turn waits up to 5 ms, so
    // the loop gives up after about 30 seconds.
    for (int turns = 0; host->held.size() < 40 && turns < 6000; ++turns) {
        QCoreApplication::processEvents();
        first.waitForFinished(5);
    }
    ASSERT_EQ(host->held.size(), 40u) << first.readAllStandardError().toStdString();

    // On a second connection: 24 more wait, the 25th is the 65th in flight.
    const auto refused = runClient({"collect", socket, key, "x_hold", "25", "1"});
    EXPECT_EQ(
        refused,
        std::vector<std::string>{
            R"({"error":{"code":"disabled","message":"Bridge unavailable or request capacity exceeded"},"id":"24"})"});
    // The refused request never reached the host, which still holds 40 + 24.
    EXPECT_EQ(host->held.size(), 64u);

    // Frees all 64 places, including the 24 whose client asked for a single line and got it with
    // the refusal.
    for (auto& done : host->held) done({JSONValue::boolean(true), nullptr});
    for (int turns = 0; first.state() != QProcess::NotRunning && turns < 6000; ++turns) {
        QCoreApplication::processEvents();
        first.waitForFinished(5);
    }
    // Trimmed first, as the final newline would otherwise add an empty 41st piece.
    const auto answers = first.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(answers.size(), 40);
    for (const auto& answer : answers)
        EXPECT_TRUE(answer.endsWith(R"(,"result":true})")) << answer.toStdString();
    // The slots are free again.
    EXPECT_EQ(serve({R"({"id":"z","tool":"wharfside_list_docks"})"}).front(),
              R"({"id":"z","result":{"ran":"wharfside_list_docks","with":{}}})");
}

// A request that has been read but not yet handed to the host must be dropped when its connection
// ends, and must give its place back.
TEST_F(Bridge, RequestsOfAClientThatLeftBeforeTheirTurnAreDroppedUnrun) {
    auto bridge = make();
    bridge->start();
    RawClient client(socketPathIn(directory).string());
    client.say(hello(token()));
    std::string greeting;
    // No events are processed here, so the greeting has to come without the main thread's help.
    for (int turns = 0; greeting.find('\n') == std::string::npos && turns < 2000; ++turns) {
        greeting += client.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(greeting, R"({"ok":{"appVersion":"v4","protocolVersion":1}})"
                        "\n");
    // The first call keeps the main thread while the client asks three more and leaves.
    host->meanwhile = [&] {
        // Runs inside the first host call, with the main thread busy. The three requests can be
        // read but not run, and the wait ends once the listener has closed the connection, so all
        // three come to their turn too late.
        QByteArray more;
        for (int i = 0; i < 3; ++i)
            more += R"({"id":"d","tool":"wharfside_list_docks"})"
                    "\n";
        client.say(more);
        client.finish();
        for (int turns = 0; !client.endedByListener() && turns < 2000; ++turns)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(client.endedByListener());
    };
    client.say(R"({"id":"w","tool":"wharfside_get_status"})"
               "\n");
    // Ends after the hook has finished too, since processEvents returns only when the host call
    // does.
    for (int turns = 0; host->calls.empty() && turns < 2000; ++turns) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Gives the three dropped requests the chance to run wrongly before the calls are counted.
    for (int turns = 0; turns < 20; ++turns) QCoreApplication::processEvents();
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].name, "wharfside_get_status");
    // Nothing of theirs counts against the others.
    EXPECT_EQ(serve({R"({"id":"z","tool":"wharfside_list_docks"})"}).front(),
              R"({"id":"z","result":{"ran":"wharfside_list_docks","with":{}}})");
}

}  // namespace
}  // namespace wharfside::bridge
