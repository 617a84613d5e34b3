/*
 * Runs ParleyServer instances on a local port and checks them through raw consumers: the replies
 * on the wire, the server's own counts and the diagnostic lines. The fixture's add() starts a
 * server and stores its port in `port`, so a consumer built next reaches the newest one. Handlers
 * of the plain server block in the gate `held`, which lets a test fix how many calls are running
 * before it acts. The fixture's servers take their time limits from a manual timer source, so a
 * limit of minutes passes when a test advances it. Server work runs on other threads, so tests
 * wait with eventually() for a count before they build on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "MessagingTestSupport.h"
#include "TestPaths.h"
#include "parley/core/HandlerCapacity.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::parley {
namespace {

using testing::DiagnosticMark;
using testing::eventually;
using testing::Gate;
using testing::ManualTimerSource;
using testing::outcomeOf;
using testing::pairingRecord;
using testing::RawConsumer;
using Kind = ParleyMessage::Kind;

class ServerTest : public ::testing::Test {
  protected:
    // The gate opens first so that blocked handlers can return, and then the servers stop. The
    // final wait matters because the handler capacity is shared by the whole process: slots still
    // retained here would count against the next test.
    ~ServerTest() override {
        held.open();
        for (auto& server : servers_) server->stop();
        // Handlers may still be leaving the gate after a stop.
        eventually([] { return HandlerCapacity::shared().retained() == 0; });
    }

    // A server of the docks contract whose handler answers each action with a fitting result.
    ParleyServer& docksServer(std::set<std::string> scopes = testing::kDocksScopes,
                              ParleyServer::Handler handler = nullptr) {
        // The default results have to match the contract's output types, because a contract server
        // turns any other result into invalidMessage.
        if (!handler)
            handler = [](const std::string& action, const JSONValue&, std::stop_token) {
                if (action == "wharfside.docks.visibility")
                    return JSONValue::parse(R"({"revision":2,"outcomes":[]})");
                return testing::docksSnapshot();
            };
        // 300 and 30 are the idle limit and the handler limit in seconds. Both run on `timers`, so
        // they pass when a test advances it.
        return add(std::make_unique<ParleyServer>(
            pairingRecord(credential, std::move(scopes)), testing::kDocksActions, testing::docksContract(),
            "wharfside.docks.observe", std::move(handler), 300, 30, timers));
    }

    // A server without a contract: "test.wait" waits at the gate, "test.subscribe" subscribes after it,
    // "test.echo" answers its payload at once.
    ParleyServer& plainServer(const PairingCredential& pairing) {
        // The record grants the one scope that all three actions need, so scope checks do not get
        // in the way. Without a contract, calls are accepted with no negotiation before them.
        return add(std::make_unique<ParleyServer>(
            pairingRecord(pairing, {"test"}),
            std::map<std::string, std::string>{
                {"test.wait", "test"}, {"test.subscribe", "test"}, {"test.echo", "test"}},
            std::nullopt, "test.subscribe",
            [this](const std::string& action, const JSONValue& payload, std::stop_token stop) {
                // Echo skips the gate, so a test can get an answer while other calls are held. The
                // stop token goes along so that a cancelled call can leave the gate, which tests
                // read from held.cancelled().
                if (action != "test.echo") held.pass(stop);
                // Checked after the gate, so a test can publish events while the subscription is
                // still pending and let it fail afterwards.
                if (action == "test.subscribe" && payload == JSONValue::string("fail"))
                    fail(ParleyError::unavailable);
                return payload;
            },
            300, 30, timers));
    }
    ParleyServer& plainServer() { return plainServer(credential); }

    // Takes ownership, starts the server and overwrites `port`. A test with several servers must
    // therefore connect to one before it adds the next. The returned reference survives later
    // calls, since the vector moves its pointers when it grows and not the servers.
    ParleyServer& add(std::unique_ptr<ParleyServer> server) {
        servers_.push_back(std::move(server));
        port = servers_.back()->start();
        return *servers_.back();
    }

    // Leaving both sets out puts no narrower limit on actions or events than the contract does.
    // That differs from an empty set, which asks for none.
    ContractRequirement docksRequirement(std::int64_t minimumMinor = 0) const {
        return ContractRequirement(testing::docksContract(), std::nullopt, std::nullopt, minimumMinor);
    }

    PairingCredential credential = PairingCredential::random();
    // Where the plain server's handlers wait.
    Gate held;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::uint16_t port = 0;

  private:
    // Declared last and so destroyed first, while the gate and the timers that the servers use
    // still exist.
    std::vector<std::unique_ptr<ParleyServer>> servers_;
};

TEST_F(ServerTest, startChecksItsLimitsRecordAndContractOnce) {
    const auto handler = [](const std::string&, const JSONValue& payload, std::stop_token) {
        return payload;
    };
    // One row of start settings. An empty `outcome` means that start() succeeds; otherwise it is
    // the text of the expected error.
    struct Case {
        const char* name;
        double idle;
        double handlerLimit;
        std::map<std::string, std::string> actions;
        std::optional<std::string> subscription;
        bool contract;
        std::set<std::string> scopes;
        std::string outcome;
    };
    // The same actions as the contract, but one is mapped to a scope that the contract does not
    // give it.
    auto otherScope = testing::kDocksActions;
    otherScope["wharfside.docks.read"] = "wharfside.docks.control";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The limits are tested at their edges: 86400 seconds, a whole day, passes as a handler limit,
    // while 86401 fails as an idle limit. The NaN row matters because every ordered comparison
    // with NaN is false, so a check that only looks for values too small or too large would accept
    // it. The last row names a subscription that is not among its actions and still starts,
    // because those checks need a contract to compare with.
    const std::vector<Case> cases = {
        {"zero idle limit", 0, 30, testing::kDocksActions, std::nullopt, true, {"a"}, "invalidMessage"},
        {"idle limit over a day",
         86401,
         30,
         testing::kDocksActions,
         std::nullopt,
         true,
         {"a"},
         "invalidMessage"},
        {"handler limit not a number",
         300,
         nan,
         testing::kDocksActions,
         std::nullopt,
         true,
         {"a"},
         "invalidMessage"},
        {"infinite handler limit",
         300,
         infinity,
         testing::kDocksActions,
         std::nullopt,
         true,
         {"a"},
         "invalidMessage"},
        {"record without scopes", 300, 30, testing::kDocksActions, std::nullopt, true, {}, "invalidMessage"},
        {"action with another scope", 300, 30, otherScope, std::nullopt, true, {"a"}, "invalidMessage"},
        {"action missing",
         300,
         30,
         {{"wharfside.docks.read", "wharfside.docks.read"}},
         std::nullopt,
         true,
         {"a"},
         "invalidMessage"},
        {"subscription not an action",
         300,
         30,
         testing::kDocksActions,
         "wharfside.docks.changed",
         true,
         {"a"},
         "invalidMessage"},
        {"contract served", 300, 86400, testing::kDocksActions, "wharfside.docks.observe", true, {"a"}, ""},
        {"no contract: actions untested", 300, 30, {{"x", "y"}}, "nothing", false, {"a"}, ""},
    };
    for (const auto& c : cases) {
        // Built here and not through add(), because add() would let the expected start error
        // escape.
        ParleyServer server(pairingRecord(credential, c.scopes), c.actions,
                            c.contract ? std::optional(testing::docksContract()) : std::nullopt,
                            c.subscription, handler, c.idle, c.handlerLimit);
        EXPECT_EQ(outcomeOf([&] { server.start(); }), c.outcome) << c.name;
        EXPECT_EQ(server.serving(), c.outcome.empty()) << c.name;
        // A refused start leaves the server unstarted; one that passed its checks is its only one.
        EXPECT_EQ(outcomeOf([&] { server.start(); }), c.outcome.empty() ? "busy" : c.outcome) << c.name;
        server.stop();
    }

    ParleyServer stoppedFirst(pairingRecord(credential, {"a"}), {}, std::nullopt, std::nullopt, handler, 300,
                              30);
    // A stop before any start is final as well. The later start reports disconnected, not the busy
    // of a server that has already run.
    stoppedFirst.stop();
    EXPECT_EQ(outcomeOf([&] { stoppedFirst.start(); }), "disconnected");
    EXPECT_FALSE(stoppedFirst.serving());
}

TEST_F(ServerTest, callsWaitForOneCompatibleNegotiationPerConnection) {
    docksServer();
    RawConsumer consumer(port, credential);

    // A call before negotiation is refused but does not cost the connection: the same consumer
    // negotiates next.
    consumer.send("wharfside.docks.read");
    EXPECT_EQ(consumer.receive().error(), ParleyError::unsupportedVersion);

    const auto reply = consumer.negotiate(docksRequirement());
    EXPECT_EQ(reply.kind(), Kind::response);
    EXPECT_EQ(reply.error(), std::nullopt);
    EXPECT_EQ(decodeNegotiationReply(reply.payload()), testing::docksContract());

    // A second negotiation is refused even with the same requirement. The first one stays in
    // force, as the read after it shows.
    EXPECT_EQ(consumer.negotiate(docksRequirement()).error(), ParleyError::unsupportedVersion);
    const auto id = consumer.send("wharfside.docks.read");
    const auto answer = consumer.receive();
    EXPECT_EQ(answer.id(), id);
    EXPECT_EQ(answer.payload(), testing::docksSnapshot());
}

TEST_F(ServerTest, requirementOutsideTheNegotiatedActionsIsUnsupported) {
    docksServer();
    RawConsumer consumer(port, credential);
    // Asks for the read action alone and for no events. The contract also has the observe action,
    // yet calling it fails below, because a connection is held to what it negotiated.
    ASSERT_EQ(consumer
                  .negotiate(ContractRequirement(testing::docksContract(),
                                                 std::set<std::string>{"wharfside.docks.read"},
                                                 std::set<std::string>{}))
                  .error(),
              std::nullopt);
    consumer.send("wharfside.docks.observe");
    EXPECT_EQ(consumer.receive().error(), ParleyError::unsupportedVersion);
    consumer.send("wharfside.docks.read");
    EXPECT_EQ(consumer.receive().error(), std::nullopt);
}

TEST_F(ServerTest, incompatibleRequirementGetsTheSchemaAndNoCalls) {
    docksServer();
    // Incompatible in two ways: it needs minor version 3 and an action that the contract lacks.
    const auto incompatible =
        ContractRequirement(testing::docksContract(),
                            std::set<std::string>{"wharfside.docks.read", "nope.action"}, std::nullopt, 3);
    {
        RawConsumer consumer(port, credential);
        const auto reply = consumer.negotiate(incompatible);
        // The server answers a mismatch with its contract and no error, so the consumer can work
        // out for itself what does not fit. The connection still counts as not negotiated, so the
        // read below is refused.
        EXPECT_EQ(reply.error(), std::nullopt);
        EXPECT_EQ(decodeNegotiationReply(reply.payload()), testing::docksContract());
        consumer.send("wharfside.docks.read");
        EXPECT_EQ(consumer.receive().error(), ParleyError::unsupportedVersion);
    }

    ParleyClient client(port, credential);
    // The client compares the contract it received with its requirement and reports both
    // mismatches, one on each line. The failed connect also uses the client up: a second connect
    // gives disconnected.
    EXPECT_EQ(outcomeOf([&] { client.connect(incompatible); }),
              "contractVersion: provider minor is below required 3\n"
              "nope.action: required capability absent from client schema");
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(outcomeOf([&] { client.connect(); }), "disconnected");
}

TEST_F(ServerTest, requirementsOfMoreThan128ActionsAreInvalid) {
    docksServer();
    // The count includes the real read action, so requiring(128) adds absent.0 to absent.126, and
    // requiring(129) adds absent.127 as well.
    const auto requiring = [](int count) {
        std::set<std::string> actions = {"wharfside.docks.read"};
        for (int i = 0; static_cast<int>(actions.size()) < count; ++i)
            actions.insert("absent." + std::to_string(i));
        return ContractRequirement(testing::docksContract(), actions);
    };
    RawConsumer atLimit(port, credential);
    // At the limit the requirement is still incompatible, since 127 of its actions do not exist,
    // but it is well formed and gets the contract back. One action more makes the message itself
    // invalid, and the reply then has no payload.
    const auto passed = atLimit.negotiate(requiring(128));
    EXPECT_EQ(passed.error(), std::nullopt);
    EXPECT_FALSE(passed.payload().isNull());

    RawConsumer overLimit(port, credential);
    const auto refused = overLimit.negotiate(requiring(129));
    EXPECT_EQ(refused.error(), ParleyError::invalidMessage);
    EXPECT_TRUE(refused.payload().isNull());

    ParleyClient client(port, credential);
    EXPECT_EQ(outcomeOf([&] { client.connect(requiring(129)); }), "invalidMessage");
}

TEST_F(ServerTest, refusedCallsGetTheirErrorReplies) {
    // One call and its expected reply. `result` runs as the server's handler and may return or
    // throw; an `error` of nullopt means that the call succeeds.
    struct Case {
        const char* name;
        std::set<std::string> scopes;
        std::string action;
        JSONValue payload;
        std::function<JSONValue()> result;
        std::optional<ParleyError> error;
    };
    // A payload that fits the input type. The invalid row below differs from it in the dockID,
    // where "x" does not pass.
    const JSONValue hide = JSONValue::parse(
        R"({"changes":[{"dockID":"8A0E5E32-3C43-4B8E-9E2A-2E4F7D5A1B6C","action":"hide"}]})");
    const JSONValue changed = JSONValue::parse(R"({"revision":2,"outcomes":[]})");
    // Handler failures take two forms. An error raised with fail() reaches the consumer as the
    // same case, while any other exception, like the runtime_error here, becomes invalidMessage. A
    // result of the wrong type is treated in the same way as a payload of the wrong type.
    const std::vector<Case> cases = {
        {"granted", testing::kDocksScopes, "wharfside.docks.visibility", hide, [&] { return changed; },
         std::nullopt},
        {"read scope only",
         {"wharfside.docks.read"},
         "wharfside.docks.visibility",
         hide,
         [&] { return changed; },
         ParleyError::permissionDenied},
        {"payload not of the input type", testing::kDocksScopes, "wharfside.docks.visibility",
         JSONValue::parse(R"({"changes":[{"dockID":"x","action":"hide"}]})"), [&] { return changed; },
         ParleyError::invalidMessage},
        {"handler fails with a case",
         testing::kDocksScopes,
         "wharfside.docks.read",
         {},
         []() -> JSONValue { fail(ParleyError::unavailable); },
         ParleyError::unavailable},
        {"handler fails otherwise",
         testing::kDocksScopes,
         "wharfside.docks.read",
         {},
         []() -> JSONValue { throw std::runtime_error("disk full"); },
         ParleyError::invalidMessage},
        {"result not of the output type",
         testing::kDocksScopes,
         "wharfside.docks.read",
         {},
         [] { return JSONValue::integer(1); },
         ParleyError::invalidMessage},
    };
    for (const auto& c : cases) {
        // Each row adds a server of its own, and the consumer below connects to it through the
        // updated `port`. The handler refers to the row by reference, which holds because the
        // reply is awaited before the loop goes on.
        docksServer(c.scopes,
                    [&c](const std::string&, const JSONValue&, std::stop_token) { return c.result(); });
        RawConsumer consumer(port, credential);
        ASSERT_EQ(consumer.negotiate(docksRequirement()).error(), std::nullopt) << c.name;
        const auto id = consumer.send(c.action, c.payload);
        const auto reply = consumer.receive();
        EXPECT_EQ(reply.id(), id) << c.name;
        EXPECT_EQ(reply.action(), c.action) << c.name;
        EXPECT_EQ(reply.error(), c.error) << c.name;
        // A reply carries either a payload or an error, so the payload is null exactly when an
        // error is expected.
        EXPECT_EQ(reply.payload().isNull(), c.error.has_value()) << c.name;
    }
}

TEST_F(ServerTest, serverWithoutContractRefusesNegotiationAndUnknownActions) {
    plainServer();
    RawConsumer consumer(port, credential);
    // Neither this refusal nor the unknown action after it closes the connection: the echo at the
    // end is answered on the same one.
    consumer.send(ParleyServer::kNegotiateAction, JSONValue::encoding(docksRequirement()));
    EXPECT_EQ(consumer.receive().error(), ParleyError::unsupportedVersion);
    consumer.send("test.unknown");
    EXPECT_EQ(consumer.receive().error(), ParleyError::unknownAction);
    consumer.send("test.echo", JSONValue::integer(7));
    EXPECT_EQ(consumer.receive().payload(), JSONValue::integer(7));
}

TEST_F(ServerTest, seventeenthRunningCallOfAPeerIsBusy) {
    auto& server = plainServer();
    RawConsumer consumer(port, credential);
    for (int i = 0; i < 16; ++i) consumer.send("test.wait");
    // With 16 calls known to be inside the gate, the next one is certain to be the seventeenth.
    // None of the 16 can answer yet, so the first reply to arrive has to be the refusal.
    ASSERT_TRUE(eventually([&] { return held.entered() == 16; }));
    const auto refused = consumer.send("test.wait");
    const auto reply = consumer.receive();
    EXPECT_EQ(reply.id(), refused);
    EXPECT_EQ(reply.error(), ParleyError::busy);

    held.release();
    EXPECT_EQ(consumer.receive().error(), std::nullopt);
    // The reply can arrive before the server has counted the call as finished. Sending the next
    // call without this wait could find the place still taken and get busy.
    ASSERT_TRUE(eventually([&] { return server.runningCalls() == 15; }));
    consumer.send("test.wait");
    // entered() counts arrivals since the start and does not fall when a call leaves: 16 earlier
    // calls and this one make 17.
    ASSERT_TRUE(eventually([&] { return held.entered() == 17; }));
    EXPECT_EQ(server.runningCalls(), 16u);
}

// Two servers with four peers of 16 calls each hold 2 * 4 * 16 = 128 handlers, which uses up the
// capacity of the process. Each peer stays within its own limit of 16, so the refusal on the third
// server can come only from the shared limit.
TEST_F(ServerTest, processWideCapacityRefusesACallOnAThirdServer) {
    std::vector<std::unique_ptr<RawConsumer>> consumers;
    for (int server = 0; server < 2; ++server) {
        const auto pairing = PairingCredential::random();
        plainServer(pairing);
        for (int peer = 0; peer < 4; ++peer) {
            consumers.push_back(std::make_unique<RawConsumer>(port, pairing));
            for (int i = 0; i < 16; ++i) consumers.back()->send("test.wait");
        }
    }
    ASSERT_TRUE(eventually([&] { return held.entered() == 128; }, 20));
    EXPECT_EQ(HandlerCapacity::shared().retained(), 128);

    // This server runs no calls and its consumer has sent none, yet the first call is refused as
    // busy.
    auto& idle = plainServer();
    EXPECT_EQ(idle.runningCalls(), 0u);
    RawConsumer third(port, credential);
    third.send("test.wait");
    EXPECT_EQ(third.receive().error(), ParleyError::busy);

    // Lets the 128 handlers go and waits up to 20 seconds, longer than the default wait, for their
    // places to be given back.
    held.open();
    ASSERT_TRUE(eventually([] { return HandlerCapacity::shared().retained() == 0; }, 20));
}

TEST_F(ServerTest, repeatedRequestIDAndTheRequestAfter4096Disconnect) {
    auto& server = plainServer();
    {
        RawConsumer consumer(port, credential);
        const auto id = consumer.send("test.echo", JSONValue::integer(1));
        EXPECT_EQ(consumer.receive().id(), id);
        // The first request with this ID was answered long before, so an ID stays used for the
        // life of the connection and not just while its call is running.
        consumer.send("test.echo", JSONValue::integer(2), Kind::request, id);
        EXPECT_TRUE(consumer.closedByProvider());
    }
    RawConsumer consumer(port, credential);
    // Unknown actions are answered on the server itself, which keeps 4096 round trips quick.
    for (std::size_t i = 0; i < ParleyServer::kMaximumRequests; ++i) {
        consumer.send("test.unknown");
        ASSERT_EQ(consumer.receive().error(), ParleyError::unknownAction) << i;
    }
    // Request 4097. The 4096 before it were all refused as unknown actions, which shows that
    // refused requests count towards the limit too.
    consumer.send("test.unknown");
    EXPECT_TRUE(consumer.closedByProvider());
    EXPECT_TRUE(eventually([&] { return server.peers() == 0; }));
}

TEST_F(ServerTest, peerSendingAResponseOrAnEventIsDisconnected) {
    plainServer();
    // A consumer may send requests and nothing else. Each kind needs a fresh connection, because
    // the one before has been closed.
    for (const auto kind : {Kind::response, Kind::event}) {
        RawConsumer consumer(port, credential);
        consumer.send("test.echo", {}, kind);
        EXPECT_TRUE(consumer.closedByProvider()) << toRaw(kind);
    }
}

TEST_F(ServerTest, handlerOverrunClosesTheConnectionAndCancelsThePeersOtherCalls) {
    auto& server = plainServer();
    RawConsumer consumer(port, credential);
    RawConsumer bystander(port, credential);
    // Both are peers, done with their handshakes' time limits.
    ASSERT_TRUE(eventually([&] { return server.peers() == 2; }));
    consumer.send("test.wait");
    // The handler's timer has to be armed before time moves. If it were armed after the advance,
    // its 30 seconds would start at 20 and the overrun would not come where the test expects it.
    ASSERT_TRUE(eventually([&] { return held.entered() == 1 && timers->armed() >= 1; }));
    timers->advance(20);
    consumer.send("test.wait");
    bystander.send("test.wait");
    ASSERT_TRUE(eventually([&] { return held.entered() == 3; }));

    // The first call's 30 seconds pass; the second's have 20 to go.
    timers->advance(10);
    EXPECT_TRUE(consumer.closedByProvider());
    // At second 30 the first call overruns, and the connection goes with both of its calls,
    // although the second has run for 10 seconds only. The bystander's call is as old as that
    // second one and keeps running, since it belongs to another connection.
    EXPECT_TRUE(eventually([&] { return held.cancelled() == 2; }));
    EXPECT_EQ(server.peers(), 1u);

    // Both cancelled calls have left the gate, so this release goes to the bystander.
    held.release();
    EXPECT_EQ(bystander.receive().error(), std::nullopt);
    EXPECT_TRUE(eventually([&] { return server.runningCalls() == 0; }));
}

TEST_F(ServerTest, silentConsumerIsDisconnectedAfterTheIdleLimit) {
    auto& server = plainServer();
    RawConsumer consumer(port, credential);
    // A single armed timer means that the handshake's limit is gone and the idle limit remains.
    // Advancing earlier could run out the handshake's time instead.
    ASSERT_TRUE(eventually([&] { return server.peers() == 1 && timers->armed() == 1; }));
    // 299 seconds leave the peer connected, and one more reaches the limit of 300.
    timers->advance(299);
    EXPECT_EQ(server.peers(), 1u);
    timers->advance(1);
    EXPECT_TRUE(consumer.closedByProvider());
    EXPECT_TRUE(eventually([&] { return server.peers() == 0; }));
}

TEST_F(ServerTest, ninthConsumerIsClosedWithoutAHandshake) {
    auto& server = plainServer();
    const DiagnosticMark mark;
    std::vector<std::unique_ptr<RawConsumer>> consumers;
    for (int i = 0; i < 8; ++i) consumers.push_back(std::make_unique<RawConsumer>(port, credential));
    ASSERT_TRUE(eventually([&] { return server.peers() == 8; }));

    // The eight places are taken by finished handshakes, so the newcomer is turned away at once.
    // It sees a plain disconnect; the reason appears in the diagnostic lines.
    ParleyConnection ninth(port, credential);
    EXPECT_EQ(outcomeOf([&] { ninth.start(10); }), "disconnected");
    const auto lines = mark.lines();
    const auto has = [&](const std::string& ending) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with("connection=") && line.ends_with(ending);
        });
    };
    EXPECT_TRUE(has(" server-accept peers=2"));
    EXPECT_TRUE(has(" server-reject active=true peers=8"));
    EXPECT_EQ(server.peers(), 8u);
}

TEST_F(ServerTest, connectionsThatNeverSpeakKeepNoConsumerOut) {
    auto& server = plainServer();
    const DiagnosticMark mark;
    const auto evictions = [&] {
        const auto lines = mark.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("connection=") && line.ends_with(" server-evict pending=16");
        });
    };
    // Anyone on the machine can connect: more silent connections than the handshakes' pool holds, and
    // than a server has peers. Past 16, each newcomer takes the place of the oldest.
    std::vector<int> silent;
    // Up to 16 connections the pending count shows each arrival. After that it stays at 16, so the
    // test counts evictions instead: at i = 23 it waits for 23 + 1 - 16 = 8. Waiting at each step
    // also keeps the order of arrival certain.
    for (std::size_t i = 0; i < 24; ++i) {
        silent.push_back(testing::rawConnect(port));
        ASSERT_TRUE(eventually([&] {
            return i < ParleyServer::kMaximumPendingHandshakes
                       ? server.pendingHandshakes() == i + 1
                       : evictions() ==
                             static_cast<std::ptrdiff_t>(i + 1 - ParleyServer::kMaximumPendingHandshakes);
        })) << i;
    }
    EXPECT_EQ(server.pendingHandshakes(), ParleyServer::kMaximumPendingHandshakes);
    EXPECT_EQ(server.peers(), 0u) << "no place is held by a connection without its handshake";

    // Every consumer still gets in, all eight: the silent ones give way, the ones that spoke do not.
    std::vector<std::unique_ptr<RawConsumer>> consumers;
    // Each echo is awaited before the next consumer connects, so each has left the handshake pool
    // by then. The first pushes one silent connection out and leaves 15 pending when it becomes a
    // peer; the next takes the sixteenth place for a moment and evicts nobody.
    for (int i = 0; i < 8; ++i) {
        consumers.push_back(std::make_unique<RawConsumer>(port, credential));
        consumers.back()->send("test.echo", JSONValue::integer(i));
        EXPECT_EQ(consumers.back()->receive().payload(), JSONValue::integer(i));
    }
    EXPECT_EQ(server.peers(), 8u);
    // The first consumer made the oldest silent one leave; the others found room.
    EXPECT_EQ(server.pendingHandshakes(), 15u);
    // A silent one has 3 s for its handshake.
    timers->advance(2.9);
    // 2.9 seconds are still within the limit, and the further 0.1 reaches it. The eight consumers
    // are unaffected, because their handshakes are done.
    EXPECT_EQ(server.pendingHandshakes(), 15u);
    timers->advance(0.1);
    EXPECT_TRUE(eventually([&] { return server.pendingHandshakes() == 0; }));
    EXPECT_EQ(server.peers(), 8u);
    for (const int socket : silent) ::close(socket);
}

TEST_F(ServerTest, handshakesThatDoNotGoOnGiveWayTheFirstComeFirstAndNewcomersWaitNeverRefused) {
    using testing::SilentConnection;
    const struct {
        const char* what;
        bool wholeHellos;
    } cases[] = {
        {"among connections stopped in their first record", false},
        {"among hellos answered whose peers went no further", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own server and its own mark, so the evictions of the first case are
        // not counted in the second.
        auto& server = plainServer();
        const DiagnosticMark mark;
        const auto count = [&](std::string_view ending) {
            const auto lines = mark.lines();
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.ends_with(ending); });
        };
        // Hides the fixture's gate of the same name, which this test does not use.
        std::vector<std::unique_ptr<SilentConnection>> held;
        for (std::size_t i = 0; i < ParleyServer::kMaximumPendingHandshakes; ++i) {
            held.push_back(std::make_unique<SilentConnection>(port));
            if (c.wholeHellos) {
                held.back()->sendHello();
                // Its step is taken when the provider has answered it, which a busy machine delays:
                // only then are the held ones in the order they came.
                ASSERT_TRUE(held.back()->answered()) << i;
            } else {
                held.back()->beginHandshake();
            }
            ASSERT_TRUE(eventually([&] { return server.pendingHandshakes() == i + 1; })) << i;
        }
        std::vector<std::unique_ptr<SilentConnection>> newcomers;
        constexpr std::size_t kNewcomers = 4;
        // Each newcomer must have caused its eviction before the next arrives, so four newcomers
        // mean exactly four evictions, one after the other.
        for (std::size_t i = 0; i < kNewcomers; ++i) {
            newcomers.push_back(std::make_unique<SilentConnection>(port));
            newcomers.back()->beginHandshake();
            ASSERT_TRUE(eventually([&] {
                return count(" server-evict pending=16") == static_cast<std::ptrdiff_t>(i + 1);
            })) << i;
        }
        // Connections 0 to 3 came first and must be closed; 4 to 15 must still be open. A closing
        // one may take up to 10 seconds, while an open one uses up its whole wait and so gets just
        // a hundredth of a second. With the four newcomers, 12 + 4 = 16 are pending again.
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(held[i]->closedByProvider(i < kNewcomers ? 10 : 0.01), i < kNewcomers) << i;
        for (auto& newcomer : newcomers) EXPECT_FALSE(newcomer->closedByProvider(0.01));
        EXPECT_EQ(count(" server-reject active=true peers=0"), 0);
        EXPECT_EQ(server.pendingHandshakes(), ParleyServer::kMaximumPendingHandshakes);
        server.stop();
    }
}

TEST_F(ServerTest, aPeersCallsFollowTheRequestRate) {
    // The request rate is measured on this clock, while the idle and handler limits use `timers`.
    // Moving the clock by an hour therefore tests the rate alone and makes no connection time out.
    platform::sim::ManualClock clock(platform::Clock::system().now());
    // RequestRate{0.5, 3} allows three calls at once and earns back half a call each second.
    auto& server = add(std::make_unique<ParleyServer>(
        pairingRecord(credential, {"test"}), std::map<std::string, std::string>{{"test.echo", "test"}},
        std::nullopt, std::nullopt,
        [](const std::string&, const JSONValue& payload, std::stop_token) { return payload; }, 300, 30,
        timers, clock, ParleyServer::RequestRate{0.5, 3}));
    RawConsumer consumer(port, credential);
    RawConsumer other(port, credential);
    const auto echo = [](RawConsumer& from) {
        from.send("test.echo", JSONValue::integer(1));
        return from.receive().error();
    };
    // Three at once, then one each two seconds; each consumer has its own.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(echo(consumer), std::nullopt) << i;
    EXPECT_EQ(echo(consumer), ParleyError::busy);
    EXPECT_EQ(echo(other), std::nullopt);
    // One second earns half a call, which is not enough. After the second one a whole call is
    // available; it is spent at once, and the next is busy again.
    clock.advance(1);
    EXPECT_EQ(echo(consumer), ParleyError::busy);
    clock.advance(1);
    EXPECT_EQ(echo(consumer), std::nullopt);
    EXPECT_EQ(echo(consumer), ParleyError::busy);
    // A refusal costs the connection nothing; nor does a clock set back.
    clock.advance(-3600);
    EXPECT_EQ(echo(consumer), ParleyError::busy);
    // Makes up for the hour set back and adds 6 seconds, which at half a call a second earns 3
    // calls, the most that can be saved up.
    clock.advance(3600 + 6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(echo(consumer), std::nullopt) << i;
    EXPECT_EQ(server.peers(), 2u);
    // The clock goes with this test.
    server.stop();
}

TEST_F(ServerTest, stopClosesEveryPeerAndCancelsItsCalls) {
    auto& server = plainServer();
    // One peer with a running call and one without, to show that stop() closes both kinds.
    RawConsumer first(port, credential);
    RawConsumer second(port, credential);
    first.send("test.wait");
    ASSERT_TRUE(eventually([&] { return held.entered() == 1; }));

    server.stop();
    EXPECT_TRUE(first.closedByProvider());
    EXPECT_TRUE(second.closedByProvider());
    EXPECT_TRUE(eventually([&] { return held.cancelled() == 1 && server.runningCalls() == 0; }));
    EXPECT_FALSE(server.serving());
    // A server starts once: after a stop it still answers busy instead of serving again.
    EXPECT_EQ(outcomeOf([&] { server.start(); }), "busy");
    EXPECT_EQ(outcomeOf([&] { ParleyConnection(port, credential).start(2); }), "disconnected");
}

TEST_F(ServerTest, eventsPublishedDuringTheSubscriptionFollowItsReplyInOrder) {
    auto& server = plainServer();
    RawConsumer consumer(port, credential);
    // Published before anyone subscribes, so it is lost: the first event received below is 1.
    server.publish("test.changed", JSONValue::integer(0));
    const auto id = consumer.send("test.subscribe");
    // The subscription is now pending, so events 1 and 2 are staged for it instead of being sent
    // ahead of its reply.
    ASSERT_TRUE(eventually([&] { return held.entered() == 1; }));
    server.publish("test.changed", JSONValue::integer(1));
    server.publish("test.changed", JSONValue::integer(2));
    // A second subscription while one is pending is refused. Its refusal arrives first, because
    // the reply and the staged events still wait for the handler.
    consumer.send("test.subscribe");
    EXPECT_EQ(consumer.receive().error(), ParleyError::busy);

    held.release();
    const auto reply = consumer.receive();
    EXPECT_EQ(reply.id(), id);
    EXPECT_EQ(reply.error(), std::nullopt);
    for (int expected : {1, 2}) {
        const auto event = consumer.receive();
        EXPECT_EQ(event.kind(), Kind::event);
        EXPECT_EQ(event.action(), "test.changed");
        EXPECT_EQ(event.payload(), JSONValue::integer(expected));
    }
    // With the subscription in place, an event goes out without being staged.
    server.publish("test.changed", JSONValue::integer(3));
    EXPECT_EQ(consumer.receive().payload(), JSONValue::integer(3));
}

TEST_F(ServerTest, failedSubscriptionDropsItsStagedEvents) {
    auto& server = plainServer();
    RawConsumer consumer(port, credential);
    consumer.send("test.subscribe", JSONValue::string("fail"));
    // Without this wait the events could be published before the subscription is pending, and the
    // test would not cover staging.
    ASSERT_TRUE(eventually([&] { return held.entered() == 1; }));
    server.publish("test.changed", JSONValue::integer(1));
    server.publish("test.changed", JSONValue::integer(2));
    held.release();
    EXPECT_EQ(consumer.receive().error(), ParleyError::unavailable);
    server.publish("test.changed", JSONValue::integer(3));
    // Nothing was staged for it and nothing is pushed: the next message is this echo.
    consumer.send("test.echo", JSONValue::integer(4));
    const auto next = consumer.receive();
    EXPECT_EQ(next.kind(), Kind::response);
    EXPECT_EQ(next.payload(), JSONValue::integer(4));
}

TEST_F(ServerTest, sixtyFifthStagedEventDisconnects) {
    auto& server = plainServer();
    RawConsumer consumer(port, credential);
    consumer.send("test.subscribe");
    ASSERT_TRUE(eventually([&] { return held.entered() == 1; }));
    // Events 0 to 63 fill the 64 staging places, and the peer stays connected.
    for (int i = 0; i < 64; ++i) server.publish("test.changed", JSONValue::integer(i));
    EXPECT_EQ(server.peers(), 1u);
    server.publish("test.changed", JSONValue::integer(64));
    // Read without waiting, so the peer must already be gone from the count when publish()
    // returns.
    EXPECT_EQ(server.peers(), 0u);
    EXPECT_TRUE(consumer.closedByProvider());
}

TEST_F(ServerTest, oversizedEventReachesNobodyAndDisconnectsNobody) {
    auto& server = plainServer();
    // With the gate open, the subscriptions complete at once.
    held.open();
    RawConsumer first(port, credential);
    RawConsumer second(port, credential);
    for (auto* consumer : {&first, &second}) {
        consumer->send("test.subscribe");
        ASSERT_EQ(consumer->receive().error(), std::nullopt);
    }
    // Too large to send to anyone. Both subscribers receive the next event as their first, so the
    // large one is dropped whole and leaves nothing half sent on their connections.
    server.publish("test.changed", JSONValue::string(std::string(70000, 'x')));
    server.publish("test.changed", JSONValue::integer(1));
    for (auto* consumer : {&first, &second}) EXPECT_EQ(consumer->receive().payload(), JSONValue::integer(1));
    EXPECT_EQ(server.peers(), 2u);
}

TEST_F(ServerTest, eventsFollowTheContractAndTheNegotiatedRequirement) {
    auto& server = docksServer();
    RawConsumer all(port, credential);
    RawConsumer withoutEvents(port, credential);
    ASSERT_EQ(all.negotiate(docksRequirement()).error(), std::nullopt);
    // The empty set of events means that this consumer can subscribe successfully and still
    // receives none.
    ASSERT_EQ(
        withoutEvents
            .negotiate(ContractRequirement(testing::docksContract(), std::nullopt, std::set<std::string>{}))
            .error(),
        std::nullopt);
    for (auto* consumer : {&all, &withoutEvents}) {
        consumer->send("wharfside.docks.observe");
        ASSERT_EQ(consumer->receive().error(), std::nullopt);
    }
    server.publish("wharfside.docks.changed", JSONValue::integer(1));   // not a snapshot
    server.publish("wharfside.docks.other", testing::docksSnapshot());  // not declared
    server.publish("wharfside.docks.changed", testing::docksSnapshot(5));
    // The two unfit events were published first, so receiving snapshot 5 as the next message shows
    // that they were dropped.
    const auto event = all.receive();
    EXPECT_EQ(event.action(), "wharfside.docks.changed");
    EXPECT_EQ(event.payload(), testing::docksSnapshot(5));

    // An event sent to this consumer would arrive ahead of the reply, so a response as the next
    // message shows that none was sent.
    withoutEvents.send("wharfside.docks.read");
    EXPECT_EQ(withoutEvents.receive().kind(), Kind::response);
}

TEST_F(ServerTest, aPythonConsumerNegotiatesOverRawFrames) {
    docksServer();
    QTemporaryDir folder;
    // The certificate and the key are written into the temporary folder, which has to outlive the
    // process that uses them.
    const auto [certificate, key] =
        testing::exportIdentity(folder.path(), "client", credential, TLSRole::client);
    // Runs the negotiation from a consumer written in another language, so a match here rests on
    // the bytes exchanged and not on C++ code common to both ends.
    testing::PeerProcess peer("python3", {PARLEY_NEGOTIATE_PEER, QString::number(port), certificate, key},
                              QByteArray::fromStdString(JSONValue::encoding(docksRequirement()).text()));
    ASSERT_TRUE(peer.waitForExit(20)) << peer.output().toStdString();
    const auto lines = peer.output().trimmed().split('\n');
    // The peer prints five facts about the exchange and then the reply's payload as JSON on the
    // sixth line, which is decoded below and compared with the contract.
    ASSERT_EQ(lines.size(), 6) << peer.output().toStdString();
    EXPECT_EQ(lines[0], "handshake");
    EXPECT_EQ(lines[1], "id same");
    EXPECT_EQ(lines[2], "kind response");
    EXPECT_EQ(lines[3], "action parley.negotiate");
    EXPECT_EQ(lines[4], "error None");
    EXPECT_EQ(decodeNegotiationReply(JSONValue::parse(lines[5].toStdString())), testing::docksContract());
}

}  // namespace
}  // namespace wharfside::parley
