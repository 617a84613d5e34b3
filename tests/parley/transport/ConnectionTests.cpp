/*
 * Runs ParleyConnection over loopback sockets, against the project's own listener and against a
 * python3 peer that sends hand-made frames. Where both ends are ours, start() on the accepted end
 * runs on a second thread, because each side's handshake waits for the other. Errors are read
 * through parleyFailureOf, which gives the error thrown or nullopt, and the recorded trail through
 * a DiagnosticMark set before the step under test. A connection goes through start, then send and
 * receive, then close, and the tests check what a call outside that order gives.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "TestPaths.h"
#include "../ParleyTestSupport.h"
#include "TransportTestSupport.h"
#include "parley/core/Deadline.h"
#include "parley/transport/ParleyListener.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::parley {
namespace {

using testing::DiagnosticMark;
using testing::eventually;
using testing::parleyFailureOf;

// Generates a new identifier on each call, so a test keeps the message it sent in a variable to
// compare it with what arrives.
ParleyMessage event(std::string action, JSONValue payload = JSONValue::null()) {
    return ParleyMessage(ParleyMessage::Kind::event, Uuid::generate(), std::move(action), std::move(payload));
}

// Our consumer connected to our listener, both ends started.
struct ConnectedPair {
    // The two starts must overlap, so the accepting end runs on its own thread while this one
    // starts the client. next() has nothing to hand out until client->start() connects.
    explicit ConnectedPair(const PairingCredential& credential,
                           const platform::Clock& listenerClock = platform::Clock::system())
        : listener(listenerClock) {
        const auto started = listener.start(credential);
        client.emplace(started.port, credential);
        auto serverSide = std::async(std::launch::async, [&] {
            auto accepted = started.incoming->next();
            accepted->start(10);
            // Moved out of the local optional, so that the future can carry the started connection
            // back to the constructor.
            return std::move(*accepted);
        });
        client->start(10);
        // get() rethrows whatever the server thread threw, so a handshake that fails on that side
        // also stops the constructor.
        server.emplace(serverSide.get());
    }
    // close() may be repeated, so a test that has already closed an end needs no special care
    // here.
    ~ConnectedPair() {
        if (client) client->close();
        if (server) server->close();
    }

    // Declared before the connections, so it is destroyed after both.
    ParleyListener listener;
    // Optional, because the client needs the port that start() returns and the server end exists
    // after the accept.
    std::optional<ParleyConnection> client;
    std::optional<ParleyConnection> server;
};

class ConnectionTest : public ::testing::Test {
  protected:
    PairingCredential credential = PairingCredential::random();
};

TEST_F(ConnectionTest, portZeroIsUnavailableBeforeAnySocket) {
    // Both refusals come from the constructor, as start() is not called here.
    EXPECT_EQ(parleyFailureOf([&] { ParleyConnection(0, credential); }), ParleyError::unavailable);
    // unchecked() lets a 31-byte secret through, so the connection has to check the length itself.
    // The listener tests try 33 bytes, on the other side of 32.
    const auto shortSecret = PairingCredential::unchecked(Uuid::generate(), Bytes(31, 1));
    EXPECT_EQ(parleyFailureOf([&] { ParleyConnection(1, shortSecret); }), ParleyError::invalidInvitation);
}

TEST_F(ConnectionTest, nothingListeningFailsAtOnceAndClosesWithItsTrail) {
    std::uint16_t port = 0;
    {
        // Started just to learn a port number; leaving the block destroys the listener, so a
        // connect to that port is refused.
        ParleyListener listener;
        port = listener.start(credential).port;
    }
    ParleyConnection connection(port, credential);
    // Made before start(), so that the trail holds all the lines of the failed attempt.
    const DiagnosticMark mark;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(parleyFailureOf([&] { connection.start(10); }), ParleyError::disconnected);
    // The limit passed is ten seconds, so ending within one shows that a refused connect does not
    // wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    EXPECT_TRUE(connection.closed());
    const std::string prefix = "connection=" + std::to_string(connection.diagnosticID());
    const std::vector<std::string> expected{prefix + " start", prefix + " waiting=posix:111",
                                            prefix + " close", prefix + " cancelled"};
    // The whole list is compared: an extra line or another order fails as well as a missing one.
    EXPECT_EQ(mark.lines(), expected);
    // Used once: a failed start cannot be repeated.
    EXPECT_EQ(parleyFailureOf([&] { connection.start(10); }), ParleyError::disconnected);
}

TEST_F(ConnectionTest, timeLimitOutsideOneDayIsInvalidAndClosesTheConnection) {
    ParleyListener listener;
    const auto started = listener.start(credential);
    // The accepted range is above 0 up to and including 86400 seconds. NaN needs its own case
    // because it compares false with both bounds, so a check such as "limit <= 0 || limit > 86400"
    // would let it pass.
    for (const double limit : {0.0, -1.0, 86400.5, std::nan("")}) {
        SCOPED_TRACE(limit);
        // A new connection for each limit, since a refused start closes the one it was called on.
        ParleyConnection connection(started.port, credential);
        EXPECT_EQ(parleyFailureOf([&] { connection.start(limit); }), ParleyError::invalidMessage);
        EXPECT_TRUE(connection.closed());
    }
    ParleyConnection connection(started.port, credential);
    auto serverSide = std::async(std::launch::async, [&] {
        auto accepted = started.incoming->next();
        // Passes over a connection accepted for one of the attempts above. This relies on
        // diagnostic numbers rising in order of creation: the accepted end of this client is made
        // after the client, so its number is the higher one.
        while (accepted && accepted->diagnosticID() < connection.diagnosticID())
            accepted = started.incoming->next();
        accepted->start(10);
        accepted->close();
    });
    // Exactly one day is still inside the range, whereas 86400.5 above is not.
    EXPECT_EQ(parleyFailureOf([&] { connection.start(86400); }), std::nullopt);
    serverSide.get();
    connection.close();
}

TEST_F(ConnectionTest, messagesTravelBothWaysAndCloseEndsEveryOperation) {
    ConnectedPair pair(credential);
    // The é takes two bytes in UTF-8, so five characters make six bytes; a frame length counted in
    // characters would cut the body short.
    const auto request = ParleyMessage(ParleyMessage::Kind::request, Uuid::generate(), "docks.list",
                                       JSONValue::string("héllo"));
    pair.client->send(request);
    EXPECT_EQ(pair.server->receive(), request);
    const auto reply = event("docks.changed", JSONValue::integer(7));
    pair.server->send(reply);
    EXPECT_EQ(pair.client->receive(), reply);

    pair.client->close();
    // The second close checks that repeating it does no harm.
    pair.client->close();
    EXPECT_EQ(parleyFailureOf([&] { pair.client->send(reply); }), ParleyError::disconnected);
    EXPECT_EQ(parleyFailureOf([&] { pair.client->receive(); }), ParleyError::disconnected);
    EXPECT_EQ(parleyFailureOf([&] { pair.client->start(1); }), ParleyError::disconnected);
    // The peer sees the close.
    EXPECT_EQ(parleyFailureOf([&] { pair.server->receive(); }), ParleyError::disconnected);
}

TEST_F(ConnectionTest, sendAndReceiveBeforeStartAreDisconnected) {
    // Nothing has to listen on port 1, because no call here gets as far as connecting.
    ParleyConnection connection(1, credential);
    EXPECT_FALSE(connection.started());
    EXPECT_EQ(parleyFailureOf([&] { connection.send(event("a")); }), ParleyError::disconnected);
    EXPECT_EQ(parleyFailureOf([&] { connection.receive(); }), ParleyError::disconnected);
}

TEST_F(ConnectionTest, seventeenthConcurrentSendIsBusyUntilOneCompletes) {
    ConnectedPair pair(credential);
    // Frames near the largest body fill the socket buffers while the peer reads nothing.
    const auto large = event("fill", JSONValue::string(std::string(60000, 'x')));
    std::vector<std::future<std::optional<ParleyError>>> sends;
    bool refused = false;
    while (!refused) {
        // Bounds the loop, so that a limit that is never enforced fails the test instead of
        // launching sends for ever.
        ASSERT_LT(sends.size(), 2000u);
        sends.push_back(std::async(std::launch::async,
                                   [&] { return parleyFailureOf([&] { pair.client->send(large); }); }));
        // Gives the new send time to finish or to take its place among the blocked ones before the
        // next is launched.
        sends.back().wait_for(std::chrono::milliseconds(20));
        // Sends that went through leave; the first refusal is busy, with 16 still in flight.
        std::erase_if(sends, [&](auto& send) {
            // A zero wait only polls: a send still blocked stays in the list, while a finished one
            // is read with get(), which empties its future, and is then erased.
            if (send.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
            const auto failure = send.get();
            if (failure) {
                EXPECT_EQ(*failure, ParleyError::busy);
                refused = true;
            }
            return true;
        });
    }
    // With 16 sends blocked, the next gets busy at once and is not counted as a write.
    EXPECT_EQ(pair.client->writes(), ParleyConnection::kMaximumWrites);
    // Reading on the other end lets the stuck sends finish, and new ones are taken again.
    std::atomic<bool> draining = true;
    auto drain = std::async(std::launch::async, [&] {
        while (draining) {
            // Ends at the first failed receive, which is how closing the server end stops this
            // thread.
            if (parleyFailureOf([&] { pair.server->receive(); })) return;
        }
    });
    for (auto& send : sends) {
        if (send.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            // One launched after the refusal may have been refused too.
            const auto failure = send.get();
            if (failure) {
                EXPECT_EQ(*failure, ParleyError::busy);
            }
        } else {
            ADD_FAILURE() << "a send never completed";
        }
    }
    // Sent while the other end is still being drained; success shows that the places of the
    // finished sends were given back.
    EXPECT_EQ(parleyFailureOf([&] { pair.client->send(event("after")); }), std::nullopt);
    draining = false;
    // Clearing the flag does not wake a receive that is already waiting for a frame. The close
    // does, so it has to come before drain.get().
    pair.server->close();
    drain.get();
}

TEST_F(ConnectionTest, secondReceiveIsRefusedWhileTheFirstGoesOn) {
    ConnectedPair pair(credential);
    auto first = std::async(std::launch::async, [&] { return pair.client->receive(); });
    // Waits until the first receive is under way; otherwise the second call could be the one that
    // gets the slot.
    ASSERT_TRUE(eventually([&] { return pair.client->reading(); }));
    EXPECT_EQ(parleyFailureOf([&] { pair.client->receive(); }), ParleyError::disconnected);
    const auto message = event("after.second");
    pair.server->send(message);
    // The refused call reports disconnected, yet the connection stays open: the first receive
    // still gets its message.
    EXPECT_EQ(first.get(), message);
    EXPECT_FALSE(pair.client->reading());
}

TEST_F(ConnectionTest, stoppingABlockedReceiveCancelsTheTransport) {
    ConnectedPair pair(credential);
    std::stop_source stop;
    auto blocked = std::async(std::launch::async, [&] {
        try {
            pair.client->receive(stop.get_token());
        } catch (const CancellationError&) {
            return true;
        }
        // Reached when receive() returns a message instead of being cancelled; any other exception
        // comes out of blocked.get().
        return false;
    });
    ASSERT_TRUE(eventually([&] { return pair.client->reading(); }));
    stop.request_stop();
    EXPECT_TRUE(blocked.get());
    EXPECT_TRUE(eventually([&] { return !pair.client->reading(); }));
    // Stopping one receive ends the whole connection, so a later send fails and the peer finds the
    // stream closed.
    EXPECT_EQ(parleyFailureOf([&] { pair.client->send(event("late")); }), ParleyError::disconnected);
    EXPECT_EQ(parleyFailureOf([&] { pair.server->receive(); }), ParleyError::disconnected);
}

// The certificate of a handshake is made for it: a listener started 31 days ago still presents one
// that has not ended, while a certificate that old is refused.
TEST_F(ConnectionTest, listenerStartedLongAgoPresentsACurrentCertificate) {
    const auto now = platform::Clock::system().now();
    // Starts the listener 31 days in the past. The clock is moved after start(), so the result
    // depends on the listener reading it again for each handshake.
    platform::sim::ManualClock clock(now.addingSeconds(-31 * 86400.0));
    ParleyListener listener(clock);
    const auto started = listener.start(credential);

    clock.set(now);
    {
        ParleyConnection connection(started.port, credential);
        auto serverSide = std::async(std::launch::async, [&] {
            auto accepted = started.incoming->next();
            accepted->start(10);
            accepted->close();
        });
        EXPECT_EQ(parleyFailureOf([&] { connection.start(10); }), std::nullopt);
        serverSide.get();
        connection.close();
    }

    // Back in the past, the listener makes a certificate that has already ended by the time of the
    // client, which is given no clock of its own.
    clock.set(now.addingSeconds(-31 * 86400.0));
    const DiagnosticMark mark;
    ParleyConnection connection(started.port, credential);
    auto serverSide = std::async(std::launch::async, [&] {
        auto accepted = started.incoming->next();
        // The result on this side is dropped, which also keeps an exception out of
        // serverSide.get(); the client's refusal is what is tested.
        parleyFailureOf([&] { accepted->start(10); });
        accepted->close();
    });
    EXPECT_EQ(parleyFailureOf([&] { connection.start(10); }), ParleyError::disconnected);
    serverSide.get();
    EXPECT_TRUE(mark.contains("trust rejected domain=other code=10"));
}

// Adds a python3 client to the fixture. SetUp exports the client role's identity, since python
// connects to our listener, and starts that listener before peer() can pass on its port.
class PythonPeerTest : public ConnectionTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // GTEST_SKIP in SetUp also keeps the test body from running.
        if (QStandardPaths::findExecutable("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
        identity = testing::exportIdentity(folder.path(), "client", credential, TLSRole::client);
        started = listener.start(credential);
    }

    // The script takes the port, certificate, key and mode in that order. Its input is left open.
    testing::PeerProcess peer(const QString& mode) {
        return testing::PeerProcess(
            "python3",
            {PARLEY_FRAME_PEER, QString::number(started.port), identity.first, identity.second, mode}, {},
            false);
    }

    QTemporaryDir folder;
    std::pair<QString, QString> identity;
    ParleyListener listener;
    ParleyListener::Started started;
};

TEST_F(PythonPeerTest, piecesAndJoinedFramesAreReassembledAndATruncatedFrameIsDisconnected) {
    auto python = peer("pieces");
    auto connection = started.incoming->next();
    connection->start(10);
    for (const char* action : {"peer.1", "peer.2", "peer.3"})
        EXPECT_EQ(connection->receive().action(), action);
    // A stream that ends inside a frame counts as a lost connection, not as an invalid frame.
    EXPECT_EQ(parleyFailureOf([&] { connection->receive(); }), ParleyError::disconnected);
    EXPECT_TRUE(python.waitForExit()) << python.output().constData();
    connection->close();
}

TEST_F(PythonPeerTest, emptyFrameIsInvalid) {
    auto python = peer("zero");
    auto connection = started.incoming->next();
    connection->start(10);
    EXPECT_EQ(parleyFailureOf([&] { connection->receive(); }), ParleyError::invalidFrame);
    // A failed receive must clear the reading flag too, not just a successful one.
    EXPECT_FALSE(connection->reading());
    connection->close();
}

}  // namespace
}  // namespace wharfside::parley
