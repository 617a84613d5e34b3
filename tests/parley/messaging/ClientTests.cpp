/*
 * Drives a ParleyClient over a loopback connection and checks the error case that each caller
 * sees. Against a real ParleyServer, read requests wait at a gate, so a test decides how long they
 * stay pending. Against a raw provider, the test writes the replies by hand, including ones that
 * break the protocol. Requests block their caller, so a test that must act meanwhile sends them
 * through std::async and waits until the gate or the provider has seen them.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "MessagingTestSupport.h"
#include "parley/core/HandlerCapacity.h"

namespace wharfside::parley {
namespace {

using testing::eventually;
using testing::Gate;
using testing::ManualTimerSource;
using testing::outcomeOf;
using testing::RawProvider;
using Kind = ParleyMessage::Kind;

// Two calls with the same minor name one requirement, which the shared negotiation relies on;
// another minor names a different requirement of the same contract.
ContractRequirement docksRequirement(std::int64_t minimumMinor = 0) {
    return ContractRequirement(testing::docksContract(), std::nullopt, std::nullopt, minimumMinor);
}

class ClientTest : public ::testing::Test {
  protected:
    // The gate opens first, so that no handler is still waiting there when the server stops. The
    // handler capacity is shared by the process, so a handler that is still finishing would take a
    // place from the next test.
    ~ClientTest() override {
        gate.open();
        if (server) server->stop();
        eventually([] { return HandlerCapacity::shared().retained() == 0; });
    }

    // The docks contract served; the read action waits at the gate.
    void serveDocks() {
        server = std::make_unique<ParleyServer>(
            testing::pairingRecord(credential, testing::kDocksScopes), testing::kDocksActions,
            testing::docksContract(), "wharfside.docks.observe",
            [this](const std::string& action, const JSONValue&, std::stop_token stop) {
                // With the stop token, a cancelled read leaves the gate by an exception instead of
                // waiting for a permit. Other actions pass straight through and get the same
                // snapshot.
                if (action == "wharfside.docks.read") gate.pass(stop);
                return testing::docksSnapshot();
            },
            300, 30);
        // Until this runs the port is 0, which ParleyClient refuses, so a test serves before it
        // builds its client.
        port = server->start();
    }

    // A client connected to a provider that the test speaks for itself.
    std::unique_ptr<ParleyClient> connectedClient(RawProvider& provider,
                                                  std::shared_ptr<TimerSource> timers = systemTimers()) {
        auto client = std::make_unique<ParleyClient>(provider.port, credential, std::move(timers));
        // connect() returns only after the provider has done its half of the handshake, so it
        // needs a thread of its own while this one accepts. No requirement is given, so the first
        // message the provider receives is the test's own request.
        auto connecting = std::async(std::launch::async, [&] { client->connect(); });
        provider.accept();
        connecting.get();
        return client;
    }

    PairingCredential credential = PairingCredential::random();
    // Declared before the server, whose handler uses it: members are destroyed in reverse order,
    // so the gate outlives the server.
    Gate gate;
    std::unique_ptr<ParleyServer> server;
    std::uint16_t port = 0;
};

TEST_F(ClientTest, negotiatesOnceAndKeepsThatRequirement) {
    serveDocks();
    gate.open();
    ParleyClient client(port, credential);
    client.connect();
    // A second connect is refused without harm to the connection, as the requests below show.
    EXPECT_EQ(outcomeOf([&] { client.connect(); }), "busy");

    // Two requests naming one requirement share one exchange: the server refuses a second one.
    auto first = std::async(std::launch::async, [&] {
        return client.request("wharfside.docks.read", {}, 10, docksRequirement());
    });
    auto second = std::async(std::launch::async, [&] {
        return client.request("wharfside.docks.read", {}, 10, docksRequirement());
    });
    EXPECT_EQ(first.get(), testing::docksSnapshot());
    EXPECT_EQ(second.get(), testing::docksSnapshot());

    // Minor 1 is not the requirement settled above, so this request fails, but it fails alone: the
    // settled requirement can be named again and the connection stays up.
    EXPECT_EQ(outcomeOf([&] { client.request("wharfside.docks.read", {}, 10, docksRequirement(1)); }),
              "unsupportedVersion");
    EXPECT_EQ(outcomeOf([&] { client.negotiate(docksRequirement()); }), "");
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(client.request("wharfside.docks.read", {}, 10), testing::docksSnapshot());
}

TEST_F(ClientTest, seventeenthPendingRequestIsBusy) {
    serveDocks();
    ParleyClient client(port, credential);
    client.connect(docksRequirement());
    // Declared after the client and so destroyed before it. A future from std::async waits for its
    // task, so even a failed ASSERT leaves no thread using a client that is gone.
    std::vector<std::future<JSONValue>> waiting;
    for (int i = 0; i < 16; ++i)
        waiting.push_back(
            std::async(std::launch::async, [&] { return client.request("wharfside.docks.read", {}, 10); }));
    // Once 16 handlers are at the gate, all 16 places are taken. Without this wait the request
    // below could get a place before one of the sixteen.
    ASSERT_TRUE(eventually([&] { return gate.entered() == 16; }));
    EXPECT_EQ(client.pending(), 16u);
    EXPECT_EQ(outcomeOf([&] { client.request("wharfside.docks.read", {}, 10); }), "busy");

    // One permit lets one handler answer, which takes the pending count from 16 to 15 and makes
    // room for one more request. The gate counts entries, not those inside, so the newcomer brings
    // it to 17.
    gate.release();
    ASSERT_TRUE(eventually([&] { return client.pending() == 15; }));
    waiting.push_back(
        std::async(std::launch::async, [&] { return client.request("wharfside.docks.read", {}, 10); }));
    ASSERT_TRUE(eventually([&] { return gate.entered() == 17; }));
    gate.open();
    for (auto& request : waiting) EXPECT_EQ(request.get(), testing::docksSnapshot());
}

TEST_F(ClientTest, badRequestsFailAloneAndLeaveTheClientConnected) {
    RawProvider provider(credential);
    const auto connected = connectedClient(provider);
    auto& client = *connected;
    struct Case {
        const char* name;
        std::string action;
        double timeout;
        std::string outcome;
    };
    // The limits are passed by the least that matters: half a second over the 86400 of a day, and
    // 129 bytes where 128 are allowed.
    const std::vector<Case> cases = {
        {"no time", "a", 0, "invalidMessage"},
        {"more than a day", "a", 86400.5, "invalidMessage"},
        {"empty action", "", 10, "invalidMessage"},
        {"action over 128 bytes", std::string(129, 'a'), 10, "invalidMessage"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcomeOf([&] { client.request(c.action, {}, c.timeout); }), c.outcome) << c.name;
        EXPECT_EQ(client.pending(), 0u) << c.name;
        EXPECT_TRUE(client.connected()) << c.name;
    }

    // A response to nobody is dropped; an error reply fails its request alone.
    auto request = std::async(std::launch::async, [&] { return client.request("a.b", {}, 10); });
    // This must be the a.b request. Had a refused request been sent after all, its id would be
    // taken here and the error reply below would miss the one waiting.
    const auto sent = provider.receive();
    provider.send(ParleyMessage(Kind::response, Uuid::generate(), "a.b", JSONValue::integer(1)));
    provider.send(ParleyMessage(Kind::response, sent.id(), "a.b", {}, ParleyError::unavailable));
    EXPECT_EQ(outcomeOf([&] { request.get(); }), "unavailable");
    EXPECT_TRUE(client.connected());
}

TEST_F(ClientTest, responseToAnotherActionFailsTheClient) {
    RawProvider provider(credential);
    const auto connected = connectedClient(provider);
    auto& client = *connected;
    auto answered = std::async(std::launch::async, [&] { return client.request("a.one", {}, 10); });
    // Received before the second request is sent, so this id surely belongs to a.one.
    const auto first = provider.receive();
    auto bystander = std::async(std::launch::async, [&] { return client.request("a.two", {}, 10); });
    provider.receive();
    provider.send(ParleyMessage(Kind::response, first.id(), "a.other", {}));
    // Only the request whose answer was wrong learns the reason; the bystander and the event
    // stream see just the lost connection.
    EXPECT_EQ(outcomeOf([&] { answered.get(); }), "invalidMessage");
    EXPECT_EQ(outcomeOf([&] { bystander.get(); }), "disconnected");
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(outcomeOf([&] { client.events()->next(); }), "disconnected");
}

TEST_F(ClientTest, requestFromTheProviderFailsEveryone) {
    RawProvider provider(credential);
    const auto connected = connectedClient(provider);
    auto& client = *connected;
    auto waiting = std::async(std::launch::async, [&] { return client.request("a.one", {}, 10); });
    provider.receive();
    // The fresh id matches no pending request, so there is no single one to blame and the waiting
    // request gets the reason itself.
    provider.send(ParleyMessage(Kind::request, Uuid::generate(), "a.one", {}));
    EXPECT_EQ(outcomeOf([&] { waiting.get(); }), "invalidMessage");
    EXPECT_EQ(outcomeOf([&] { client.request("a.one", {}, 10); }), "disconnected");
}

TEST_F(ClientTest, sixtyFiveUnreadEventsEndTheStreamWithEventOverflow) {
    RawProvider provider(credential);
    const auto connected = connectedClient(provider);
    auto& client = *connected;
    auto waiting = std::async(std::launch::async, [&] { return client.request("a.one", {}, 10); });
    provider.receive();
    for (int i = 0; i < 65; ++i) provider.event("a.changed", JSONValue::integer(i));
    // The pending request serves as the signal: once it fails, the client has met the 65th event.
    // Events 0 to 63 can still be read in order, and the error comes after them in place of event
    // 64.
    EXPECT_EQ(outcomeOf([&] { waiting.get(); }), "eventOverflow");
    const auto events = client.events();
    for (int i = 0; i < 64; ++i) EXPECT_EQ(events->next()->payload(), JSONValue::integer(i));
    EXPECT_EQ(outcomeOf([&] { events->next(); }), "eventOverflow");
    EXPECT_FALSE(client.connected());
}

TEST_F(ClientTest, requestTimeOutFailsTheWholeClient) {
    RawProvider provider(credential);
    const auto timers = std::make_shared<ManualTimerSource>();
    const auto connected = connectedClient(provider, timers);
    auto& client = *connected;
    auto late = std::async(std::launch::async, [&] { return client.request("a.one", {}, 5); });
    provider.receive();
    auto other = std::async(std::launch::async, [&] { return client.request("a.two", {}, 60); });
    provider.receive();
    // One timer for each request. Both must be armed before time moves, or the advance could miss
    // the first deadline; 5 seconds then reach that one and leave the other at 60.
    ASSERT_TRUE(eventually([&] { return timers->armed() == 2; }));
    timers->advance(5);
    EXPECT_EQ(outcomeOf([&] { late.get(); }), "timedOut");
    EXPECT_EQ(outcomeOf([&] { other.get(); }), "disconnected");
    EXPECT_EQ(outcomeOf([&] { client.events()->next(); }), "disconnected");
    // The provider sees the connection end too, so a timeout is not kept to the request that ran
    // late.
    EXPECT_EQ(outcomeOf([&] { provider.receive(); }), "disconnected");
}

TEST_F(ClientTest, closeEndsTheStreamWithDisconnectedAndDestructionEndsItQuietly) {
    serveDocks();
    std::shared_ptr<ParleyClient::EventStream> closedEvents;
    {
        ParleyClient client(port, credential);
        client.connect(docksRequirement());
        closedEvents = client.events();
        client.close();
        // Closing is final: the server still listens, yet the client does not connect again.
        EXPECT_EQ(outcomeOf([&] { client.connect(); }), "disconnected");
        EXPECT_EQ(outcomeOf([&] { client.request("wharfside.docks.read", {}, 10); }), "disconnected");
    }
    EXPECT_EQ(outcomeOf([&] { closedEvents->next(); }), "disconnected");

    std::shared_ptr<ParleyClient::EventStream> droppedEvents;
    {
        ParleyClient client(port, credential);
        client.connect(docksRequirement());
        droppedEvents = client.events();
    }
    // The stream outlives its client through the shared pointer. Without a close() it ends with an
    // empty value, not an error.
    EXPECT_EQ(droppedEvents->next(), std::nullopt);
}

TEST_F(ClientTest, requestWithARequirementOnAnUnconnectedClientClosesIt) {
    serveDocks();
    ParleyClient client(port, credential);
    // The requirement would have to be negotiated first, which needs a connection. The failure
    // also closes the client, so the connect below is refused although the server is running.
    EXPECT_EQ(outcomeOf([&] { client.request("wharfside.docks.read", {}, 10, docksRequirement()); }),
              "disconnected");
    EXPECT_EQ(outcomeOf([&] { client.connect(); }), "disconnected");
    EXPECT_EQ(outcomeOf([] { ParleyClient(0, PairingCredential::random()); }), "unavailable");
}

}  // namespace
}  // namespace wharfside::parley
