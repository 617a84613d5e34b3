/*
 * Checks the TLS rules of both ends against the openssl tool: s_client connects to our listener
 * and s_server accepts our client. The identities are exported as PEM files into a temporary
 * folder, which the tool reads when it starts. Each table lists one accepted combination, then
 * cases that change the TLS version, the certificate or the protocol offered, so a refusal can be
 * put down to that change. One fixed frame sent through the tool shows that an accepted connection
 * also carries data.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <QStandardPaths>

#include "../ParleyTestSupport.h"
#include "TransportTestSupport.h"
#include "parley/core/FrameCodec.h"
#include "parley/transport/LoopbackSocket.h"
#include "parley/transport/ParleyListener.h"
#include "platform/sim/ManualClock.h"

// Our listener and our client against the openssl tool, a TLS implementation that is not ours.
namespace wharfside::parley {
namespace {

using testing::DiagnosticMark;
using testing::exportIdentity;
using testing::PeerProcess;

// Made once for the whole program, so what the peer delivers can be compared with the same
// message, identifier included.
const ParleyMessage kFrameMessage(ParleyMessage::Kind::event, Uuid::generate(), "peer.frame",
                                  JSONValue::null());

// The message in its wire form, for s_client to pass on from its standard input. QByteArray copies
// the bytes, so the local frame may go.
QByteArray frameBytes() {
    const Bytes frame = FrameCodec::encode(kFrameMessage);
    return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

class OpenSSLPeerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Skipping here also keeps the test body from running.
        if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "openssl is not installed";
    }

    QString path(const QString& name) const { return folder.path() + "/" + name; }

    // Removed with the fixture, and the exported private keys with it.
    QTemporaryDir folder;
    PairingCredential credential = PairingCredential::random();
};

// One way of running s_client. The name is more than a label: the case called "accepted" is the
// one expected to succeed.
struct ClientCase {
    const char* name;
    QStringList options;
    // The identity s_client presents: "client", "server", "other", "chain", "old", or "" for none.
    const char* identity;
    // The diagnostic line the refusal records, if any.
    const char* trustLine;
};

TEST_F(OpenSSLPeerTest, listenerAcceptsOnlyTheClientIdentityOverTLS13WithTheProtocol) {
    const PairingCredential other = PairingCredential::random();
    const auto client = exportIdentity(folder.path(), "client", credential, TLSRole::client);
    const auto server = exportIdentity(folder.path(), "server", credential, TLSRole::server);
    const auto stranger = exportIdentity(folder.path(), "other", other, TLSRole::client);
    // A certificate made by this clock has run out by the system's time, while its credential and
    // role are still the right ones.
    platform::sim::ManualClock monthAgo(platform::Clock::system().now().addingSeconds(-31 * 86400.0));
    const auto old = exportIdentity(folder.path(), "old", credential, TLSRole::client, monthAgo);

    const QStringList protocol{"-tls1_3", "-alpn", "parley-spike/1"};
    const ClientCase cases[] = {
        {"accepted", protocol, "client", nullptr},
        {"TLS 1.2", {"-tls1_2", "-alpn", "parley-spike/1"}, "client", nullptr},
        {"no certificate", protocol, "", nullptr},
        {"server role's certificate", protocol, "server", "trust rejected stage=chain-or-pin"},
        {"another credential's certificate", protocol, "other", "trust rejected stage=chain-or-pin"},
        {"two-certificate chain", protocol, "chain", "trust rejected stage=chain-or-pin"},
        {"other protocol", {"-tls1_3", "-alpn", "other"}, "client", nullptr},
        {"no protocol", {"-tls1_3"}, "client", nullptr},
        {"certificate made 31 days ago", protocol, "old", "trust rejected domain=other code=10"},
    };

    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new listener for each case, so its queue can hold nothing left over from the case
        // before.
        ParleyListener listener;
        const auto started = listener.start(credential);
        // With -nocommands s_client sends its input as it is; otherwise certain letters in the
        // frame could be taken as commands.
        QStringList arguments{"s_client", "-connect", QString("127.0.0.1:%1").arg(started.port), "-quiet",
                              "-nocommands"};
        arguments += testCase.options;
        const std::string identity = testCase.identity;
        if (identity == "client" || identity == "chain")
            arguments += {"-cert", client.first, "-key", client.second};
        // The leaf is the same client certificate that is accepted on its own, so the refusal
        // comes from the second certificate sent with it.
        if (identity == "chain") arguments += {"-cert_chain", server.first};
        if (identity == "server") arguments += {"-cert", server.first, "-key", server.second};
        if (identity == "other") arguments += {"-cert", stranger.first, "-key", stranger.second};
        if (identity == "old") arguments += {"-cert", old.first, "-key", old.second};

        const DiagnosticMark mark;
        // The frame is handed over before the handshake, and s_client sends it if the connection
        // comes up. Input stays open so that the tool does not meet its end.
        PeerProcess peer("openssl", arguments, frameBytes(), false);
        auto connection = started.incoming->next();
        // Refused clients get this far too, since the listener queues a connection before TLS; the
        // refusal shows in start().
        ASSERT_TRUE(connection);
        const bool accepted = std::string(testCase.name) == "accepted";
        const auto startFailure = testing::parleyFailureOf([&] { connection->start(10); });
        if (accepted) {
            ASSERT_EQ(startFailure, std::nullopt);
            EXPECT_EQ(connection->receive(), kFrameMessage);
        } else {
            EXPECT_EQ(startFailure, ParleyError::disconnected);
            // A refused handshake leaves a closed connection that carries nothing.
            EXPECT_EQ(testing::parleyFailureOf([&] { connection->receive(); }), ParleyError::disconnected);
            // Without a trust line the case checks just the failed start; a null pointer here does
            // not claim that nothing was recorded.
            if (testCase.trustLine) {
                EXPECT_TRUE(mark.contains(testCase.trustLine));
            }
        }
        connection->close();
    }
}

TEST_F(OpenSSLPeerTest, listenerIssuesNoSessionTicket) {
    const auto client = exportIdentity(folder.path(), "client", credential, TLSRole::client);
    ParleyListener listener;
    const auto started = listener.start(credential);
    // -sess_out makes s_client save a session it is given. In TLS 1.3 sessions come in tickets
    // after the handshake, so no file means that no ticket came.
    PeerProcess peer("openssl",
                     {"s_client", "-connect", QString("127.0.0.1:%1").arg(started.port), "-tls1_3", "-alpn",
                      "parley-spike/1", "-cert", client.first, "-key", client.second, "-sess_out",
                      path("s.pem"), "-quiet", "-nocommands"},
                     frameBytes(), false);
    auto connection = started.incoming->next();
    ASSERT_TRUE(connection);
    connection->start(10);
    // Receiving the frame proves that the handshake was completed, so the missing file is not due
    // to a failed connection.
    EXPECT_EQ(connection->receive(), kFrameMessage);
    connection->close();
    peer.closeInput();
    // The file is looked for after this wait, as s_client could still write it while running.
    peer.waitForExit();
    EXPECT_FALSE(QFile::exists(path("s.pem")));
}

// A port nobody listens on now; openssl s_server is then told to take it.
std::uint16_t freePort() {
    std::uint16_t port = 0;
    int error = 0;
    // Port 0 lets the system choose, and the chosen number comes back in `port`. The socket is
    // closed before returning so that s_server can bind the same number.
    const int socket = listenLoopback(1, port, error);
    ::close(socket);
    return port;
}

// One way of running s_server, and whether our client should accept it.
struct ServerCase {
    const char* name;
    const char* version;
    // The identity s_server presents: "server" or "client".
    const char* identity;
    bool connects;
};

TEST_F(OpenSSLPeerTest, clientConnectsOnlyToTheServerIdentityOverTLS13) {
    const auto server = exportIdentity(folder.path(), "server", credential, TLSRole::server);
    const auto client = exportIdentity(folder.path(), "client", credential, TLSRole::client);
    const ServerCase cases[] = {
        {"accepted", "-tls1_3", "server", true},
        {"client role's certificate", "-tls1_3", "client", false},
        {"TLS 1.2", "-tls1_2", "server", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::uint16_t port = freePort();
        // Any identity other than "server" selects the client role's files.
        const auto& identity = std::string(testCase.identity) == "server" ? server : client;
        // -Verify makes s_server ask for a client certificate, so our client has to present its
        // own. With -naccept 1 the tool ends after one connection.
        PeerProcess peer("openssl",
                         {"s_server", "-accept", QString("127.0.0.1:%1").arg(port), testCase.version, "-alpn",
                          "parley-spike/1", "-Verify", "1", "-cert", identity.first, "-key", identity.second,
                          "-naccept", "1"},
                         {}, false);
        // s_server prints this once it is listening; a connect before that would be refused and
        // look like a failed case.
        ASSERT_TRUE(peer.waitForOutput("ACCEPT"));
        ParleyConnection connection(port, credential);
        const auto failure = testing::parleyFailureOf([&] { connection.start(10); });
        if (testCase.connects) {
            ASSERT_EQ(failure, std::nullopt);
            connection.send(kFrameMessage);
            // s_server prints what it receives, so the action's name turns up in its output inside
            // the frame.
            EXPECT_TRUE(peer.waitForOutput("peer.frame"));
        } else {
            EXPECT_EQ(failure, ParleyError::disconnected);
            EXPECT_TRUE(connection.closed());
        }
        connection.close();
    }
}

}  // namespace
}  // namespace wharfside::parley
