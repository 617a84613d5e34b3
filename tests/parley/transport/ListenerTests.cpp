/*
 * Tests ParleyListener by itself: starting and stopping, the bounded queue of accepted
 * connections, what happens to newcomers when it is full, and the address it binds. Bare TCP
 * sockets are enough as clients, because a connection is accepted and queued before any TLS.
 * Accepting goes on in the background, so the tests poll the diagnostic lines recorded after a
 * mark and count them to learn what the listener has done. Crowding and admission are fixed in the
 * constructor, so tests of other settings build their own listener in place of the fixture's.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include <QProcess>
#include <QStandardPaths>

#include "../ParleyTestSupport.h"
#include "TransportTestSupport.h"
#include "parley/transport/ParleyListener.h"

namespace wharfside::parley {
namespace {

using testing::DiagnosticMark;
using testing::eventually;
using testing::parleyFailureOf;
using testing::rawConnect;

class ListenerTest : public ::testing::Test {
  protected:
    PairingCredential credential = PairingCredential::random();
    ParleyListener listener;
};

TEST_F(ListenerTest, secondStartIsBusyAndLeavesTheFirstRunning) {
    const DiagnosticMark mark;
    const auto started = listener.start(credential);
    EXPECT_NE(started.port, 0);
    EXPECT_EQ(parleyFailureOf([&] { listener.start(credential); }), ParleyError::busy);
    EXPECT_FALSE(started.incoming->ended());
    const int socket = rawConnect(started.port);
    // next() waits for the accept, so the connection has been queued when this returns.
    EXPECT_TRUE(started.incoming->next().has_value());
    ::close(socket);
    const auto lines = mark.lines();
    // Start, ready and at least one line about the connection; the indexing below needs the first
    // two.
    ASSERT_GE(lines.size(), 3u);
    // A line is the listener's label, a space and the event. Cutting at the first space checks the
    // event here and reuses the label for the ready line.
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " start");
    EXPECT_EQ(lines[1], lines[0].substr(0, lines[0].find(' ')) + " ready");
}

TEST_F(ListenerTest, restartGivesANewPortAndEndsTheFirstQueue) {
    const auto first = listener.start(credential);
    listener.stop();
    const auto second = listener.start(credential);
    EXPECT_NE(second.port, first.port);
    EXPECT_TRUE(first.incoming->ended());
    // On a queue that has ended, next() returns empty instead of waiting for a connection that
    // cannot come.
    EXPECT_FALSE(first.incoming->next().has_value());
    EXPECT_FALSE(second.incoming->ended());
    listener.stop();
    // Stopping a stopped listener must be harmless.
    listener.stop();
    EXPECT_TRUE(second.incoming->ended());
}

TEST_F(ListenerTest, ninthWaitingConnectionIsRefusedAndTheEightStayInOrder) {
    const auto started = listener.start(credential);
    const DiagnosticMark mark;
    std::vector<int> sockets;
    for (int index = 0; index < 9; ++index) {
        sockets.push_back(rawConnect(started.port));
        // Waiting for each accept line before the next connect fixes the arrival order, which the
        // comparison of identifiers below depends on. The ninth also gets an accept line, as it is
        // accepted first and refused afterwards.
        ASSERT_TRUE(eventually([&] {
            const auto lines = mark.lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                       return line.find(" accept connection=") != std::string::npos;
                   }) == index + 1;
        }));
    }
    // The refusal is recorded after the accept line the loop waited for, so it needs a wait of its
    // own.
    ASSERT_TRUE(eventually([&] {
        const auto lines = mark.lines();
        return !lines.empty() && lines.back().ends_with(" rejected-full-or-ended");
    }));
    EXPECT_EQ(started.incoming->waiting(), AcceptedConnections::kCapacity);

    // The accept lines name the connections in arrival order; the queue hands out the first eight so.
    std::vector<std::string> acceptedIDs;
    // The text searched for is 19 characters long, so the identifier is everything from 19 past
    // the match.
    for (const auto& line : mark.lines())
        if (const auto at = line.find(" accept connection="); at != std::string::npos)
            acceptedIDs.push_back(line.substr(at + 19));
    ASSERT_EQ(acceptedIDs.size(), 9u);
    for (std::size_t index = 0; index < 8; ++index) {
        auto connection = started.incoming->next();
        ASSERT_TRUE(connection);
        EXPECT_EQ(std::to_string(connection->diagnosticID()), acceptedIDs[index]);
    }
    // The ninth was closed: its client reads the end of the stream.
    char byte = 0;
    // recv gives 0 for an orderly close and -1 for an error. This client sent nothing, so no
    // unread bytes turn the close into a reset.
    EXPECT_EQ(::recv(sockets[8], &byte, 1, 0), 0);
    for (const int socket : sockets) ::close(socket);
}

TEST_F(ListenerTest, admittingOnceSpokenTheSystemKeepsAFloodOfSilentConnectionsUntilTheirSecondIsOver) {
    // Under this admission a connection reaches the accepted queue when its client has sent
    // something, or when its second has passed.
    ParleyListener door(platform::Clock::system(), AcceptedConnections::Crowding::holdBack,
                        ParleyListener::Admission::onceSpoken);
    const auto started = door.start(credential);
    const DiagnosticMark mark;
    const auto accepted = [&] {
        const auto lines = mark.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find(" accept connection=") != std::string::npos;
        });
    };
    // More than the accepted queue and a plain listen queue hold, all connected at once.
    const auto begun = std::chrono::steady_clock::now();
    std::vector<int> silent;
    for (int index = 0; index < 100; ++index) silent.push_back(rawConnect(started.port));
    // All 100 connects finish quickly, so none was held up by a full listen queue.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
    // One that speaks comes first, at once.
    const int speaking = rawConnect(started.port);
    ASSERT_EQ(::send(speaking, "x", 1, MSG_NOSIGNAL), 1);
    ASSERT_TRUE(eventually([&] { return accepted() >= 1; }));
    // Still short of the second given to the silent ones, so the single accept counted next must
    // be the one that spoke.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(900));
    EXPECT_EQ(accepted(), 1);
    ASSERT_TRUE(started.incoming->next());
    // The silent ones come once their second is over.
    EXPECT_TRUE(eventually([&] { return accepted() > 1; }));
    // Timed from before the first connect. The bound is 900 ms rather than a full second to leave
    // some room in the timing.
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(900));
    for (const int socket : silent) ::close(socket);
    ::close(speaking);
}

TEST_F(ListenerTest, holdingNewcomersBackAFullQueueLeavesThemToTheSystemAndHandsEachOnInTurn) {
    // Admission keeps its default here, so silent connections are taken at once and it is the full
    // queue that holds newcomers back.
    ParleyListener door(platform::Clock::system(), AcceptedConnections::Crowding::holdBack);
    const auto started = door.start(credential);
    const DiagnosticMark mark;
    const auto count = [&](std::string_view text) {
        const auto lines = mark.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto closedByServer = [](int socket) {
        char byte = 0;
        // Without blocking, 0 means the server closed the connection; -1 means that it is still
        // open with nothing to read.
        return ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
    };
    // Twice what the queue holds, silent, stopped in a record, or with a whole hello.
    std::vector<int> sockets;
    for (int index = 0; index < 16; ++index) {
        sockets.push_back(rawConnect(started.port));
        // Of the 16 sockets, six stay silent (0, 3 and so on to 15), five send three bytes and
        // five send a whole hello. What a client has sent must make no difference to its turn.
        const std::string bytes = index % 3 == 0   ? ""
                                  : index % 3 == 1 ? "\x16\x03\x01"
                                                   : testing::clientHello();
        if (!bytes.empty()) {
            ASSERT_EQ(::send(sockets.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(bytes.size()));
        }
    }
    ASSERT_TRUE(eventually([&] { return count(" hold-back") >= 1; }));
    // Eight are accepted and the other eight wait in the system, although their connects have
    // already succeeded.
    EXPECT_EQ(count(" accept connection="), 8);
    EXPECT_EQ(started.incoming->waiting(), AcceptedConnections::kCapacity);
    // Each one taken lets the system hand on the next; none is refused or closed.
    std::vector<ParleyConnection> taken;
    for (int index = 0; index < 16; ++index) {
        auto next = started.incoming->next();
        ASSERT_TRUE(next) << index;
        // Kept to the end of the test: a connection destroyed here could close its socket and
        // spoil the check below.
        taken.push_back(std::move(*next));
        // Eight were accepted before the loop and each one taken makes room for one more. After
        // the first take (index 0) that is 9, after the eighth (index 7) it is 16, and from then
        // on it stays at 16.
        ASSERT_TRUE(eventually([&] { return count(" accept connection=") == std::min(index + 9, 16); }))
            << index;
    }
    EXPECT_EQ(count(" rejected-full-or-ended"), 0);
    for (std::size_t index = 0; index < sockets.size(); ++index)
        EXPECT_FALSE(closedByServer(sockets[index])) << index;
    for (const int socket : sockets) ::close(socket);
}

TEST_F(ListenerTest, listensOnTheLoopbackAddressOnly) {
    if (QStandardPaths::findExecutable("ss").isEmpty()) GTEST_SKIP() << "ss is not installed";
    const auto started = listener.start(credential);
    QProcess ss;
    // Lists listening TCP sockets with numeric addresses and no header line; the fourth field is
    // the local address and port.
    ss.start("ss", {"-ltnH"});
    ASSERT_TRUE(ss.waitForFinished(10000));
    // The colon keeps port 4567 from matching a socket on 34567.
    const QString suffix = QString(":%1").arg(started.port);
    QStringList locals;
    for (const QString& line : QString::fromUtf8(ss.readAllStandardOutput()).split('\n')) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() >= 4 && fields[3].endsWith(suffix)) locals << fields[3];
    }
    // Comparing the whole list also fails if the port is bound on a second address, such as the
    // wildcard one.
    EXPECT_EQ(locals, QStringList{"127.0.0.1" + suffix});
}

TEST_F(ListenerTest, badCredentialLeavesTheListenerIdle) {
    // One byte over 32, made without the length check.
    const auto shortSecret = PairingCredential::unchecked(Uuid::generate(), Bytes(33, 1));
    EXPECT_EQ(parleyFailureOf([&] { listener.start(shortSecret); }), ParleyError::invalidInvitation);
    // A refused start must not leave the listener marked as running, or this one would give busy.
    EXPECT_EQ(parleyFailureOf([&] { listener.start(credential); }), std::nullopt);
}

}  // namespace
}  // namespace wharfside::parley
