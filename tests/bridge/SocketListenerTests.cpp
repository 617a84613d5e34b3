/*
 * Runs a real MCPSocketListener on a Unix socket in a temporary folder and checks what clients see
 * of it: handshakes, framing, size and count limits, timeouts, and who gives way when places run
 * out. The fixture starts the listener with two callbacks, one recording requests and answering or
 * keeping their replies, the other recording ended connections. The callbacks run outside the
 * test's thread, so the vectors they fill share one mutex. Tests reach the socket through
 * runClient, whose lines end in a state word, or through RawClient objects that stay connected
 * while the test goes on. A listener is stopped before another replaces it.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "BridgePeer.h"
#include "bridge/MCPSocketListener.h"
#include "platform/JsonText.h"
#include "platform/SocketHolders.h"
#include "platform/UnixSocketAddress.h"

namespace wharfside::bridge {
namespace {

using testing::hello;
using testing::RawClient;
using testing::runClient;

// The token the listener is configured with. Its length matters to the refusal cases, which try
// another token of the same 64 characters and this one with a character added.
const std::string kToken(64, 'a');

// Waits (up to 10 s) until the condition holds.
template <class Condition>
bool eventually(Condition&& condition) {
    // The condition is tested before the clock, so it runs at least once and a late success still
    // counts. Conditions may have side effects, such as appending what a client drained: they run
    // once a poll and not again after returning true.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// GoogleTest builds a new fixture for each test, so no folder, socket or recorded request carries
// over between tests. Within one test the vectors do carry over when start() is called again.
class SocketListener : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip or a failed assertion in here keeps the test body from running, but TearDown
        // still runs. That is why it has to check for a listener that was never made.
        if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
        ASSERT_TRUE(folder.isValid());
        socketPath = folder.filePath("mcp.sock").toStdString();
    }
    // Stopped before the members its callbacks write go.
    void TearDown() override {
        if (listener) listener->stop();
    }

    // Answers each request at once with {"tool": its tool} (with "text" of as many bytes as a tool
    // "bytes:<n>" names), or keeps every reply when `answer` is off.
    void start(bool answer = true, double helloSeconds = MCPSocketListener::kHelloSeconds,
               double helloLineSeconds = MCPSocketListener::kHelloLineSeconds) {
        // Assigning over a running listener would destroy it only after the new one is constructed
        // on the same path, so tests that start twice call stop() first.
        listener = std::make_unique<MCPSocketListener>(
            MCPSocketListener::Configuration{socketPath, kToken, "v4", helloSeconds, helloLineSeconds},
            [this, answer](MCPToolRequest request, MCPSocketListener::RequestContext context,
                           MCPSocketListener::Reply reply) {
                // Held until the handler returns, so also during reply(). The mutex is not
                // recursive: neither callback may run inside that call on the same thread.
                std::lock_guard lock(mutex);
                contexts.push_back(context);
                JSONValue::Object result{{"tool", JSONValue::string(request.tool)}};
                // A prefix test: rfind from position 0 can match only at the start. "bytes:65536"
                // leaves "65536" after the six characters are cut, giving a text of 65536 x's.
                // Something other than a number there would make stoul throw.
                if (request.tool.rfind("bytes:", 0) == 0)
                    result.emplace("text",
                                   JSONValue::string(std::string(std::stoul(request.tool.substr(6)), 'x')));
                if (answer)
                    reply(MCPToolResponse::success(request.id, JSONValue::object(std::move(result))));
                else
                    kept.push_back(std::move(reply));
            },
            [this](const Uuid& connection) {
                // Takes the same lock as the handler, so a test that holds it while waiting for
                // the listener's thread would wait forever.
                std::lock_guard lock(mutex);
                closed.push_back(connection);
            });
        listener->start();
    }
    // Returns a copy made under the lock, so a test can poll it while the listener is still adding
    // to the original.
    std::vector<Uuid> closedConnections() {
        std::lock_guard lock(mutex);
        return closed;
    }

    // Sends the input and gives back up to the asked number of answer lines, then "OPEN" or "EOF"
    // for the state of the stream. Asking for 2 thus yields 3 entries, or fewer when the stream
    // ends early.
    std::vector<std::string> exchange(const QByteArray& input, int lines) {
        return runClient({"exchange", QString::fromStdString(socketPath), QString::number(lines)}, input);
    }

    // Short, as a long TMPDIR would put the socket past what its address holds.
    QTemporaryDir folder{"/tmp/wharfside-listener-XXXXXX"};
    std::string socketPath;
    // Declared before the mutex and the vectors, and so destroyed after them. Without the stop()
    // in TearDown its callbacks could still write to members already gone.
    std::unique_ptr<MCPSocketListener> listener;
    // Guards contexts, kept and closed.
    std::mutex mutex;
    std::vector<MCPSocketListener::RequestContext> contexts;
    // Replies not yet given, in the order the handler got their requests. start() does not empty
    // it, so a test that starts twice must count from the size it had before.
    std::vector<MCPSocketListener::Reply> kept;
    std::vector<Uuid> closed;
};

// Three lines are asked for though two are expected, so an answer to the second request would show
// up as an extra entry.
TEST_F(SocketListener, AnotherProtocolVersionGetsTheMismatchAndTheEndOfTheStream) {
    start();
    // The request after the hello, in the same write, is never served.
    const auto lines = exchange(hello(kToken, "2") + R"({"id":"1","tool":"t"})"
                                                     "\n",
                                3);
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"({"error":{"code":"version_mismatch","message":"Wharfside v4 speaks bridge protocol 1, but the AI extension sent protocol 2. Update Wharfside to the latest version, or reinstall the AI extension so both sides match."}})",
            "EOF"}));
    EXPECT_TRUE(contexts.empty());
}

// Two kinds of refusal: a first line that is no valid hello is malformed_request, while a
// well-formed hello with the wrong token is unauthorized. Both end the stream.
TEST_F(SocketListener, RefusedHandshakesAreAnsweredThenClosed) {
    start();
    struct Case {
        QByteArray frame;
        const char* code;
    };
    // The million brackets stay under the 1,048,576 byte limit, so they count as a complete line,
    // and one nested deeply enough to strain a recursive parser. The tokens differ in content, in
    // length and by being empty.
    const Case cases[] = {
        {"not json\n", "malformed_request"},
        {hello(kToken, "\"1\""), "malformed_request"},
        {R"({"id":"1","tool":"t"})"
         "\n",
         "malformed_request"},
        {QByteArray(1'000'000, '[') + "\n", "malformed_request"},
        {hello(std::string(64, 'b')), "unauthorized"},
        {hello(kToken + "a"), "unauthorized"},
        {hello(""), "unauthorized"},
    };
    for (const auto& c : cases) {
        const auto lines = exchange(c.frame, 2);
        // Stops before the indexing below if a line is absent. The cut to 80 bytes keeps the
        // million-byte frame out of the failure message.
        ASSERT_EQ(lines.size(), 2u) << c.frame.left(80).toStdString();
        EXPECT_NE(lines[0].find(std::string("\"code\":\"") + c.code + "\""), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "EOF");
    }
    EXPECT_TRUE(contexts.empty());
}

TEST_F(SocketListener, RequestsAfterTheHelloAreServedInOrderAndABadLineKeepsTheConnection) {
    start();
    // Seven lines follow the hello, but six answers are expected in all: the blank line after
    // request "a" gets none. The "\r\n" ending shows that a carriage return before the newline
    // does no harm.
    const QByteArray input = hello(kToken) + "not json\n" +
                             R"({"id":"a","tool":"one"})"
                             "\n\n" +
                             R"({"id":"b","tool":"two","args":[1]})"
                             "\r\n" +
                             QByteArray(1'000'000, '[') + "\n" +
                             R"({"id":"c","tool":"three"})"
                             "\n";
    const auto lines = exchange(input, 6);
    const std::string malformed =
        R"({"error":{"code":"malformed_request","message":"The request frame is not a valid {id, tool, args} envelope."},"id":""})";
    // Malformed lines are answered in their place among the others, with an empty id, so a client
    // can match answers by order. The closing "OPEN" shows that neither bad line ended the
    // connection.
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"ok":{"appVersion":"v4","protocolVersion":1}})", malformed,
                                               R"({"id":"a","result":{"tool":"one"}})",
                                               R"({"id":"b","result":{"tool":"two"}})", malformed,
                                               R"({"id":"c","result":{"tool":"three"}})", "OPEN"}));
    // The malformed and blank lines never reach the handler, which leaves one context each for a,
    // b and c.
    ASSERT_EQ(contexts.size(), 3u);
    EXPECT_EQ(contexts[0].connectionID, contexts[2].connectionID);
    EXPECT_FALSE(contexts[0].clientInfo);
}

TEST_F(SocketListener, AnAnswerTooLargeForOneFrameIsRefusedByNameAndTheConnectionServesOn) {
    start();
    // The frame of "bytes:1048500" (1,048,558 bytes) is just under the limit; two mebibytes are not.
    const QByteArray input = hello(kToken) +
                             R"({"id":"fits","tool":"bytes:1048500"})"
                             "\n" +
                             R"({"id":"huge","tool":"bytes:2097152"})"
                             "\n" +
                             R"({"id":"next","tool":"t"})"
                             "\n";
    // Everything around the text takes 58 bytes, newline included: 1,048,500 + 58 = 1,048,558,
    // which is 18 under the limit, and 2,097,152 + 58 = 2,097,210, the size the refusal reports.
    const auto lines = exchange(input, 4);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(parseJson(lines[1])["result"]["text"].get<std::string>().size(), 1048500u);
    const Json refused = parseJson(lines[2]);
    EXPECT_EQ(refused["id"], "huge");
    EXPECT_EQ(refused["error"]["code"], "internal_error");
    // Compares the beginning only, so the advice that follows in the message can change without
    // breaking this test.
    EXPECT_EQ(
        refused["error"]["message"].get<std::string>().rfind(
            "The answer is 2097210 bytes, more than the bridge's limit of 1048576 bytes (1 MiB) per answer",
            0),
        0u)
        << lines[2];
    EXPECT_EQ(refused["error"]["details"], Json::parse(R"({"answerBytes":2097210,"limitBytes":1048576})"));
    EXPECT_EQ(lines[3], R"({"id":"next","result":{"tool":"t"}})");
    EXPECT_EQ(lines[4], "OPEN");
}

// The refused connection comes first, so if it were announced too, its id would stand ahead of the
// greeted one in the list and the last comparison would fail.
TEST_F(SocketListener, AGreetedConnectionThatEndsIsAnnouncedAndOneThatNeverGreetedIsNot) {
    start();
    EXPECT_EQ(exchange("not json\n", 1).size(), 2u);
    EXPECT_EQ(exchange(hello(kToken) + R"({"id":"a","tool":"t"})"
                                       "\n",
                       2)
                  .size(),
              3u);
    // The peer is gone once the client ended; the listener learns it on its next read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop ends at the deadline without failing by itself; the comparison below then reports
    // the empty list.
    while (closedConnections().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(closedConnections(), std::vector<Uuid>{contexts[0].connectionID});
}

// Both sides of the limit are tried: the final argument "0" leaves the connection open, and "1"
// gets it closed.
TEST_F(SocketListener, UnterminatedInputIsKeptUpToOneMebibyte) {
    start();
    const QString path = QString::fromStdString(socketPath);
    EXPECT_EQ(runClient({"limit", path, QString::fromStdString(kToken), "0"}),
              std::vector<std::string>{"OPEN"});
    EXPECT_EQ(runClient({"limit", path, QString::fromStdString(kToken), "1"}),
              std::vector<std::string>{"EOF"});
}

// The limit counts requests under way on one connection, so replies are withheld. Each run is a
// connection of its own and starts again from zero.
TEST_F(SocketListener, TheSixtyFifthUnansweredRequestClosesTheConnection) {
    start(false);
    const QString path = QString::fromStdString(socketPath);
    EXPECT_EQ(runClient({"pending", path, QString::fromStdString(kToken), "64"}),
              std::vector<std::string>{"OPEN"});
    EXPECT_EQ(runClient({"pending", path, QString::fromStdString(kToken), "65"}),
              std::vector<std::string>{"EOF"});
    // Taken out of the handler's hands first: stop() waits for the listener's thread, whose handler
    // takes the lock.
    std::vector<MCPSocketListener::Reply> replies;
    {
        std::lock_guard lock(mutex);
        // Swapping leaves kept empty and moves the replies to a local that outlives the stop()
        // below, so none is destroyed while the lock is held.
        replies.swap(kept);
    }
    // 64 from each connection: the request that goes over the limit closes the second one and is
    // not handed to the handler.
    EXPECT_EQ(replies.size(), 128u);
    ASSERT_FALSE(replies.empty());
    // Late replies to closed connections and a stopped listener go nowhere.
    replies.front()(MCPToolResponse::success("r0", JSONValue::null()));
    listener->stop();
    replies.back()(MCPToolResponse::success("r64", JSONValue::null()));
}

// Only root can start a client under another user id, hence the skips. The listener itself runs as
// root here, and the peer's differing uid is what gets it turned away.
TEST_F(SocketListener, AClientOfAnotherUserIsClosedUnread) {
    if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is not installed";
    start();
    // Let the other user reach the socket at all, so the listener is what turns it away.
    ::chmod(folder.path().toLocal8Bit().constData(), 0711);
    ::chmod(socketPath.c_str(), 0666);
    // The listener may close before, during or after the client's write. An empty read, a broken
    // pipe and a reset therefore all print "EOF"; "DATA" would mean that the listener answered.
    const char* client = R"(
import socket, sys
c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
c.settimeout(10)
c.connect(sys.argv[1])
try:
    c.sendall(sys.argv[2].encode())
    print("EOF" if c.recv(100) == b"" else "DATA")
except (BrokenPipeError, ConnectionResetError):
    print("EOF")
)";
    ::testing::internal::CaptureStdout();
    const auto lines = testing::runPeer(
        "setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", client,
                    QString::fromStdString(socketPath), QString::fromUtf8(hello(kToken))});
    // Stopping waits for the listener's thread, so its log line is written before the captured
    // output is collected.
    listener->stop();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines, std::vector<std::string>{"EOF"});
    EXPECT_NE(output.find("[MCPBridge] Rejected connection from foreign uid\n"), std::string::npos);
    EXPECT_TRUE(contexts.empty());
}

// Fills every place with clients that have not finished a hello, then checks that one more client
// still gets in, for three ways of stalling.
TEST_F(SocketListener, APlaceBeforeTheHelloIsHeldOnlyWhileItsClientGetsOn) {
    using Clock = std::chrono::steady_clock;
    const struct {
        const char* what;
        QByteArray first;
        bool trickles;
    } cases[] = {
        {"silent clients", "", false},
        {"clients stopped inside their hello", R"({"hello":)", false},
        {"clients sending their hello a byte now and then", "{", true},
    };
    // Only the time for finishing a begun line is shortened. The whole hello keeps its default
    // time, so a close that comes sooner can be told apart from that longer limit.
    constexpr double kLine = 0.6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (listener) listener->stop();
        start(true, MCPSocketListener::kHelloSeconds, kLine);
        std::vector<std::unique_ptr<RawClient>> stalled;
        for (std::size_t i = 0; i < MCPSocketListener::kMaxConnections; ++i) {
            stalled.push_back(std::make_unique<RawClient>(socketPath));
            if (!c.first.isEmpty()) stalled.back()->say(c.first);
            // Waiting for each client before connecting the next fixes the order of arrival, so
            // stalled.front() is the one that came first.
            ASSERT_TRUE(eventually([&] { return stalled.back()->accepted(); }));
        }
        const auto began = Clock::now();
        if (c.trickles)
            for (auto& client : stalled) client->say("\"");
        // The newcomer waits for its place, never refused, and takes that of the first come once its
        // moment is over.
        RawClient newcomer(socketPath);
        // One place is enough for the newcomer, and the longest-standing client gives it up,
        // whatever way it stalls.
        EXPECT_TRUE(stalled.front()->closed());
        EXPECT_TRUE(eventually([&] { return newcomer.accepted(); }));
        EXPECT_FALSE(newcomer.closed(50));
        // Begun, they are closed a moment after their first byte, long before the hello's time.
        if (!c.first.isEmpty()) {
            // Starts at 1 because the first was checked above. Silent clients are left out: they
            // began no line, so the shorter time does not apply to the rest of them.
            for (std::size_t i = 1; i < stalled.size(); ++i) EXPECT_TRUE(stalled[i]->closed()) << i;
            EXPECT_LT(Clock::now() - began, std::chrono::duration<double>(MCPSocketListener::kHelloSeconds));
        }
    }
}

// Closing a staller is not enough if it returns at once for the freed place, so here each one
// reconnects in a loop while real clients try to get in.
TEST_F(SocketListener, ClientsThatStopInsideTheirHelloAndComeBackCannotKeepAnAssistantOut) {
    start();
    std::atomic<bool> done = false;
    // Counts each thread's first accepted connection alone. Counting reconnections as well could
    // reach the total before all the places were taken at once.
    std::atomic<std::size_t> held = 0;
    // Each stops after "{" and connects again as soon as it is closed.
    std::vector<std::thread> stallers;
    for (std::size_t i = 0; i < MCPSocketListener::kMaxConnections; ++i)
        stallers.emplace_back([&] {
            for (bool first = true; !done; first = false) {
                RawClient client(socketPath);
                client.say("{");
                if (first && eventually([&] { return client.accepted(); })) ++held;
                // The body is empty because closed(50) does the waiting, in short turns so that a
                // change of done is noticed soon.
                while (!done && !client.closed(50)) {
                }
            }
        });
    // Once they hold every place, each assistant is answered.
    const bool full = eventually([&] { return held == MCPSocketListener::kMaxConnections; });
    // An EXPECT, not an ASSERT: returning here would destroy threads that are still joinable,
    // which ends the whole program. The loop below checks full itself instead.
    EXPECT_TRUE(full);
    for (int i = 0; full && i < 3; ++i)
        EXPECT_EQ(exchange(hello(kToken), 1).front(), R"({"ok":{"appVersion":"v4","protocolVersion":1}})")
            << i;
    done = true;
    // The threads use done and held by reference, so they must have ended before these locals go.
    for (auto& staller : stallers) staller.join();
}

TEST_F(SocketListener, GreetedConnectionsThatAskNothingGiveWayAndARequestUnderWayNever) {
    // underWay is how many of the connections, counted from the oldest, also send a request. The
    // rest only greet.
    const struct {
        const char* what;
        std::size_t underWay;
    } cases[] = {
        {"greeted and idle, but for the oldest", 1},
        {"every one with a request under way", MCPSocketListener::kMaxConnections},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (listener) listener->stop();
        // Requests are never answered: each stays under way.
        start(false);
        // The second round still has the first round's kept reply in the vector, so the wait and
        // the index below are offset by this size.
        const std::size_t before = kept.size();
        std::vector<std::unique_ptr<RawClient>> held;
        for (std::size_t i = 0; i < MCPSocketListener::kMaxConnections; ++i) {
            held.push_back(std::make_unique<RawClient>(socketPath));
            held.back()->say(hello(kToken));
            if (i < c.underWay)
                held.back()->say(R"({"id":"1","tool":"t"})"
                                 "\n");
            std::string answer;
            // drain() takes what has arrived off the socket, so the pieces are added up across
            // polls. Reading the greeting also leaves these clients with no answer unread, which
            // would be a reason of its own to lose the place.
            ASSERT_TRUE(eventually([&] { return !(answer += held.back()->drain()).empty(); })) << i;
        }
        ASSERT_TRUE(eventually([&] {
            std::lock_guard lock(mutex);
            return kept.size() == before + c.underWay;
        }));
        RawClient newcomer(socketPath);
        newcomer.say(hello(kToken));
        if (c.underWay == held.size()) {
            // No place gives way: the newcomer waits, and is taken once a call is answered and its
            // connection has gone a moment without asking more.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            EXPECT_FALSE(newcomer.accepted());
            // A short look at each is enough here, as the newcomer has already waited 600 ms
            // without anyone being closed for it.
            for (std::size_t i = 0; i < held.size(); ++i) EXPECT_FALSE(held[i]->closed(5)) << i;
            MCPSocketListener::Reply reply;
            {
                std::lock_guard lock(mutex);
                // Index 5 past the old entries stands for held[5], the connection expected to
                // leave. With one reply left from the first round that is kept[6].
                reply = kept[before + 5];
            }
            reply(MCPToolResponse::success("1", JSONValue::object({})));
            std::string answered;
            EXPECT_TRUE(eventually([&] { return !(answered += held[5]->drain()).empty(); }));
            EXPECT_TRUE(held[5]->closed());
        } else {
            // The idle one that came first gave way; the one under way did not.
            EXPECT_TRUE(held[1]->closed());
            // The oldest connection would be the first to go by age alone; its unanswered request
            // is what keeps it.
            EXPECT_FALSE(held[0]->closed(50));
        }
        std::string answer;
        // Waits for the newline and not just for some bytes, so the comparison below sees a whole
        // line even if it came in parts.
        EXPECT_TRUE(eventually([&] { return (answer += newcomer.drain()).find('\n') != std::string::npos; }));
        EXPECT_EQ(answer, R"({"ok":{"appVersion":"v4","protocolVersion":1}})"
                          "\n");
        // Exactly one connection may go: held[5], whose request was answered, or held[1], the
        // oldest idle one. Only that one gets a long wait in the loop; the others get 5 ms each,
        // which keeps the loop short.
        const std::size_t leaving = c.underWay == held.size() ? 5 : 1;
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(held[i]->closed(i == leaving ? 5000 : 5), i == leaving) << i;
    }
}

// Requests under way protect a connection, so a client could keep its place by asking without end.
// Leaving the answers unread takes that protection away.
TEST_F(SocketListener, AClientThatAsksAndNeverReadsItsAnswersGivesWayWhateverItAsks) {
    // Answers of 64 KiB: a client that does not read fills the socket and leaves the rest queued.
    start();
    std::vector<std::unique_ptr<RawClient>> flooding;
    for (std::size_t i = 0; i < MCPSocketListener::kMaxConnections; ++i) {
        flooding.push_back(std::make_unique<RawClient>(socketPath));
        flooding.back()->say(hello(kToken));
        // Checked with accepted() and not drain(), as these clients must leave everything they are
        // sent unread, the greeting included.
        ASSERT_TRUE(eventually([&] { return flooding.back()->accepted(); }));
    }
    std::atomic<bool> done = false;
    // Each asks on, a request a few milliseconds, and reads nothing.
    std::thread asking([&] {
        while (!done) {
            // Any of these may be closed while the thread runs, so it writes with sayIfOpen, which
            // reports a closed connection by a negative result.
            for (auto& client : flooding)
                client->sayIfOpen(R"({"id":"1","tool":"bytes:65536"})"
                                  "\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto began = std::chrono::steady_clock::now();
    RawClient newcomer(socketPath);
    newcomer.say(hello(kToken));
    std::string answer;
    EXPECT_TRUE(eventually([&] { return (answer += newcomer.drain()).find('\n') != std::string::npos; }));
    // Within the deadline of what they left unread and a moment, with room for the flood itself
    // on a sanitised build sharing two busy cores (3.6 s seen there).
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(6));
    done = true;
    // Until the join the thread keeps writing to the clients, so the count that follows must come
    // after it.
    asking.join();
    // One of them gave its place; what it was answered still waits in its socket.
    const auto ended = std::count_if(flooding.begin(), flooding.end(),
                                     [](const auto& client) { return client->sayIfOpen("\n") < 0; });
    // A lower bound, as the flood goes on until the newcomer is greeted and more than one client
    // may have been closed by then. The failed write tells, since a read would first return the
    // answers still waiting.
    EXPECT_GE(ended, 1);
}

// Without a bound on these, a client could connect, ask up to its limit, leave and start over,
// piling up work in the handler while holding no place.
TEST_F(SocketListener, RequestsOfEndedConnectionsHoldNewcomersBackUntilTheirRepliesComeBack) {
    // Never answered: what each connection that ends asked stays with the handler.
    start(false);
    constexpr int kEach = MCPSocketListener::kMaxPendingRequests;
    QByteArray requests;
    for (int i = 0; i < kEach; ++i)
        requests += R"({"id":"r","tool":"t"})"
                    "\n";
    const auto handedOver = [&] {
        std::lock_guard lock(mutex);
        return kept.size();
    };
    // Each client leaves kEach requests behind, so the rounds reach the bound exactly only if it
    // is a multiple of kEach. With 64 each, the first round waits for 64 handed over and the
    // second for 128.
    for (int ended = 0; ended < MCPSocketListener::kMaxOrphanedRequests / kEach; ++ended) {
        // Lives for one round: it goes out of scope once its requests are handed over, and that
        // ends the connection with all of them unanswered.
        RawClient client(socketPath);
        client.say(hello(kToken) + requests);
        ASSERT_TRUE(
            eventually([&] { return handedOver() == static_cast<std::size_t>((ended + 1) * kEach); }));
    }
    // Requests count against the bound once their connection has ended, so the newcomer must not
    // come before the listener has noticed every end.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return std::none_of(contexts.begin(), contexts.end(),
                            [](const auto& context) { return context.connectionOpen(); });
    }));

    // Their work is not done yet: a newcomer waits, as do those behind it.
    RawClient newcomer(socketPath);
    newcomer.say(hello(kToken));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(newcomer.accepted());
    // One of them is answered (or dropped): under the bound again, the newcomer is greeted and what
    // it asks is handed over as from a connection still open.
    MCPSocketListener::Reply reply;
    {
        std::lock_guard lock(mutex);
        // Copied under the lock but called after it is released, as the handler on the listener's
        // thread needs that lock for the newcomer's request.
        reply = kept.front();
    }
    reply(MCPToolResponse::success("r", JSONValue::null()));
    std::string answer;
    EXPECT_TRUE(eventually([&] { return (answer += newcomer.drain()).find('\n') != std::string::npos; }));
    EXPECT_EQ(answer, R"({"ok":{"appVersion":"v4","protocolVersion":1}})"
                      "\n");
    newcomer.say(R"({"id":"n","tool":"t"})"
                 "\n");
    // The answered reply stays in kept, since a copy was called, so the newcomer's request adds
    // one to the full number.
    ASSERT_TRUE(eventually([&] { return handedOver() == MCPSocketListener::kMaxOrphanedRequests + 1u; }));
    // Released when the test body ends, before TearDown calls stop() and waits for the listener's
    // thread.
    std::lock_guard lock(mutex);
    EXPECT_TRUE(contexts.back().connectionOpen());
}

TEST_F(SocketListener, AConnectionWithoutAHelloInTimeIsClosedAndAGreetedOneStays) {
    start(true, 0.3);
    RawClient silent(socketPath);
    RawClient halfway(socketPath);
    halfway.say(R"({"hello":)");
    RawClient greeted(socketPath);
    greeted.say(hello(kToken));
    // Taken after the clients connected, when part of their 300 ms may have passed already. The
    // check below therefore asks for 200 ms, enough to show that they were not closed at once.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(silent.closed());
    EXPECT_TRUE(halfway.closed());
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    // The greeted one has its answer waiting and is not closed.
    EXPECT_FALSE(greeted.closed(500));
}

TEST_F(SocketListener, StartReplacesAStaleSocketAndStopRemovesIt) {
    // The temporary stream closes at the end of the statement, leaving an ordinary file where the
    // socket has to go.
    std::ofstream(socketPath) << "stale";
    start();
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link to a socket would not pass. The mode
    // must leave access to the owner alone.
    ASSERT_EQ(::lstat(socketPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(exchange(hello(kToken), 1).front(), R"({"ok":{"appVersion":"v4","protocolVersion":1}})");
    listener->stop();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

TEST_F(SocketListener, APathOfAnyLengthListensAndOnlyANameTooLongForAnAddressIsRefused) {
    // A long home puts the bridge's folder past the 107 bytes of an address: it listens all the
    // same, in that folder, and a client reaches it there.
    const std::filesystem::path deep = folder.path().toStdString() + "/" + std::string(150, 'h') + "/v4";
    std::filesystem::create_directories(deep);
    const std::string longest = (deep / "mcp.sock").string();
    // Has no handlers, as the client below connects without sending anything.
    MCPSocketListener listening({longest, kToken, "v4"}, {});
    EXPECT_NO_THROW(listening.start());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(longest)));
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The path does not fit a socket address, so the client too goes through the platform helper
    // instead of filling in an address itself.
    EXPECT_EQ(platform::connectUnixSocket(client, longest), 0);
    ::close(client);
    listening.stop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(longest))) << "nothing stays";

    // Here the folder is short and the last component long, the reverse of the path above, so
    // listening by way of the folder does not help.
    const std::string tooLong = folder.path().toStdString() + "/" + std::string(104, 's');
    MCPSocketListener refused({tooLong, kToken, "v4"}, {});
    try {
        refused.start();
        // Reached only if start() returns. Without this, a listener that accepted the name would
        // pass the test unnoticed.
        ADD_FAILURE() << "a name longer than an address started";
    } catch (const MCPSocketListenerError& error) {
        EXPECT_EQ(error.kind(), MCPSocketListenerError::Kind::socketPathTooLong);
        EXPECT_EQ(std::string(error.what()), "Socket path exceeds the Unix socket path limit: " + tooLong);
    }
    EXPECT_FALSE(std::filesystem::exists(tooLong));
}

// Lengths have to count as well as bytes: "abc" against "abcd", and "" against "a", show no
// difference within the shorter string.
TEST(SocketListenerTokens, ComparisonNeedsEqualBytes) {
    EXPECT_TRUE(MCPSocketListener::constantTimeEquals("", ""));
    EXPECT_TRUE(MCPSocketListener::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(MCPSocketListener::constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(MCPSocketListener::constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(MCPSocketListener::constantTimeEquals("", "a"));
}

}  // namespace
}  // namespace wharfside::bridge
