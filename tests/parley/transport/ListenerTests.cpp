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
    EXPECT_TRUE(started.incoming->next().has_value());
    ::close(socket);
    const auto lines = mark.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(lines[0].find(' ')), " start");
    EXPECT_EQ(lines[1], lines[0].substr(0, lines[0].find(' ')) + " ready");
}

TEST_F(ListenerTest, restartGivesANewPortAndEndsTheFirstQueue) {
    const auto first = listener.start(credential);
    listener.stop();
    const auto second = listener.start(credential);
    EXPECT_NE(second.port, first.port);
    EXPECT_TRUE(first.incoming->ended());
    EXPECT_FALSE(first.incoming->next().has_value());
    EXPECT_FALSE(second.incoming->ended());
    listener.stop();
    listener.stop();
    EXPECT_TRUE(second.incoming->ended());
}

TEST_F(ListenerTest, ninthWaitingConnectionIsRefusedAndTheEightStayInOrder) {
    const auto started = listener.start(credential);
    const DiagnosticMark mark;
    std::vector<int> sockets;
    for (int index = 0; index < 9; ++index) {
        sockets.push_back(rawConnect(started.port));
        ASSERT_TRUE(eventually([&] {
            const auto lines = mark.lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                       return line.find(" accept connection=") != std::string::npos;
                   }) == index + 1;
        }));
    }
    ASSERT_TRUE(eventually([&] {
        const auto lines = mark.lines();
        return !lines.empty() && lines.back().ends_with(" rejected-full-or-ended");
    }));
    EXPECT_EQ(started.incoming->waiting(), AcceptedConnections::kCapacity);

    // The accept lines name the connections in arrival order; the queue hands out the first eight so.
    std::vector<std::string> acceptedIDs;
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
    EXPECT_EQ(::recv(sockets[8], &byte, 1, 0), 0);
    for (const int socket : sockets) ::close(socket);
}

TEST_F(ListenerTest, admittingOnceSpokenTheSystemKeepsAFloodOfSilentConnectionsUntilTheirSecondIsOver) {
    ParleyListener door(platform::Clock::system(), AcceptedConnections::Crowding::lesserGiveWay,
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
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
    // One that speaks comes first, at once.
    const int speaking = rawConnect(started.port);
    ASSERT_EQ(::send(speaking, "x", 1, MSG_NOSIGNAL), 1);
    ASSERT_TRUE(eventually([&] { return accepted() >= 1; }));
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(900));
    EXPECT_EQ(accepted(), 1);
    const auto first = started.incoming->next();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->spoke());
    // The silent ones come once their second is over.
    EXPECT_TRUE(eventually([&] { return accepted() > 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(900));
    for (const int socket : silent) ::close(socket);
    ::close(speaking);
}

TEST_F(ListenerTest, withSilentOnesGivingWayANewcomerTakesThePlaceOfTheOldestThatHasSentNothing) {
    ParleyListener crowded(platform::Clock::system(), AcceptedConnections::Crowding::lesserGiveWay);
    const auto started = crowded.start(credential);
    const DiagnosticMark mark;
    const auto count = [&](std::string_view text) {
        const auto lines = mark.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto closedByServer = [](int socket) {
        return eventually([&] {
            char byte = 0;
            return ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
        });
    };
    // A whole hello: a handshake under way.
    const auto speak = [](int socket) {
        const std::string hello = testing::clientHello();
        ASSERT_EQ(::send(socket, hello.data(), hello.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(hello.size()));
    };
    // The oldest speaks, the seven after it do not.
    std::vector<int> sockets;
    for (int index = 0; index < 8; ++index) {
        sockets.push_back(rawConnect(started.port));
        if (index == 0) speak(sockets[0]);
        ASSERT_TRUE(eventually([&] { return count(" accept connection=") == index + 1; }));
    }
    // A silent newcomer: the oldest silent one gives way, not the one that spoke.
    sockets.push_back(rawConnect(started.port));
    ASSERT_TRUE(eventually([&] { return count(" gave-way") == 1; }));
    EXPECT_TRUE(closedByServer(sockets[1]));
    EXPECT_EQ(started.incoming->waiting(), AcceptedConnections::kCapacity);
    // Once every waiting peer's handshake is under way, a newcomer is refused as without the choice.
    for (int index = 2; index < 9; ++index) speak(sockets[index]);
    sockets.push_back(rawConnect(started.port));
    ASSERT_TRUE(eventually([&] { return count(" rejected-full-or-ended") == 1; }));
    EXPECT_TRUE(closedByServer(sockets[9]));
    EXPECT_EQ(count(" gave-way"), 1);
    // The rest wait in their order of arrival.
    std::vector<std::string> acceptedIDs;
    for (const auto& line : mark.lines())
        if (const auto at = line.find(" accept connection="); at != std::string::npos)
            acceptedIDs.push_back(line.substr(at + 19));
    ASSERT_EQ(acceptedIDs.size(), 10u);
    for (const std::size_t index : {0, 2, 3, 4, 5, 6, 7, 8}) {
        auto connection = started.incoming->next();
        ASSERT_TRUE(connection);
        EXPECT_EQ(std::to_string(connection->diagnosticID()), acceptedIDs[index]) << index;
    }
    for (const int socket : sockets) ::close(socket);
}

TEST_F(ListenerTest, aNewcomerWhoseWholeHelloCameTakesThePlaceOfTheOldestThatSentLess) {
    ParleyListener door(platform::Clock::system(), AcceptedConnections::Crowding::lesserGiveWay,
                        ParleyListener::Admission::onceSpoken);
    const auto started = door.start(credential);
    const DiagnosticMark mark;
    const auto count = [&](std::string_view text) {
        const auto lines = mark.lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    const auto send = [](int socket, const std::string& bytes) {
        ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    };
    // Eight that stopped in their first record wait.
    std::vector<int> sockets;
    for (int index = 0; index < 8; ++index) {
        sockets.push_back(rawConnect(started.port));
        send(sockets.back(), "\x16\x03\x01");
        ASSERT_TRUE(eventually([&] { return count(" accept connection=") == index + 1; }));
    }
    // Each newcomer takes the place of the oldest that stopped, also one as far: one whose whole
    // hello came keeps its place against them.
    sockets.push_back(rawConnect(started.port));
    send(sockets.back(), testing::clientHello());
    ASSERT_TRUE(eventually([&] { return count(" gave-way") == 1; }));
    for (int index = 0; index < 8; ++index) {
        sockets.push_back(rawConnect(started.port));
        send(sockets.back(), "\x16\x03\x01");
        ASSERT_TRUE(eventually([&] { return count(" gave-way") == index + 2; }));
    }
    EXPECT_EQ(count(" rejected-full-or-ended"), 0);
    EXPECT_EQ(started.incoming->waiting(), AcceptedConnections::kCapacity);
    const auto first = started.incoming->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->handshakeProgress(), ParleyConnection::HandshakeProgress::hello);
    for (int index = 1; index < 8; ++index) {
        const auto next = started.incoming->next();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->handshakeProgress(), ParleyConnection::HandshakeProgress::begun) << index;
    }
    for (const int socket : sockets) ::close(socket);
}

TEST_F(ListenerTest, listensOnTheLoopbackAddressOnly) {
    if (QStandardPaths::findExecutable("ss").isEmpty()) GTEST_SKIP() << "ss is not installed";
    const auto started = listener.start(credential);
    QProcess ss;
    ss.start("ss", {"-ltnH"});
    ASSERT_TRUE(ss.waitForFinished(10000));
    const QString suffix = QString(":%1").arg(started.port);
    QStringList locals;
    for (const QString& line : QString::fromUtf8(ss.readAllStandardOutput()).split('\n')) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() >= 4 && fields[3].endsWith(suffix)) locals << fields[3];
    }
    EXPECT_EQ(locals, QStringList{"127.0.0.1" + suffix});
}

TEST_F(ListenerTest, badCredentialLeavesTheListenerIdle) {
    const auto shortSecret = PairingCredential::unchecked(Uuid::generate(), Bytes(33, 1));
    EXPECT_EQ(parleyFailureOf([&] { listener.start(shortSecret); }), ParleyError::invalidInvitation);
    EXPECT_EQ(parleyFailureOf([&] { listener.start(credential); }), std::nullopt);
}

}  // namespace
}  // namespace wharfside::parley
